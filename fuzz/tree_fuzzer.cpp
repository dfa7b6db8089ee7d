// Tree object text: any bytes give records or FailedToParseObjectRecord; every record read has a
// name that stays inside its folder; and records whose names can be stored come back unchanged
// when written out and read again.

#include <vector>

#include "base/text.hpp"
#include "fuzz_check.hpp"
#include "object/tree_text.hpp"

using namespace karvo;

namespace {

std::vector<const ObjectRecord*> pointers(const std::vector<ObjectRecord>& records) {
    std::vector<const ObjectRecord*> out;
    for (const auto& record : records) out.push_back(&record);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const auto entries = tree_text::parse(text);
    if (!entries) {
        FUZZ_CHECK(entries.error().error_case() == ErrorCase::FailedToParseObjectRecord);
        return 0;
    }
    bool storable = true;
    for (const auto* group : {&entries->trees, &entries->blobs}) {
        for (const ObjectRecord& record : *group) {
            FUZZ_CHECK(tree_text::is_safe_name(record.name));
            FUZZ_CHECK(record.hash.has_value());
            storable = storable && tree_text::is_storable_name(record.name);
        }
    }
    const auto trees = pointers(entries->trees);
    const auto blobs = pointers(entries->blobs);
    const auto written = tree_text::build(trees, blobs);
    if (!storable) {
        FUZZ_CHECK(!written && written.error().error_case() == ErrorCase::InvalidTreePath);
        return 0;
    }
    FUZZ_CHECK(written.has_value());
    const auto reread = tree_text::parse(*written);
    FUZZ_CHECK(reread.has_value());
    FUZZ_CHECK(reread->trees == entries->trees);
    FUZZ_CHECK(reread->blobs == entries->blobs);
    return 0;
}
