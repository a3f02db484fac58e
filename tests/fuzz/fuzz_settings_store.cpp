// The settings file through the store: any bytes give the values that parse; damage keeps the
// original byte for byte aside and what parsed in its place, which reads back the same; a flush
// after a change keeps every value.

#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "platform/log/log.h"
#include "platform/settings/settings_store.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const hk::ScopedLogCapture quiet;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path file = hk::fuzz::FreshScratch() / "settings.cfg";
    std::ofstream(file, std::ios::binary) << input;
    hk::SettingsStore store(file);
    std::filesystem::path aside = file;
    aside += ".corrupt";
    if (quiet.Count(hk::LogLevel::Warning, "is damaged") > 0)
        HK_FUZZ_CHECK(hk::fuzz::Bytes(aside) == input, "the damaged original is not kept aside whole");
    const std::string kept = hk::fuzz::Bytes(file);
    hk::SettingsStore again(file);
    HK_FUZZ_CHECK(hk::fuzz::Bytes(file) == kept, "what was kept was rewritten at the next load");
    store.SetInt("fuzz key", 7);
    HK_FUZZ_CHECK(store.Flush(), "the store could not be saved");
    hk::SettingsStore after(file);
    HK_FUZZ_CHECK(after.GetInt("fuzz key") == 7, "a flushed value did not read back");
    return 0;
}
