// Rich-text markup: any bytes parse, and the runs are well formed.

#include "fuzz_check.h"
#include "platform/text/rich_text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Parses the input twice into separate run lists. The first is checked run by run, its numbers and
// then its text by kind, and as a whole against the input's size; the second must equal it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view markup(reinterpret_cast<const char*>(data), size);
    std::vector<hk::RichTextRun> runs;
    hk::RichText::Parse(markup, runs);
    size_t textBytes = 0;
    for (const hk::RichTextRun& r : runs) {
        // Infinity would pass the >= 0 test, so finiteness is checked as well.
        HK_FUZZ_CHECK(std::isfinite(r.sizeScale) && r.sizeScale >= 0, "size scale %g", r.sizeScale);
        HK_FUZZ_CHECK(std::isfinite(r.position) && r.position >= 0, "position %g", r.position);
        if (r.kind == hk::RichTextRun::Kind::Text) {
            HK_FUZZ_CHECK(!r.text.empty(), "empty text run");
            HK_FUZZ_CHECK(r.text.find('\n') == std::string::npos, "line break inside a text run");
            textBytes += r.text.size();
        } else {
            HK_FUZZ_CHECK(r.text.empty(), "text on a break or position run");
        }
    }
    // The bound is on the sum over the text runs: 10 bytes of markup may give 10 bytes of text at
    // most, so no stretch of input can come out twice unless other bytes are dropped.
    HK_FUZZ_CHECK(textBytes <= size, "more text than markup");
    // Parsing is a pure function of the markup.
    std::vector<hk::RichTextRun> again;
    // A new vector keeps the first result intact for the comparison.
    hk::RichText::Parse(markup, again);
    HK_FUZZ_CHECK(again == runs, "two parses differ");
    return 0;
}
