#include "utils/path_text.hpp"

#include <algorithm>

namespace karvo::path_text {
namespace {
constexpr char kSeparator = '/';
}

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

bool order_less(std::string_view a, std::string_view b) {
    // Identical text up to the last separator before the first difference gives identical
    // components, so only the components from there on need comparing (usually the last one).
    const std::size_t common = static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())), b.begin())
            .first -
        a.begin());
    const std::size_t separator = common == 0 ? std::string_view::npos : a.rfind(kSeparator, common - 1);
    const bool from_start = separator == std::string_view::npos;
    ComponentCursor ca = from_start ? ComponentCursor(a) : ComponentCursor(a, separator + 1);
    ComponentCursor cb = from_start ? ComponentCursor(b) : ComponentCursor(b, separator + 1);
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
    ComponentCursor ca(a);
    ComponentCursor cb(b);
    while (true) {
        const auto x = ca.next();
        const auto y = cb.next();
        if (!x || !y) return !x && !y;
        if (*x != *y) return false;
    }
}

std::optional<std::string_view> strip_prefix(std::string_view path, std::string_view base) {
    ComponentCursor cp(path);
    ComponentCursor cb(base);
    while (const auto b = cb.next()) {
        const auto p = cp.next();
        if (!p || *p != *b) return std::nullopt;
    }
    return cp.rest();
}

std::optional<std::string_view> file_name(std::string_view path) {
    ComponentCursor cursor(path);
    std::optional<Component> last;
    while (const auto c = cursor.next()) last = c;
    if (!last || last->kind != ComponentKind::Normal) return std::nullopt;
    return last->text;
}

std::string join(std::string_view folder, std::string_view name) {
    std::string out;
    out.reserve(folder.size() + 1 + name.size());
    out.append(folder);
    if (!folder.empty() && folder.back() != kSeparator) out += kSeparator;
    out.append(name);
    return out;
}

}  // namespace karvo::path_text
