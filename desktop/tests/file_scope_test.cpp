// What the page may reach through the file service: the data folder, the resource files, and what
// the user picked; never a way out through "..", a link or an absolute path.

#include <glib.h>
#include <gtest/gtest.h>

#include "services/fs_service.hpp"
#include "support/plugin_call.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::services {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using shell::test::call_plugin;

// GLib allocates the encoded text, so it is copied into a std::string and then released with
// g_free. The length is passed along with the pointer, so bytes after an embedded zero are encoded
// too.
std::string base64(std::string_view bytes) {
    gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string result(text);
    g_free(text);
    return result;
}

// Each test gets its own temporary folder with three siblings: the data folder, the program folder
// and one that is out of bounds. The tests call add_picked on scope_ and expect fs_ to honour it,
// so the service has to work on this same scope.
class FileScopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        karvo::test::write_file(data_ / "projects_covers/a.png", "cover");
        karvo::test::write_file(resources_ / "resources/zh-CN.json", "{}");
        karvo::test::write_file(resources_ / "resources/deeper/x.json", "{}");
        karvo::test::write_file(outside_ / "secret.txt", "secret");
        // Both links sit inside the data folder but lead outside it, one to a folder and one to a
        // file. A check of the path's text alone would let them through. The files above come
        // first because a link can only be made in a folder that exists.
        fs::create_symlink(outside_, data_ / "link-out");
        fs::create_symlink(outside_ / "secret.txt", data_ / "secret-link");
    }

    karvo::test::TempDir temp_;
    // Members are initialised in the order they are declared: the paths need temp_, scope_ needs
    // the paths and fs_ needs scope_.
    fs::path data_ = temp_ / "data";
    fs::path resources_ = temp_ / "program";
    fs::path outside_ = temp_ / "outside";
    FileScope scope_{data_, resources_};
    std::shared_ptr<shell::PluginService> fs_ = make_fs_service(scope_);
};

TEST_F(FileScopeTest, RefusesEveryWayOutOfTheAllowedFolders) {
    struct Case {
        fs::path path;
        bool allowed;
    };
    // The ".." cases are decided by where the path ends up, even when its folders do not exist:
    // not/there/../../.. climbs one level above the data folder, so outside/secret.txt is refused.
    // A path that climbs and comes back stays allowed. In the program folder, files directly in
    // resources are reachable, but neither its subfolder nor the program folder itself is.
    const Case cases[] = {
        {data_ / "projects_covers/a.png", true},
        {data_ / "not/yet/there.png", true},
        {data_ / "projects_covers/../projects_covers/a.png", true},
        {data_ / "../outside/secret.txt", false},
        {data_ / "projects_covers/../../outside/secret.txt", false},
        {data_ / "not/there/../../../outside/secret.txt", false},
        {data_ / "link-out/secret.txt", false},
        {data_ / "secret-link", false},
        {outside_ / "secret.txt", false},
        {"/etc/passwd", false},
        {"projects_covers/a.png", false},  // relative: no base to resolve against
        {resources_ / "resources/zh-CN.json", true},
        {resources_ / "resources/deeper/x.json", false},
        {resources_ / "tembrivol", false},
    };
    for (const auto& c : cases) EXPECT_EQ(scope_.resolve(c.path).has_value(), c.allowed) << c.path;
}

