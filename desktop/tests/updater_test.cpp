// The updater against a local HTTP server on 127.0.0.1, with keys and signatures made by the
// minisign tool: only a newer version whose signature verifies against the configured key replaces
// the program file.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "support/temp_dir.hpp"
#include "updater/minisign.hpp"
#include "updater/update_manifest.hpp"
#include "updater/updater.hpp"

namespace tembrivol::updater {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// GLib returns a newly allocated text without line breaks, which is copied and then freed with
// g_free. The key setting needs it on one line.
std::string base64(std::string_view bytes) {
    gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string result(text);
    g_free(text);
    return result;
}

// Runs a program to its end (at most 30 s); true when it exits with 0.
bool run(const std::vector<std::string>& argv) {
    // The pointers borrow from argv, which outlives the call; the closing null marks the end of
    // the list for GLib.
    std::vector<const char*> args;
    for (const auto& arg : argv) args.push_back(arg.c_str());
    args.push_back(nullptr);
    GError* error = nullptr;
    GSubprocess* process = g_subprocess_newv(args.data(), G_SUBPROCESS_FLAGS_STDOUT_SILENCE, &error);
    // A program that cannot be started is reported here with its reason. One that starts and then
    // fails only gives false, and the caller's assertion reports it.
    if (process == nullptr) {
        ADD_FAILURE() << error->message;
        g_clear_error(&error);
        return false;
    }
    // True only for a normal exit with code 0; another code or death by a signal gives false.
    const bool ok = g_subprocess_wait_check(process, nullptr, nullptr);
    g_object_unref(process);
    return ok;
}

// Answers from two flags and keeps the questions in the order they were put, as "install 1.0.68"
// or "restart 1.0.68". By default it agrees to install and declines the restart.
class ScriptedPrompt final : public UpdatePrompt {
public:
    bool install = true;
    bool restart = false;
    std::vector<std::string> asked;
    bool ask_install(const std::string& version, const std::string&) override {
        asked.push_back("install " + version);
        return install;
    }
    bool ask_restart(const std::string& version) override {
        asked.push_back("restart " + version);
        return restart;
    }
};

// Each test gets its own folder, two fresh key pairs, a program file and a running server. The
// order of use is publish(), then check(), then a look at the program file, the questions and the
// restart count.
class UpdaterTest : public ::testing::Test {
public:
    void SetUp() override {
        fs::create_directories(served_ / "releases");
        // -W makes a key without a password, so that neither this step nor the signing in
        // publish() stops to ask for one. The "other" pair signs validly but is not the one
        // configured.
        ASSERT_TRUE(run({TEMBRIVOL_MINISIGN, "-G", "-W", "-p", (keys_ / "good.pub").string(), "-s",
                         (keys_ / "good.key").string()}));
        ASSERT_TRUE(run({TEMBRIVOL_MINISIGN, "-G", "-W", "-p", (keys_ / "other.pub").string(), "-s",
                         (keys_ / "other.key").string()}));
        karvo::test::write_file(program_, "the running program");
        ::chmod(program_.c_str(), 0755);
        start_server();
    }

    void TearDown() override {
        // TearDown runs even after a failed assertion in SetUp, when there may be no server yet.
        // Waiting after the forced exit makes sure the server is gone before its folder is removed
        // with temp_.
        if (server_ != nullptr) {
            g_subprocess_force_exit(server_);
            g_subprocess_wait(server_, nullptr, nullptr);
            g_object_unref(server_);
        }
    }

    void start_server() {
        GError* error = nullptr;
        // Port 0 lets the system choose a free port, so tests running side by side do not collide.
        // -u stops Python from buffering its output; otherwise the line with the port could stay
        // in the buffer while the read below waits for it.
        const char* argv[] = {TEMBRIVOL_PYTHON, "-u",        "-m",          "http.server",   "0",
                              "--bind",         "127.0.0.1", "--directory", served_.c_str(), nullptr};
        server_ = g_subprocess_newv(
            argv, static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE),
            &error);
        ASSERT_NE(server_, nullptr) << error->message;
        GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(server_));
        // This read blocks until the server reports its port, by which time it is listening, so no
        // request of a test can come too early.
        gchar* line = g_data_input_stream_read_line_utf8(lines, nullptr, nullptr, nullptr);
        ASSERT_NE(line, nullptr);
        // "Serving HTTP on 127.0.0.1 port 41234 (http://127.0.0.1:41234/) ..."
        const std::string text(line);
        g_free(line);
        g_object_unref(lines);
        const auto at = text.find("port ");
        ASSERT_NE(at, std::string::npos) << text;
        // "port " is five characters long, so the number starts at at + 5. stoi stops at the first
        // character that is not a digit: "41234 (http..." gives 41234.
        port_ = std::stoi(text.substr(at + 5));
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Publishes `contents` as the new program of `version`, signed with `key`; `served` is what the
    // server actually hands out (differing from `contents` for a tampered download). The signature's
    // trusted comment names `version` unless `trusted_comment` says otherwise.
    void publish(const std::string& version, const std::string& contents, const std::string& key = "good",
                 std::optional<std::string> served = std::nullopt,
                 std::optional<std::string> trusted_comment = std::nullopt) {
        const fs::path file = served_ / "tembrivol-new";
        karvo::test::write_file(file, contents);
        // The trusted comment given with -t is covered by the signature, so a version named there
        // cannot be changed without the secret key. The signature file lies outside the served
        // folder and travels inside the manifest.
        ASSERT_TRUE(run({TEMBRIVOL_MINISIGN, "-S", "-s", (keys_ / (key + ".key")).string(), "-m", file.string(), "-x",
                         (keys_ / "sig").string(), "-t", trusted_comment.value_or("tembrivol " + version)}));
        // Overwritten only after signing, so the signature is genuine but belongs to other bytes
        // than those the server hands out.
        if (served) karvo::test::write_file(file, *served);
        // Built last because it needs the finished signature, and the port that start_server() has
        // found out.
        const json manifest = {{"version", version},
                               {"notes", "Better."},
                               {"platforms",
                                {{"linux-x86_64",
                                  {{"url", address() + "/tembrivol-new"},
                                   {"signature", base64(karvo::test::read_file(keys_ / "sig"))}}}}}};
        karvo::test::write_file(served_ / "releases/manifest_zh-CN.json", manifest.dump());
    }

