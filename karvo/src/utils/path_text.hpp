#pragma once
// Lexical operations on path texts (the keys of folder maps), compared component by component the
// way path values compare: repeated separators and "." components in the middle do not count, and
// every name is compared as a byte string. Nothing touches the disk.

#include <optional>
#include <string>
#include <string_view>

namespace karvo::path_text {

enum class ComponentKind : unsigned char { Root, CurDir, ParentDir, Normal };

struct Component {
    ComponentKind kind;
    std::string_view text;
    bool operator==(const Component&) const = default;
};

// Walks the components of a path text from the front: the root ("/") first when the path has one,
// a "." only as the first component of a relative path, then every other non-empty name.
class ComponentCursor {
public:
    explicit ComponentCursor(std::string_view path) : path_(path) {}
    // Components from `offset` on, which must follow a separator: what lies before it is taken as
    // already walked.
    ComponentCursor(std::string_view path, std::size_t offset) : path_(path), pos_(offset), started_(true) {}
    std::optional<Component> next();
    // The text after the components taken so far, without separators at either end.
    std::string_view rest() const;

private:
    std::string_view path_;
    std::size_t pos_ = 0;
    bool started_ = false;
};

// Path order: component by component (root first, then names as byte strings); a path sorts before
// every longer path that begins with all of its components.
bool order_less(std::string_view a, std::string_view b);

// Equal component by component.
bool equal(std::string_view a, std::string_view b);

// The part of `path` below `base` when `path` is `base` or lies below it (empty for `base` itself).
std::optional<std::string_view> strip_prefix(std::string_view path, std::string_view base);

// The last component when it is a name; none for a root, "." or ".." at the end, or an empty path.
std::optional<std::string_view> file_name(std::string_view path);

// `folder` joined with a relative `name`, as a path value would join them: a separator is added
// unless `folder` is empty or already ends with one.
std::string join(std::string_view folder, std::string_view name);
// The same into `out`, which keeps its buffer: for a caller that joins once per path of a tree.
void join_into(std::string& out, std::string_view folder, std::string_view name);

}  // namespace karvo::path_text
