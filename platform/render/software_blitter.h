#pragma once
// The software renderer's fast path: nearly every draw becomes a 1:1 copy of a surface.
//
// Scaled or flipped sprites are drawn from copies pre-scaled to their size on screen, kept while
// they are in use (a copy unused for a while is dropped); glyphs (and an outline's rim of eight
// stamps, as one picture) are copies tinted in the colour they are drawn in. Copies and fills wait
// in a run and go straight into the target surface when anything else is drawn, or at the end of
// the frame, so that what later opaque copies cover (the backdrop under the ground) is never
// drawn. The view's background is one such fill, skipped when an opaque picture covers the view.
//
// Every call that draws through SDL itself must Flush() first, so the order holds.

#include "platform/core/color.h"
#include "platform/core/math.h"
#include "platform/render/rect.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace hk {

class DamageGrid;
class Display;
class FontCache;
class Texture;

class SoftwareBlitter {
public:
    SoftwareBlitter(const Display& display, FontCache& fonts);
    ~SoftwareBlitter();
    SoftwareBlitter(const SoftwareBlitter&) = delete;
    SoftwareBlitter& operator=(const SoftwareBlitter&) = delete;

    /// The output's size this frame: copies made for another size are dropped.
    void SetOutputSize(Vec2 size);
    /// A frame into `viewport` (output pixels) whose background is `background`, filled before
    /// the first thing drawn unless that covers the view. `framesDrawn` counts the frames drawn
    /// before this one: copies are kept by when they were last used.
    void BeginFrame(const Rect& viewport, Color background, int64_t framesDrawn);
    /// After a drawn frame (`framesDrawn` counting it): now and then drops the copies unused for a while.
    void EndFrame(int64_t framesDrawn);
    /// Drops every copy.
    void EvictAll();

    /// Draws `source` of `texture` to the quad's corners from a copy at its size on screen; a
    /// turned quad is drawn through SDL from such a copy. False when it should go through SDL
    /// as it is (a size that changes every frame, a huge zoom, a copy that could not be made).
    bool DrawTexture(const Texture& texture, const Rect& source, Vec2 bl, Vec2 br, Vec2 tl, Color color,
                     bool axisAligned);
    /// A glyph (rim 0) or its rim as one tinted copy. False when it should go through SDL instead.
    bool DrawTinted(char32_t codepoint, int pixelSize, int rim, Vec2 topLeft, Color color);
    /// A fill in the run of copies. False when the target cannot take one (then fill through SDL).
    bool Fill(const Rect& output, Color color);
    /// Draws the background if it is still due, then the run of copies.
    void Flush();
    /// This frame's changed cells, or null for all: copies and fills go only into those.
    void SetDamage(const DamageGrid* grid) { _damage = grid; }

    /// Pre-scaled copies kept.
    size_t scaledCopyCount() const { return _scaled.size(); }
    /// Glyphs (and rims) kept in the colours they were drawn in.
    size_t tintedGlyphCount() const { return _tinted.size(); }

private:
    static constexpr uint32_t kUntinted = 0xFFFFFF;
    struct ScaledKey {
        uint64_t texture;
        int x, y, w, h;     // source rect
        int width, height;  // on screen
        int flip;
        uint32_t rgb;  // the tint it was made in (0xRRGGBB), white for none
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const;
    };
    struct Scaled {
        SDL_Surface* surface = nullptr;  // run-length coded when partly transparent; null when in tiles
        // A wide partly transparent copy in column tiles, each run-length coded on its own, so
        // each can stop where the opaque copies over it begin without walking the others' runs;
        // a tile's rows that are opaque all across (a hill below its skyline) are kept apart,
        // plain, to be copied row by row.
        struct Tile {
            SDL_Surface* top = nullptr;     // rows 0 .. split, run-length coded; null if none
            SDL_Surface* bottom = nullptr;  // rows split .. end, opaque; null if none
            int split = 0;
        };
        std::vector<Tile> tiles;
        SDL_Texture* texture = nullptr;  // made for turned draws only
        bool opaque = false;
        // Per column, the first row from which every pixel down to the bottom is opaque (a
        // backdrop layer below its skyline); empty when opaque.
        std::vector<int> solidFrom;
        int64_t lastUsed = 0;  // drawn-frame count
    };
    // A 1:1 copy waiting in the current run of them; wide ones are cut into column strips.
    struct Blit {
        SDL_Surface* surface;  // null: a fill of `color`
        int sourceX;
        SDL_Rect dst;
        Color color;
        bool opaque;
        const int* solidFrom;  // the copy's, for its column sourceX on; null: solid throughout if opaque
        int visibleBottom;     // rows from here down are covered by later opaque copies
        // A tinted glyph's coverage (a byte a pixel) and colour: faded, it is blended by our own
        // loop rather than by SDL's modulating one.
        const std::vector<Uint8>* coverage = nullptr;
        Uint32 rgb = 0;
    };
    // A glyph, or its rim (radius > 0), in one colour: blitted straight, without SDL's
    // per-pixel colour modulation.
    struct TintKey {
        uint64_t glyph;  // pixel size << 32 | code point
        int rim;
        uint32_t rgb;
        bool operator==(const TintKey&) const = default;
    };
    struct TintKeyHash {
        size_t operator()(const TintKey& k) const;
    };
    struct Tinted {
        SDL_Surface* surface = nullptr;  // run-length coded
        int64_t lastUsed = 0;
        std::vector<Uint8> coverage;  // the surface's alpha, row by row
    };
    struct ScaledMiss {
        int64_t frame;
        int width, height;
        uint32_t rgb;
    };

    SDL_Surface* Target() const;
    bool CoversView(const SDL_Rect& r) const;
    bool QueueFill(const Rect& output, Color color);
    void FlushBackground();
    void FlushBlits();
    Scaled* ScaledCopy(const Texture& texture, const SDL_Rect& source, int width, int height, int flip,
                       uint32_t rgb = kUntinted);
    SDL_Texture* ScaledTexture(Scaled& copy);
    static void FreeTiles(const std::vector<Scaled::Tile>& tiles);
    void Evict(bool all, int64_t framesDrawn);
    void QueueCopy(const Scaled& copy, const SDL_Rect& dst, Color color);
    SDL_Surface* MakeTinted(const TintKey& key, const SDL_Surface& glyph, Color color);

    void DrawBlit(SDL_Surface& target, const Blit& b, const SDL_Rect& clip, const SDL_Rect& part, bool direct);

    const Display& _display;
    const DamageGrid* _damage = nullptr;
    SDL_Renderer* _renderer;
    FontCache& _fonts;
    Rect _viewport;
    int64_t _frame = 0;  // frames drawn before this one
    Color _background;
    bool _backgroundPending = false;
    std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> _scaled;
    std::unordered_map<ScaledKey, ScaledMiss, ScaledKeyHash> _scaledMisses;  // by source, size, flip and tint zeroed
    Vec2 _scaledFor{0, 0};  // output size the copies were made for
    std::unordered_map<TintKey, Tinted, TintKeyHash> _tinted;
    int _tintedMade = 0;  // this frame: a colour tween makes no copy per frame past a few
    int64_t _tintedFrame = -1;
    std::vector<Blit> _blits;
    std::vector<int> _coveredFrom;  // per view column: covered from this row to the view's bottom
};

}  // namespace hk
