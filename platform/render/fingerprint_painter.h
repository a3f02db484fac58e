#pragma once
// A painter that draws nothing: it hashes every draw call of a frame (FNV-1a), so that a frame
// whose calls are all the same as the last drawn one's need not be drawn again.

#include "platform/render/painter.h"

#include <cstddef>
#include <cstdint>

namespace hk {

class FingerprintPainter final : public Painter {
public:
    /// Starts a new fingerprint.
    void Begin() { _hash = kSeed; }
    uint64_t hash() const { return _hash; }

    /// Mixes plain values (no padding bytes) into the fingerprint.
    template <class... T>
    void Mix(const T&... values) {
        (MixBytes(&values, sizeof(values)), ...);
    }

    void DrawQuad(const Texture* texture, const Rect& source, Vec2 bottomLeft, Vec2 bottomRight, Vec2 topLeft,
                  Color color) override;
    void FillRect(const Rect& output, Color color) override;
    void DrawTriangles(const Texture* texture, std::span<const SDL_Vertex> vertices,
                       std::span<const int> indices) override;
    void DrawGlyph(char32_t codepoint, int pixelSize, Vec2 topLeft, Color color, float degrees, Vec2 pivot) override;
    void DrawGlyphRim(char32_t codepoint, int pixelSize, int radius, Vec2 topLeft, Color color, float degrees,
                      Vec2 pivot) override;
    void DrawLine(Vec2 a, Vec2 b, Color color) override;

private:
    static constexpr uint64_t kSeed = 0xcbf29ce484222325ULL;
    static constexpr uint64_t kPrime = 0x100000001b3ULL;
    void MixBytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) _hash = (_hash ^ p[i]) * kPrime;
    }

    uint64_t _hash = kSeed;
};

}  // namespace hk
