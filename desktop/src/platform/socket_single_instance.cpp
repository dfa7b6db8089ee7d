/*
 * Decides by a file lock which process is the running instance, and carries later launches to it
 * over a Unix stream socket. claim prepares the folder and tries the lock: the winner listens and
 * runs its callback on service threads, while a loser sends its launch as JSON, ends its sending
 * side and waits for the acknowledgement. The lock, not the socket file, is the authority, so its
 * holder may delete a leftover socket. The callback must be stored before listening starts, and
 * the listener must be closed before the lock is given up.
 */
#include "platform/socket_single_instance.hpp"

#include <fcntl.h>
#include <gio/gunixsocketaddress.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/env.hpp"
#include "base/text.hpp"
#include "commands/app_identity.hpp"

namespace tembrivol::platform {
namespace {

// Checked by the receiver alone: a message of exactly 1,048,576 bytes is still parsed, a longer
// one is dropped without an acknowledgement.
constexpr std::size_t kMaxMessageBytes = 1 << 20;
// Limits each wait on the socket, on both sides, not the exchange as a whole.
constexpr int kIoTimeoutSeconds = 5;
// How long a later launch waits for a starting instance to open its socket.
constexpr auto kConnectPatience = std::chrono::seconds(5);
constexpr std::string_view kAcknowledgement = "ok";

std::string system_text(int error) { return std::strerror(error); }

// Accepts the folder only as a real folder of this user that nobody else can enter, making it
// (mode 0700) when it is missing.
commands::TextResult<void> ensure_private_folder(const std::filesystem::path& folder) {
    // An existing entry is no error here; the checks below decide whether it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return commands::fail_text("cannot make " + folder.string() + ": " + system_text(errno));
    }
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        return commands::fail_text("cannot read " + folder.string() + ": " + system_text(errno));
    }
    // lstat does not follow a symbolic link, so a link fails the folder test even if its target is
    // fine. The mask 0077 covers group and others: mode 0750 leaves 0050 and is refused, 0700
    // leaves 0.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid() || (status.st_mode & 0077) != 0) {
        return commands::fail_text(folder.string() + " is not a folder of this user's own (mode 0700)");
    }
    return {};
}

// Gives for example [["app","a.txt"],"/home"]. Arguments and folder are raw bytes on Linux, and
// dump throws on invalid UTF-8, hence the conversion of each string first.
std::string launch_message(const Launch& launch) {
    nlohmann::json argv = nlohmann::json::array();
    for (const auto& arg : launch.argv) argv.push_back(karvo::text::lossy_utf8(arg));
    return nlohmann::json::array({argv, karvo::text::lossy_utf8(launch.cwd)}).dump();
}

std::optional<Launch> parse_launch_message(std::string_view text) {
    // With exceptions turned off, bad JSON yields a discarded value, which is not an array and so
    // fails the first test below.
    const auto message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_array() || message.size() != 2 || !message[0].is_array() || !message[1].is_string()) {
        return std::nullopt;
    }
    Launch launch;
    for (const auto& arg : message[0]) {
        if (!arg.is_string()) return std::nullopt;
        launch.argv.push_back(arg.get<std::string>());
    }
    launch.cwd = message[1].get<std::string>();
    return launch;
}

commands::TextResult<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The >= keeps room for the closing NUL, which the zeroed structure supplies since only the
    // path's own bytes are copied.
    if (path.native().size() >= sizeof address.sun_path) {
        return commands::fail_text("socket path too long: " + path.string());
    }
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    return address;
}

