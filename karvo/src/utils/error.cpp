/*
 * Builds the library's error values and renders them as text. One table, indexed by the error
 * case, supplies the names and the display wording. Operating system failures enter as errno
 * values or error codes and become an IoError, which a KarvoError holds either as the error itself
 * or as the cause of another case. From there display() gives the short message, diagnostic() the
 * structured form, and source() only the underlying detail.
 */
#include "karvo/error.hpp"

#include <array>
#include <cerrno>
#include <cstring>

#include "base/text.hpp"

namespace karvo {
namespace {

struct CaseInfo {
    std::string_view name;
    std::string_view display;  // text cases end with a space; the carried text follows directly
    // Whether display() appends the carried text. It is false for General and ThreadPool although
    // they hold text, so their details appear only in diagnostic() and source().
    bool carries_text;
};

// The rows must stand in the order of the ErrorCase values, since info() uses the value as an
// index. A swapped row would silently give two cases each other's wording, and a missing one would
// leave an empty entry at the end; only a surplus row fails to compile.
constexpr std::array<CaseInfo, kErrorCaseCount> kCases{{
    {"InsufficientPermissions", "insufficient permissions to access ", true},
    {"ProjectNotFound", "project not found", false},
    {"InvalidConfigFile", "invalid config file", false},
    {"ConfigFileNotFound", "config file not found", false},
    {"WorkdirIsDirty", "work directory is dirty", false},
    {"LockfileAlreadyExists", "lock file already exists ", true},
    {"FailedToParseReference", "failed to parse reference", false},
    {"PermissionDeniedToTouchRemoteRef", "permission denied to touch remote ref", false},
    {"CommitNotFound", "commit not found ", true},
    {"CommitHasMultipleParents", "commit has multiple parents ", true},
    {"InvalidCommitObject", "invalid commit object", false},
    {"InvalidTreePath", "invalid tree path", false},
    {"FailedToParseObjectRecord", "failed to parse object record", false},
    {"RootTreeNotFoundInTreeMap", "root tree not found in tree map", false},
    {"ObjectHashIsNone", "object hash is none", false},
    {"InvalidHashString", "invalid hash string ", true},
    {"InvalidIndexFile", "invalid index file", false},
    {"WorkdirIsClean", "workdir is clean", false},
    {"FailedToMigrateHead", "failed to migrate head", false},
    {"FailedToSetHead", "failed to set head", false},
    {"FailedToUpdateReference", "failed to update reference", false},
    {"FailedToDeleteReference", "failed to delete reference", false},
    {"FailedToCollectGarbage", "failed to collect garbage", false},
    {"HeadNotFound", "head not found", false},
    {"ActiveCommitNotFound", "active commit not found", false},
    {"FailedToGetActiveCommit", "failed to get active commit", false},
    {"FailedToSaveMark", "failed to save mark ", true},
    {"FailedToLoadMark", "failed to load mark ", true},
    {"General", "general error", false},
    {"Io", "io error", false},
    {"ThreadPool", "threadpool error", false},
    {"Unknown", "unknown karvo error", false},
}};

const CaseInfo& info(ErrorCase c) { return kCases[static_cast<std::size_t>(c)]; }

// Names the kind of an errno value for diagnostics. Codes without a name of their own, including
// the ones listed as such, come out as "Uncategorized", so callers that need to tell those apart
// must look at the number.
std::string_view errno_kind(int code) {
    switch (code) {
        case ENOENT: return "NotFound";
        case EACCES:
        case EPERM: return "PermissionDenied";
        case EEXIST: return "AlreadyExists";
        case EINTR: return "Interrupted";
        case EISDIR: return "IsADirectory";
        case ENOTDIR: return "NotADirectory";
        case ENOTEMPTY: return "DirectoryNotEmpty";
        case ENOSPC: return "StorageFull";
        case EDQUOT: return "FilesystemQuotaExceeded";
        case EROFS: return "ReadOnlyFilesystem";
        case EINVAL: return "InvalidInput";
        case ENAMETOOLONG: return "InvalidFilename";
        case ELOOP: return "FilesystemLoop";
        case EXDEV: return "CrossesDevices";
        case EBUSY: return "ResourceBusy";
        case ETXTBSY: return "ExecutableFileBusy";
        case EFBIG: return "FileTooLarge";
        case EMFILE:
        case ENFILE: return "Uncategorized";
        case ENOMEM: return "OutOfMemory";
        case EAGAIN: return "WouldBlock";
        case EPIPE: return "BrokenPipe";
        case ESPIPE: return "NotSeekable";
        case EMLINK: return "TooManyLinks";
        case EIO: return "Uncategorized";
        default: return "Uncategorized";
    }
}

}  // namespace

std::string_view error_case_name(ErrorCase c) { return info(c).name; }

std::string os_error_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

IoError IoError::from_errno(int code) { return IoError{code, std::string(errno_kind(code)), std::strerror(code)}; }

IoError IoError::from_error_code(const std::error_code& ec) {
    // Only these two categories hold errno values here. A number from another category would be
    // misread as an unrelated system error, so just its message is kept.
    if (ec.category() == std::system_category() || ec.category() == std::generic_category()) {
        return from_errno(ec.value());
    }
    return custom("Other", ec.message());
}

IoError IoError::custom(std::string kind, std::string message) {
    // Code 0 marks an error that did not come from the operating system; diagnostic() and
    // display() choose their format by it.
    return IoError{0, std::move(kind), std::move(message)};
}

std::string IoError::diagnostic() const {
    if (code != 0) {
        return "Os { code: " + std::to_string(code) + ", kind: " + kind + ", message: " + text::quoted(message) + " }";
    }
    return "Custom { kind: " + kind + ", error: " + text::quoted(message) + " }";
}

KarvoError KarvoError::io(IoError e) {
    KarvoError err(ErrorCase::Io);
    err.io_ = std::move(e);
    return err;
}

// Keeps the given case and attaches the I/O failure behind it. The flag is needed because io_
// alone does not tell whether a cause was set.
KarvoError KarvoError::caused_by(ErrorCase c, IoError cause) {
    KarvoError err(c);
    err.io_ = std::move(cause);
    err.has_cause_ = true;
    return err;
}

KarvoError KarvoError::caused_by(ErrorCase c, const KarvoError& failed_step) {
    // Only the I/O part of the failed step is carried over; its own case is dropped. A step
    // without one yields the plain case with no cause.
    if (const IoError* cause = failed_step.io_source()) return caused_by(c, *cause);
    return KarvoError(c);
}

KarvoError KarvoError::general(std::string foreign_diagnostic) {
    return KarvoError(ErrorCase::General, std::move(foreign_diagnostic));
}

KarvoError KarvoError::thread_pool(std::string foreign_diagnostic) {
    return KarvoError(ErrorCase::ThreadPool, std::move(foreign_diagnostic));
}

std::string KarvoError::display() const {
    const CaseInfo& i = info(case_);
    std::string out(i.display);
    if (i.carries_text) out += text_;
    // A cause follows after a colon: FailedToSetHead caused by ENOENT reads "failed to set head: "
    // and then the system's message with "(os error 2)". A plain Io error has no cause flag and
    // stays "io error".
    if (has_cause_) out += ": " + (io_.code != 0 ? os_error_text(io_.code) : io_.message);
    return out;
}

std::string KarvoError::diagnostic() const {
    const CaseInfo& i = info(case_);
    std::string out(i.name);
    // The I/O detail wins over carried text, so a case with a cause shows the cause in the
    // brackets. The text of General and ThreadPool goes in unquoted because it is already a
    // diagnostic, while other carried text is quoted.
    if (case_ == ErrorCase::Io || has_cause_) {
        out += "(" + io_.diagnostic() + ")";
    } else if (case_ == ErrorCase::General || case_ == ErrorCase::ThreadPool) {
        out += "(" + text_ + ")";
    } else if (i.carries_text) {
        out += "(" + text::quoted(text_) + ")";
    }
    return out;
}

std::optional<std::string> KarvoError::source() const {
    // Tested before the case, because a cause can be attached to any case, including those that
    // the switch answers with none.
    if (has_cause_) return io_.diagnostic();
    switch (case_) {
        case ErrorCase::Io: return io_.diagnostic();
        case ErrorCase::General:
        case ErrorCase::ThreadPool: return text_;
        default: return std::nullopt;
    }
}

bool is_missing_path(const KarvoError& error) {
    const IoError* io = error.io_source();
    // ENOTDIR counts too: when "a/b" is a file, looking up "a/b/c" fails with it, and that path is
    // just as absent. Custom I/O errors have code 0 and never match.
    return io != nullptr && (io->code == ENOENT || io->code == ENOTDIR);
}

}  // namespace karvo
