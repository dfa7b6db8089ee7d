// The key-value store files: one store per file shared by every window, announced changes,
// crash-safe saves, and files only inside the data folder.

#include <gtest/gtest.h>

#include "services/store_service.hpp"
#include "support/plugin_call.hpp"
#include "support/shell_fakes.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::services {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using shell::test::call_plugin;

class StoreServiceTest : public ::testing::Test {
protected:
    karvo::test::TempDir temp_;
    fs::path data_ = temp_ / "data";
    FileScope scope_{data_, temp_ / "program"};
    KeyValueStores stores_;
    shell::test::Journal journal_;
    shell::test::FakeWindows windows_{journal_};
    std::shared_ptr<shell::PluginService> store_ = make_store_service(stores_, scope_, windows_);
};

TEST_F(StoreServiceTest, OneWindowsChangeIsWhatAnotherReadsAndIsAnnouncedToAll) {
    const json shortcuts = {{"create_commit", "Ctrl+Shift+S"}};
    EXPECT_EQ(call_plugin(*store_, "get", {{"path", ".settings.dat"}, {"key", "shortcuts"}}, "entry"),
              json({{"ok", nullptr}}));
    EXPECT_EQ(
        call_plugin(*store_, "set", {{"path", ".settings.dat"}, {"key", "shortcuts"}, {"value", shortcuts}}, "main"),
        json({{"ok", nullptr}}));
    EXPECT_EQ(call_plugin(*store_, "get", {{"path", ".settings.dat"}, {"key", "shortcuts"}}, "entry"),
              json({{"ok", shortcuts}}));
    // The same file named by its absolute path is the same store.
    EXPECT_EQ(call_plugin(*store_, "get", {{"path", (data_ / ".settings.dat").string()}, {"key", "shortcuts"}}),
              json({{"ok", shortcuts}}));
    EXPECT_EQ(journal_.calls,
              std::vector<std::string>{
                  "emit all tembrivol://store-changed "
                  R"({"key":"shortcuts","path":".settings.dat","value":{"create_commit":"Ctrl+Shift+S"}})"});
    // Nothing reaches the disk before a save.
    EXPECT_FALSE(fs::exists(data_ / ".settings.dat"));
    EXPECT_EQ(call_plugin(*store_, "save", {{"path", ".settings.dat"}}), json({{"ok", nullptr}}));
    EXPECT_EQ(json::parse(karvo::test::read_file(data_ / ".settings.dat")), json({{"shortcuts", shortcuts}}));
    // Only the file itself is left in the folder: the temporary file was renamed over it.
    EXPECT_EQ(std::distance(fs::directory_iterator(data_), fs::directory_iterator()), 1);
}

TEST_F(StoreServiceTest, AStoredFileIsReadOnceAndADamagedOneStartsEmpty) {
    karvo::test::write_file(data_ / ".settings.dat", R"({"language":"zh-CN"})");
    karvo::test::write_file(data_ / "damaged.dat", R"({"language":)");
    EXPECT_EQ(call_plugin(*store_, "get", {{"path", ".settings.dat"}, {"key", "language"}}), json({{"ok", "zh-CN"}}));
    EXPECT_EQ(call_plugin(*store_, "get", {{"path", "damaged.dat"}, {"key", "language"}}), json({{"ok", nullptr}}));
    // Held in memory from then on: a change on disk by someone else is not mixed in.
    karvo::test::write_file(data_ / ".settings.dat", R"({"language":"en-US"})");
    EXPECT_EQ(call_plugin(*store_, "get", {{"path", ".settings.dat"}, {"key", "language"}}), json({{"ok", "zh-CN"}}));
}

TEST_F(StoreServiceTest, StoreFilesLieInsideTheDataFolderOnly) {
    for (const std::string& path :
         std::vector<std::string>{"../outside.dat", (temp_ / "outside.dat").string(), "/etc/passwd"}) {
        EXPECT_TRUE(call_plugin(*store_, "set", {{"path", path}, {"key", "k"}, {"value", 1}}).contains("err")) << path;
        EXPECT_TRUE(call_plugin(*store_, "save", {{"path", path}}).contains("err")) << path;
    }
    EXPECT_FALSE(fs::exists(temp_ / "outside.dat"));
    EXPECT_TRUE(call_plugin(*store_, "get", {{"key", "k"}}).contains("err"));
}

}  // namespace
}  // namespace tembrivol::services
