#pragma once
// The library's one error type. Every operation returns Result<T>; nothing is thrown across the
// library's boundary.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace karvo {

// The cases in their fixed order; the position never leaves the process.
enum class ErrorCase : std::uint8_t {
    InsufficientPermissions,
    ProjectNotFound,
    InvalidConfigFile,
    ConfigFileNotFound,
    WorkdirIsDirty,
    LockfileAlreadyExists,
    FailedToParseReference,
    PermissionDeniedToTouchRemoteRef,
    CommitNotFound,
    CommitHasMultipleParents,
    InvalidCommitObject,
    InvalidTreePath,
    FailedToParseObjectRecord,
    RootTreeNotFoundInTreeMap,
    ObjectHashIsNone,
    InvalidHashString,
    InvalidIndexFile,
    WorkdirIsClean,
    FailedToMigrateHead,
    FailedToSetHead,
    FailedToUpdateReference,
    FailedToDeleteReference,
    FailedToCollectGarbage,
    HeadNotFound,
    ActiveCommitNotFound,
    FailedToGetActiveCommit,
    FailedToSaveMark,
    FailedToLoadMark,
    General,
    Io,
    ThreadPool,
    Unknown,
};

inline constexpr int kErrorCaseCount = 32;

// An operating-system I/O failure (code != 0), or one the reading code detected itself (code == 0,
// for example a text file that is not UTF-8). Its kind names the class of failure.
struct IoError {
    int code = 0;
    std::string kind;
    std::string message;

    static IoError from_errno(int code);
    static IoError from_error_code(const std::error_code& ec);
    static IoError custom(std::string kind, std::string message);
    // "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }" or
    // "Custom { kind: InvalidData, error: \"...\" }".
    std::string diagnostic() const;
};

class KarvoError {
public:
    // A case that carries nothing (or, for text cases, an empty text).
    explicit KarvoError(ErrorCase c) : case_(c) {}
    KarvoError(ErrorCase c, std::string text) : case_(c), text_(std::move(text)) {}

    static KarvoError io(IoError e);
    static KarvoError io_errno(int code) { return io(IoError::from_errno(code)); }
    static KarvoError io(const std::error_code& ec) { return io(IoError::from_error_code(ec)); }
    static KarvoError io(const std::filesystem::filesystem_error& e) { return io(e.code()); }
    // A case that carries nothing of its own, with the operating-system failure behind it (a
    // reference or head file that could not be written or removed), so the user learns why.
    static KarvoError caused_by(ErrorCase c, IoError cause);
    // The same with the cause of a failed file step, when that step failed on a file at all.
    static KarvoError caused_by(ErrorCase c, const KarvoError& failed_step);
    // A foreign error value; `foreign_diagnostic` is that error's own diagnostic text.
    static KarvoError general(std::string foreign_diagnostic);
    static KarvoError thread_pool(std::string foreign_diagnostic);

    ErrorCase error_case() const { return case_; }
    // The carried text of a text case (empty otherwise).
    const std::string& text() const { return text_; }

    // What the user sees: the fixed text, followed directly by the carried text for text cases;
    // a cause follows as ": No space left on device (os error 28)".
    std::string display() const;
    // What the log shows: the case name, with the carried value's (or the cause's) diagnostic text
    // in parentheses.
    std::string diagnostic() const;
    // The operating-system failure underneath: the I/O error of `Io`, or the cause of a case made
    // with `caused_by`.
    const IoError* io_source() const { return case_ == ErrorCase::Io || has_cause_ ? &io_ : nullptr; }
    // The underlying cause's diagnostic text: the I/O error's, or the wrapped error of
    // `General`/`ThreadPool`.
    std::optional<std::string> source() const;

    bool operator==(ErrorCase c) const { return case_ == c; }

private:
    ErrorCase case_;
    std::string text_;  // carried text, or the foreign error's diagnostic text
    IoError io_;        // the I/O error of `Io`, or the cause when `has_cause_`
    bool has_cause_ = false;
};

std::string_view error_case_name(ErrorCase c);

// How an operating-system failure reads wherever it is shown: "No such file or directory (os error 2)".
std::string os_error_text(int code);

template <typename T>
using Result = std::expected<T, KarvoError>;

using Status = Result<void>;

inline std::unexpected<KarvoError> fail(ErrorCase c) { return std::unexpected(KarvoError(c)); }
inline std::unexpected<KarvoError> fail(ErrorCase c, std::string text) {
    return std::unexpected(KarvoError(c, std::move(text)));
}
inline std::unexpected<KarvoError> fail(KarvoError e) { return std::unexpected(std::move(e)); }
inline std::unexpected<KarvoError> fail_io(int code) { return std::unexpected(KarvoError::io_errno(code)); }
inline std::unexpected<KarvoError> fail_io(const std::error_code& ec) { return std::unexpected(KarvoError::io(ec)); }

// Whether the failure is the system's "no such file" for the path or for one of its folders: the
// path was not there, which is not the same as a path that is there and cannot be read.
bool is_missing_path(const KarvoError& error);

// Passing a failure up to the caller, whatever value either side carries: `return pass_error(x);`
// for a failed result `x` that is not used again, and KARVO_TRY(expression) to return the error of
// an expression whose value is not needed.
template <typename T, typename E>
std::unexpected<E> pass_error(std::expected<T, E>& failed) {
    return std::unexpected(std::move(failed.error()));
}

#define KARVO_TRY(expression)                                          \
    do {                                                               \
        if (auto karvo_try_result = (expression); !karvo_try_result) { \
            return ::karvo::pass_error(karvo_try_result);              \
        }                                                              \
    } while (false)

}  // namespace karvo
