#pragma once
// Small game-like types registered the way game classes register, for the level data tests.

#include "platform/core/behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/signal.h"
#include "platform/data/asset_ref.h"
#include "platform/core/color.h"
#include "platform/data/template_ref.h"
#include "platform/data/type_registry.h"

#include <filesystem>
#include <string>
#include <vector>

namespace hk::test {

/// Every at-creation and before-first-frame step of the types below, as "name.create", "name.start", "name.destroy".
std::vector<std::string>& StepJournal();

enum class Mode { Idle = 0, Attack = 3, SequenceOnce = -1 };

struct FrameData {
    int _frameIndex = 0;
    float _timeOverride = 0;
    friend bool operator==(const FrameData&, const FrameData&) = default;
};

struct FakeSprite {
    std::string contents;
};

struct AnimData {
    std::string _name;
    int _id = 0;  // hash of _name, set after loading
    float _timePerFrame = 0.2f;
    std::vector<FrameData> _frameData;
    std::vector<AssetRef<FakeSprite>> _frames;
    AssetRef<AnimData> _exitData;
    void ComputeId();
};

struct DropData {
    TemplateRef _prefab;
    float _probability = 1;
};

class Knight : public Behaviour {
public:
    static void RegisterType(TypeRegistry& r);

    int maxHP() const { return _maxHP; }
    float swordTorque() const { return _swordTorque; }
    bool flag() const { return _flag; }
    const std::string& title() const { return _title; }
    Vec2 aim() const { return _aim; }
    Vec3 offset() const { return _offset; }
    Color tint() const { return _tint; }
    Mode mode() const { return _mode; }
    const std::vector<int>& stages() const { return _stages; }
    const std::vector<FrameData>& frames() const { return _frames; }
    const FrameData& single() const { return _single; }
    GameObject* model() const { return _model.get(); }
    Knight* buddy() const { return _buddy.get(); }
    const std::vector<Ref<GameObject>>& triggers() const { return _triggers; }
    const TemplateRef& prefab() const { return _prefab; }
    const AssetRef<FakeSprite>& sprite() const { return _sprite; }
    const AssetRef<AnimData>& anim() const { return _anim; }
    const std::vector<DropData>& drops() const { return _drops; }
    /// What _model named when the at-creation step ran.
    GameObject* modelAtCreate() const { return _modelAtCreate; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    int _maxHP = 10;
    float _swordTorque = 5;
    bool _flag = false;
    std::string _title = "knight";
    Vec2 _aim{0, 0};
    Vec3 _offset{0, 0.5f, 0};
    Color _tint{1, 0, 0, 1};
    Mode _mode = Mode::Idle;
    std::vector<int> _stages;
    std::vector<FrameData> _frames;
    FrameData _single;
    Ref<GameObject> _model;
    Ref<Knight> _buddy;
    std::vector<Ref<GameObject>> _triggers;
    TemplateRef _prefab;
    AssetRef<FakeSprite> _sprite;
    AssetRef<AnimData> _anim;
    std::vector<DropData> _drops;
    GameObject* _modelAtCreate = nullptr;
};

/// A subclass that inherits Knight's fields through Base<Knight>().
class Captain : public Knight {
public:
    static void RegisterType(TypeRegistry& r);
    int rank() const { return _rank; }

private:
    int _rank = 1;
};

/// Registers every type above into `r`.
void RegisterTestTypes(TypeRegistry& r);

/// A temporary asset folder, removed with the object.
class AssetDir {
public:
    AssetDir();
    ~AssetDir();
    AssetDir(const AssetDir&) = delete;
    AssetDir& operator=(const AssetDir&) = delete;
    void Write(const std::string& relative, const std::string& text) const;
    const std::filesystem::path& root() const { return _root; }

private:
    std::filesystem::path _root;
};

/// The checked-in fixture asset folder.
std::filesystem::path FixtureRoot();

}  // namespace hk::test
