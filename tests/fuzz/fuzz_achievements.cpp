// The achievements file through the store: any bytes give the unlocks that parse; damage keeps
// the original byte for byte aside and what parsed in its place, which reads back the same.

#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "platform/log/log.h"
#include "platform/storefront/local_achievement_store.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const hk::ScopedLogCapture quiet;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path file = hk::fuzz::FreshScratch() / "achievements.cfg";
    std::ofstream(file, std::ios::binary) << input;
    hk::LocalAchievementStore store(file);
    const bool damaged = quiet.Count(hk::LogLevel::Warning, "damaged") > 0;
    std::filesystem::path aside = file;
    aside += ".corrupt";
    if (damaged) HK_FUZZ_CHECK(hk::fuzz::Bytes(aside) == input, "the damaged original is not kept aside whole");
    else HK_FUZZ_CHECK(hk::fuzz::Bytes(file) == input, "a sound file was rewritten at load");
    hk::LocalAchievementStore again(file);
    HK_FUZZ_CHECK(again.unlocked() == store.unlocked(), "what was kept does not read back the same");
    store.SetAchievement("TIME_SUB_3");
    HK_FUZZ_CHECK(store.StoreStats(), "the store could not be saved");
    hk::LocalAchievementStore after(file);
    HK_FUZZ_CHECK(after.unlocked() == store.unlocked(), "the saved unlocks do not read back");
    return 0;
}
