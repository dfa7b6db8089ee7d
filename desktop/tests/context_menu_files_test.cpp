// The context-menu files, launched as each file manager launches them (through GIO and the GLib
// shell parser), with a recording helper in place of the program: the folder must arrive whole, as
// one argument, whatever its name.

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "file_manager/context_menu_files.hpp"
#include "file_manager/file_manager_integration.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::file_manager {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

class ContextMenuLaunch : public ::testing::Test {
protected:
    // Puts a recording shell script in the place of the program and writes the real menu files for
    // it, so each test launches what a file manager would launch.
    void SetUp() override {
        fs::create_directories(records_);
        // A path with a space and a quote: the files must quote the program's path too.
        std::ofstream helper(helper_);
        // Each launch writes to a file named after its own process id. A zero byte ends every
        // argument, because a folder name may contain a line break. The record is written as
        // ".part" and then renamed to ".args", so a reader never sees half of it.
        helper << "#!/bin/sh\n"
               << "out='" << records_.string() << "'/$$\n"
               << "printf '%s\\0' \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out.args\"\n";
        // The script has to be complete on disk before it is launched, and Linux can refuse to
        // execute a file that is still open for writing.
        helper.close();
        fs::permissions(helper_, fs::perms::owner_all);
        files_ = context_menu_files(std::string(kEnglishLabel), helper_, temp_ / "share");
        ASSERT_TRUE(write_menu_files(files_));
    }

    // Returns the first file whose path has this ending. Two of the files are called
    // "tembrivol-create-project.desktop", so callers include the folder to tell them apart.
    const MenuFile& file(std::string_view ending) const {
        for (const auto& f : files_) {
            if (f.path.string().ends_with(ending)) return f;
        }
        throw std::runtime_error("no menu file ending in " + std::string(ending));
    }

