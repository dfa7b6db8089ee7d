/*
 * Checks the index in its three forms: entries in memory, JSON text and the file on disk. The
 * writer's text is compared with a hand-written sample and with the output of a general JSON
 * library. It is then read back by a strict quick reader for the written form, by a reader that
 * works in parallel pieces, and by a general reader that accepts more forms. Later tests build the
 * lookup map from entries and take the file through round trips, failures and kills in the middle
 * of a rewrite.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "index/index_json.hpp"
#include "index/index_reader.hpp"
#include "karvo/index.hpp"
#include "karvo/paths.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

using std::chrono::nanoseconds;

// Fills the id with bytes eight apart, so that a shifted or swapped byte shows. Values wrap at
// 256: seed 0 gives 0, 8, ... 248, and seed 250 gives 250, 2, 10 and so on.
ObjectId id_of(std::uint8_t seed) {
    ObjectId id{};
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(seed + i * 8);
    return id;
}

Entry entry(std::string path, bool is_dir, std::uint64_t size, std::int64_t ns, DiffStatus status, std::uint8_t seed) {
    return Entry{std::move(path), is_dir, size, IndexTime(nanoseconds(ns)), status, id_of(seed)};
}

// Entries that reach every corner of the format.
std::vector<Entry> varied_entries() {
    // The order matters: several tests erase the third entry because its path alone needs escapes.
    // The others bring the empty path, multi-byte characters and the smallest and largest times,
    // while the third also has the largest 64-bit size and a time one nanosecond before the epoch.
    return {
        entry("", true, 0, 1'700'000'000'000'000'000, DiffStatus::Unchanged, 0),
        entry("sub/b.txt", false, 3, 1'700'000'000'123'456'789, DiffStatus::Modified, 250),
        entry("quote\" back\\slash\ttab\x01", false, 18'446'744'073'709'551'615ULL, -1, DiffStatus::Added, 7),
        entry("图纸/平面图.dwg", false, 1, std::numeric_limits<std::int64_t>::min(), DiffStatus::Deleted, 255),
        entry("late", false, 0, std::numeric_limits<std::int64_t>::max(), DiffStatus::Unchanged, 1),
    };
}

// The JSON a general document writer makes of the entries (its objects keep members sorted).
std::string document_json(const std::vector<Entry>& entries) {
    // This text comes from separate code, so agreement with it shows more than a round trip
    // through the writer and its own reader could.
    nlohmann::json list = nlohmann::json::array();
    for (const Entry& e : entries) {
        list.push_back({{"path", e.path},
                        {"is_dir", e.is_dir},
                        {"size", e.size},
                        {"mtime", e.mtime.time_since_epoch().count()},
                        {"status", diff_status_name(e.status)},
                        {"hash", e.hash}});
    }
    return nlohmann::json{{"entries", list}}.dump();
}

TEST(IndexJson, WritesTheCompactSortedForm) {
    const std::vector<Entry> two = {entry("", true, 0, 1'000'000'001, DiffStatus::Unchanged, 0),
                                    entry("a \"b\"\\c", false, 12, -5, DiffStatus::Added, 1)};
    std::string hash0 =
        "0,8,16,24,32,40,48,56,64,72,80,88,96,104,112,120,128,136,144,152,160,168,176,184,192,200,208,216,224,232,240,"
        "248";
    std::string hash1 =
        "1,9,17,25,33,41,49,57,65,73,81,89,97,105,113,121,129,137,145,153,161,169,177,185,193,201,209,217,225,233,241,"
        "249";
    // Members come in alphabetical order with no spaces. The quick readers depend on this exact
    // form, so a change here would send files to the slower general reader.
    EXPECT_EQ(index_to_json(two).value(),
              "{\"entries\":[{\"hash\":[" + hash0 +
                  "],\"is_dir\":true,\"mtime\":1000000001,\"path\":\"\",\"size\":0,\"status\":\"Unchanged\"},"
                  "{\"hash\":[" +
                  hash1 +
                  "],\"is_dir\":false,\"mtime\":-5,\"path\":\"a \\\"b\\\"\\\\c\",\"size\":12,\"status\":\"Added\"}]}");
    EXPECT_EQ(index_to_json({}).value(), "{\"entries\":[]}");
    EXPECT_EQ(index_to_json(varied_entries()).value(), document_json(varied_entries()));
}

// The text is made in parallel, a piece of about a thousand entries at a time, and handed on in order.
TEST(IndexJson, PiecesAreHandedOnInOrderUntilTheFirstFailure) {
    std::vector<Entry> many;
    // Five entries are added per round, so the list ends at exactly 10,000. The round number in
    // the path makes an entry out of place visible.
    for (int i = 0; many.size() < 10'000; ++i) {
        for (Entry e : varied_entries()) {
            e.path += "/n" + std::to_string(i);
            many.push_back(std::move(e));
        }
    }
    std::vector<std::string> pieces;
    ASSERT_TRUE(write_index_json(many, [&](std::string_view piece) -> Status {
        pieces.emplace_back(piece);
        return {};
    }));
    // At about a thousand entries each, 10,000 entries give around ten pieces. The check keeps the
    // test from passing with one big piece, where order would prove nothing.
    ASSERT_GT(pieces.size(), 5u);
    std::string joined;
    for (const auto& piece : pieces) joined += piece;
    EXPECT_EQ(joined, document_json(many));

    // The sink's own failure is returned, and nothing is handed to it after.
    int calls = 0;
    // The third call fails as if the disk were full. The count must stop at 3 even if later pieces
    // have already been made in parallel.
    const auto stopped =
        write_index_json(many, [&](std::string_view) -> Status { return ++calls == 3 ? fail_io(ENOSPC) : Status{}; });
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), ErrorCase::Io);
    EXPECT_EQ(calls, 3);

    // A path without JSON form stops the text before the piece that holds it.
    many[5 * 1024 + 3].path = "bad\xff";
    // Entry 5123 now holds a byte that is not UTF-8. Whatever reaches the sink before the refusal
    // must be a beginning of the good text, though it need not be everything before the bad piece.
    std::string handed;
    const auto refused = write_index_json(many, [&](std::string_view piece) -> Status {
        handed += piece;
        return {};
    });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), ErrorCase::Io);
    EXPECT_EQ(handed.find("bad"), std::string::npos);
    EXPECT_TRUE(joined.starts_with(handed));
}

TEST(IndexJson, DiagnosticFormsShowEveryFieldInOrder) {
    // A time of -1 is one nanosecond before 1970, so the seconds must round down to 23:59:59 with
    // a fraction of .999999999, not towards zero.
    const Entry e = entry("sub/\"x\"", false, 3, -1, DiffStatus::Added, 0);
    const std::string expected =
        "Entry { path: \"sub/\\\"x\\\"\", is_dir: false, size: 3, mtime: 1969-12-31T23:59:59.999999999Z, status: "
        "Added, hash: [0, 8, 16, "
        "24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 128, 136, 144, 152, 160, 168, 176, 184, 192, 200, 208, "
        "216, 224, 232, 240, 248] }";
    // This form keeps the order path, is_dir, size, mtime, status, hash, not the alphabetical
    // order of the JSON.
    EXPECT_EQ(entry_diagnostic(e), expected);
    EXPECT_EQ(index_diagnostic(Index{{e, e}, {}}), "Index { entries: [" + expected + ", " + expected + "] }");
}

TEST(IndexJson, ReadsBackWhatItWrites) {
    const auto entries = varied_entries();
    const std::string json = index_to_json(entries).value();
    auto index = parse_index_json(json);
    ASSERT_TRUE(index) << index.error();
    EXPECT_EQ(index->entries, entries);
    // Reading fills in the list only. Lookups by path need entries_to_map to be called separately.
    EXPECT_TRUE(index->entries_map.empty());
}

TEST(IndexJson, TheFastReaderAgreesWithTheGeneralOneOrGivesUp) {
    auto plain = varied_entries();
    plain.erase(plain.begin() + 2);  // the one path that needs escapes
    const std::string canonical = index_to_json(plain).value();
    const std::string escaped = index_to_json(varied_entries()).value();

    // An empty result from the quick reader means "not in my form" and says nothing about whether
    // the text is valid; the general reader accepts the escaped text below.
    const auto fast = parse_canonical_index(canonical);
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast->entries, plain);
    EXPECT_FALSE(parse_canonical_index(escaped)) << "escapes are left to the general reader";
    for (const std::string& text : {canonical, escaped}) {
        auto general = parse_index_json_general(text, text.size());
        ASSERT_TRUE(general) << general.error();
        EXPECT_EQ(general->entries, parse_index_json(text)->entries);
    }
}

// The viewing reader cuts a large text into pieces read in parallel: every entry must come back in
// order whatever piece it fell in, and a fault in any piece must make it give up.
TEST(IndexJson, TheViewingReaderAgreesWithTheFastOneAcrossPieces) {
    auto plain = varied_entries();
    plain.erase(plain.begin() + 2);  // the one path that needs escapes
    std::vector<Entry> many;
    for (int i = 0; many.size() < 30'000; ++i) {
        for (Entry e : plain) {
            // Every seventh round puts text into the path that looks much like the border between
            // two entries. It has no quotes, so it needs no escape and stays in the quick form,
            // and a reader that cuts pieces at such borders must not be misled by it.
            e.path += "/n" + std::to_string(i) + (i % 7 == 0 ? "},{hash:[" : "");
            e.hash[1] = static_cast<std::uint8_t>(i);
            many.push_back(std::move(e));
        }
    }
    const std::string text = index_to_json(many).value();
    // A text small enough for one piece would pass without testing any cut.
    ASSERT_GT(text.size(), 3u << 20) << "large enough for several pieces";
    const auto views = parse_canonical_index_views(text);
    ASSERT_TRUE(views);
    ASSERT_EQ(views->size(), many.size());
    for (std::size_t i = 0; i < many.size(); ++i) {
        const EntryView& v = (*views)[i];
        ASSERT_EQ(Entry(std::string(v.path), v.is_dir, v.size, v.mtime, v.status, v.hash), many[i]) << i;
    }

    std::string broken_late = text;
    // The last colon after "size" becomes a space, so the length stays the same and the fault lies
    // in the final entry. Pieces read before it are fine, and the reader must still refuse the
    // whole text.
    broken_late.replace(broken_late.rfind("\"size\":"), 7, "\"size\" ");
    // In turn: a path with escapes, the late fault, a missing closing brace and one byte too many
    // after the end.
    const std::vector<std::string> refused = {index_to_json(varied_entries()).value(), broken_late,
                                              text.substr(0, text.size() - 1), "{\"entries\":[]}x"};
    for (const std::string& t : refused) EXPECT_FALSE(parse_canonical_index_views(t)) << t.substr(0, 80);
    EXPECT_TRUE(parse_canonical_index_views("{\"entries\":[]}")->empty());

    // Entries as short as the writer makes them, pieces full of them: every one is read.
    const std::vector<Entry> shortest(20'000, Entry{"", true, 0, IndexTime(nanoseconds(0)), DiffStatus::Added, {}});
    const std::string short_text = index_to_json(shortest).value();
    // With a zero hash, empty path, zero size and time and the status "Added", an entry takes 134
    // bytes and a comma, so 20,000 of them come to about 2.7 million bytes, above the 2 MiB asked
    // for here.
    ASSERT_GT(short_text.size(), 2u << 20) << "large enough for several pieces";
    const auto short_views = parse_canonical_index_views(short_text);
    ASSERT_TRUE(short_views);
    EXPECT_EQ(short_views->size(), shortest.size());
}

TEST(IndexJson, AcceptsEveryFormTheReaderAllows) {
    const std::string hash =
        "[0,8,16,24,32,40,48,56,64,72,80,88,96,104,112,120,128,136,144,152,160,168,176,184,192,200,208,216,224,232,240,"
        "248]";
    const Entry expected = entry("a/b", false, 7, -3, DiffStatus::Modified, 0);
    // The members are valid but not in alphabetical order, which by itself takes the text out of
    // the written form.
    const std::string as_object =
        R"({"path":"a/b","is_dir":false,"size":7,"mtime":-3,"status":"Modified","hash":)" + hash + "}";
    // As a list, an entry has no names, so its values must come in this fixed order.
    const std::string as_array = R"(["a/b",false,7,-3,"Modified",)" + hash + "]";
    const std::vector<std::string> accepted = {
        "{\"entries\":[" + as_object + "]}",
        " \n\t{ \"entries\" : [ " + as_array + " ] } \r\n",
        "[[" + as_array + "]]",
        "[[" + as_object + "]]",
        R"({"version":{"x":[1,{"y":null}]},"entries":[)" + as_object + R"(],"comment":"ignored"})",
        R"({"entries":[{"comment":[1,2],"hash":)" + hash +
            R"(,"status":"Modified","mtime":-3,"size":7,"is_dir":false,"path":"a\/\u0062"}]})",
    };
    for (const auto& text : accepted) {
        auto index = parse_index_json(text);
        ASSERT_TRUE(index) << text << "\n" << index.error();
        ASSERT_EQ(index->entries.size(), 1u) << text;
        EXPECT_EQ(index->entries[0], expected) << text;
        // The quick reader must decline all of these, even though each is valid, so that the
        // choice between the two readers never changes the result.
        EXPECT_FALSE(parse_canonical_index(text)) << "not the written form: " << text;
    }
}

TEST(IndexJson, RejectsEveryBrokenRule) {
    // Left without its closing bracket, so that a row can add a 32nd value, a bad value or nothing
    // before closing it.
    const std::string hash31 = "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30";
    const std::string hash = hash31 + ",31]";
    // One valid entry with one member replaced.
    auto with = [&](std::string member, std::string value) {
        // The map writes the members in alphabetical order. Each is followed by a comma, and the
        // last comma is then overwritten by the closing brace.
        std::map<std::string, std::string> members = {{"hash", hash},    {"is_dir", "false"}, {"mtime", "1"},
                                                      {"path", "\"a\""}, {"size", "1"},       {"status", "\"Added\""}};
        members[member] = std::move(value);
        std::string text = "{\"entries\":[{";
        for (const auto& [name, v] : members) text += "\"" + name + "\":" + v + ",";
        text.back() = '}';
        return text + "]}";
    };
    const std::string valid = with("size", "1");
    // If the base were already invalid, every row built from it would be rejected for the wrong
    // reason.
    ASSERT_TRUE(parse_index_json(valid)) << "the base of the table must be valid";

    // A row breaks one rule and keeps the rest intact. For a bad first hash byte, substr(3) drops
    // "[0," and substr(2) drops "[0", so the list still has 32 places and its length is not what
    // fails. The limits are one step past what fits: 9223372036854775808 is 2^63 for a signed
    // time, and 18446744073709551616 is 2^64 for a size.
    const std::vector<std::pair<std::string, std::string>> rejected = {
        {"empty text", ""},
        {"not JSON", "{entries:[]}"},
        {"trailing text", valid + "x"},
        {"a second value", valid + " {}"},
        {"top level text", "\"entries\""},
        {"missing entries", "{}"},
        {"entries twice", R"({"entries":[],"entries":[]})"},
        {"entries not a list", R"({"entries":{}})"},
        {"index array empty", "[]"},
        {"index array too long", "[[],[]]"},
        {"entry not a record", R"({"entries":[5]})"},
        {"missing status", R"({"entries":[{"hash":)" + hash + R"(,"is_dir":false,"mtime":1,"path":"a","size":1}]})"},
        {"member twice", R"({"entries":[{"size":1,"hash":)" + hash +
                             R"(,"is_dir":false,"mtime":1,"path":"a","size":1,"status":"Added"}]})"},
        {"entry array too short", R"({"entries":[["a",false,1,1,"Added"]]})"},
        {"entry array too long", R"({"entries":[["a",false,1,1,"Added",)" + hash + ",0]]}"},
        {"hash of 31", with("hash", hash31 + "]")},
        {"hash of 33", with("hash", hash31 + ",31,32]")},
        {"hash byte 256", with("hash", hash31 + ",256]")},
        {"hash byte negative", with("hash", hash31 + ",-1]")},
        {"hash byte fraction", with("hash", hash31 + ",1.0]")},
        {"hash byte exponent", with("hash", "[1e2," + hash.substr(3))},
        {"hash byte leading zero", with("hash", "[00" + hash.substr(2))},
        {"hash byte 1000", with("hash", "[1000," + hash.substr(3))},
        {"hash byte 0255", with("hash", hash31 + ",0255]")},
        {"hash byte 300", with("hash", "[300" + hash.substr(2))},
        {"hash byte empty", with("hash", "[," + hash.substr(3))},
        {"hash as text", with("hash", "\"000102\"")},
        {"mtime fraction", with("mtime", "1.5")},
        {"mtime exponent", with("mtime", "1e3")},
        {"mtime text", with("mtime", "\"1\"")},
        {"mtime past 64 bits", with("mtime", "9223372036854775808")},
        {"size negative", with("size", "-1")},
        {"size fraction", with("size", "1.0")},
        {"size past 64 bits", with("size", "18446744073709551616")},
        {"status unknown", with("status", "\"Renamed\"")},
        {"status in lower case", with("status", "\"added\"")},
        {"status not text", with("status", "0")},
        {"path not text", with("path", "7")},
        {"is_dir not boolean", with("is_dir", "0")},
        {"control character in path", with("path", "\"a\x01\"")},
        {"not UTF-8", with("path", "\"\xff\"")},
        {"leading zero", with("size", "01")},
    };
    for (const auto& [name, text] : rejected) {
        auto index = parse_index_json(text);
        EXPECT_FALSE(index) << name;
        // A refusal must also carry a message, since that is what the caller can report.
        if (!index) EXPECT_FALSE(index.error().empty()) << name;
    }
}

TEST(IndexMap, LaterEntriesReplaceEarlierOnesInBothForms) {
    std::vector<Entry> entries = {entry("a", false, 1, 1, DiffStatus::Unchanged, 1),
                                  entry("b", true, 0, 2, DiffStatus::Unchanged, 2),
                                  entry("a", false, 9, 3, DiffStatus::Unchanged, 3)};
    test::LogCapture log("trace");
    IndexMap copied, moved;
    {
        auto guard = log.guard();
        // The copying call comes first because the second one gives the entries away. The size
        // check between them shows that copying left the list whole.
        copied = entries_to_map(entries);
        ASSERT_EQ(entries.size(), 3u);
        moved = entries_to_map(std::move(entries));
    }
    using ::testing::HasSubstr;
    EXPECT_THAT(log.text(), HasSubstr("TRACE karvo::karvo_lib::index: start entries_to_map\n"));
    EXPECT_THAT(log.text(), HasSubstr("TRACE karvo::karvo_lib::index: end entries_to_map\n"));
    EXPECT_THAT(log.text(), HasSubstr("    in karvo::karvo_lib::index::entries_to_map\n"));
    for (const IndexMap* map : {&copied, &moved}) {
        // The two entries for "a" collapse into the later one, with size 9. Looking up "b" also
        // checks that the path inside the entry is still there after the moving form, not just the
        // key.
        ASSERT_EQ(map->size(), 2u);
        EXPECT_EQ(map->at("a").size, 9u);
        EXPECT_EQ(map->find(std::string_view("b"))->second.path, "b");
    }
}

// Gives each test an empty project. The metadata folder is made up front, so a missing index file
// is the only thing absent, and scratch must stay declared before repo, which uses its path.
class IndexFileTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(paths::metadata_dir(repo)); }
    test::TempDir scratch;
    Repository repo{{}, scratch / "project"};
};

TEST_F(IndexFileTest, RoundTripThroughTheFile) {
    const Index index{varied_entries(), {}};
    ASSERT_TRUE(write_index_file(repo, index));
    // The file holds exactly the writer's text, with no header and no final line break.
    EXPECT_EQ(test::read_file(paths::index_path(repo)), index_to_json(index.entries).value());
    auto read = read_index_file(repo);
    ASSERT_TRUE(read) << read.error().diagnostic();
    EXPECT_EQ(read->entries, index.entries);
}

TEST_F(IndexFileTest, ReadFailuresAreIoOrInvalidIndexFile) {
    test::LogCapture log("error");
    auto guard = log.guard();
    auto missing = read_index_file(repo);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), ErrorCase::Io);

    // The JSON before the stray byte is complete, yet the result is Io and not InvalidIndexFile,
    // so bad encoding is reported as a failure to read.
    test::write_file(paths::index_path(repo), "{\"entries\":[]}\xff");
    auto not_utf8 = read_index_file(repo);
    ASSERT_FALSE(not_utf8);
    EXPECT_EQ(not_utf8.error(), ErrorCase::Io);

    test::write_file(paths::index_path(repo), "{\"entries\":[]} trailing");
    // Checked before the third read, because that one is meant to log.
    EXPECT_EQ(log.text(), "") << "an unreadable index is not logged";
    auto invalid = read_index_file(repo);
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error(), ErrorCase::InvalidIndexFile);
    EXPECT_THAT(log.text(), ::testing::HasSubstr("ERROR karvo::karvo_lib::index: Error while loading index: "));
}

TEST_F(IndexFileTest, APathWithoutJsonFormLeavesTheFileUntouched) {
    ASSERT_TRUE(write_index_file(repo, Index{varied_entries(), {}}));
    const std::string before = test::read_file(paths::index_path(repo));
    // The path is refused while the text is being made, and by then the existing index must not
    // have been cut short or replaced.
    const auto written = write_index_file(repo, Index{{entry("bad\xff", false, 1, 1, DiffStatus::Unchanged, 0)}, {}});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), ErrorCase::Io);
    EXPECT_EQ(test::read_file(paths::index_path(repo)), before);
}

// A process killed while it rewrites the index leaves the old index or the new one, never a
// truncated mix.
TEST_F(IndexFileTest, AKillDuringRewritesLeavesAWholeIndex) {
    std::vector<Entry> big;
    for (int i = 0; i < 20'000; ++i)
        big.push_back(entry("folder/file " + std::to_string(i), false, i, i, DiffStatus::Unchanged, i % 256));
    // The two versions differ greatly in length, so a mix of them or a cut-off text could not pass
    // for either.
    const Index old_index{varied_entries(), {}};
    const Index new_index{big, {}};
    ASSERT_TRUE(write_index_file(repo, old_index));

    // The kills sweep across the first rewrites, so that some land in the middle of a write.
    for (int round = 0; round < 30; ++round) {
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        // The child rewrites the index without end and never returns into the test framework. Only
        // the signal stops it.
        if (child == 0) {
            for (;;) {
                (void)write_index_file(repo, new_index);
                (void)write_index_file(repo, old_index);
            }
        }
        // The delay grows from 0 to 87 milliseconds over the 30 rounds, so the kills hit different
        // moments of a rewrite.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * round));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it is gone before the file is read, so no write can
        // still be under way. The status must show a signal; an ordinary exit would mean the loop
        // had ended by itself.
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        auto read = read_index_file(repo);
        ASSERT_TRUE(read) << "round " << round << ": " << read.error().diagnostic();
        // Either version is right, since the kill may come before or after a replacement. The
        // index also has to stay readable from round to round, as it is not restored in between.
        EXPECT_TRUE(read->entries == old_index.entries || read->entries == new_index.entries) << "round " << round;
    }
}

}  // namespace
}  // namespace karvo
