/*
 * Exercises the registry of linked project folders: one JSON record for each folder text, named by
 * a digest of that text, plus a flag file in the folder's `.karvo` that carries the time of the
 * last change. Records are registered, listed, renamed and deleted, partly through the plain
 * functions and partly through AppCommandBodies, which answers JSON. The disk is the shared state,
 * so tests often plant or alter files between calls and then check both the answer and what is
 * left on disk. Deletion gets the closest look, since it removes history from the user's own
 * folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "commands/app_command_bodies.hpp"
#include "commands/vcs/projects/modified_flag.hpp"
#include "commands/vcs/projects/project_reader.hpp"
#include "commands/vcs/projects/project_removal.hpp"
#include "commands/vcs/projects/project_writer.hpp"
#include "commands/vcs/projects/registry_paths.hpp"
#include "support/app_home.hpp"
#include "support/log_capture.hpp"

namespace tembrivol::commands {
namespace {

namespace fs = std::filesystem;
using karvo::test::read_file;
using karvo::test::write_file;
using test::mtime_of;
using test::set_mtime;

// Gives each test a fresh application folder. The command bodies are not handed any path; they
// find the folder through the environment that env_ sets up.
class ProjectRegistry : public testing::Test {
protected:
    // Registers `folder` and answers its id; fails the test when registration fails.
    std::string add(const fs::path& folder, std::optional<std::string> name = std::nullopt) {
        auto id = add_project_origin_file(env_.app_dir(), folder.string(), name);
        EXPECT_TRUE(id) << id.error();
        // A fatal assertion cannot be used in a function that returns a value, so a failed
        // registration is noted above and the test goes on with an empty id.
        return id.value_or("");
    }
    // Sorted, because directories are listed in no particular order and the callers compare whole
    // lists.
    std::vector<std::string> entries(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::ranges::sort(names);
        return names;
    }

    test::AppHome env_;
    AppCommandBodies bodies_;
};

// The id depends on the folder text and nothing else, so it can be computed without the registry.
// The record starts with a null name when none was given, and the default name is worked out on
// reading.
TEST_F(ProjectRegistry, RegistrationWritesTheOriginFileNamedByTheDigestOfTheFolderText) {
    const fs::path house = env_.make_repository("house");
    const std::string id = add(house);
    EXPECT_EQ(id, project_id(house.string()));
    EXPECT_THAT(id, testing::MatchesRegex("[0-9a-f]{64}"));
    // BLAKE3 of the text alone, as b3sum gives it for these 13 bytes.
    EXPECT_EQ(project_id("D:\\work\\house"), "9b9dadbfb095c5f3aea7410951766db65a15e11b4112698608cff1450c99b76c");
    EXPECT_EQ(read_file(env_.projects() / id),
              "{\"location\":\"" + house.string() + "\",\"name\":null,\"description\":\"\"}");
    EXPECT_EQ(entries(env_.app_dir()), (std::vector<std::string>{"logs", "projects", "projects_covers"}))
        << "no temporary file is left beside the registry";
}

// The digest is taken over the text as given, without resolving it. A trailing slash or a "./"
// therefore makes a different id, although the folder on disk is the same.
TEST_F(ProjectRegistry, TheSameFolderTextIsLinkedOnceButOtherSpellingsAreOtherProjects) {
    const fs::path house = env_.make_repository("house");
    const std::string first = add(house, "House");
    auto again = add_project_origin_file(env_.app_dir(), house.string(), "Other name");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "该文件夹已关联，无需重复关联");
    // The refused second call must not have replaced the name stored by the first.
    EXPECT_THAT(read_file(env_.projects() / first), testing::HasSubstr("\"House\""));

    std::set<std::string> ids{first};
    // The spelling with "HOUSE" names no existing folder on a case-sensitive file system;
    // registration does not ask for one.
    for (const std::string& spelling :
         {house.string() + "/", env_.root().string() + "/./house", env_.root().string() + "/HOUSE"}) {
        ids.insert(add(spelling));
    }
    // One id from the first registration and three from the spellings; a set would hide a repeated
    // id by staying smaller.
    EXPECT_EQ(ids.size(), 4u);
}

TEST_F(ProjectRegistry, AnythingAtTheOriginPathCountsAsLinked) {
    const fs::path house = env_.make_repository("house");
    // A directory is put where the record would go. It cannot be read as a record, but it occupies
    // the name, and that alone leads to the refusal.
    fs::create_directory(env_.projects() / project_id(house.string()));
    auto id = add_project_origin_file(env_.app_dir(), house.string(), std::nullopt);
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error(), "该文件夹已关联，无需重复关联");
}

// Looking for the file first and writing it afterwards would let several threads pass the look.
// The outcome asks for a single step that creates the record or fails because it exists.
TEST_F(ProjectRegistry, OfRacingRegistrationsOfOneFolderExactlyOneWins) {
    const fs::path house = env_.make_repository("house");
    std::atomic<int> linked{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 12; ++i) {
        threads.emplace_back([&, i] {
            auto id = add_project_origin_file(env_.app_dir(), house.string(), "name " + std::to_string(i));
            // Each thread brings its own name, so a record overwritten or mixed by a loser would
            // be a real difference in content.
            if (id)
                ++linked;
            else if (id.error() == kAlreadyLinked)
                ++refused;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(linked.load(), 1);
    EXPECT_EQ(refused.load(), 11);
    // Loading the record proves that the winner's file is complete JSON and not a partial write.
    auto project = load_project(env_.app_dir(), project_id(house.string()));
    ASSERT_TRUE(project) << project.error();
    EXPECT_THAT(project->name, testing::StartsWith("name "));
    EXPECT_EQ(entries(env_.app_dir()), (std::vector<std::string>{"logs", "projects", "projects_covers"}));
}

TEST_F(ProjectRegistry, AFailedRegistrationLeavesNoOriginFileBehind) {
    // With the target folder gone the record cannot be put in place. The listing below then shows
    // that no half-finished file stays in the application folder.
    fs::remove_all(env_.projects());
    auto id = add_project_origin_file(env_.app_dir(), "/somewhere", std::nullopt);
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error(), "No such file or directory (os error 2)");
    EXPECT_EQ(entries(env_.app_dir()), (std::vector<std::string>{"logs", "projects_covers"}));

    // The folder is restored so that the next failure comes from the text of the path and not from
    // the missing folder.
    fs::create_directory(env_.projects());
    auto not_utf8 = add_project_origin_file(env_.app_dir(), "/srv/\xff", std::nullopt);
    ASSERT_FALSE(not_utf8);
    EXPECT_TRUE(fs::is_empty(env_.projects()));
}

TEST_F(ProjectRegistry, ReadingBuildsTheProjectAndCreatesItsFlagWithTheMetadataFoldersTime) {
    const fs::path house = env_.make_repository("house");
    write_file(house / "drawing.dwg", "user data");
    // The odd nanoseconds are there to be lost: the flag is expected to carry the whole second
    // 1700000000 with 0 nanoseconds.
    set_mtime(house / ".karvo", 1700000000, 987654321);
    const std::string id = add(house);

    auto project = load_project(env_.app_dir(), id);
    ASSERT_TRUE(project) << project.error();
    EXPECT_EQ(*project, (Project{.id = id,
                                 .last_modified = 1700000000,
                                 .location = house.string(),
                                 .name = "house",
                                 .location_existing = true,
                                 .description = ""}));
    // Creating a file inside `.karvo` changes that folder's own modification time, so the time has
    // to be read before the flag is made. Otherwise the flag would show the moment of this read.
    const fs::path flag = house / ".karvo/MODIFIED_FLAG";
    ASSERT_TRUE(fs::is_regular_file(flag));
    EXPECT_EQ(fs::file_size(flag), 0u);
    EXPECT_EQ(mtime_of(flag).tv_sec, 1700000000);
    EXPECT_EQ(mtime_of(flag).tv_nsec, 0);

    // A later read keeps the flag as it is.
    set_mtime(flag, 1710000000, 5);
    EXPECT_EQ(load_project(env_.app_dir(), id)->last_modified, 1710000000u);
}

// The record outlives its folder: the project is listed with location_existing false and no time,
// and the failure to find the flag does not remove it from the list.
TEST_F(ProjectRegistry, AProjectWhoseFolderMovedAwayIsStillListed) {
    const fs::path house = env_.make_repository("house");
    const std::string id = add(house, "Mine");
    fs::rename(house, env_.root() / "moved");
    auto projects = list_projects(env_.app_dir());
    ASSERT_TRUE(projects) << projects.error();
    ASSERT_EQ(projects->size(), 1u);
    EXPECT_EQ(projects->front(), (Project{.id = id,
                                          .last_modified = std::nullopt,
                                          .location = house.string(),
                                          .name = "Mine",
                                          .location_existing = false,
                                          .description = ""}));
    EXPECT_FALSE(fs::exists(house)) << "nothing is created at the old location";
}

TEST_F(ProjectRegistry, TheDefaultNameIsTheLastComponentOfTheLocation) {
    // A trailing slash or "/." still leads to "house", while "..", the root and an empty text have
    // no usable last component. A name that is not UTF-8 gives an empty text, since it could not
    // go into JSON.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/house", "house"},
        {"/home/u/house/", "house"},
        {"/home/u/house/.", "house"},
        {"relative/été", "été"},
        {"/", ""},
        {"/home/u/..", ""},
        {"", ""},
        {"/home/\xff", ""},
    };
    for (const auto& [location, name] : cases) {
        SCOPED_TRACE(location);
        EXPECT_EQ(default_project_name(location), name);
    }
}

// One bad record must not make the whole list fail. It is skipped and logged with its path and
// reason, and asking for it by id gives that same reason as the error.
TEST_F(ProjectRegistry, ListingLeavesOutEachEntryThatIsNoProjectAndNamesItInTheLog) {
    const std::string house = add(env_.make_repository("house"));
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;
        std::string failure;
    };
    // The rows fail at different stages: the first two are not regular files, "garbage" is cut-off
    // JSON, and "latin1" has the lone byte 0xe9, which is not valid UTF-8 and is noticed before
    // the JSON is parsed.
    const Case cases[] = {
        {"subfolder", [](const fs::path& p) { fs::create_directory(p); }, "Not a file"},
        {"dangling", [](const fs::path& p) { fs::create_symlink("/nonexistent/x", p); }, "Not a file"},
        {"garbage", [](const fs::path& p) { write_file(p, "{\"location\":"); },
         "invalid project origin file: not JSON"},
        {"latin1", [](const fs::path& p) { write_file(p, "{\"location\":\"/h\xe9\",\"description\":\"\"}"); },
         "stream did not contain valid UTF-8"},
    };
    for (const auto& c : cases) c.make(env_.projects() / c.name);
    karvo::test::LogCapture log("error");
    auto projects = bodies_.get_projects();
    ASSERT_TRUE(projects) << projects.error();
    ASSERT_EQ(projects->size(), 1u);
    EXPECT_EQ((*projects)[0]["id"], house);
    // The log is taken before the single reads below, so the lines found in it come from the
    // listing.
    const std::string text = log.text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(text, testing::HasSubstr("ERROR tembrivol::commands::vcs::projects: unreadable project record "
                                             "left out: \"" +
                                             (env_.projects() / c.name).string() + "\": " + c.failure));
        // The record itself still answers why it cannot be read, and nothing repaired it.
        auto one = bodies_.get_project(c.name);
        ASSERT_FALSE(one);
        EXPECT_EQ(one.error(), c.failure);
        // The status of the entry itself is asked, because the dangling link would count as
        // missing if it were followed.
        EXPECT_TRUE(fs::exists(fs::symlink_status(env_.projects() / c.name)));
    }
}

// An id is joined to a folder path, so one with separators could lead out of "projects". Reading,
// renaming and deleting refuse such ids alike, and with the same text as for an unknown id.
TEST_F(ProjectRegistry, IdsThatAreNoPlainFileNameAreNotAFileAndTouchNothing) {
    const fs::path house = env_.make_repository("house");
    add(house);
    // Well-formed origin files that a path-like id could reach: one just outside "projects", and
    // files inside it named like ids that are refused all the same.
    const std::string outside_text = "{\"location\":\"" + house.string() + "\",\"name\":null,\"description\":\"\"}";
    write_file(env_.app_dir() / "x", outside_text);
    // On Linux a backslash or a colon is an ordinary character in a file name, so these records do
    // exist under the names asked for. The refusal therefore rests on the id's form and not on a
    // missing file.
    write_file(env_.projects() / "a\\b", outside_text);
    write_file(env_.projects() / "C:x", outside_text);
    // Both listings are taken after the planted files are in place, so a later difference can come
    // just from the calls under test.
    const auto before_app = entries(env_.app_dir());
    const auto before_projects = entries(env_.projects());
    for (const std::string& id :
         std::vector<std::string>{"", ".", "..", "../x", "/etc/x", (env_.app_dir() / "x").string(), "a\\b", "..\\x",
                                  "C:x", "c:", std::string("x\0y", 3)}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(bodies_.get_project(id), fail_text("Not a file"));
        EXPECT_EQ(bodies_.rename_project(id, "new"), fail_text("Not a file"));
        EXPECT_EQ(bodies_.delete_project(id), fail_text("Not a file"));
    }
    EXPECT_EQ(read_file(env_.app_dir() / "x"), outside_text);
    EXPECT_EQ(read_file(env_.projects() / "C:x"), outside_text);
    EXPECT_EQ(entries(env_.app_dir()), before_app);
    EXPECT_EQ(entries(env_.projects()), before_projects);
    // The planted records point to this folder. Had a delete followed one of them, the history
    // here would be gone.
    EXPECT_TRUE(fs::is_directory(house / ".karvo"));
}

TEST_F(ProjectRegistry, RenameStoresTheNameKeepsTheRestAndAnswersTheIdAsGiven) {
    const fs::path house = env_.make_repository("house");
    const std::string id = add(house);
    // The record is rewritten by hand with a description and an unknown key. The rename keeps the
    // description but drops "extra", since the file is written anew from the known fields.
    write_file(env_.projects() / id,
               "{\"location\":\"" + house.string() + "\",\"name\":null,\"description\":\"kept\",\"extra\":1}");
    // The empty name is stored as "" and read back as "". It does not count as unset, which would
    // bring back the default name "house".
    for (const std::string& name : {std::string("Haus"), std::string("")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(bodies_.rename_project(id, name), nlohmann::json(id));
        EXPECT_EQ(read_file(env_.projects() / id),
                  "{\"location\":\"" + house.string() + "\",\"name\":\"" + name + "\",\"description\":\"kept\"}");
        EXPECT_EQ(load_project(env_.app_dir(), id)->name, name);
    }
    EXPECT_EQ(entries(env_.app_dir()), (std::vector<std::string>{"logs", "projects", "projects_covers"}));

    // This id has the right form but no record. Renaming must not create one.
    auto missing = bodies_.rename_project(std::string(64, 'a'), "x");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Not a file");
    EXPECT_FALSE(fs::exists(env_.projects() / std::string(64, 'a')));
}

// Deleting takes two things, the record and the folder's `.karvo`. The second project is there to
// show that both are limited to the id asked for.
TEST_F(ProjectRegistry, DeleteRemovesTheRecordAndTheHistoryButNotTheUsersFiles) {
    const fs::path house = env_.make_repository("house");
    write_file(house / "drawing.dwg", "user data");
    write_file(house / ".karvo/objects/ab/cdef", "history");
    const std::string id = add(house);
    const fs::path garden = env_.make_repository("garden");
    const std::string other = add(garden);

    EXPECT_EQ(bodies_.delete_project(id), nlohmann::json(nullptr));
    EXPECT_FALSE(fs::exists(env_.projects() / id));
    EXPECT_FALSE(fs::exists(house / ".karvo"));
    EXPECT_EQ(read_file(house / "drawing.dwg"), "user data");
    EXPECT_TRUE(fs::is_directory(garden / ".karvo")) << "another project's history stays";
    EXPECT_TRUE(fs::exists(env_.projects() / other));

    // A second delete of the same id is an error and not a silent success.
    auto again = bodies_.delete_project(id);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "Not a file");
}

// Three records lead to one folder: by its plain path, with a trailing slash, and through a link.
// Comparing the texts would miss that they belong together, so the folders they lead to must be
// compared before history is removed.
TEST_F(ProjectRegistry, DeleteKeepsTheHistoryWhileAnotherRecordLinksTheSameFolder) {
    const fs::path house = env_.make_repository("house");
    write_file(house / ".karvo/objects/ab/cdef", "history");
    fs::create_directory_symlink(house, env_.root() / "house-link");
    const std::string plain = add(house);
    const std::string trailing = add(house.string() + "/");
    const std::string through_link = add(env_.root() / "house-link");

    // The records go one at a time, and after each of the first two at least one other still leads
    // to the folder, so its history has to stay.
    EXPECT_EQ(bodies_.delete_project(trailing), nlohmann::json(nullptr));
    EXPECT_EQ(bodies_.delete_project(plain), nlohmann::json(nullptr));
    EXPECT_EQ(read_file(house / ".karvo/objects/ab/cdef"), "history");
    // The last record of the folder takes the history with it.
    EXPECT_EQ(bodies_.delete_project(through_link), nlohmann::json(nullptr));
    EXPECT_FALSE(fs::exists(house / ".karvo"));
    EXPECT_TRUE(fs::is_directory(house));
    // The last path ran through this link; the history behind it is removed, but the link and the
    // folder it names remain.
    EXPECT_TRUE(fs::is_symlink(env_.root() / "house-link"));
    EXPECT_TRUE(fs::is_empty(env_.projects()));
}

// `.karvo` is a link to a folder elsewhere. Removing it must unlink the name in the project and
// not walk into the target, which may hold files of someone else.
TEST_F(ProjectRegistry, DeleteRemovesALinkNamedLikeTheMetadataFolderButNotItsTarget) {
    const fs::path house = env_.root() / "house";
    fs::create_directories(house);
    write_file(env_.root() / "elsewhere/keep", "x");
    fs::create_directory_symlink(env_.root() / "elsewhere", house / ".karvo");
    const std::string id = add(house);
    EXPECT_EQ(bodies_.delete_project(id), nlohmann::json(nullptr));
    EXPECT_FALSE(fs::exists(fs::symlink_status(house / ".karvo")));
    EXPECT_EQ(read_file(env_.root() / "elsewhere/keep"), "x");
}

TEST_F(ProjectRegistry, TheCoversFolderIsNamedNotCreated) {
    // The folder is taken away first, so the answer cannot depend on its presence and a creation
    // by the call would show.
    fs::remove_all(env_.app_dir() / "projects_covers");
    EXPECT_EQ(bodies_.get_project_covers_folder(), nlohmann::json((env_.app_dir() / "projects_covers").string()));
    EXPECT_FALSE(fs::exists(env_.app_dir() / "projects_covers"));
    auto not_utf8 = projects_covers_dir(env_.root() / "data\xff");
    ASSERT_FALSE(not_utf8);
    EXPECT_EQ(not_utf8.error(), "projects_covers_dir path is not valid");
}

// The keys come out in alphabetical order, whatever the order of the fields in Project. A missing
// time is written as null and its key is not left out.
TEST_F(ProjectRegistry, ProjectJsonHasSortedKeysAndWholeSecondsOrNull) {
    const Project with_time{.id = "abc",
                            .last_modified = 1700000000,
                            .location = "D:\\work\\house",
                            .name = "Haus \"A\"",
                            .location_existing = true,
                            .description = ""};
    EXPECT_EQ(to_json(with_time).dump(),
              R"({"description":"","id":"abc","last_modified":1700000000,"location":"D:\\work\\house",)"
              R"("location_existing":true,"name":"Haus \"A\""})");
    Project without_time = with_time;
    without_time.last_modified = std::nullopt;
    without_time.location_existing = false;
    EXPECT_EQ(to_json(without_time).dump(),
              R"({"description":"","id":"abc","last_modified":null,"location":"D:\\work\\house",)"
              R"("location_existing":false,"name":"Haus \"A\""})");

    const fs::path house = env_.make_repository("house");
    set_mtime(house / ".karvo", 1600000000);
    const std::string id = add(house);
    auto listed = bodies_.get_projects();
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(listed->dump(), "[{\"description\":\"\",\"id\":\"" + id +
                                  "\",\"last_modified\":1600000000,\"location\":\"" + house.string() +
                                  "\",\"location_existing\":true,\"name\":\"house\"}]");
    // The listing created the flag file, so this second read takes the time from the flag. It must
    // still agree with the listing, which took it from the metadata folder.
    EXPECT_EQ(bodies_.get_project(id), nlohmann::json::parse(listed->dump())[0]);
}

TEST_F(ProjectRegistry, ADataFolderThatWasNeverCreatedAnswersTheSystemsText) {
    // The data folder resolves but start-up never created it.
    env_.vars().set("XDG_DATA_HOME", (env_.root() / "nowhere").string());
    auto projects = bodies_.get_projects();
    ASSERT_FALSE(projects);
    EXPECT_EQ(projects.error(), "No such file or directory (os error 2)");
    // A single read does not tell a missing registry from a missing record; both answer as an
    // unknown id does, while listing reports the system's error.
    EXPECT_EQ(bodies_.get_project(std::string(64, 'a')), fail_text("Not a file"));
}

class ModifiedFlag : public testing::Test {
protected:
    test::AppHome env_;
};

// Unlike a first read, which gives a new flag the metadata folder's time, a refresh gives it the
// present time even when it has to create the flag.
TEST_F(ModifiedFlag, RefreshMovesTheFlagToNowAndCreatesItWhenMissing) {
    const fs::path house = env_.make_repository("house");
    // The metadata folder is set to an old time, so a flag that merely copied it would fall far
    // below the lower bound taken next.
    set_mtime(house / ".karvo", 1000000000);
    const time_t before = ::time(nullptr);
    update_last_modified_timestamp(house);
    const fs::path flag = house / ".karvo/MODIFIED_FLAG";
    ASSERT_TRUE(fs::exists(flag));
    EXPECT_GE(mtime_of(flag).tv_sec, before);
    // A missing time becomes 0 here and fails the comparison, so this also checks that the flag
    // can be read.
    EXPECT_GE(modified_time_secs(flag).value_or(0), static_cast<std::uint64_t>(before));
}

// A folder without `.karvo` is an ordinary case for the refresh: it creates nothing and stays
// silent. Asking for the flag file directly reports ENOENT, so the caller can tell why there is
// none.
TEST_F(ModifiedFlag, AFolderWithoutMetadataIsLeftAloneAndNothingIsLogged) {
    karvo::test::LogCapture log("trace");
    const fs::path plain = env_.root() / "plain";
    fs::create_directories(plain);
    {
        // The capture has to be installed around the call; without it the empty log below would
        // prove nothing.
        auto guard = log.guard();
        update_last_modified_timestamp(plain);
    }
    EXPECT_TRUE(fs::is_empty(plain));
    EXPECT_EQ(log.text(), "");
    auto flag = modified_flag_file(plain);
    ASSERT_FALSE(flag);
    EXPECT_EQ(flag.error().code, ENOENT);
}

// The result is an unsigned count of seconds, so a time before 1970 has no value and is answered
// like an unreadable file. Time 0 itself is valid: 999999999 nanoseconds past it are cut to 0
// seconds, not rounded to 1.
TEST_F(ModifiedFlag, TimesBefore1970OrUnreadableAreNone) {
    write_file(env_.root() / "old", "");
    set_mtime(env_.root() / "old", -5);
    EXPECT_EQ(modified_time_secs(env_.root() / "old"), std::nullopt);
    EXPECT_EQ(modified_time_secs(env_.root() / "missing"), std::nullopt);
    set_mtime(env_.root() / "old", 0, 999999999);
    EXPECT_EQ(modified_time_secs(env_.root() / "old"), 0u);
}

TEST_F(ModifiedFlag, ReadingAProjectWithoutMetadataLogsTheFlagFailureWhereLoggingIsInstalled) {
    karvo::test::LogCapture log("trace");
    const fs::path bare = env_.root() / "bare";
    fs::create_directories(bare);
    // value() throws when registration fails, which ends the test before an empty id is used
    // below.
    const std::string id = add_project_origin_file(env_.app_dir(), bare.string(), std::nullopt).value();
    {
        auto guard = log.guard();
        // The failure to make the flag is logged as an error, yet the project still loads, with no
        // time in it.
        EXPECT_EQ(load_project(env_.app_dir(), id)->last_modified, std::nullopt);
        // Removing also succeeds although there is no history to delete; the debug line with its
        // path is written all the same.
        EXPECT_TRUE(remove_project(env_.app_dir(), id));
    }
    // Read after the guard's block has closed, when both calls have written their lines.
    const std::string text = log.text();
    EXPECT_THAT(text, testing::HasSubstr("ERROR tembrivol::commands::vcs::projects: modified_flag_file error: "
                                         "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }"));
    EXPECT_THAT(text, testing::HasSubstr("DEBUG tembrivol::commands::vcs::projects: origin_file_path: \"" +
                                         (env_.projects() / id).string() + "\""));
    EXPECT_THAT(text, testing::HasSubstr("DEBUG tembrivol::commands::vcs::projects: delete karvo_dir_path: \"" +
                                         (bare / ".karvo").string() + "\""));
}

}  // namespace
}  // namespace tembrivol::commands
