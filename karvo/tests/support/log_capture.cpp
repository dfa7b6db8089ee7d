#include "support/log_capture.hpp"

#include <algorithm>
#include <vector>

namespace karvo::test {

// Every log file of a folder, concatenated in name order.
std::string read_folder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) files.push_back(entry.path());
    std::ranges::sort(files);
    std::string all;
    for (const auto& file : files) all += test::read_file(file);
    return all;
}

}  // namespace karvo::test
