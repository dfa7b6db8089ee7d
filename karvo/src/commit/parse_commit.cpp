/*
 * Turns the stored text of a commit back into its fields, one line at a time. Each line is
 * classified from the kind of the line before it, and that kind decides which label is cut off and
 * which field receives the rest. The first line out of order or with a bad time fails the whole
 * parse. The id is taken over from the raw commit and is not recomputed here.
 */
#include <charconv>
#include <cstdint>
#include <optional>

#include "base/logging.hpp"
#include "karvo/commit.hpp"
#include "utils/lines.hpp"

namespace karvo {
namespace {

constexpr const char* kTarget = "karvo::karvo_lib::commit::raw";

constexpr std::string_view kTreeLabel = "tree ";
constexpr std::string_view kParentLabel = "parent ";
constexpr std::string_view kTimeLabel = "time ";
constexpr std::string_view kAuthorLabel = "author ";

// A signed 64-bit decimal: an optional sign, then ASCII digits only. The error is the parser's
// diagnostic text.
std::expected<std::int64_t, std::string> parse_i64(std::string_view s) {
    if (s.empty()) return std::unexpected("ParseIntError { kind: Empty }");
    bool negative = false;
    std::string_view digits = s;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        digits.remove_prefix(1);
        if (digits.empty()) return std::unexpected("ParseIntError { kind: InvalidDigit }");
    }
    // `from_chars` stops quietly at the first character it can't use, so "12x" would pass as 12
    // without this check.
    for (char c : digits) {
        if (c < '0' || c > '9') return std::unexpected("ParseIntError { kind: InvalidDigit }");
    }
    // Parse the magnitude as unsigned so that the most negative value is reachable.
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // The negative side reaches one further: 2^63 is allowed after '-', but only 2^63 - 1 without
    // it.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    // On overflow `from_chars` leaves `magnitude` at 0, which is below the limit, so the error
    // code has to be tested as well.
    if (ec == std::errc::result_out_of_range || magnitude > limit) {
        return std::unexpected(negative ? "ParseIntError { kind: NegOverflow }"
                                        : "ParseIntError { kind: PosOverflow }");
    }
    // A magnitude of 2^63 does not fit the signed type, so it can't be converted and then negated
    // like the others.
    if (negative) return magnitude == limit ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

Result<CommitTime> parse_commit_time(std::string_view time_str) {
    KARVO_SPAN(span, kTarget, "parse_commit_time", {{"time_str", std::string(time_str)}});
    const auto millis = parse_i64(time_str);
    if (!millis) {
        KARVO_ERROR(kTarget, "parse timestamp error: {}", millis.error());
        return fail(ErrorCase::InvalidCommitObject);
    }
    // Split into floor seconds and 0..999 milliseconds before building the instant, as the value
    // is defined; the range check keeps every stored time within what calendars here can show.
    const std::int64_t m = *millis;
    std::int64_t seconds = m / 1000;
    std::int64_t rest = m % 1000;
    // Division rounds toward zero, so times before 1970 need a correction: -1 gives 0 and -1,
    // which becomes second -1 with 999 milliseconds.
    if (rest < 0) {
        seconds -= 1;
        rest += 1000;
    }
    const auto min_seconds = std::chrono::floor<std::chrono::seconds>(min_commit_time()).time_since_epoch().count();
    const auto max_seconds = std::chrono::floor<std::chrono::seconds>(max_commit_time()).time_since_epoch().count();
    // Comparing whole seconds is enough, because the latest allowed time ends in .999 and `rest`
    // never exceeds that.
    if (seconds < min_seconds || seconds > max_seconds) {
        KARVO_ERROR(kTarget, "convert timestamp to DateTime<Utc> error: {}", m);
        return fail(ErrorCase::InvalidCommitObject);
    }
    return CommitTime{std::chrono::seconds{seconds} + std::chrono::milliseconds{rest}};
}

}  // namespace

// The accepted order is one tree line, any number of parent lines, time, author, an empty line,
// then the message. The caller must pass back each returned kind as `previous` for the next line,
// beginning with `Start`.
Result<CommitLineKind> classify_commit_line(CommitLineKind previous, std::string_view line) {
    switch (previous) {
        case CommitLineKind::Start:
            if (line.starts_with(kTreeLabel)) return CommitLineKind::Tree;
            break;
        case CommitLineKind::Tree:
        // Both kinds share these rules, so a commit without parents may go straight from its tree
        // to its time.
        case CommitLineKind::Parent:
            if (line.starts_with(kParentLabel)) return CommitLineKind::Parent;
            if (line.starts_with(kTimeLabel)) return CommitLineKind::Time;
            break;
        case CommitLineKind::Time:
            if (line.starts_with(kAuthorLabel)) return CommitLineKind::Author;
            break;
        case CommitLineKind::Author:
            if (line.empty()) return CommitLineKind::Separator;
            break;
        // After the empty line nothing is checked any more, so a message line that starts with
        // "tree " or is blank remains message text.
        case CommitLineKind::Separator:
        case CommitLineKind::Message: return CommitLineKind::Message;
    }
    return fail(ErrorCase::InvalidCommitObject);
}

Result<Commit> parse_commit(const RawCommit& raw) {
    KARVO_SPAN(span, kTarget, "parse_commit", {});
    Commit commit;
    commit.time = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    commit.hash = raw.hash;

    CommitLineKind previous = CommitLineKind::Start;
    std::optional<KarvoError> failure;
    for_each_line(raw.content, [&](std::string_view line) {
        // The callback returns nothing to the line loop, so later lines are skipped here and the
        // first failure is the one reported.
        if (failure) return;
        const auto kind = classify_commit_line(previous, line);
        if (!kind) {
            failure = KarvoError(ErrorCase::InvalidCommitObject);
            return;
        }
        previous = *kind;
        switch (*kind) {
            case CommitLineKind::Tree: commit.tree = line.substr(kTreeLabel.size()); break;
            case CommitLineKind::Parent: commit.parents.emplace_back(line.substr(kParentLabel.size())); break;
            case CommitLineKind::Time: {
                auto time = parse_commit_time(line.substr(kTimeLabel.size()));
                if (time)
                    commit.time = *time;
                else
                    failure = std::move(time.error());
                break;
            }
            case CommitLineKind::Author: commit.author = line.substr(kAuthorLabel.size()); break;
            case CommitLineKind::Separator: break;
            // Each line gets its line feed back, which keeps blank lines inside the message; a
            // message line "hi" is added as "hi\n".
            case CommitLineKind::Message: commit.message.append(line).push_back('\n'); break;
            // The classifier never returns `Start`; the case only completes the switch.
            case CommitLineKind::Start: break;
        }
    });
    if (failure) return fail(std::move(*failure));
    return commit;
}

}  // namespace karvo
