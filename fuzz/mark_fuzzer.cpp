// Mark definition JSON: any bytes give a mark or the reader's error text; a mark read is written
// out and read back unchanged.

#include "fuzz_check.hpp"
#include "karvo/marks.hpp"

using namespace karvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto mark = mark_from_json(fuzz::as_text(data, size));
    if (!mark) {
        FUZZ_CHECK(!mark.error().empty());
        return 0;
    }
    const auto json = mark_json(*mark);
    FUZZ_CHECK(json.has_value());
    const auto reread = mark_from_json(*json);
    FUZZ_CHECK(reread.has_value());
    FUZZ_CHECK(*reread == *mark);
    return 0;
}
