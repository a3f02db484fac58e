// The stored splits: any bytes keep the categories that parse, refuse the rest with a place,
// and what is kept writes back to text that reads the same and is stable; the LiveSplit export
// of every category and one more attempt on it never fail.

#include "fuzz_check.h"
#include "game/speedrun/lss_export.h"
#include "game/speedrun/split_book.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    hk::SplitBook book;
    std::string error;
    if (!book.FromText(text, error)) HK_FUZZ_CHECK(!error.empty(), "damage without a place");
    const std::string written = book.ToText();
    hk::SplitBook back;
    std::string again;
    HK_FUZZ_CHECK(back.FromText(written, again), "written splits do not read: %s", again.c_str());
    HK_FUZZ_CHECK(back.ToText() == written, "written splits are not stable");
    for (const hk::SplitCategory& c : back.categories()) {
        HK_FUZZ_CHECK(c.attemptCount >= 0 && c.completedCount >= 0, "a negative count");
        HK_FUZZ_CHECK(c.attempts.size() <= hk::SplitBook::kKeptAttempts, "more attempts kept than the bound");
        (void)hk::LssExport::ToText(c);
    }
    // One attempt in the first category, with its own segments: every split on the way.
    const std::string category = back.categories().empty() ? hk::SplitBook::kFullRun : back.categories().front().name;
    const size_t segments = back.categories().empty() ? 2 : std::max<size_t>(1, back.categories().front().segments.size());
    std::vector<std::string> names;
    for (size_t i = 0; i < segments && i < 64; ++i) names.push_back("Stage " + std::to_string(i + 1));
    back.StartRun(category, names, "01/01/2027 00:00:00");
    for (size_t i = 0; i < names.size(); ++i) back.Split(i, {1.5 * static_cast<double>(i + 1), 2.0 * static_cast<double>(i + 1)});
    back.Finish("01/01/2027 00:01:00");
    hk::SplitBook after;
    HK_FUZZ_CHECK(after.FromText(back.ToText(), again), "splits after an attempt do not read: %s", again.c_str());
    const hk::SplitCategory* c = after.FindCategory(category);
    HK_FUZZ_CHECK(c && c->attemptCount >= 1, "the attempt was not counted");
    (void)hk::LssExport::ToText(*c);
    return 0;
}
