#pragma once
// Writes a small 8-bit mono PCM WAV, so audio tests need no assets.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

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

/// 16-bit PCM of interleaved samples in -1..1.
inline void WriteWav16(const std::filesystem::path& path, const std::vector<float>& samples, uint32_t rate,
                       uint16_t channels = 1) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        for (int i = 0; i < 2; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    out << "RIFF";
    u32(36 + bytes);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * 2u * channels);
    u16(static_cast<uint16_t>(2 * channels));
    u16(16);
    out << "data";
    u32(bytes);
    for (float v : samples) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
}

}  // namespace hk::test