TEST_F(FileScopeTest, TheFileServiceAnswersWithinTheScopeOnly) {
    // Within the scope a missing file is an ordinary false, while a path beyond it is an error, so
    // a page can tell the two apart.
    EXPECT_EQ(call_plugin(*fs_, "exists", {{"path", "resources/zh-CN.json"}, {"baseDir", "resource"}}),
              json({{"ok", true}}));
    EXPECT_EQ(call_plugin(*fs_, "exists", {{"path", "resources/en-US.json"}, {"baseDir", "resource"}}),
              json({{"ok", false}}));
    EXPECT_TRUE(
        call_plugin(*fs_, "exists", {{"path", "../outside/secret.txt"}, {"baseDir", "appData"}}).contains("err"));
    EXPECT_TRUE(call_plugin(*fs_, "exists", {{"path", "/etc/passwd"}, {"baseDir", "appData"}}).contains("err"));
    EXPECT_TRUE(call_plugin(*fs_, "read_file", {{"path", (data_ / "secret-link").string()}}).contains("err"));

    // The length is given because the text holds a zero byte: 8 signature bytes, the zero and 5
    // letters make 14. Built from the pointer alone, the string would end after 8.
    const std::string png("\x89PNG\r\n\x1a\n\0bytes", 14);
    const std::string cover = (data_ / "projects_covers/b.png").string();
    EXPECT_EQ(call_plugin(*fs_, "write_file", {{"path", cover}, {"data", base64(png)}}), json({{"ok", nullptr}}));
    EXPECT_EQ(karvo::test::read_file(cover), png);
    EXPECT_EQ(call_plugin(*fs_, "read_file", {{"path", cover}}), json({{"ok", base64(png)}}));
    // The link's target is a real folder, so the write would succeed if the link were followed.
    // The next check looks in that folder to show that nothing arrived.
    EXPECT_TRUE(call_plugin(*fs_, "write_file", {{"path", (data_ / "link-out/new.txt").string()}, {"data", "eA=="}})
                    .contains("err"));
    EXPECT_FALSE(fs::exists(outside_ / "new.txt"));
}

TEST_F(FileScopeTest, APickedFolderIsReachableAndMayBeRenamedInItsParentOnly) {
    const fs::path project = temp_ / "work" / "plan";
    fs::create_directories(project);
    karvo::test::write_file(project / "a.txt", "a");
    const std::string renamed = (temp_ / "work" / "plan 2").string();
    // Before the pick the same rename is refused, although it stays within one parent folder.
    EXPECT_TRUE(call_plugin(*fs_, "rename", {{"from", project.string()}, {"to", renamed}}).contains("err"));

    scope_.add_picked(project);
    EXPECT_EQ(call_plugin(*fs_, "exists", {{"path", (project / "a.txt").string()}}), json({{"ok", true}}));
    // Not somewhere else, and never over something that exists.
    EXPECT_TRUE(call_plugin(*fs_, "rename", {{"from", project.string()}, {"to", (outside_ / "plan").string()}})
                    .contains("err"));
    // An empty folder is the telling case: a plain POSIX rename would silently replace it, so the
    // refusal has to come from the service.
    fs::create_directories(temp_ / "work" / "taken");
    EXPECT_TRUE(call_plugin(*fs_, "rename", {{"from", project.string()}, {"to", (temp_ / "work" / "taken").string()}})
                    .contains("err"));
    EXPECT_EQ(call_plugin(*fs_, "rename", {{"from", project.string()}, {"to", renamed}}), json({{"ok", nullptr}}));
    EXPECT_EQ(karvo::test::read_file(fs::path(renamed) / "a.txt"), "a");
    // The folder under its new name is still the user's pick.
    EXPECT_EQ(call_plugin(*fs_, "exists", {{"path", renamed + "/a.txt"}}), json({{"ok", true}}));
}

TEST_F(FileScopeTest, RemovesOnlyFilesOfTheDataFolder) {
    const std::string cover = (data_ / "projects_covers/a.png").string();
    // The first removal answers true, and repeating it answers false because the file is already
    // gone; neither is an error.
    EXPECT_EQ(call_plugin(*fs_, "remove", {{"path", cover}}), json({{"ok", true}}));
    EXPECT_FALSE(fs::exists(cover));
    EXPECT_EQ(call_plugin(*fs_, "remove", {{"path", cover}}), json({{"ok", false}}));

    const fs::path picked = temp_ / "work";
    karvo::test::write_file(picked / "drawing.dwg", "d");
    scope_.add_picked(picked);
    // Being reachable is not enough for removal: the picked drawing and the resource file are
    // refused, as are a folder, a link and a file behind a link.
    for (const fs::path& path : {picked / "drawing.dwg", resources_ / "resources/zh-CN.json", data_ / "projects_covers",
                                 data_ / "secret-link", data_ / "link-out/secret.txt"}) {
        EXPECT_TRUE(call_plugin(*fs_, "remove", {{"path", path.string()}}).contains("err")) << path;
    }
    EXPECT_TRUE(fs::exists(picked / "drawing.dwg"));
    EXPECT_TRUE(fs::exists(outside_ / "secret.txt"));
    // fs::exists follows links, so this holds only while both the link and its target are still
    // there.
    EXPECT_TRUE(fs::exists(data_ / "secret-link"));
}

}  // namespace
}  // namespace tembrivol::services
