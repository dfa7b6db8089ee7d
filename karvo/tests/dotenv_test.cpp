/*
 * Checks the reading of .env text and the search for the file that holds it. The parse cases
 * compare whole lists of assignments, so order and repeated names count as well as values. A
 * malformed line shows up as a shorter list, not as an error. The search cases build a small
 * folder tree and compare only the path that comes back.
 */
#include <gtest/gtest.h>

#include "repository/dotenv.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

using dotenv::Assignment;
using Assignments = std::vector<Assignment>;

TEST(DotEnv, ParsesTheCommonDialect) {
    struct Case {
        std::string text;
        Assignments expected;
    };
    // The byte-order mark stands in a literal of its own because a hex escape takes every hex
    // digit after it, and would swallow the A. A repeated name gives two entries in file order.
    const std::vector<Case> cases = {
        {"A=1\nB=two words\n", {{"A", "1"}, {"B", "two words"}}},
        {"\xEF\xBB\xBF"
         "A=after bom",
         {{"A", "after bom"}}},
        {"export A=1\n  export\tB = 2  \n", {{"A", "1"}, {"B", "2"}}},
        {"A=\nB=", {{"A", ""}, {"B", ""}}},
        {"# comment\n\n   \n  # indented comment\nA=1 # trailing comment\nB=x#y\n", {{"A", "1"}, {"B", "x#y"}}},
        {"A='single $HOME \\n # kept'  # comment\n", {{"A", "single $HOME \\n # kept"}}},
        {"A=\"line\\none \\\"q\\\" \\\\ \\t # kept\"\n", {{"A", "line\none \"q\" \\ \t # kept"}}},
        {"A=1\r\nB='2'\r\n", {{"A", "1"}, {"B", "2"}}},
        {"a.b_C9=1", {{"a.b_C9", "1"}}},
        {"A=1\nA=2\n", {{"A", "1"}, {"A", "2"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(dotenv::parse(c.text), c.expected) << c.text;
}

TEST(DotEnv, StopsAtTheFirstMalformedLineKeepingWhatCameBefore) {
    // The explicit length 10 keeps the bytes after the embedded NUL, where a plain literal would
    // end.
    const std::vector<std::string> malformed = {
        "no equals sign",
        "9NAME=digit first",
        "NA ME=space in name",
        "A=\"unterminated",
        "A='unterminated",
        "A=\"bad escape \\q\"",
        "A='x' trailing",
        "=no name",
        "export",
        "A=\xff",
        std::string("A=nul\0byte", 10),
    };
    for (const auto& line : malformed) {
        // LAST is well formed, so its absence shows that parsing stops instead of skipping the bad
        // line.
        EXPECT_EQ(dotenv::parse("FIRST=1\n" + line + "\nLAST=2\n"), (Assignments{{"FIRST", "1"}})) << line;
    }
}

TEST(DotEnv, FindsTheFileInTheNearestFolderUpwards) {
    test::TempDir root;
    std::filesystem::create_directories(root / "a" / "b" / "c");
    std::filesystem::create_directories(root / "a" / "b" / ".env");  // a folder of that name does not count
    test::write_file(root / "a" / ".env", "A=1");
    EXPECT_EQ(dotenv::find_nearest(root / "a" / "b" / "c"), root / "a" / ".env");
    test::write_file(root / "a" / "b" / "c" / ".env", "A=2");
    EXPECT_EQ(dotenv::find_nearest(root / "a" / "b" / "c"), root / "a" / "b" / "c" / ".env");
}

}  // namespace
}  // namespace karvo