    // The arguments of the one launch recorded since the last call; empty after 10 s without one.
    Arguments next_record() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const auto& entry : fs::directory_iterator(records_)) {
                // Passes over ".part" files, which a helper may still be writing.
                if (entry.path().extension() != ".args") continue;
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream bytes;
                bytes << in.rdbuf();
                in.close();
                // Removing the record makes sure that the next call returns a later launch and not
                // this one again.
                fs::remove(entry.path());
                Arguments args;
                std::string all = bytes.str(), word;
                // Every argument ends with a zero byte, so the last one is also added inside the
                // loop and nothing is left in word. An empty argument is kept as an empty string.
                for (char c : all) {
                    if (c == '\0')
                        args.push_back(std::exchange(word, {}));
                    else
                        word += c;
                }
                return args;
            }
            // The desktop and Nemo launches return without waiting for the helper, so its record
            // may appear some time later.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    fs::path make_folder(const std::string& name) {
        const fs::path folder = temp_ / "folders" / name;
        fs::create_directories(folder);
        return folder;
    }

    // GIO's desktop-entry launcher with the given Exec line and the folder as the one file.
    static void launch_desktop_exec(const std::string& exec, const fs::path& folder) {
        GKeyFile* keys = g_key_file_new();
        g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP, "Type", "Application");
        g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP, "Name", "menu entry");
        g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP, "Exec", exec.c_str());
        // Builds the entry in memory around the given Exec line, so GIO itself does the quoting
        // rules and the replacement of the file codes.
        GDesktopAppInfo* info = g_desktop_app_info_new_from_keyfile(keys);
        // The entry keeps its own reference to the key file, so this one can be released at once.
        g_key_file_free(keys);
        // A failed assertion leaves only this helper. The test goes on, and next_record() then
        // comes back empty after its timeout.
        ASSERT_NE(info, nullptr);
        GFile* file = g_file_new_for_path(folder.c_str());
        // A list of one element on the stack, which needs no freeing. Only the GFile in it has to
        // be released.
        GList files{file, nullptr, nullptr};
        GError* error = nullptr;
        EXPECT_TRUE(g_app_info_launch(G_APP_INFO(info), &files, nullptr, &error)) << (error ? error->message : "");
        g_clear_error(&error);
        g_object_unref(file);
        g_object_unref(info);
    }

    // Reads one value from the contents in memory, with the key file's own escapes undone, which
    // is the form a file manager works with. A missing key gives an empty string, so the
    // comparison in the caller fails instead of crashing.
    static std::string key(const MenuFile& file, const char* group, const char* name) {
        GKeyFile* keys = g_key_file_new();
        EXPECT_TRUE(
            g_key_file_load_from_data(keys, file.contents.data(), file.contents.size(), G_KEY_FILE_NONE, nullptr));
        gchar* value = g_key_file_get_string(keys, group, name, nullptr);
        std::string text = value == nullptr ? "" : value;
        g_free(value);
        g_key_file_free(keys);
        return text;
    }

    // Nemo: the path between the quotes that "Quote=double" names (its quotes and backslashes
    // escaped), then the whole line through the GLib shell parser.
    static void launch_nemo(const std::string& exec, const fs::path& folder) {
        // For a folder ending in back\slash the quoted text ends in back\\slash, which the parser
        // turns back into one backslash. Dollar signs and backticks need no escape here, because
        // the GLib parser expands nothing.
        std::string quoted = "\"";
        for (char c : folder.string()) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        quoted += '"';
        std::string line = exec;
        // Replaces the first occurrence of each two-character code. The second pass also sees the
        // text put in by the first, so a folder name used here must not contain "%P".
        for (const char* token : {"%F", "%P"}) {
            if (const auto at = line.find(token); at != std::string::npos) line.replace(at, 2, quoted);
        }
        GError* error = nullptr;
        EXPECT_TRUE(g_spawn_command_line_async(line.c_str(), &error)) << (error ? error->message : "");
        g_clear_error(&error);
    }

    // GNOME Files: the script in the shown folder, with the selected name relative to it, or with
    // no argument for the background.
    static void launch_script(const fs::path& script, const fs::path& working, const std::optional<std::string>& name) {
        GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
        // For the background the script gets no argument, so the working folder is its only way to
        // learn which folder is meant.
        g_subprocess_launcher_set_cwd(launcher, working.c_str());
        // Without a name the second element is null and ends the list early, so the script is
        // started with no argument at all.
        const char* argv[] = {script.c_str(), name ? name->c_str() : nullptr, nullptr};
        GError* error = nullptr;
        GSubprocess* process = g_subprocess_launcher_spawnv(launcher, argv, &error);
        EXPECT_NE(process, nullptr) << (error ? error->message : "");
        g_clear_error(&error);
        if (process != nullptr) {
            // Waits for the script to end before its process object is released. The record is
            // still fetched through next_record().
            g_subprocess_wait(process, nullptr, nullptr);
            g_object_unref(process);
        }
        g_object_unref(launcher);
    }

    // Declared first, since the paths below are built from it and it has to outlive them.
    karvo::test::TempDir temp_;
    fs::path records_ = temp_ / "records";
    fs::path helper_ = temp_ / "record \"helper\" $x";
    std::vector<MenuFile> files_;
};

// Each name breaks a different kind of careless quoting: word splitting, quotes, shell expansion,
// the percent codes of desktop entries, line-based reading, a name taken for an option, and
// escapes.
const std::vector<std::string> kAwkwardNames{
    "with space", "it's \"quoted\"", "cost $HOME `x`", "100% done %f %U", "line\nbreak", "-leading", "back\\slash",
};

TEST_F(ContextMenuLaunch, EveryFileHandsTheExactFolderOverAsOneArgument) {
    for (const auto& name : kAwkwardNames) {
        SCOPED_TRACE(name);
        const fs::path folder = make_folder(name);
        // The same for every launcher: the flag, the setup command and the absolute path as a
        // single argument, even where the launcher passes only a relative name or none.
        const Arguments expected{"--args", "create_project", folder.string()};

        launch_desktop_exec(
            key(file("kio/servicemenus/tembrivol-create-project.desktop"), "Desktop Action createProject", "Exec"),
            folder);
        // Each record is taken before the next launch, so a failure is reported under the file
        // manager that caused it.
        EXPECT_EQ(next_record(), expected) << "Dolphin";

        launch_desktop_exec(
            key(file("file-manager/actions/tembrivol-create-project.desktop"), "X-Action-Profile folder", "Exec"),
            folder);
        EXPECT_EQ(next_record(), expected) << "file-manager actions";

        launch_nemo(key(file("tembrivol-create-project.nemo_action"), "Nemo Action", "Exec"), folder);
        EXPECT_EQ(next_record(), expected) << "Nemo, on a folder";
        launch_nemo(key(file("tembrivol-create-project-here.nemo_action"), "Nemo Action", "Exec"), folder);
        EXPECT_EQ(next_record(), expected) << "Nemo, on the background";

        // The script's file name is the menu label itself, so the label is what finds it.
        const fs::path script = file(std::string(kEnglishLabel)).path;
        // A selected folder arrives as a bare name inside its parent, so "-leading" really does
        // begin with a dash here. The script has to join the name to its working folder to get the
        // full path.
        launch_script(script, folder.parent_path(), name);
        EXPECT_EQ(next_record(), expected) << "GNOME Files, on a folder";
        launch_script(script, folder, std::nullopt);
        EXPECT_EQ(next_record(), expected) << "GNOME Files, on the background";
    }
}

