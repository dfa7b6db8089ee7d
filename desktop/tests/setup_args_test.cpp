/*
 * Follows launch arguments from two sources: the command line parsed by `parse_command_line`, and
 * the raw list passed to `on_second_instance`. The parser takes one `--args` with at least one
 * value, while the raw list needs four entries, so `--args create_project` alone yields arguments
 * from the first source and none from the second. The second-instance tests use a fake app whose
 * journal keeps events in order and whose `out` collects the diagnostic lines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.hpp"
#include "shell/second_instance.hpp"
#include "shell/setup_args.hpp"
#include "support/shell_fakes.hpp"

namespace tembrivol::shell {
namespace {

using ::testing::ElementsAre;
using Args = std::vector<std::string>;

TEST(CommandLineParser, AcceptsOnlyNothingOrArgsOnceWithValues) {
    struct Case {
        Args argv;
        // An engaged outer value holding an empty inner one means the command line was accepted
        // but carried no `--args`.
        std::optional<std::optional<Args>> parsed;  // outer nullopt: rejected
    };
    // Plain launches are spelled `std::optional<Args>()` because a bare `std::nullopt` would empty
    // the outer optional and mean rejection. After `--args`, a word such as `-folder` or an empty
    // string is a value, but a second `--args` is an error.
    const std::vector<Case> cases = {
        {{"tembrivol"}, std::optional<Args>()},
        {{}, std::optional<Args>()},
        {{"tembrivol", "--args", "create_project", "/home/me/a b"}, Args{"create_project", "/home/me/a b"}},
        {{"tembrivol", "--args", "create_project"}, Args{"create_project"}},
        {{"tembrivol", "--args", "create_project", "-folder"}, Args{"create_project", "-folder"}},
        {{"tembrivol", "--args", ""}, Args{""}},
        {{"tembrivol", "--args"}, std::nullopt},
        {{"tembrivol", "--args", "a", "--args", "b"}, std::nullopt},
        {{"tembrivol", "--flag1", "--flag2"}, std::nullopt},
        {{"tembrivol", "/home/me/folder"}, std::nullopt},
        {{"tembrivol", "--args=create_project"}, std::nullopt},
        {{"tembrivol", "--ARGS", "create_project"}, std::nullopt},
        {{"tembrivol", "-args", "create_project"}, std::nullopt},
        {{"tembrivol", "--flag1", "--args", "create_project"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.argv));
        const auto parsed = parse_command_line(c.argv);
        // ASSERT rather than EXPECT: a mismatch leaves the test here, before the next line could
        // dereference an empty `c.parsed`.
        ASSERT_EQ(parsed.has_value(), c.parsed.has_value()) << (parsed ? "" : parsed.error());
        if (parsed) EXPECT_EQ(parsed->args, *c.parsed);
    }
}

// Values are joined by one space with no quoting or escaping, so quotes inside a value come
// through unchanged.
TEST(SetupArgsFromCli, JoinsTheValuesOfArgsAndWritesTheTwoLines) {
    test::FakeApp app;
    app.handle.command_line = CommandLine{Args{"create_project", "/home/me/a \"b\""}};
    EXPECT_EQ(setup_args_from_cli(app.handle), "create_project /home/me/a \"b\"");
    // The first line lists the values separately with inner quotes escaped, so the word borders
    // that the join loses can still be read from the output.
    EXPECT_EQ(app.out.str(),
              "args before join: [\"create_project\", \"/home/me/a \\\"b\\\"\"]\n"
              "setup_args: create_project /home/me/a \"b\"\n");
}

TEST(SetupArgsFromCli, GivesNoneSilentlyWithoutArgsOrForARejectedCommandLine) {
    // The two results start from different types, so each is wrapped explicitly to give the braced
    // list a single element type.
    for (const commands::TextResult<CommandLine>& command_line :
         {commands::TextResult<CommandLine>(CommandLine{}),
          commands::TextResult<CommandLine>(commands::fail_text("bad"))}) {
        test::FakeApp app;
        app.handle.command_line = command_line;
        EXPECT_EQ(setup_args_from_cli(app.handle), std::nullopt);
        EXPECT_EQ(app.out.str(), "");
    }
}

// Four entries means the program, `--args` and two words; the result is the third entry onwards,
// joined by spaces.
TEST(SetupArgsFromArgv, TakesTheWordsAfterArgsOnlyFromFourEntriesOnAndAnExactSecondEntry) {
    struct Case {
        Args argv;
        std::optional<std::string> setup_args;
    };
    // An empty fourth entry still counts towards the four, which gives "create_project " with a
    // trailing space. `/a` and `b` as separate entries give the same text as a single `/a b`
    // would.
    const std::vector<Case> cases = {
        {{"/opt/t", "--args", "create_project", "/home/me/a b"}, "create_project /home/me/a b"},
        {{"/opt/t", "--args", "create_project", "/a", "b"}, "create_project /a b"},
        {{"/opt/t", "--args", "create_project", ""}, "create_project "},
        {{"/opt/t", "--args", "create_project"}, std::nullopt},
        {{"/opt/t", "--args"}, std::nullopt},
        {{"/opt/t"}, std::nullopt},
        {{}, std::nullopt},
        {{"/opt/t", "--Args", "create_project", "/a"}, std::nullopt},
        {{"/opt/t", "-args", "create_project", "/a"}, std::nullopt},
        {{"/opt/t", "---args", "create_project", "/a"}, std::nullopt},
        {{"/opt/t", "create_project", "--args", "/a"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.argv));
        std::ostringstream out;
        EXPECT_EQ(setup_args_from_argv(c.argv, out), c.setup_args);
        // The line shows the whole list including the program path, unlike the command-line
        // variant, which shows just the values. A list without setup arguments must write nothing.
        if (c.setup_args)
            EXPECT_EQ(out.str(), "args before join: " + diagnostic_list(c.argv) + "\n");
        else
            EXPECT_EQ(out.str(), "");
    }
}

TEST(SecondInstance, SendsSetupArgsChangeBeforeSingleInstanceOnlyWhenTheListCarriesThem) {
    test::FakeApp app;
    on_second_instance(app.handle, {"/opt/t", "--args", "create_project", "/home/me/x"}, "/home/me");
    // ElementsAre fixes both order and number: listeners get the setup arguments first, then the
    // general event with the full list and the working directory.
    EXPECT_THAT(
        app.journal.calls,
        ElementsAre(
            R"(emit all on_setup_args_change {"setup_args":"create_project /home/me/x"})",
            R"(emit all single-instance {"args":["/opt/t","--args","create_project","/home/me/x"],"cwd":"/home/me"})"));
    EXPECT_EQ(app.out.str(),
              "args before join: [\"/opt/t\", \"--args\", \"create_project\", \"/home/me/x\"]\n"
              "setup_args--: create_project /home/me/x\n");

    // Three entries are too few for setup arguments, yet the general event is still sent with the
    // list as it came.
    test::FakeApp plain;
    on_second_instance(plain.handle, {"/opt/t", "--args", "create_project"}, "/");
    EXPECT_THAT(plain.journal.calls,
                ElementsAre(R"(emit all single-instance {"args":["/opt/t","--args","create_project"],"cwd":"/"})"));
    EXPECT_EQ(plain.out.str(), "");
}

TEST(SecondInstance, AFailureToSendTheSetupArgumentsStillSendsSingleInstance) {
    test::FakeApp app;
    // Makes the first send fail. The attempt is still journalled, hence the two calls expected
    // below.
    app.journal.fail_at = 0;
    on_second_instance(app.handle, {"/opt/t", "--args", "create_project", "/x"}, "/");
    // Must hold before `calls[1]` is read, or the index would be out of range.
    ASSERT_EQ(app.journal.calls.size(), 2u);
    EXPECT_TRUE(app.journal.calls[1].starts_with("emit all single-instance "));
}

// What counts is that the launch had arguments, not that they were usable: a complete set, one
// that is too short and an unknown flag all leave the hidden windows alone.
TEST(SecondInstance, ALaunchWithArgumentsShowsAndFocusesNoWindow) {
    for (const std::vector<std::string>& argv : {std::vector<std::string>{"/opt/t", "--args", "create_project", "/x"},
                                                 std::vector<std::string>{"/opt/t", "--args", "create_project"},
                                                 std::vector<std::string>{"/opt/t", "--verbose"}}) {
        test::FakeApp app;
        app.windows.put("main", false);
        app.windows.put("entry", false);
        on_second_instance(app.handle, argv, "/");
        for (const auto& call : app.journal.calls) EXPECT_TRUE(call.starts_with("emit all ")) << call;
    }
}

// Without a tray host the user has no other way back to a hidden window.
TEST(SecondInstance, APlainLaunchBringsTheCurrentModeBack) {
    test::FakeApp app;
    // Both windows exist and start hidden, so the test shows that `entry` is chosen and `mini`
    // stays as it was.
    app.windows.put("mini", false);
    app.windows.put("entry", false);
    on_second_instance(app.handle, {"/opt/t"}, "/");
    EXPECT_TRUE(app.windows.windows["entry"].visible);
    EXPECT_FALSE(app.windows.windows["mini"].visible);
    EXPECT_TRUE(app.journal.calls.front().starts_with("emit all single-instance ")) << "the event comes first";
}

}  // namespace
}  // namespace tembrivol::shell
