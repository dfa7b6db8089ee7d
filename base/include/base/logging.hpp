#pragma once
// Structured logging of the library and the application. Nothing is written until a caller
// installs the set-up for its own thread with init_logging(); records emitted on other threads are
// discarded. Records below the thread's level filter cost one check and no formatting.

#include <fmt/format.h>

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace karvo::log {

enum class Level : int { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// The log-filter environment variable: comma-separated directives ("info", "karvo::karvo_lib=debug").
inline constexpr const char* kFilterVariable = "KARVO_LOG";

// ".karvo/logs" under the home folder, else "karvo/logs" under the temporary folder. Creates nothing.
std::filesystem::path log_folder();

struct Field {
    std::string name;
    std::string value;  // already in its written form (plain or diagnostic, as the caller decides)
};

class Sink;

// While it lives, the calling thread's records go to the day's log file. Dropping it uncovers the
// set-up installed before it on this thread, if any. Must be dropped on the thread that made it.
class [[nodiscard]] LoggingGuard {
public:
    LoggingGuard() = default;
    explicit LoggingGuard(Sink* installed) : installed_(installed) {}
    LoggingGuard(LoggingGuard&& other) noexcept : installed_(other.installed_) { other.installed_ = nullptr; }
    LoggingGuard& operator=(LoggingGuard&&) = delete;
    LoggingGuard(const LoggingGuard&) = delete;
    ~LoggingGuard();

private:
    Sink* installed_ = nullptr;
};

LoggingGuard init_logging();

// Whether a record of this level and target would be written on this thread.
bool enabled(Level level, std::string_view target);

// Writes the record when enabled() admits it; `file` is shown relative to the repository root (the
// build maps source paths so), and only in the detailed mode.
void emit(Level level, std::string_view target, const char* file, int line, std::string message,
          std::vector<Field> fields = {});

// An info-level span: while it lives, records on this thread show an "in" line for it. A span made
// with the default constructor (as KARVO_SPAN does when nothing would be written) costs nothing.
// Like the guard, a span must end on the thread that opened it.
class [[nodiscard]] Span {
public:
    Span() = default;
    Span(std::string_view target, std::string_view name, std::vector<Field> fields);
    Span(Span&& other) noexcept : depth_(other.depth_) { other.depth_ = kInactive; }
    Span& operator=(Span&&) = delete;
    Span(const Span&) = delete;
    ~Span();

private:
    static constexpr std::size_t kInactive = static_cast<std::size_t>(-1);
    // Position of this span in the thread's span stack; leaving it closes every span opened inside.
    std::size_t depth_ = kInactive;
};

// Whether a span of this target would be shown on this thread (spans are info level).
bool span_enabled(std::string_view target);

}  // namespace karvo::log

#define KARVO_LOG(level, target, ...)                                                          \
    do {                                                                                       \
        if (::karvo::log::enabled(level, target))                                              \
            ::karvo::log::emit(level, target, __FILE__, __LINE__, ::fmt::format(__VA_ARGS__)); \
    } while (0)
#define KARVO_ERROR(target, ...) KARVO_LOG(::karvo::log::Level::Error, target, __VA_ARGS__)
#define KARVO_WARN(target, ...) KARVO_LOG(::karvo::log::Level::Warn, target, __VA_ARGS__)
#define KARVO_INFO(target, ...) KARVO_LOG(::karvo::log::Level::Info, target, __VA_ARGS__)
#define KARVO_DEBUG(target, ...) KARVO_LOG(::karvo::log::Level::Debug, target, __VA_ARGS__)
#define KARVO_TRACE(target, ...) KARVO_LOG(::karvo::log::Level::Trace, target, __VA_ARGS__)

// A record with fields after the message: KARVO_LOG_FIELDS(level, target, "msg", {{"path", p}}).
#define KARVO_LOG_FIELDS(level, target, message, ...)                         \
    do {                                                                      \
        if (::karvo::log::enabled(level, target))                             \
            ::karvo::log::emit(level, target, __FILE__, __LINE__, message,    \
                               std::vector<::karvo::log::Field> __VA_ARGS__); \
    } while (0)

// Opens a span named `name` for the rest of the scope; the field values are only computed when the
// span would be shown: KARVO_SPAN(span, "karvo::karvo_lib", "open_repository", {{"initialize", "true"}}).
#define KARVO_SPAN(var, target, name, ...)                                                                        \
    ::karvo::log::Span var = ::karvo::log::span_enabled(target)                                                   \
                                 ? ::karvo::log::Span(target, name, std::vector<::karvo::log::Field> __VA_ARGS__) \
                                 : ::karvo::log::Span()
