/*
 * Checks the opening of a repository on real temporary folders: what is created, what is left
 * alone and which error comes back. The fixture points the configuration variable and HOME into
 * its scratch folder; a test then prepares files, calls open_repository or load_config, and
 * compares both the result and the disk. Opening loads the configuration too, so the configuration
 * cases try both calls. Environment and current directory belong to the whole process, which is
 * why they are changed through scoped objects.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/env.hpp"
#include "karvo/marks.hpp"
#include "karvo/open.hpp"
#include "karvo/paths.hpp"
#include "support/folder_state.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

using test::read_file;
using test::ScopedEnv;
using test::snapshot;
using test::TempDir;
using test::write_file;

// Compared byte for byte with the file on disk: rules are separated by CRLF and the last one has
// no line break after it.
constexpr std::string_view kDefaultIgnore =
    ".karvo\r\n.tembrivol\r\n.DS_Store\r\n~$*\r\n*.dwl\r\n*.dwl2\r\n*.bak\r\n*.log";

// Every test gets its own configuration file and home folder, restored afterwards.
class OpenRepositoryTest : public ::testing::Test {
protected:
    // Only the variables are set; the configuration file and its folder do not exist yet, so a
    // plain opening also goes through creating them.
    void SetUp() override {
        vars.set(kConfigPathVariable, config_file.string());
        vars.set("HOME", (scratch / "home").string());
        vars.unset("USERPROFILE");
    }

    // Declaration order matters: the paths below are built from scratch, and since members are
    // destroyed in reverse, the variables are restored before the folder they point into goes
    // away.
    TempDir scratch;
    ScopedEnv vars;
    std::filesystem::path config_file = scratch / "config" / "config.toml";
    std::filesystem::path workdir = scratch / "project";
};

// Lists direct children only. Returning a set makes the comparison independent of the order in
// which the file system lists them.
std::set<std::string> names_in(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

TEST_F(OpenRepositoryTest, InitialisingLaysOutExactlyTheMetadataFolder) {
    // The work directory itself does not exist at this point, so initialising has to create it as
    // well.
    auto repo = open_repository(workdir, true);
    ASSERT_TRUE(repo) << repo.error().diagnostic();
    EXPECT_EQ(repo->workdir, workdir);

    const auto metadata = workdir / ".karvo";
    // Equality of whole sets also catches anything extra, such as a leftover temporary file.
    EXPECT_EQ(names_in(metadata), (std::set<std::string>{"objects", "refs", "KARVOIGNORE", "marks"}));
    EXPECT_TRUE(std::filesystem::is_empty(metadata / "objects"));
    EXPECT_TRUE(std::filesystem::is_empty(metadata / "refs"));
    EXPECT_EQ(read_file(metadata / "KARVOIGNORE"), kDefaultIgnore);
    EXPECT_EQ(names_in(metadata / "marks"), (std::set<std::string>{"red.json", "green.json", "yellow.json"}));
    EXPECT_EQ(read_file(metadata / "marks" / "green.json"), "{\n  \"name\": \"green\",\n  \"color\": \"#00ff00\"\n}");
}

TEST_F(OpenRepositoryTest, WithoutMetadataFolderOpeningFailsAndCreatesNothing) {
    // With the work directory present, the error can only be about the metadata folder.
    std::filesystem::create_directories(workdir);
    auto repo = open_repository(workdir, false);
    ASSERT_FALSE(repo);
    EXPECT_EQ(repo.error(), ErrorCase::ProjectNotFound);
    EXPECT_TRUE(std::filesystem::is_empty(workdir));
}

TEST_F(OpenRepositoryTest, OpeningAnExistingRepositoryChangesNothing) {
    ASSERT_TRUE(open_repository(workdir, true));
    // A user's edits must survive later openings, even those that ask for initialisation.
    write_file(workdir / ".karvo" / "KARVOIGNORE", "*.tmp\n");
    // Both the colour and the compact layout differ from the default mark, so rewriting the file
    // in either respect would show in the snapshot.
    write_file(workdir / ".karvo" / "marks" / "red.json", "{\"name\":\"red\",\"color\":\"#aa0000\"}");
    const auto before = snapshot(workdir);

    for (bool initialize : {false, true}) {
        auto repo = open_repository(workdir, initialize);
        ASSERT_TRUE(repo) << repo.error().diagnostic();
        EXPECT_EQ(snapshot(workdir), before) << "initialize=" << initialize;
    }
}

TEST_F(OpenRepositoryTest, OpeningRestoresADeletedDefaultMark) {
    ASSERT_TRUE(open_repository(workdir, true));
    const auto green = workdir / ".karvo" / "marks" / "green.json";
    const std::string original = read_file(green);
    std::filesystem::remove(green);
    // Opened without initialisation: filling in missing marks does not depend on that flag.
    ASSERT_TRUE(open_repository(workdir, false));
    EXPECT_EQ(read_file(green), original);
}

TEST_F(OpenRepositoryTest, AMetadataFileInsteadOfAFolderIsPresentButFailsWithIo) {
    std::filesystem::create_directories(workdir);
    write_file(workdir / ".karvo", "not a folder");
    // Without initialisation a missing metadata folder gives ProjectNotFound, so Io here shows
    // that the plain file counts as present.
    for (bool initialize : {false, true}) {
        auto repo = open_repository(workdir, initialize);
        ASSERT_FALSE(repo);
        EXPECT_EQ(repo.error(), ErrorCase::Io) << repo.error().diagnostic();
        EXPECT_EQ(read_file(workdir / ".karvo"), "not a folder");
    }
}

TEST_F(OpenRepositoryTest, TheWorkdirIsKeptExactlyAsGiven) {
    std::filesystem::create_directories(workdir);
    // The relative spellings below resolve against this folder. All four name the same project, so
    // the first round creates it and the later ones reopen it.
    test::ScopedCurrentDir cwd(scratch.path());
    for (const std::string& given :
         std::vector<std::string>{"project/", "project", "./project//", (scratch / "project/").string()}) {
        auto repo = open_repository(given, true);
        ASSERT_TRUE(repo) << given << ": " << repo.error().diagnostic();
        // Compares the raw text, because path equality works by components and would accept
        // "project/" for "project//".
        EXPECT_EQ(repo->workdir.native(), given);
    }
}

TEST_F(OpenRepositoryTest, ConfigurationFileCases) {
    struct Case {
        std::string name;
        std::optional<std::string> contents;  // none: no file at all
        bool make_folder = false;             // the configuration path is a folder
        // None means that both loading and opening must succeed.
        std::optional<ErrorCase> error;
        std::optional<std::string> log_dir;
    };
    const std::vector<Case> cases = {
        {"missing file in a missing folder is created", std::nullopt, false, std::nullopt, std::nullopt},
        {"empty file", "", false, std::nullopt, std::nullopt},
        {"log_dir as text", "log_dir = \"/var/log/karvo\"\n", false, std::nullopt, "/var/log/karvo"},
        {"other keys are ignored", "colour = 3\n[section]\nx = true\n", false, std::nullopt, std::nullopt},
        {"log_dir as a number", "log_dir = 5\n", false, ErrorCase::InvalidConfigFile, std::nullopt},
        {"log_dir as a table", "[log_dir]\npath = \"x\"\n", false, ErrorCase::InvalidConfigFile, std::nullopt},
        {"not TOML", "log_dir = \n= = =\n", false, ErrorCase::InvalidConfigFile, std::nullopt},
        {"not UTF-8", "log_dir = \"\xff\"\n", false, ErrorCase::Io, std::nullopt},
        {"a folder", std::nullopt, true, ErrorCase::Io, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir place;
        const auto file = place / "nested" / "config.toml";
        // Declared after place, so at the end of a round the variable returns to the fixture's
        // value before the folder is removed.
        ScopedEnv named;
        named.set(kConfigPathVariable, file.string());
        // Creates config.toml itself as a folder, not just its parents.
        if (c.make_folder) std::filesystem::create_directories(file);
        if (c.contents) {
            std::filesystem::create_directories(file.parent_path());
            write_file(file, *c.contents);
        }

        auto config = load_config();
        if (c.error) {
            ASSERT_FALSE(config);
            EXPECT_EQ(config.error(), *c.error) << config.error().diagnostic();
            // The configuration has to be loaded before anything is created, otherwise the project
            // folder would be left behind by a failed opening.
            ASSERT_FALSE(open_repository(place / "project", true));
            EXPECT_FALSE(std::filesystem::exists(place / "project")) << "a failed configuration must stop the opening";
            continue;
        }
        ASSERT_TRUE(config) << config.error().diagnostic();
        EXPECT_EQ(config->log_dir, c.log_dir);
        // Existing contents must come through unchanged; where there was no file, loading must
        // have left an empty one.
        EXPECT_EQ(read_file(file), c.contents.value_or(""));
        auto repo = open_repository(place / "project", true);
        ASSERT_TRUE(repo) << repo.error().diagnostic();
        EXPECT_EQ(repo->config.log_dir, c.log_dir);
    }
}

TEST_F(OpenRepositoryTest, AnEmptyConfigurationPathHasNoFolderAndIsInvalid) {
    ScopedEnv named;
    // Set but empty is not the same as unset: an unset variable falls back to the home folder, an
    // empty one is an error.
    named.set(kConfigPathVariable, "");
    auto config = load_config();
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error(), ErrorCase::InvalidConfigFile) << config.error().diagnostic();
}

TEST_F(OpenRepositoryTest, WithoutConfigDirTheFileLivesUnderTheHomeFolder) {
    // An unset variable and one that is not valid UTF-8 (the byte 0xFF never occurs there) both
    // lead to the fallback.
    for (std::optional<std::string> config_dir :
         {std::optional<std::string>(), std::optional<std::string>("\xff.toml")}) {
        // A fresh home for each round, so the second cannot pass on the file created by the first.
        TempDir home_folder;
        ScopedEnv named;
        named.put(kConfigPathVariable, config_dir);
        named.set("HOME", home_folder.path().string());
        ASSERT_TRUE(load_config());
        EXPECT_TRUE(std::filesystem::is_regular_file(home_folder / ".config" / "karvo" / "config.toml"));
    }
}

TEST_F(OpenRepositoryTest, DotEnvNeverOverridesTheProcessValue) {
    const auto folder = scratch / "with-env";
    std::filesystem::create_directories(folder / "below");
    // The quotes around the second value are syntax and must not reach the variable.
    write_file(folder / ".env", "KARVO_TEST_KEPT=from_file\nKARVO_TEST_ADDED=\"from file\"\n");
    ScopedEnv process;
    process.set("KARVO_TEST_KEPT", "from_process");
    // Cleared first, so the value found later can only come from the file.
    process.unset("KARVO_TEST_ADDED");
    test::ScopedCurrentDir cwd(folder / "below");  // the nearest parent's file counts

    // The work directory lies beside with-env, not below it, so the .env file is found from the
    // current directory and not from the repository's path.
    ASSERT_TRUE(open_repository(workdir, true));
    EXPECT_EQ(env::get("KARVO_TEST_KEPT"), "from_process");
    EXPECT_EQ(env::get("KARVO_TEST_ADDED"), "from file");
}

}  // namespace
}  // namespace karvo
