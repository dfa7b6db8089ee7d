/*
 * Pins the text forms of errors and the text helpers for quoting, trimming and UTF-8. An error has
 * a short display form for people and a diagnostic form that spells out its case and payload, with
 * strings quoted and escaped. The remaining error checks cover the numbering of the cases and
 * which errors carry a source. The helper cases work on raw bytes, so control characters and
 * broken UTF-8 are written as escapes.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "base/text.hpp"
#include "karvo/error.hpp"

namespace karvo {
namespace {

TEST(KarvoError, DisplayAndDiagnosticFormsOfEveryKindOfCase) {
    struct Case {
        KarvoError error;
        std::string display;
        std::string diagnostic;
    };
    // A detail is joined to the message by a space even when it is empty, hence the trailing space
    // after "commit not found". A wrapped I/O failure follows a colon instead. When the cause is
    // itself a KarvoError holding an I/O error, that layer is dropped: EIO gives
    // FailedToUpdateReference(Os { code: 5, ... }), with no Io( in between.
    const std::vector<Case> cases = {
        {KarvoError(ErrorCase::ProjectNotFound), "project not found", "ProjectNotFound"},
        {KarvoError(ErrorCase::Unknown), "unknown karvo error", "Unknown"},
        {KarvoError(ErrorCase::CommitNotFound, ""), "commit not found ", "CommitNotFound(\"\")"},
        {KarvoError(ErrorCase::CommitNotFound, "abc"), "commit not found abc", "CommitNotFound(\"abc\")"},
        {KarvoError(ErrorCase::LockfileAlreadyExists, R"(C:\p\.karvo\COMMIT.lock)"),
         R"(lock file already exists C:\p\.karvo\COMMIT.lock)",
         R"(LockfileAlreadyExists("C:\\p\\.karvo\\COMMIT.lock"))"},
        {KarvoError(ErrorCase::InvalidHashString, "Odd number of digits"), "invalid hash string Odd number of digits",
         "InvalidHashString(\"Odd number of digits\")"},
        {KarvoError(ErrorCase::FailedToSaveMark, "a\"b\nc"), "failed to save mark a\"b\nc",
         "FailedToSaveMark(\"a\\\"b\\nc\")"},
        {KarvoError(ErrorCase::InsufficientPermissions, "/x"), "insufficient permissions to access /x",
         "InsufficientPermissions(\"/x\")"},
        {KarvoError::io_errno(ENOENT), "io error",
         "Io(Os { code: 2, kind: NotFound, message: \"No such file or directory\" })"},
        {KarvoError::io(IoError::custom("InvalidData", "stream did not contain valid UTF-8")), "io error",
         "Io(Custom { kind: InvalidData, error: \"stream did not contain valid UTF-8\" })"},
        {KarvoError::general("Custom { message: \"boom\" }"), "general error", "General(Custom { message: \"boom\" })"},
        {KarvoError::thread_pool("GlobalPoolAlreadyInitialized"), "threadpool error",
         "ThreadPool(GlobalPoolAlreadyInitialized)"},
        {KarvoError::caused_by(ErrorCase::FailedToSetHead, IoError::from_errno(ENOSPC)),
         "failed to set head: No space left on device (os error 28)",
         "FailedToSetHead(Os { code: 28, kind: StorageFull, message: \"No space left on device\" })"},
        {KarvoError::caused_by(ErrorCase::FailedToUpdateReference, KarvoError::io_errno(EIO)),
         "failed to update reference: Input/output error (os error 5)",
         "FailedToUpdateReference(Os { code: 5, kind: Uncategorized, message: \"Input/output error\" })"},
        {KarvoError::caused_by(ErrorCase::FailedToUpdateReference,
                               KarvoError::io(IoError::custom("InvalidData", "not UTF-8"))),
         "failed to update reference: not UTF-8",
         "FailedToUpdateReference(Custom { kind: InvalidData, error: \"not UTF-8\" })"},
        // A failed step that was no file failure leaves nothing to name.
        {KarvoError::caused_by(ErrorCase::FailedToDeleteReference, KarvoError(ErrorCase::Unknown)),
         "failed to delete reference", "FailedToDeleteReference"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.display(), c.display);
        EXPECT_EQ(c.error.diagnostic(), c.diagnostic);
    }
}

TEST(KarvoError, CasesKeepTheirFixedOrder) {
    EXPECT_EQ(static_cast<int>(ErrorCase::InsufficientPermissions), 0);
    // A case inserted anywhere before this one would move it from 17 to 18 and fail here.
    EXPECT_EQ(static_cast<int>(ErrorCase::WorkdirIsClean), 17);
    EXPECT_EQ(static_cast<int>(ErrorCase::General), 28);
    // Tied to the count and not to a number, so cases may be added after General as long as
    // Unknown stays last.
    EXPECT_EQ(static_cast<int>(ErrorCase::Unknown), kErrorCaseCount - 1);
    EXPECT_EQ(error_case_name(ErrorCase::PermissionDeniedToTouchRemoteRef), "PermissionDeniedToTouchRemoteRef");
    EXPECT_EQ(KarvoError(ErrorCase::FailedToCollectGarbage).display(), "failed to collect garbage");
}

TEST(KarvoError, OnlyWrappingCasesHaveASource) {
    // A detail string is part of the message, not a source.
    EXPECT_FALSE(KarvoError(ErrorCase::CommitNotFound, "x").source().has_value());
    const auto io = KarvoError::io_errno(EACCES);
    // An assertion that ends the test, since the next line dereferences the pointer.
    ASSERT_NE(io.io_source(), nullptr);
    EXPECT_EQ(io.io_source()->kind, "PermissionDenied");
    EXPECT_TRUE(KarvoError::general("x").source().has_value());
    const auto caused = KarvoError::caused_by(ErrorCase::FailedToSetHead, IoError::from_errno(EROFS));
    ASSERT_NE(caused.io_source(), nullptr);
    EXPECT_EQ(caused.io_source()->code, EROFS);
    // The source of a caused error reads exactly as the diagnostic form of the I/O error it wraps.
    EXPECT_EQ(caused.source(), caused.io_source()->diagnostic());
    // The same case built without a cause has no I/O source, so callers must test the pointer and
    // not the case.
    EXPECT_EQ(KarvoError(ErrorCase::FailedToSetHead).io_source(), nullptr);
}

TEST(Text, QuotedEscapesLikeADiagnosticForm) {
    EXPECT_EQ(text::quoted("plain"), "\"plain\"");
    EXPECT_EQ(text::quoted("tab\there"), "\"tab\\there\"");
    // The length 5 counts the NUL and the x after it.
    EXPECT_EQ(text::quoted(std::string("nul\0x", 5)), "\"nul\\0x\"");
    // A control character without a short escape is written as its code point in hex.
    EXPECT_EQ(text::quoted("\x1b[0m"), "\"\\u{1b}[0m\"");
    EXPECT_EQ(text::quoted("d\xC3\xA9j\xC3\xA0"), "\"d\xC3\xA9j\xC3\xA0\"");
    // A byte that is not valid UTF-8 becomes a byte escape, while the accented letters above pass
    // through unchanged.
    EXPECT_EQ(text::quoted("bad\xFF"), "\"bad\\xff\"");
}

TEST(Text, TrimAndLossyUtf8) {
    EXPECT_EQ(text::trim("  \tabc \r\n"), "abc");
    // A no-break space in front and an ideographic space behind, so trimming goes by code points
    // and not by ASCII blanks.
    EXPECT_EQ(text::trim("\xC2\xA0x\xE3\x80\x80"), "x");
    EXPECT_EQ(text::trim(""), "");
    // The one bad byte becomes U+FFFD, three bytes long. The literals are split because b is a hex
    // digit.
    EXPECT_EQ(text::lossy_utf8("a\xFF"
                               "b"),
              "a\xEF\xBF\xBD"
              "b");
    // An overlong encoding of NUL, which UTF-8 forbids.
    EXPECT_FALSE(text::is_valid_utf8("\xC0\x80"));
    EXPECT_TRUE(text::is_valid_utf8("\xF0\x9F\x98\x80"));
    // Long ASCII runs are passed over eight bytes at a time: what follows them still counts.
    EXPECT_FALSE(text::is_valid_utf8(std::string(13, 'a') + "\xC0\x80"));
    // Two full steps of eight end exactly before the bad byte.
    EXPECT_FALSE(text::is_valid_utf8(std::string(16, 'a') + "\xFF" + std::string(16, 'b')));
    // Seven letters, then a three-byte character cut off after two bytes.
    EXPECT_FALSE(text::is_valid_utf8("abcdefg\xE3\x80"));
    EXPECT_TRUE(text::is_valid_utf8(std::string(16, 'a') + "\xF0\x9F\x98\x80" + std::string(9, 'b')));
    // The character starts at offset 7, the last byte of the first eight, and ends in the next
    // group.
    EXPECT_TRUE(text::is_valid_utf8(std::string(7, 'a') + "\xE3\x80\x80" + std::string(8, 'b')));
}

}  // namespace
}  // namespace karvo
