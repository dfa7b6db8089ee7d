#pragma once
// Splitting a text into lines the way every text format of the repository is read: a line feed ends
// a line, a carriage return right before it is dropped, and a final line feed only ends the last
// line (it does not start an empty one). A carriage return without a line feed after it stays.

#include <string_view>

namespace karvo {

template <typename OnLine>
void for_each_line(std::string_view text, OnLine&& on_line) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t feed = text.find('\n', pos);
        if (feed == std::string_view::npos) {
            on_line(text.substr(pos));
            return;
        }
        std::string_view line = text.substr(pos, feed - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = feed + 1;
        on_line(line);
    }
}

}  // namespace karvo
