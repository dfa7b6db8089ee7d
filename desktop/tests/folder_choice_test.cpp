// The choice of the folder the user is looking at among those the file manager shows.

#include <gtest/gtest.h>

#include "file_manager/folder_choice.hpp"

namespace tembrivol::file_manager {
namespace {

// The first three values after the name go in and chosen is what must come out; an empty string
// means no title, no previous folder or no choice. The name becomes part of the test's name, so it
// must be unique and use only letters, digits and underscores.
struct ChoiceCase {
    const char* name;
    std::vector<std::string> shown;
    std::string title;
    std::string previous;
    std::string chosen;
};

class FolderChoice : public ::testing::TestWithParam<ChoiceCase> {};

// A title match comes first, then the previous folder if still shown, then the first one shown.
// With /a/same and /b/same shown and the title "same", /a/same wins even though /b/same was the
// previous choice.
TEST_P(FolderChoice, FollowsTheRulesInOrder) {
    const auto& c = GetParam();
    EXPECT_EQ(choose_active_folder(c.shown, c.title, c.previous), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FolderChoice,
    ::testing::Values(
        ChoiceCase{"title_is_the_last_component", {"/a/one", "/b/two"}, "two", "/a/one", "/b/two"},
        ChoiceCase{"title_is_the_full_path", {"/a/one", "/b/two"}, "/b/two", "", "/b/two"},
        ChoiceCase{"front_window_is_no_file_manager_previous_kept", {"/a/one", "/b/two"}, "", "/b/two", "/b/two"},
        ChoiceCase{"previous_no_longer_shown_first_taken", {"/a/one", "/b/two"}, "", "/c/gone", "/a/one"},
        ChoiceCase{"two_folders_with_one_name_first_wins", {"/a/same", "/b/same"}, "same", "/b/same", "/a/same"},
        ChoiceCase{"title_matching_nothing_keeps_previous", {"/a/one", "/b/two"}, "Trash", "/b/two", "/b/two"},
        ChoiceCase{"comparison_is_case_sensitive", {"/a/One"}, "one", "", "/a/One"},
        ChoiceCase{"root_folder_by_full_path", {"/", "/a"}, "/", "/a", "/"},
        ChoiceCase{"nothing_shown", {}, "one", "/a/one", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tembrivol::file_manager