TEST_F(ContextMenuLaunch, TheFilesAreWhereTheFileManagersLookAndRunnableWhereTheyMustBe) {
    const fs::path share = temp_ / "share";
    struct stat status {};
    ASSERT_EQ(::stat((share / "nautilus/scripts" / std::string(kEnglishLabel)).c_str(), &status), 0);
    // The mask drops the file type bits, leaving the permissions to be compared exactly. The other
    // files further down only need to exist.
    EXPECT_EQ(status.st_mode & 0777, 0755u);
    ASSERT_EQ(::stat((share / "kio/servicemenus/tembrivol-create-project.desktop").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0755u);
    for (const char* path :
         {"nemo/actions/tembrivol-create-project.nemo_action", "nemo/actions/tembrivol-create-project-here.nemo_action",
          "file-manager/actions/tembrivol-create-project.desktop"}) {
        EXPECT_TRUE(fs::is_regular_file(share / path)) << path;
    }
    EXPECT_EQ(key(file("tembrivol-create-project.nemo_action"), "Nemo Action", "Name"), kEnglishLabel);
    // With "none" Nemo offers the entry only when nothing is selected, which is the click on the
    // background. The entry for a selected folder is a separate file.
    EXPECT_EQ(key(file("tembrivol-create-project-here.nemo_action"), "Nemo Action", "Selection"), "none");
}

TEST(ContextMenuFiles, AFileThatIsNotOursIsLeftAloneAndStopsTheWriting) {
    karvo::test::TempDir temp;
    const auto files = context_menu_files(std::string(kEnglishLabel), "/usr/bin/tembrivol", temp / "share");
    // A file without the owner mark sits at the second position. Files are written in list order,
    // so the first one is there afterwards and the third is not.
    karvo::test::write_file(files[1].path, "[Nemo Action]\nName=somebody else's\n");
    const auto written = write_menu_files(files);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("not ours"), std::string::npos);
    EXPECT_EQ(karvo::test::read_file(files[1].path), "[Nemo Action]\nName=somebody else's\n");
    EXPECT_TRUE(fs::exists(files[0].path));
    EXPECT_FALSE(fs::exists(files[2].path));

    // Our own file from an earlier start is replaced.
    karvo::test::write_file(files[1].path, "# " + std::string(kOwnerMark) + "\nold\n");
    EXPECT_TRUE(write_menu_files(files));
    EXPECT_EQ(karvo::test::read_file(files[1].path), files[1].contents);
}

TEST(ContextMenuFiles, TheLabelFollowsTheLocaleAndSuccessIsAnnounced) {
    struct Case {
        const char* lang;
        std::string_view label;
    };
    // Only the zh_CN locale gets the Chinese label here; zh_TW gets the English one, so the
    // language code alone does not decide it.
    for (const auto& c :
         {Case{"zh_CN.UTF-8", kChineseLabel}, Case{"zh_TW.UTF-8", kEnglishLabel}, Case{"en_US.UTF-8", kEnglishLabel}}) {
        karvo::test::TempDir temp;
        std::ostringstream out;
        shell::ActiveFolder active;
        FileManagerIntegration integration({"/opt/tembrivol/tembrivol", temp / "share",
                                            [&](const std::string& name) -> std::optional<std::string> {
                                                if (name == "LANG") return c.lang;
                                                return std::nullopt;
                                            },
                                            out, active, nullptr, nullptr});
        ASSERT_TRUE(integration.add_context_menu());
        EXPECT_TRUE(fs::exists(temp / "share/nautilus/scripts" / std::string(c.label))) << c.lang;
        // Only the end of the output is checked, so other lines may come before the announcement.
        EXPECT_TRUE(out.str().ends_with("Context menu items added!\n")) << out.str();
    }
}

