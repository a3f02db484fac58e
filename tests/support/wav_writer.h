#pragma once
// Writes a small 8-bit mono PCM WAV, so audio tests need no assets.

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace hk::test {

/// A square-ish tone long enough that nothing a test starts ends on its own while it runs.
inline void WriteWav(const std::filesystem::path& path, int seconds) {
    constexpr uint32_t kRate = 8000;
    const uint32_t samples = kRate * static_cast<uint32_t>(seconds);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        for (int i = 0; i < 2; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    out << "RIFF";
    u32(36 + samples);
    out << "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate);  // bytes per second
    u16(1);      // block align
    u16(8);      // bits per sample
    out << "data";
    u32(samples);
    for (uint32_t i = 0; i < samples; ++i) out.put(static_cast<char>((i / 20) % 2 ? 0xa0 : 0x60));
}

}  // namespace hk::test
