/*
 * Exercises the path between a scanned folder and its stored tree objects, in both directions.
 * Writing starts from a TreeMap built by ScannedFolder, turns each folder into a text of "kind id
 * name" lines, stores it under its hash and puts that id into the folder's record. Reading starts
 * from a root id and fills the maps again, either with children or with the records alone.
 * Malformed texts, missing or mismatched objects and very deep trees test how reading ends. The
 * file ids are made up and have no object behind them, because trees only quote them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "karvo/object_store.hpp"
#include "karvo/tree.hpp"
#include "object/tree_text.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

// Each has the 64-character length of a real id, and one repeated letter makes it easy to tell
// apart in a failed comparison.
const std::string kIdA(64, 'a');
const std::string kIdB(64, 'b');
const std::string kIdC(64, 'c');

// Expected ids come from hashing the expected text here, so a test does not take the id that
// write_trees reports on trust.
std::string tree_id_of(std::string text) {
    HashInput input = HashInput::from_bytes(std::move(text));
    return id_to_hex(*hash_input(input, kTree));
}

// Stores `text` as a tree object under its own id.
std::string store_tree(const fs::path& objects, std::string text) {
    // tree_id_of takes its argument by value, so `text` is still whole for the write below.
    const std::string id = tree_id_of(text);
    write_file(*object_path(objects, id), text);
    return id;
}

// Stores `text` under an id of our choosing, as only a damaged store would have it.
void store_under(const fs::path& objects, const std::string& id, std::string_view text) {
    // The readers compare a tree's text with its id, so an object stored this way is refused
    // unless the id happens to be its own.
    write_file(*object_path(objects, id), text);
}

// An empty text is a valid tree, so a missing id needs a marker of its own to be told apart from
// an empty folder.
std::string stored_text(const fs::path& objects, const std::optional<std::string>& id) {
    return id ? read_file(*object_path(objects, *id)) : "<no id>";
}

// A folder on disk and the map a scan would make of it: every recorded item exists on disk when it
// is added, and the root folder has a record without id.
class ScannedFolder {
public:
    // Only the work folder is made here; the object store starts as a mere path, which lets a test
    // put something else in its place.
    ScannedFolder() {
        fs::create_directories(root());
        record(key(), true, std::nullopt);
    }
    fs::path root() const { return dir_ / "work"; }
    fs::path objects() const { return dir_ / "objects"; }
    // Records are keyed by full native path, and an empty argument stands for the root folder
    // itself.
    std::string key(std::string_view relative = "") const {
        return relative.empty() ? root().native() : tree_child_path(root().native(), relative);
    }
    // Missing parents are created on disk but not recorded, so a nested folder needs its parents
    // added first, as with "docs" before "docs/empty".
    void add_folder(std::string_view relative) {
        fs::create_directories(key(relative));
        record(key(relative), true, std::nullopt);
    }
    // A file without an id stands for one that was scanned but has no stored object to name; it
    // still exists on disk.
    void add_file(std::string_view relative, std::optional<std::string> id) {
        write_file(key(relative), "content");
        record(key(relative), false, std::move(id));
    }
    // Goes through the id in the root's record to the stored bytes, so it proves both that the id
    // was set and that an object lies under it.
    std::string root_text() const { return stored_text(objects(), map.trees.at(key()).hash); }

    // Public because tests alter records directly and hand the map to write_trees, which fills in
    // the folder ids in place.
    TreeMap map;

private:
    void record(const std::string& path, bool folder, std::optional<std::string> id) {
        (folder ? map.trees : map.blobs)[path] = ObjectRecord{fs::path(path).filename().native(), std::move(id)};
        // The root is left out because its parent lies outside the scan. A folder gets a children
        // entry only once something is put in it, so an empty one has none.
        if (path != key()) map.children[fs::path(path).parent_path().native()].insert(path);
    }

    TempDir dir_;
};

TEST(WriteTrees, TextsFollowPathOrderAndTheLineFeedRule) {
    // The id that an empty folder gets, since its text has no lines.
    const std::string empty_tree = tree_id_of("");
    // `build` fills a fresh folder and may then change the disk behind the map's back; `text` is
    // the exact content expected for the root's tree.
    struct Case {
        std::string what;
        std::function<void(ScannedFolder&)> build;
        std::string text;
    };
    // The expected texts fit one rule: a line feed follows a written line while fewer lines are
    // written than there are entries. With two files that have ids, the first line gets one (1 <
    // 2) and the last does not (2 = 2). If one of the two has no id, the single written line keeps
    // its line feed (1 < 2). Entries that are gone from disk or changed kind are not counted at
    // all.
    const std::vector<Case> cases = {
        {"upper case first, joined, no final line feed",
         [](ScannedFolder& f) {
             // Added in the opposite order to the one expected: "B" is byte 0x42 and "a" is 0x61,
             // so sorting puts "B" first.
             f.add_file("a", kIdA);
             f.add_file("B", kIdB);
         },
         "blob " + kIdB + " B\nblob " + kIdA + " a"},
        {"subfolders before files whatever the names",
         [](ScannedFolder& f) {
             f.add_file("a", kIdA);
             f.add_folder("z");
         },
         "tree " + empty_tree + " z\nblob " + kIdA + " a"},
        {"recorded files are taken as the disk has them when the text is built, links followed",
         [](ScannedFolder& f) {
             // Five entries are recorded and two survive. The link counts as a file because its
             // target is one, and keeps the recorded id kIdB although the content behind it is now
             // different. The missing file, the dangling link and the folder drop out, and the
             // absence of a final line feed shows that they are not counted.
             f.add_file("gone", kIdA);
             f.add_file("link to a file", kIdB);
             f.add_file("dangling link", kIdC);
             f.add_file("now a folder", kIdA);
             f.add_file("kept", kIdC);
             fs::remove(f.key("gone"));
             write_file(f.objects().parent_path() / "outside", "outside");
             fs::remove(f.key("link to a file"));
             fs::create_symlink(f.objects().parent_path() / "outside", f.key("link to a file"));
             fs::remove(f.key("dangling link"));
             fs::create_symlink(f.objects().parent_path() / "missing", f.key("dangling link"));
             fs::remove(f.key("now a folder"));
             fs::create_directories(f.key("now a folder"));
         },
         "blob " + kIdC + " kept\nblob " + kIdB + " link to a file"},
        {"an entry without id leaves a final line feed",
         [](ScannedFolder& f) {
             f.add_file("a", kIdA);
             f.add_file("b", std::nullopt);
         },
         "blob " + kIdA + " a\n"},
        {"an unwritten entry before a written one still counts",
         [](ScannedFolder& f) {
             // The counterpart of the case above: the entry without id now comes first, yet the
             // line feed still ends up after the last written line.
             f.add_file("a", std::nullopt);
             f.add_file("b", kIdB);
         },
         "blob " + kIdB + " b\n"},
        {"only an entry without id gives an empty text", [](ScannedFolder& f) { f.add_file("a", std::nullopt); }, ""},
        {"a child gone from disk is no entry and does not count",
         [](ScannedFolder& f) {
             f.add_file("a", kIdA);
             f.add_file("gone", kIdB);
             fs::remove(f.key("gone"));
         },
         "blob " + kIdA + " a"},
        {"names with spaces are written unchanged",
         [](ScannedFolder& f) {
             // The double space in the expected text is the separator followed by the name's own
             // leading space.
             f.add_file(" lead", kIdA);
             f.add_file("two  spaces ", kIdB);
         },
         "blob " + kIdA + "  lead\nblob " + kIdB + " two  spaces "},
        {"a file replaced by a folder on disk is an entry of neither kind",
         [](ScannedFolder& f) {
             // The record still says file while the disk says folder, so "x" is written neither as
             // blob nor as tree.
             f.add_file("x", kIdA);
             fs::remove(f.key("x"));
             fs::create_directory(f.key("x"));
             f.add_file("y", kIdB);
         },
         "blob " + kIdB + " y"},
        {"a folder replaced by a file on disk is an entry of neither kind",
         [](ScannedFolder& f) {
             f.add_folder("x");
             fs::remove(f.key("x"));
             write_file(f.key("x"), "now a file");
         },
         ""},
        {"a subfolder takes the id written for it just before",
         [](ScannedFolder& f) {
             // The record of "sub" starts without an id, so the root's line can only be right if
             // subfolders are stored before their parent's text is built.
             f.add_folder("sub");
             f.add_file("sub/inner", kIdC);
         },
         "tree " + tree_id_of("blob " + kIdC + " inner") + " sub"},
    };
    for (const auto& c : cases) {
        ScannedFolder f;
        c.build(f);
        ASSERT_TRUE(write_trees(f.map, f.objects())) << c.what;
        EXPECT_EQ(f.root_text(), c.text) << c.what;
        // The text and the id are checked separately: the line above compares what was stored,
        // this one the name it was stored under.
        EXPECT_EQ(f.map.trees.at(f.key()).hash, tree_id_of(c.text)) << c.what;
    }
}

TEST(WriteTrees, WriteThenReadGivesBackEveryRecordWithItsIdAndEveryFolder) {
    ScannedFolder f;
    f.add_folder("docs");
    f.add_folder("docs/empty");
    f.add_folder("docs/deeper");
    f.add_file("docs/deeper/report 2024.txt", kIdA);
    // A backslash or colon must not be taken for a path separator, or the name would be split or
    // refused.
    f.add_file("docs/a\\b:c", kIdB);  // ordinary characters on this platform
    f.add_file(" leading space", kIdC);
    // UTF-8 bytes of a name outside ASCII, which must come back unchanged.
    f.add_file("\xE4\xB8\xAD\xE6\x96\x87", kIdA);
    ASSERT_TRUE(write_trees(f.map, f.objects()));

    TreeMap read;
    // The root's own record is part of the comparison below, so the reader must also restore the
    // root's name and id, not just its contents.
    ASSERT_TRUE(read_tree(f.objects(), f.root(), *f.map.trees.at(f.key()).hash, read.children, read.trees, read.blobs));
    EXPECT_EQ(read.trees, f.map.trees);
    EXPECT_EQ(read.blobs, f.map.blobs);
    // Every folder read has a children entry, empty folders included.
    PathMap<PathSet> expected_children = f.map.children;
    // The scan map has no children entry for a folder that holds nothing, while the reader makes
    // one, so the expected map is completed first.
    expected_children.try_emplace(f.key("docs/empty"));
    EXPECT_EQ(read.children, expected_children);

    // The read of the records alone gives the same records, and no children.
    TreeMap records;
    ASSERT_TRUE(read_tree_records(f.objects(), f.root(), *f.map.trees.at(f.key()).hash, records.trees, records.blobs));
    EXPECT_EQ(records.trees, f.map.trees);
    EXPECT_EQ(records.blobs, f.map.blobs);
}

TEST(WriteTrees, NamesThatATreeTextCannotHoldAreRefused) {
    // A line feed or carriage return could be mistaken for part of a line's end, and byte 0xFF
    // never occurs in UTF-8.
    for (const std::string name :
         {std::string("line\nfeed"), std::string("carriage\rreturn"), std::string("bad\xFF", 4)}) {
        ScannedFolder f;
        f.add_file("ok", kIdA);
        // Only the recorded name changes. The key and the file on disk stay "ok", so the entry is
        // still found and the refusal comes from the name itself.
        f.map.blobs[f.key("ok")].name = name;
        auto written = write_trees(f.map, f.objects());
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().error_case(), ErrorCase::InvalidTreePath);
        // Without an id the name is not written, so nothing is refused.
        f.map.blobs[f.key("ok")].hash.reset();
        EXPECT_TRUE(write_trees(f.map, f.objects()));
    }
}

TEST(WriteTrees, AStoreThatCannotBeWrittenFailsWithIoAndLeavesTheIdUnset) {
    ScannedFolder f;
    f.add_file("a", kIdA);
    // With a plain file at the store's path, no object can be created beneath it.
    write_file(f.objects(), "a file where the store should be");
    auto written = write_trees(f.map, f.objects());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().error_case(), ErrorCase::Io);
    // An id left behind here would name a tree that was never stored.
    EXPECT_FALSE(f.map.trees.at(f.key()).hash);
}

// Has the exact form of a written id, 64 lower-case hex digits. The upper-case twin below must
// come back as given, not folded to lower case.
const std::string kId = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kUpperId = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";

TEST(TreeText, ParsesEveryWellFormedLine) {
    struct Case {
        std::string text;
        std::vector<ObjectRecord> trees;
        std::vector<ObjectRecord> blobs;
    };
    // A line is a kind, white space, an id, one white space character and then the name up to the
    // line's end, so a second space belongs to the name. The cases with kId probe lines close to
    // the usual layout: kId + "f" is an id of 65 characters, kId.substr(1) + "x" has the right
    // length but a last character that is no hex digit, and "tre  " is as long as "tree ", which
    // puts the id at its usual offset behind an unknown kind.
    const std::vector<Case> cases = {
        {"", {}, {}},
        {"tree t1 d\nblob b1 f", {{"d", "t1"}}, {{"f", "b1"}}},
        {"tree t1 d\nblob b1 f\n", {{"d", "t1"}}, {{"f", "b1"}}},
        {"blob b1 z\ntree t1 d\nblob b2 a", {{"d", "t1"}}, {{"z", "b1"}, {"a", "b2"}}},
        {"blob b1  two  spaces ", {}, {{" two  spaces ", "b1"}}},
        {"blob b1 a\\b:c", {}, {{"a\\b:c", "b1"}}},
        {"blob\tb1\tname\twith tab", {}, {{"name\twith tab", "b1"}}},
        {"blob\xE3\x80\x80"
         "b1\xC2\xA0n",
         {},
         {{"n", "b1"}}},  // U+3000 and U+00A0 separate too
        {"blob b1 a\r\nblob b2 b\r\n", {}, {{"a", "b1"}, {"b", "b2"}}},
        {"blob b1 a\r", {}, {{"a\r", "b1"}}},         // no line feed after it: the carriage return stays
        {"link l1 x\nblob b1 f", {}, {{"f", "b1"}}},  // unknown kinds are skipped
        {"Tree t1 d", {}, {}},
        // Ids as the writer writes them, and lines that only look like that.
        {"tree " + kId + " d\nblob " + kId + " f", {{"d", kId}}, {{"f", kId}}},
        {"blob " + kId + "  two", {}, {{" two", kId}}},
        {"blob " + kId + "\tf", {}, {{"f", kId}}},
        {"blob " + kId + "f g", {}, {{"g", kId + "f"}}},
        {"blob " + kUpperId + " f", {}, {{"f", kUpperId}}},
        {"blob " + kId.substr(1) + "x f", {}, {{"f", kId.substr(1) + "x"}}},
        {"blob " + kId + "\xC2\xA0" + "f", {}, {{"f", kId}}},
        {"tre  " + kId + " f", {}, {}},
    };
    for (const auto& c : cases) {
        auto parsed = tree_text::parse(c.text);
        ASSERT_TRUE(parsed) << c.text;
        // Vectors compare in order, so the records must keep the order of the text: "z" stays
        // before "a" in the case that lists them that way.
        EXPECT_EQ(parsed->trees, c.trees) << c.text;
        EXPECT_EQ(parsed->blobs, c.blobs) << c.text;
    }
}

TEST(TreeText, MalformedLinesAndUnsafeNamesFail) {
    // An empty text and one final line feed are fine, but an empty line is not, so "blob b1 a\n\n"
    // fails. The explicit length 11 keeps the zero byte and the "b" after it in the string. The
    // two "link" texts show that an unknown kind is skipped only if its line is well formed and
    // its name acceptable.
    const std::vector<std::string> texts = {
        "\n",
        "blob b1 a\n\nblob b2 b",
        "blob b1 a\n\n",
        "treeb1a",
        "tree ",
        "tree t1",
        "tree t1 ",
        "tree t1 .",
        "tree t1 ..",
        "blob b1 a/b",
        "blob b1 /etc",
        std::string("blob b1 a\0b", 11),
        "link l1",
        "link l1 ..",
        "blob " + kId + " ",
        "tree " + kId + " ..",
    };
    for (const auto& text : texts) {
        auto parsed = tree_text::parse(text);
        ASSERT_FALSE(parsed) << text;
        EXPECT_EQ(parsed.error().error_case(), ErrorCase::FailedToParseObjectRecord) << text;
    }
}

TEST(TreeObject, UnreadableFilesFailWithIoAndNoByteSequenceCrashes) {
    TempDir dir;
    auto missing = parse_tree_object(dir / "missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().error_case(), ErrorCase::Io);

    // 0xC3 opens a two-byte character whose second byte is missing. Text that is not UTF-8 counts
    // as a failed read, not as a malformed record.
    write_file(dir / "truncated", "blob " + kIdA + " na\xC3");  // cut inside a character
    auto truncated = parse_tree_object(dir / "truncated");
    ASSERT_FALSE(truncated);
    EXPECT_EQ(truncated.error().error_case(), ErrorCase::Io);

    fs::create_directory(dir / "folder");
    EXPECT_FALSE(parse_tree_object(dir / "folder"));

    // Random bytes and random cuts of a valid text: a value or one of the two errors, never more.
    const std::string valid = "tree " + kIdA + " sub dir\nblob " + kIdB + " file.txt\nblob " + kIdC + " \xE4\xB8\xAD";
    // The fixed seed gives the same 400 inputs in every run, so a failing round can be repeated.
    std::mt19937 gen(7);
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        if (round % 2 == 0) {
            bytes.resize(gen() % 200);
            // About a quarter of the bytes are separators, so that the input breaks into lines and
            // fields instead of failing as one long word.
            for (auto& b : bytes) b = static_cast<char>(gen() % 4 == 0 ? " \n\r\t"[gen() % 4] : gen());
        } else {
            // The length runs from 0 to the whole text, and some cuts fall inside the three-byte
            // character at its end.
            bytes = valid.substr(0, gen() % (valid.size() + 1));
        }
        write_file(dir / "object", bytes);
        auto parsed = parse_tree_object(dir / "object");
        if (!parsed) {
            const ErrorCase c = parsed.error().error_case();
            EXPECT_TRUE(c == ErrorCase::Io || c == ErrorCase::FailedToParseObjectRecord);
        }
    }
}

TEST(ReadTree, FailuresStopTheReadAndKeepWhatWasInserted) {
    TempDir dir;
    const fs::path objects = dir / "objects";
    // Subtrees are stored first because a parent's text quotes their ids.
    const std::string first_sub = store_tree(objects, "blob " + kIdA + " inside");
    const std::string missing = tree_id_of("never stored");
    const std::string root_id =
        store_tree(objects, "tree " + first_sub + " first\ntree " + missing + " second\nblob " + kIdB + " file");
    TreeMap read;
    // "/w" is not created by this test: the folder path serves to name the records and build their
    // keys.
    auto result = read_tree(objects, "/w", root_id, read.children, read.trees, read.blobs);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().error_case(), ErrorCase::Io);
    // "first" was read to its end before "second" failed, so its record and its content stay.
    EXPECT_EQ(read.trees.at("/w/first"), (ObjectRecord{"first", first_sub}));
    EXPECT_EQ(read.blobs.at("/w/first/inside"), (ObjectRecord{"inside", kIdA}));
    // "second" is already listed as a child although its object could not be read: the entry goes
    // in before the descent. The file is not listed yet, since the failure came first.
    EXPECT_EQ(read.children.at("/w"), (PathSet{"/w/first", "/w/second"}));
    EXPECT_FALSE(read.trees.contains("/w"));  // the root's record comes after its entries
    EXPECT_FALSE(read.blobs.contains("/w/file"));

    struct Case {
        std::string what;
        fs::path folder;
        std::string id;
        ErrorCase error;
    };
    const std::string bad_sub = store_tree(objects, "tree " + first_sub + " ..");
    // "x" passes as an id while the text is parsed and fails only when an object path has to be
    // made from it.
    const std::string short_id_sub = store_tree(objects, "tree x sub");
    // The first three cases use root_id, whose second subtree is missing. Getting InvalidTreePath
    // instead of Io shows that the folder's own name is checked before the read gets that far.
    const std::vector<Case> cases = {
        {"a folder path without a last component", "/", root_id, ErrorCase::InvalidTreePath},
        {"a folder path ending in ..", "/w/..", root_id, ErrorCase::InvalidTreePath},
        {"a folder name that is not UTF-8", "/w/\xFF", root_id, ErrorCase::InvalidTreePath},
        {"a missing root object", "/w", missing, ErrorCase::Io},
        {"a subfolder named ..", "/w", bad_sub, ErrorCase::FailedToParseObjectRecord},
        {"an id too short to name an object", "/w", short_id_sub, ErrorCase::InvalidHashString},
    };
    for (const auto& c : cases) {
        TreeMap m;
        auto r = read_tree(objects, c.folder, c.id, m.children, m.trees, m.blobs);
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error().error_case(), c.error) << c.what;
        TreeMap records;
        // Both readers walk in a different order but must agree on the error for each of these
        // cases.
        auto by_depth = read_tree_records(objects, c.folder, c.id, records.trees, records.blobs);
        ASSERT_FALSE(by_depth) << c.what;
        EXPECT_EQ(by_depth.error().error_case(), c.error) << c.what;
    }
    // Read by depths, the records of the shallower depths and of the folders before the missing one
    // in its own depth stay.
    TreeMap records;
    // The same broken tree leaves more behind here: the root's record and "/w/file" belong to
    // shallower work that is done before "second" is tried, while the depth-first read above had
    // reached neither.
    auto by_depth = read_tree_records(objects, "/w", root_id, records.trees, records.blobs);
    ASSERT_FALSE(by_depth);
    EXPECT_EQ(by_depth.error().error_case(), ErrorCase::Io);
    EXPECT_EQ(records.trees.at("/w"), (ObjectRecord{"w", root_id}));
    EXPECT_EQ(records.blobs.at("/w/file"), (ObjectRecord{"file", kIdB}));
    EXPECT_EQ(records.blobs.at("/w/first/inside"), (ObjectRecord{"inside", kIdA}));
    EXPECT_FALSE(records.trees.contains("/w/second"));

    // A folder given with a final separator is named by its last name.
    TreeMap trailing;
    // The key keeps the final separator as given, but the name is taken without it and children
    // are joined without doubling it.
    ASSERT_TRUE(read_tree(objects, "/w/", first_sub, trailing.children, trailing.trees, trailing.blobs));
    EXPECT_EQ(trailing.trees.at("/w/").name, "w");
    EXPECT_TRUE(trailing.blobs.contains("/w/inside"));
}

TEST(ReadTree, ATreeThatContainsItselfFailsInsteadOfLoopingForever) {
    TempDir dir;
    const fs::path objects = dir / "objects";
    // Direct: A lists A. Indirect: B lists C, C lists B. A shared subtree that is no cycle reads.
    store_under(objects, kIdA, "tree " + kIdA + " again");
    // Reading B stops at B itself, whose text does not hash to kIdB, so C is never needed to
    // detect the loop.
    store_under(objects, kIdB, "tree " + kIdC + " c");
    store_under(objects, kIdC, "blob " + kIdA + " f\ntree " + kIdB + " b");
    // Such trees can only sit under ids that are not theirs, so the check of each tree against its
    // id stops the read before the walk could go round.
    for (const std::string& id : {kIdA, kIdB}) {
        TreeMap m;
        auto r = read_tree(objects, "/w", id, m.children, m.trees, m.blobs);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().error_case(), ErrorCase::Io);
        EXPECT_THAT(r.error().diagnostic(), ::testing::HasSubstr("does not match its id"));
        auto by_depth = read_tree_records(objects, "/w", id, m.trees, m.blobs);
        ASSERT_FALSE(by_depth);
        EXPECT_THAT(by_depth.error().diagnostic(), ::testing::HasSubstr("does not match its id"));
    }
    const std::string shared = store_tree(objects, "blob " + kIdA + " f");
    // The same subtree under two names must be read twice and give separate records, so a guard
    // that simply refused ids seen before would be wrong.
    const std::string twice = store_tree(objects, "tree " + shared + " x\ntree " + shared + " y");
    TreeMap m;
    ASSERT_TRUE(read_tree(objects, "/w", twice, m.children, m.trees, m.blobs));
    EXPECT_TRUE(m.blobs.contains("/w/x/f"));
    EXPECT_TRUE(m.blobs.contains("/w/y/f"));
    TreeMap records;
    ASSERT_TRUE(read_tree_records(objects, "/w", twice, records.trees, records.blobs));
    EXPECT_EQ(records.blobs, m.blobs);
}

// Runs `body` on a thread whose stack is far too small for one call frame per folder.
void run_on_small_stack(void (*body)(void*), void* arg) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 256 KiB shared among the 3000 nested folders of the test below leaves about 87 bytes for
    // each, too little for a recursive read.
    pthread_attr_setstacksize(&attr, 256 * 1024);
    // pthread_create passes a single pointer, so function and argument travel together. The struct
    // lives in this frame, which is sound only because the thread is joined before the function
    // returns.
    struct Call {
        void (*body)(void*);
        void* arg;
    } call{body, arg};
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      auto* c = static_cast<Call*>(p);
                      c->body(c->arg);
                      return nullptr;
                  },
                  &call),
              0);
    // The join also makes what the thread wrote through `arg` visible to the caller.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(ReadTree, AVeryDeepFolderTreeReadsWithoutExhaustingTheStack) {
    TempDir dir;
    // The thread body returns nothing, so inputs and results pass through this struct and the
    // assertions run on the test's own thread.
    struct Job {
        fs::path objects;
        std::string root_id;
        Status result;
        TreeMap read;
    } job{dir / "objects", {}, {}, {}};
    constexpr int kDepth = 3000;
    std::string id = store_tree(job.objects, "blob " + kIdA + " bottom.txt");
    // Builds from the bottom up: each round wraps the previous tree in a folder "d". The texts
    // differ in the id they quote, so every level is a distinct object, and the last id is the
    // root's.
    for (int level = 0; level < kDepth; ++level) id = store_tree(job.objects, "tree " + id + " d");
    job.root_id = id;
    run_on_small_stack(
        [](void* p) {
            auto* j = static_cast<Job*>(p);
            j->result = read_tree(j->objects, "/w", j->root_id, j->read.children, j->read.trees, j->read.blobs);
        },
        &job);
    ASSERT_TRUE(job.result);
    // 3000 wrapping trees plus the one that holds bottom.txt make 3001 records, the root's among
    // them.
    EXPECT_EQ(job.read.trees.size(), static_cast<std::size_t>(kDepth + 1));
    EXPECT_EQ(job.read.blobs.size(), 1u);
    // As deep as there are distinct trees is no loop.
    TreeMap records;
    // This call runs on the test's normal stack; it checks that depth alone is not taken for a
    // cycle.
    ASSERT_TRUE(read_tree_records(job.objects, "/w", job.root_id, records.trees, records.blobs));
    EXPECT_EQ(records.trees.size(), static_cast<std::size_t>(kDepth + 1));
}

}  // namespace
}  // namespace karvo
