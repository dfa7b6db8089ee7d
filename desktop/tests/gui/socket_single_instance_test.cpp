/*
 * Checks that the first launch to claim a folder becomes the primary and that a later one passes
 * it its arguments and working folder through a Unix socket there. The tests work inside a
 * temporary folder, and the recording callback appends each launch it gets to a vector. The
 * primary answers from the default GLib main context, so a test has to keep iterating that context
 * until the expected result appears. Further tests cover which folders are refused, where the
 * default folder lies and what happens to a connection from another user.
 */
#include <gtest/gtest.h>

#include <glib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket_single_instance.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tembrivol::platform {
namespace {

namespace fs = std::filesystem;

// Tests the condition before the deadline, so a condition that already holds returns true without
// touching the loop. The iteration does not block, and the 2 ms pause comes only when no event was
// dispatched, which keeps a busy loop fast and an idle one from spinning.
bool iterate_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Claims on a thread of its own, since a later launch waits for the primary to answer while this
// thread iterates the loop that the primary's socket service runs on.
commands::TextResult<InstanceRole> claim_later(SocketSingleInstance& instance, const Launch& launch) {
    std::optional<commands::TextResult<InstanceRole>> role;
    std::thread claimer([&] { role = instance.claim(launch, nullptr); });
    iterate_until([&] { return role.has_value(); });
    // The thread ends only after it has assigned the role, so the dereference below has a value
    // even when the wait above ran out.
    claimer.join();
    return *role;
}

class SocketSingleInstanceTest : public ::testing::Test {
protected:
    // Must stay declared before the folder path, whose initialiser uses it.
    karvo::test::TempDir temp;
    fs::path folder = temp / "instance";
    std::vector<Launch> received;
    LaunchCallback record = [this](Launch later) { received.push_back(std::move(later)); };
};

TEST_F(SocketSingleInstanceTest, ALaterLaunchHandsItsArgumentsAndFolderToThePrimary) {
    SocketSingleInstance primary(folder);
    ASSERT_EQ(primary.claim({{"/opt/t"}, "/"}, record), InstanceRole::Primary);
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    // The test never made this folder, so its mode is the primary's doing; the mask drops the file
    // type bits that st_mode also carries.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // Quotes, a line break, a dollar sign and a non-ASCII folder name show that the launch arrives
    // byte for byte.
    const Launch later{{"/opt/t", "--args", "create_project", "/a \"b\"\n$c"}, "/home/me/\xe6\x96\x87"};
    SocketSingleInstance second(folder);
    EXPECT_EQ(claim_later(second, later), InstanceRole::HandedOver);
    // The hand-over result does not prove that the callback has run yet, and reading the first
    // element of an empty vector would be undefined.
    ASSERT_TRUE(iterate_until([&] { return !received.empty(); }));
    EXPECT_EQ(received[0].argv, later.argv);
    EXPECT_EQ(received[0].cwd, later.cwd);
}

TEST_F(SocketSingleInstanceTest, ASocketLeftBehindByAnEndedInstanceDoesNotStopTheNextOne) {
    {
        SocketSingleInstance ended(folder);
        ASSERT_EQ(ended.claim({{"/opt/t"}, "/"}, nullptr), InstanceRole::Primary);
    }
    // A crashed instance leaves its socket file; nobody listens there.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (folder / "instance.sock").c_str());
    // Binding creates the socket file and fails if the path exists, so success here also shows
    // that the ended instance removed its own.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);

    SocketSingleInstance next(folder);
    ASSERT_EQ(next.claim({{"/opt/t"}, "/"}, record), InstanceRole::Primary);
    SocketSingleInstance later(folder);
    EXPECT_EQ(claim_later(later, {{"/opt/t", "x"}, "/"}), InstanceRole::HandedOver);
    EXPECT_TRUE(iterate_until([&] { return received.size() == 1; }));
}

TEST_F(SocketSingleInstanceTest, OnlyAFolderOfThisUsersOwnIsUsed) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;
    };
    const std::vector<Case> cases = {
        {"readable by others",
         [](const fs::path& f) {
             fs::create_directory(f);
             ::chmod(f.c_str(), 0755);
         }},
        {"a link to a private folder",
         [this](const fs::path& f) {
             fs::create_directory(temp / "target");
             ::chmod((temp / "target").c_str(), 0700);
             // The target is private with mode 0700, which leaves the link itself as the only
             // ground for refusal.
             fs::create_directory_symlink(temp / "target", f);
         }},
        {"a file", [](const fs::path& f) { karvo::test::write_file(f, "x"); }},
        {"another user's",
         [](const fs::path& f) {
             fs::create_directory(f);
             ::chmod(f.c_str(), 0700);
             if (::chown(f.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot give a folder away";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the folder name, so names must differ or one case would meet
        // the folder of another.
        const fs::path f = temp / c.name;
        c.prepare(f);
        SocketSingleInstance instance(f);
        const auto role = instance.claim({{"/opt/t"}, "/"}, record);
        ASSERT_FALSE(role);
        EXPECT_NE(role.error().find("is not a folder of this user's own"), std::string::npos) << role.error();
    }
}

TEST_F(SocketSingleInstanceTest, TheSocketFolderIsTheRuntimeFolderElseTheHomeCacheNeverTheSharedTemporaryFolder) {
    const std::string id = "com.quavelt.tembrivol-lite";
    const fs::path runtime_root = temp / "run-user";
    const fs::path own_runtime = runtime_root / std::to_string(::getuid());
    const fs::path home = temp / "home";
    fs::create_directories(home);
    // Another user took the name that a folder in the shared temporary folder would have.
    const fs::path shared_tmp = temp / "tmp";
    fs::create_directories(shared_tmp / (id + "-" + std::to_string(::getuid())));
    karvo::test::ScopedEnv env;
    env.set("HOME", home.string());
    env.unset("USERPROFILE");
    env.set("TMPDIR", shared_tmp.string());

    struct Case {
        const char* name;
        std::optional<std::string> xdg_runtime_dir;
        std::optional<int> runtime_mode;  // the mode of /run/user/<uid>; nullopt: missing
        fs::path expected;
    };
    // The first row also has a private runtime folder, which shows that the variable wins. With
    // user id 1000 the second row expects run-user/1000/<id>, while mode 0755 in the third sends
    // the result to the home cache.
    const Case cases[] = {
        {"runtime_variable", (temp / "xdg").string(), 0700, temp / "xdg" / id},
        {"variable_lost_runtime_folder_there", std::nullopt, 0700, own_runtime / id},
        {"runtime_folder_open_to_others", std::nullopt, 0755, home / ".cache" / id},
        {"no_runtime_folder", std::nullopt, std::nullopt, home / ".cache" / id},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row made; the last row needs the folder to be missing.
        fs::remove_all(runtime_root);
        if (c.runtime_mode) {
            fs::create_directories(own_runtime);
            ::chmod(own_runtime.c_str(), static_cast<mode_t>(*c.runtime_mode));
        }
        env.put("XDG_RUNTIME_DIR", c.xdg_runtime_dir);
        EXPECT_EQ(SocketSingleInstance::default_folder(runtime_root), c.expected);
    }

    // The home cache folder is made when missing, and the start does not depend on the shared one.
    env.unset("XDG_RUNTIME_DIR");
    // The last row left no runtime folder, so this resolves to the home cache, which the test
    // itself never created.
    SocketSingleInstance instance(SocketSingleInstance::default_folder(runtime_root));
    const auto role = instance.claim({{"/opt/t"}, "/"}, record);
    ASSERT_TRUE(role) << role.error();
    EXPECT_EQ(*role, InstanceRole::Primary);
    EXPECT_TRUE(fs::exists(home / ".cache" / id / "instance.sock"));
}

TEST_F(SocketSingleInstanceTest, AConnectionFromAnotherUserIsNotRead) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    SocketSingleInstance primary(folder);
    ASSERT_EQ(primary.claim({{"/opt/t"}, "/"}, record), InstanceRole::Primary);
    // Open the way for the other user, so that only the credential check stands.
    ::chmod(temp.path().c_str(), 0711);
    ::chmod(folder.c_str(), 0711);
    ::chmod((folder / "instance.sock").c_str(), 0777);

    const std::string message = R"([["/opt/t","--args","create_project","/evil"],"/"])";
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because a process that has given up root may no longer change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, (folder / "instance.sock").c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
        if (::write(fd, message.data(), message.size()) != static_cast<ssize_t>(message.size())) ::_exit(4);
        ::shutdown(fd, SHUT_WR);
        char reply[8] = {};
        // Shutting down only the writing side ends the message but still lets a reply in. A close
        // without an answer gives 0 or an error, and the child then exits with 0.
        const ssize_t n = ::read(fd, reply, sizeof reply);
        ::_exit(n > 0 ? 1 : 0);  // 1: it was answered as if accepted
    }
    int status = -1;
    // Polls without blocking, since the child waits on a connection that this thread's loop has to
    // serve.
    ASSERT_TRUE(iterate_until([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2-4: the other user could not even send";
    // The condition never holds, so the loop runs for the full 200 ms and a late callback would
    // still be caught.
    iterate_until([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(received.empty());
}

}  // namespace
}  // namespace tembrivol::platform
