#pragma once
// Where am I: entering a stage shows its name for a moment ("Stage 2 · The Pines"), and so do
// the dragon's room and a level scene of another kind (the side cave). It lives in the level
// scene, which knows its stages' extents and names; the pause screen asks it for the name of
// the stage being played.
//
// Rules chosen here:
// - The knight's x decides: the last stage start at or before it, or the dragon's room for any
//   stage beyond the active one (the room stands in the next stage's place). A scene without
//   stages is one place, `_placeName`.
// - A new area counts once the knight is `_margin` inside it, so standing on a join does not
//   flash the banner.
// - Nothing is announced before the run starts or once it has ended; the first announcement
//   waits `_showDelay` after the start, for the title to slide away.

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

#include <string>
#include <vector>

namespace hk {

class ImageUI;
class TextUI;
class TypeRegistry;

class StageBanner : public Behaviour {
public:
    static inline Ref<StageBanner> Instance;
    static constexpr int NO_AREA = -1;

    Ref<TextUI> _text;    // "{0}": the area's name
    Ref<ImageUI> _plate;  // behind the text; optional
    std::vector<float> _stageStarts;
    std::vector<std::string> _stageNames;
    std::string _roomName;
    std::string _placeName;
    float _showDelay = 1;
    float _showTime = 2.5f;
    float _fadeTime = 0.5f;
    float _margin = 0.5f;

    /// "Stage 2 · The Pines"; "Stage 2" for a stage without a name.
    std::string StageTitle(int stage) const;
    /// The name shown for an area: a stage's title, the room's name or the place's.
    std::string AreaName(int area) const;
    /// The area at world x: a stage index, the room (one past the last stage), or the place
    /// (two past it). Reads the stage manager for the active stage.
    int AreaAt(float x) const;
    /// The knight's area as last announced or noted; NO_AREA before the first look.
    int area() const { return _area; }

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnLateUpdate() override;

private:
    void OnGameStarted();
    void Announce(float delay);
    int roomArea() const { return static_cast<int>(_stageNames.size()); }
    int placeArea() const { return roomArea() + 1; }

    int _area = NO_AREA;
};

}  // namespace hk
