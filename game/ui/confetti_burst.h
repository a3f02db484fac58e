#pragma once
// A burst of confetti over the screen: pieces shot up from two bottom corners (`_corner` from
// this element's centre, mirrored), fluttering down under gravity and fading at the end of their life.
// Runs on real time with its own seeded random source, so it neither stops while paused nor
// changes the game's random sequence.

#include "platform/core/behaviour.h"
#include "platform/core/color.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/ref.h"
#include "platform/data/asset_ref.h"
#include "platform/render/sprite.h"

#include <vector>

namespace hk {

class Image;
class TypeRegistry;

class ConfettiBurst : public Behaviour {
public:
    std::vector<AssetRef<Sprite>> _pieces;  // picked at random; squares without any
    std::vector<Color> _colors;             // tints, picked at random; white without any
    static constexpr int kMaxCount = 10000;  // more pieces are refused in level data
    int _count = 90;
    float _lifetime = 3.5f;                 // seconds
    float _minSpeed = 1100, _maxSpeed = 1700;  // canvas units per second
    float _gravity = 800;
    float _delay = 0;                       // real seconds from Burst to the shot
    float _size = 22;                       // canvas units, the longer side of a piece
    Vec2 _corner{600, 350};                 // right launch corner, below and right of the centre

    /// Shoots a new burst after `_delay`; pieces of an earlier burst are reused.
    void Burst();
    int liveCount() const;

    static void RegisterType(TypeRegistry& r);

protected:
    void OnUpdate() override;

private:
    void Shoot();

    struct Piece {
        Ref<GameObject> object;
        Ref<Image> image;
        Vec2 position, velocity;
        float age = 0, life = 0, flutter = 0, flutterSpeed = 0;
        Color color;
    };
    std::vector<Piece> _live;
    RandomSource _random{0x5eed};
};

}  // namespace hk