// A change of language or a moved program must not leave a second entry behind, and every entry
// that can show an icon shows the program's.
TEST(ContextMenuFiles, AStartInAnotherLanguageOrPlaceReplacesTheEntriesOfTheLastOne) {
    karvo::test::TempDir temp;
    const fs::path share = temp / "share";
    // Plays one start of the program with the given language and path. Each call has its own
    // integration object, so a later start can learn of an earlier one only from the files on
    // disk.
    const auto start = [&](const char* lang, const std::string& program) {
        std::ostringstream out;
        shell::ActiveFolder active;
        FileManagerIntegration integration({program, share,
                                            [&](const std::string& name) -> std::optional<std::string> {
                                                if (name == "LANG") return lang;
                                                return std::nullopt;
                                            },
                                            out, active, nullptr, nullptr});
        ASSERT_TRUE(integration.add_context_menu());
    };
    const auto scripts = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(share / "nautilus/scripts")) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    };
    // This start leaves a script under the Chinese label. The next one writes the script under the
    // English label, so the old file would stay as a second menu entry unless it is removed.
    start("zh_CN.UTF-8", "/opt/old/tembrivol");
    start("en_US.UTF-8", "/opt/new place/tembrivol");
    EXPECT_EQ(scripts(), std::vector<std::string>{std::string(kEnglishLabel)});
    // The new contents must be in place for all files, and the old program path must be gone from
    // them.
    for (const auto& file : context_menu_files(std::string(kEnglishLabel), "/opt/new place/tembrivol", share)) {
        EXPECT_EQ(karvo::test::read_file(file.path), file.contents) << file.path;
        EXPECT_EQ(karvo::test::read_file(file.path).find("/opt/old"), std::string::npos) << file.path;
    }

    // A script of that name that somebody else wrote stays.
    karvo::test::write_file(share / "nautilus/scripts" / std::string(kChineseLabel), "#!/bin/sh\necho mine\n");
    // A foreign script under the other language's label is neither removed nor a reason to fail.
    // It is not among the files to be written, unlike the foreign file that stops write_menu_files
    // above.
    start("en_US.UTF-8", "/opt/new place/tembrivol");
    EXPECT_EQ(karvo::test::read_file(share / "nautilus/scripts" / std::string(kChineseLabel)),
              "#!/bin/sh\necho mine\n");

    // Reads a value from the file on disk, where key() in the fixture reads the contents held in
    // memory. A missing key again gives an empty string.
    const auto key_in = [](const fs::path& path, const char* group, const char* name) {
        GKeyFile* keys = g_key_file_new();
        EXPECT_TRUE(g_key_file_load_from_file(keys, path.c_str(), G_KEY_FILE_NONE, nullptr)) << path;
        gchar* value = g_key_file_get_string(keys, group, name, nullptr);
        std::string text = value == nullptr ? "" : value;
        g_free(value);
        g_key_file_free(keys);
        return text;
    };
    const std::string icon(kMenuIconName);
    // Nemo reads the icon from "Icon-Name", while the two desktop files use "Icon", the first in
    // its action group and the second in the main group.
    EXPECT_EQ(key_in(share / "nemo/actions/tembrivol-create-project.nemo_action", "Nemo Action", "Icon-Name"), icon);
    EXPECT_EQ(key_in(share / "nemo/actions/tembrivol-create-project-here.nemo_action", "Nemo Action", "Icon-Name"),
              icon);
    EXPECT_EQ(
        key_in(share / "kio/servicemenus/tembrivol-create-project.desktop", "Desktop Action createProject", "Icon"),
        icon);
    EXPECT_EQ(key_in(share / "file-manager/actions/tembrivol-create-project.desktop", "Desktop Entry", "Icon"), icon);
}

}  // namespace
}  // namespace tembrivol::file_manager