    // The installed version is always 1.0.67, so 1.0.68 counts as newer and 1.0.66 as older. The
    // restart is a callback that only counts, which keeps the test process running. With loopback
    // false the client is not given its exception for plain http to this machine.
    commands::TextResult<UpdateOutcome> check(std::string public_key, bool loopback = true) {
        CurlHttpClient http(loopback);
        return check_for_update(
            {{address(), std::move(public_key)}, "1.0.67", "linux-x86_64", program_, http, prompt_, [this] {
                 ++restarts_;
             }});
    }

    std::string good_key() const { return base64(karvo::test::read_file(keys_ / "good.pub")); }

    // Declared before the three paths, which are built from it when the fixture is constructed.
    // The program has a folder of its own, so that a test can count what lies beside it.
    karvo::test::TempDir temp_;
    fs::path served_ = temp_ / "served";
    fs::path keys_ = temp_ / "keys";
    fs::path program_ = temp_ / "install" / "tembrivol";
    GSubprocess* server_ = nullptr;
    int port_ = 0;
    ScriptedPrompt prompt_;
    int restarts_ = 0;
};

TEST_F(UpdaterTest, AGoodUpdateIsAskedForInstalledInPlaceAndOffersARestart) {
    // The key setting is the whole public key file, comment line and all, in base64 on one line. The
    // comment names the key id without leading zeros, so the file's length varies from key to key.
    EXPECT_TRUE(karvo::test::read_file(keys_ / "good.pub").starts_with("untrusted comment: "));
    publish("1.0.68", "the new program");
    // The prompt declines a restart by default; without this line the update would be installed
    // but the callback would not be called.
    prompt_.restart = true;
    const auto outcome = check(good_key());
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(*outcome, UpdateOutcome::InstalledAndRestarting);
    EXPECT_EQ(karvo::test::read_file(program_), "the new program");
    struct stat status {};
    ASSERT_EQ(::stat(program_.c_str(), &status), 0);
    // The mask removes the file type and leaves the permissions. The new file must be executable
    // like the one it replaces, or the program could not be started again.
    EXPECT_EQ(status.st_mode & 0777, 0755u);
    // The restart is offered second, after the installation has been agreed to.
    EXPECT_EQ(prompt_.asked, (std::vector<std::string>{"install 1.0.68", "restart 1.0.68"}));
    EXPECT_EQ(restarts_, 1);
    // Nothing of the download is left beside the program.
    EXPECT_EQ(std::distance(fs::directory_iterator(program_.parent_path()), fs::directory_iterator()), 1);
}

