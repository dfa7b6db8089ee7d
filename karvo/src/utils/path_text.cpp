#include "utils/path_text.hpp"

#include <algorithm>
#include <utility>

namespace karvo::path_text {
namespace {
constexpr char kSeparator = '/';
}  // namespace

std::optional<Component> ComponentCursor::next() {
    if (!started_) {
        started_ = true;
        if (!path_.empty() && path_[0] == kSeparator) {
            while (pos_ < path_.size() && path_[pos_] == kSeparator) ++pos_;
            return Component{ComponentKind::Root, path_.substr(0, 1)};
        }
        const std::size_t end = path_.find(kSeparator);
        if (path_.substr(0, end) == ".") {
            pos_ = end == std::string_view::npos ? path_.size() : end;
            return Component{ComponentKind::CurDir, path_.substr(0, 1)};
        }
    }
    while (pos_ < path_.size()) {
        while (pos_ < path_.size() && path_[pos_] == kSeparator) ++pos_;
        if (pos_ == path_.size()) break;
        std::size_t end = path_.find(kSeparator, pos_);
        if (end == std::string_view::npos) end = path_.size();
        const std::string_view name = path_.substr(pos_, end - pos_);
        pos_ = end;
        if (name == ".") continue;
        return Component{name == ".." ? ComponentKind::ParentDir : ComponentKind::Normal, name};
    }
    return std::nullopt;
}

std::string_view ComponentCursor::rest() const {
    std::size_t begin = started_ ? pos_ : 0;
    std::size_t end = path_.size();
    while (begin < end && path_[begin] == kSeparator) ++begin;
    while (end > begin && path_[end - 1] == kSeparator) --end;
    return path_.substr(begin, end - begin);
}

namespace {

// Cursors on `a` and `b` placed after the text they share up to its last separator: identical text
// there gives identical components, so only what follows needs comparing.
std::pair<ComponentCursor, ComponentCursor> after_common_folders(std::string_view a, std::string_view b) {
    const std::size_t common = static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())), b.begin())
            .first -
        a.begin());
    const std::size_t separator = common == 0 ? std::string_view::npos : a.rfind(kSeparator, common - 1);
    if (separator == std::string_view::npos) return {ComponentCursor(a), ComponentCursor(b)};
    return {ComponentCursor(a, separator + 1), ComponentCursor(b, separator + 1)};
}

}  // namespace

bool order_less(std::string_view a, std::string_view b) {
    // Usually only the last component differs.
    auto [ca, cb] = after_common_folders(a, b);
    while (true) {
        const auto x = ca.next();
        const auto y = cb.next();
        if (!x || !y) return !x && y.has_value();
        if (x->kind != y->kind) return x->kind < y->kind;
        if (const int c = x->text.compare(y->text); c != 0) return c < 0;
    }
}

bool equal(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // Asked of every path of a tree against the metadata folder: most differ right after the work
    // directory's text.
    auto [ca, cb] = after_common_folders(a, b);
    while (true) {
        const auto x = ca.next();
        const auto y = cb.next();
        if (!x || !y) return !x && !y;
        if (*x != *y) return false;
    }
}

std::optional<std::string_view> strip_prefix(std::string_view path, std::string_view base) {
    // A path that begins with the very text of a base that ends in a name, right before a separator
    // of the path, has the base's components first: the rest is the text after it. Asked for every
    // path of a tree against the work directory.
    if (!base.empty() && base.back() != kSeparator && base.back() != '.' && path.starts_with(base) &&
        (path.size() == base.size() || path[base.size()] == kSeparator)) {
        std::string_view rest = path.substr(base.size());
        while (!rest.empty() && rest.front() == kSeparator) rest.remove_prefix(1);
        while (!rest.empty() && rest.back() == kSeparator) rest.remove_suffix(1);
        return rest;
    }
    ComponentCursor cp(path);
    ComponentCursor cb(base);
    while (const auto b = cb.next()) {
        const auto p = cp.next();
        if (!p || *p != *b) return std::nullopt;
    }
    return cp.rest();
}

std::optional<std::string_view> file_name(std::string_view path) {
    // Read from the end, passing over "." as the cursor does (one that begins a relative path is
    // its first component, and not a name either).
    std::size_t end = path.size();
    for (;;) {
        while (end > 0 && path[end - 1] == kSeparator) --end;
        if (end == 0) return std::nullopt;
        const std::size_t slash = path.rfind(kSeparator, end - 1);
        const std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
        const std::string_view name = path.substr(begin, end - begin);
        if (name == "..") return std::nullopt;
        if (name != ".") return name;
        end = begin;
    }
}

std::string join(std::string_view folder, std::string_view name) {
    std::string out;
    out.reserve(folder.size() + 1 + name.size());
    join_into(out, folder, name);
    return out;
}

void join_into(std::string& out, std::string_view folder, std::string_view name) {
    out.assign(folder);
    if (!folder.empty() && folder.back() != kSeparator) out += kSeparator;
    out.append(name);
}

}  // namespace karvo::path_text