// Sends the launch to the running instance and waits until it has taken it.
commands::TextResult<void> hand_over(const std::filesystem::path& socket_path, const Launch& launch) {
    const auto address = socket_address(socket_path);
    if (!address) return commands::fail_text(address.error());
    const auto deadline = std::chrono::steady_clock::now() + kConnectPatience;
    int fd = -1;
    while (true) {
        // Each attempt takes a fresh socket, because the state of one whose connect failed is not
        // dependable.
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return commands::fail_text("cannot make a socket: " + system_text(errno));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) break;
        // Saved at once, since close may overwrite errno.
        const int error = errno;
        ::close(fd);
        // The running instance may hold the lock but not listen yet.
        if ((error != ENOENT && error != ECONNREFUSED) || std::chrono::steady_clock::now() > deadline) {
            return commands::fail_text("cannot reach the running instance: " + system_text(error));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const timeval timeout{kIoTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    const std::string message = launch_message(launch);
    std::size_t sent = 0;
    while (sent < message.size()) {
        // send may take only part of the message, so the loop goes on from `sent`. MSG_NOSIGNAL
        // turns a closed peer into an error return, where SIGPIPE would end this process.
        const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            return commands::fail_text("cannot send to the running instance: " + system_text(error));
        }
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    // Ending the sending side above is what tells the receiver that the message is complete;
    // without it both sides would wait for each other until a timeout.
    std::string reply;
    char buffer[64];
    while (true) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        // End of stream, an error, a timeout and an overlong reply all leave the loop here; the
        // comparison below tells success from the rest.
        if (n <= 0 || reply.size() > kAcknowledgement.size()) break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (reply != kAcknowledgement) return commands::fail_text("the running instance did not take the command line");
    return {};
}

}  // namespace

std::filesystem::path SocketSingleInstance::default_folder(const std::filesystem::path& runtime_root) {
    const std::string identifier(kIdentifier);
    // A relative value is ignored, as it would name a different folder for each working folder.
    if (auto runtime = karvo::env::get("XDG_RUNTIME_DIR"); runtime && runtime->starts_with('/')) {
        return std::filesystem::path(*runtime) / identifier;
    }
    const std::filesystem::path runtime = runtime_root / std::to_string(::getuid());
    struct stat status {};
    if (::lstat(runtime.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
        (status.st_mode & 0077) == 0) {
        return runtime / identifier;
    }
    const auto home = karvo::env::home_dir();
    return std::filesystem::path(home.value_or("/")) / ".cache" / identifier;
}

SocketSingleInstance::~SocketSingleInstance() {
    // The service exists only in a process that won the lock, so one that handed over never
    // deletes the running instance's socket file.
    if (service_ != nullptr) {
        g_socket_service_stop(service_);
        g_socket_listener_close(G_SOCKET_LISTENER(service_));
        g_object_unref(service_);
        std::error_code ignored;
        std::filesystem::remove(folder_ / "instance.sock", ignored);
    }
    // Closing the descriptor drops the lock. It comes last so that a new instance cannot create
    // its socket before the removal above and then lose it.
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

commands::TextResult<InstanceRole> SocketSingleInstance::claim(const Launch& self, LaunchCallback on_later_launch) {
    if (folder_.empty()) folder_ = default_folder();
    // The cache folder may not exist yet; a runtime folder always does.
    std::error_code ignored;
    std::filesystem::create_directories(folder_.parent_path(), ignored);
    if (auto made = ensure_private_folder(folder_); !made) return commands::fail_text(made.error());
    const std::filesystem::path lock_path = folder_ / "instance.lock";
    const std::filesystem::path socket_path = folder_ / "instance.sock";

    // The lock belongs to the open file, so a child program inheriting the descriptor would keep
    // it held after this process ends; O_CLOEXEC prevents that.
    lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd_ < 0) return commands::fail_text("cannot open " + lock_path.string() + ": " + system_text(errno));
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(lock_fd_);
        // Keeps the destructor from closing the same descriptor number again.
        lock_fd_ = -1;
        if (error != EWOULDBLOCK)
            return commands::fail_text("cannot lock " + lock_path.string() + ": " + system_text(error));
        if (auto handed = hand_over(socket_path, self); !handed) return commands::fail_text(handed.error());
        return InstanceRole::HandedOver;
    }
    on_later_launch_ = std::move(on_later_launch);
    // Whoever held the lock before is gone; its socket file, if any, is stale.
    ::unlink(socket_path.c_str());
    // On failure the lock stays held until this object is destroyed.
    if (auto listening = listen(socket_path); !listening) return commands::fail_text(listening.error());
    return InstanceRole::Primary;
}

commands::TextResult<void> SocketSingleInstance::listen(const std::filesystem::path& socket_path) {
    if (auto address = socket_address(socket_path); !address) return commands::fail_text(address.error());
    // At most two connections are handled at a time.
    service_ = g_threaded_socket_service_new(2);
    g_autoptr(GSocketAddress) address = g_unix_socket_address_new(socket_path.c_str());
    g_autoptr(GError) error = nullptr;
    const bool added = g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                                     G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &error);
    if (!added) {
        const std::string text = error->message;
        return commands::fail_text("cannot listen on " + socket_path.string() + ": " + text);
    }
    // Connections are accepted from the main context, so a launch that connects before its loop
    // runs has to wait.
    g_signal_connect(service_, "run", G_CALLBACK(on_connection), this);
    g_socket_service_start(service_);
    return {};
}

// Runs on a thread of the socket service, so a slow peer holds no window back.
gboolean SocketSingleInstance::on_connection(GThreadedSocketService*, GSocketConnection* connection, GObject*,
                                             gpointer data) {
    auto* self = static_cast<SocketSingleInstance*>(data);
    GSocket* socket = g_socket_connection_get_socket(connection);
    g_autoptr(GCredentials) credentials = g_socket_get_credentials(socket, nullptr);
    // Missing credentials become user id -1, which matches no real user and is refused below.
    const uid_t peer =
        credentials == nullptr ? static_cast<uid_t>(-1) : g_credentials_get_unix_user(credentials, nullptr);
    if (peer != ::getuid()) return TRUE;  // another user's process: closed unread

    g_socket_set_timeout(socket, kIoTimeoutSeconds);
    GInputStream* input = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    std::string message;
    char buffer[4096];
    while (message.size() <= kMaxMessageBytes) {
        const gssize n = g_input_stream_read(input, buffer, sizeof buffer, nullptr, nullptr);
        if (n < 0) return TRUE;
        // Zero means the sender has ended its side, so the message is complete.
        if (n == 0) break;
        message.append(buffer, static_cast<std::size_t>(n));
    }
    if (message.size() > kMaxMessageBytes) return TRUE;
    auto launch = parse_launch_message(message);
    if (!launch) return TRUE;
    // The acknowledgement follows the callback, so a callback that takes longer than the sender's
    // five second wait makes that launch report failure.
    if (self->on_later_launch_) self->on_later_launch_(std::move(*launch));
    GOutputStream* output = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    g_output_stream_write_all(output, kAcknowledgement.data(), kAcknowledgement.size(), nullptr, nullptr, nullptr);
    return TRUE;
}

}  // namespace tembrivol::platform