// Each case publishes an update, runs the check and then expects the old program, still alone in
// its folder. The cases differ in whether the user was asked and in whether the result is an error
// or a regular outcome.
TEST_F(UpdaterTest, NothingIsReplacedUnlessEverythingChecksOut) {
    struct Case {
        const char* name;
        std::function<void(UpdaterTest&)> arrange;
        std::function<std::string(UpdaterTest&)> key;
        bool loopback = true;
        // The default is true because in the signature cases the question comes before the
        // failure: the user agrees and the update is refused afterwards. Cases that end earlier,
        // such as an older version or a missing key, set it to false.
        bool asked = true;
        std::optional<UpdateOutcome> outcome;  // nullopt: an error
    };
    // The keys are functions of the fixture, so they are read when a case runs.
    const auto good = [](UpdaterTest& t) { return t.good_key(); };
    const Case cases[] = {
        {"tampered_download",
         [](UpdaterTest& t) { t.publish("1.0.68", "the new program", "good", "the evil program"); }, good},
        {"signed_with_another_key", [](UpdaterTest& t) { t.publish("1.0.68", "the new program", "other"); }, good},
        // The manifest is not signed: a correctly signed older program offered under a higher
        // version, or a signature that names no version, must not be installed.
        {"signed_older_program_offered_as_newer",
         [](UpdaterTest& t) { t.publish("9.9.9", "an old program", "good", std::nullopt, "tembrivol 1.0.66"); }, good},
        {"signed_same_program_offered_as_newer",
         [](UpdaterTest& t) { t.publish("1.0.68", "the same program", "good", std::nullopt, "tembrivol 1.0.67"); },
         good},
        {"signed_newer_program_offered_as_another_version",
         [](UpdaterTest& t) { t.publish("1.0.68", "the new program", "good", std::nullopt, "tembrivol 1.0.69"); },
         good},
        {"signature_names_no_version",
         [](UpdaterTest& t) {
             t.publish("1.0.68", "the new program", "good", std::nullopt, "timestamp:1700000000\tfile:tembrivol-new");
         },
         good},
        {"older_version", [](UpdaterTest& t) { t.publish("1.0.66", "an old program"); }, good, true, false,
         UpdateOutcome::UpToDate},
        {"same_version", [](UpdaterTest& t) { t.publish("1.0.67", "the same program"); }, good, true, false,
         UpdateOutcome::UpToDate},
        {"no_key_configured", [](UpdaterTest& t) { t.publish("1.0.68", "the new program"); },
         [](UpdaterTest&) { return std::string(); }, true, false, UpdateOutcome::Off},
        {"key_setting_not_a_key", [](UpdaterTest& t) { t.publish("1.0.68", "the new program"); },
         [](UpdaterTest&) { return base64("untrusted comment: x\nnot a key\n"); }, true, false, UpdateOutcome::Off},
        {"user_says_later",
         [](UpdaterTest& t) {
             t.publish("1.0.68", "the new program");
             t.prompt_.install = false;
         },
         good, true, true, UpdateOutcome::Declined},
        {"plain_http_elsewhere_than_in_tests", [](UpdaterTest& t) { t.publish("1.0.68", "the new program"); }, good,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Done before arrange, which may change the answers: user_says_later sets install to
        // false. It also empties the list of questions, so that `asked` speaks of this case alone.
        prompt_ = ScriptedPrompt{};
        c.arrange(*this);
        const auto outcome = check(c.key(*this), c.loopback);
        if (c.outcome) {
            // An assertion rather than an expectation, because the next line reads the value,
            // which an error does not have. A failure here ends the test, and the remaining cases
            // do not run.
            ASSERT_TRUE(outcome) << outcome.error();
            EXPECT_EQ(*outcome, *c.outcome);
        } else {
            EXPECT_FALSE(outcome);
        }
        EXPECT_EQ(karvo::test::read_file(program_), "the running program");
        EXPECT_EQ(prompt_.asked.empty(), !c.asked);
        // Exactly one entry, the program itself: a refused or failed update leaves no partial
        // download behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(program_.parent_path()), fs::directory_iterator()), 1);
    }
    // The counter is not reset between cases, so this one check covers all of them.
    EXPECT_EQ(restarts_, 0);
}

// In each pair the first version is the newer one. Numbers compare as numbers, so 1.0.10 is above
// 1.0.9 and beta.11 above beta.2, where text order would say the opposite. A release is above its
// own pre-releases, and within a pre-release a word ranks above a number, so beta.a is above
// beta.1.
TEST(SemanticVersions, OrderAsSemanticVersioningSays) {
    const std::pair<const char*, const char*> newer[] = {
        {"1.0.68", "1.0.67"},         {"1.1.0", "1.0.99"},
        {"2.0.0", "1.99.99"},         {"1.0.10", "1.0.9"},
        {"1.0.68", "1.0.68-beta.2"},  {"1.0.68-beta.11", "1.0.68-beta.2"},
        {"1.0.68-rc", "1.0.68-beta"}, {"1.0.68-beta.a", "1.0.68-beta.1"},
    };
    // Both directions are checked, since a comparison that always answered true would pass the
    // first line alone.
    for (const auto& [a, b] : newer) {
        EXPECT_TRUE(is_newer(*parse_version(a), *parse_version(b))) << a << " > " << b;
        EXPECT_FALSE(is_newer(*parse_version(b), *parse_version(a))) << b << " > " << a;
    }
    // Build data after the plus sign does not count in the order, so the same version with a build
    // suffix is not offered as an update.
    EXPECT_FALSE(is_newer(*parse_version("1.0.67+build.5"), *parse_version("1.0.67")));
    // In turn: nothing at all, too few numbers, too many, a leading zero, a letter for a number, a
    // hyphen with no pre-release after it, and a prefix. Each must give no version rather than a
    // repaired one.
    for (const char* bad : {"", "1.0", "1.0.67.1", "01.0.0", "1.0.x", "1.0.0-", "v1.0.0"}) {
        EXPECT_FALSE(parse_version(bad)) << bad;
    }
}

}  // namespace
}  // namespace tembrivol::updater
