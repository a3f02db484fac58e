/*
 * Loads fixture scenes through the registered engine types and checks what arrives in the live
 * components: field values, assets, bound events and error messages. The registry is filled first,
 * then the services are added to the engine, then the resolvers are installed, and only then is a
 * scene instantiated. Most tests share that setup through a fixture class. Two others run without
 * any service, to show what level data alone provides, and the last leaves the fixtures aside and
 * compares the game's own picture folder with its sprite sheet.
 */
#include "platform/app/engine_types.h"

#include "platform/render/sprite_sheet.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/data/asset_library.h"
#include "platform/data/level_check.h"
#include "platform/data/object_dump.h"
#include "platform/data/type_registry.h"
#include "platform/input/key_code.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/render_service.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "platform/render/trail_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/holdable_button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace hk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::HasSubstr;

constexpr const char* kScene = "scenes/every_component.json";

// The widgets' events land here, as "operation argument" lines.
class Receiver : public Component {
public:
    // These are the names that events in the scene refer to. Between them the operations take no
    // argument, an int, a float and a bool.
    static void RegisterType(TypeRegistry& r) {
        r.Component<Receiver>("Receiver")
            .Operation("Clicked", &Receiver::Clicked)
            .Operation("Pressed", &Receiver::Pressed)
            .Operation("Released", &Receiver::Released)
            .Operation("Held", &Receiver::Held)
            .Operation("Volume", &Receiver::Volume)
            .Operation("DragEnd", &Receiver::DragEnd)
            .Operation("Muted", &Receiver::Muted);
    }
    void Clicked() { calls.push_back("Clicked"); }
    void Pressed(int n) { calls.push_back(fmt::format("Pressed {}", n)); }
    void Released() { calls.push_back("Released"); }
    void Held() { calls.push_back("Held"); }
    // fmt prints a float in its shortest form and a bool as a word, so 0.5f becomes "Volume 0.5"
    // and false becomes "Muted false". The event test compares these exact texts.
    void Volume(float v) { calls.push_back(fmt::format("Volume {}", v)); }
    void DragEnd() { calls.push_back("DragEnd"); }
    void Muted(bool on) { calls.push_back(fmt::format("Muted {}", on)); }

    std::vector<std::string> calls;
};

fs::path FixtureRoot() { return HK_APP_FIXTURES; }

// Receiver exists only in this test, but the scene uses it like an engine type, so it must be
// registered before the scene is loaded.
void RegisterAll(TypeRegistry& registry) {
    RegisterEngineTypes(registry);
    Receiver::RegisterType(registry);
}

// Returns the first object with that name, or null if there is none, so objects that the tests
// look up need names of their own in the scene.
GameObject* Named(Engine& engine, std::string_view name) {
    for (const auto& o : engine.objects())
        if (o->name() == name) return o.get();
    return nullptr;
}

template <class C>
C* Find(Engine& engine, std::string_view object) {
    GameObject* go = Named(engine, object);
    // A missing object gives null instead of a crash. Tests that use the result without a check
    // rely on the scene holding that object and component.
    return go ? go->GetComponent<C>() : nullptr;
}

class EngineTypesTest : public ::testing::Test {
protected:
    EngineTypesTest() {
        RegisterAll(registry);
        RenderOptions ro;
        ro.headless = true;
        ro.width = 320;
        ro.height = 180;
        // The engine takes ownership of the service; render is only a borrowed pointer, valid as
        // long as the engine keeps the service.
        render = engine.AddService(std::make_unique<RenderService>(ro));
        AudioConfig ac;
        ac.dummyDriver = true;
        engine.AddService(std::make_unique<AudioService>(ac));
        engine.AddService(std::make_unique<PhysicsWorld>());
        // Comes after the services. The test without services shows the difference: there an asset
        // reference keeps its path but holds no picture.
        InstallAssetResolvers(assets, engine);
    }

    void Load() {
        std::string error;
        // ASSERT_TRUE works only in a function returning void. A failure leaves Load and is
        // recorded, while the test that called it carries on.
        ASSERT_TRUE(assets.InstantiateScene(kScene, engine, 0, error)) << error;
    }

    // Members are destroyed in reverse order, so the registry, which the asset library is built
    // on, goes last.
    TypeRegistry registry;
    Engine engine;
    RenderService* render = nullptr;
    AssetLibrary assets{FixtureRoot(), registry};  // after the engine: its clips go while the mixer is open
};

// Numbers within float rounding, the rest exactly; records member by member.
bool Same(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        // The margin is 1e-6 for values up to 1 and grows with a beyond that, so 100 allows 1e-4.
        // It absorbs the step from double to float: 0.1 stored as a float is off by about 1.5e-9.
        return std::abs(x - y) <= 1e-6 * std::max(1.0, std::abs(x));
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!Same(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object() && b.is_object()) {
        // Works one way only: b may hold members that a lacks. The scene's value is therefore
        // passed as a, as it may leave out members which the full dump lists.
        for (const auto& [key, value] : a.items())
            if (!b.contains(key) || !Same(value, b[key])) return false;
        return true;
    }
    // Also reached when the kinds differ, such as a number against a string, which compare
    // unequal.
    return a == b;
}

// Every value the scene gives reads back from its component, and every registered field is given a
// value other than its default somewhere: so the fixture covers each field and each lands in its own member.
TEST_F(EngineTypesTest, EveryFieldOfEveryComponentLands) {
    Load();
    std::ifstream in(FixtureRoot() / kScene);
    const json file = json::parse(in);

    std::map<std::string, std::vector<json>> loaded;  // component type -> its dumps in the scene
    struct Pair {
        const json* given;
        const json* dumped;
    };
    // Walks the scene file and the dumps side by side. Each entry pairs an object in the file with
    // the same object as dumped from the engine.
    std::vector<Pair> stack;
    std::vector<json> dumps;
    // The stack keeps pointers into the elements of dumps. Without the room reserved up front, a
    // later push_back could move the elements and leave those pointers dangling.
    dumps.reserve(file["objects"].size());
    for (const json& root : file["objects"]) {
        dumps.push_back(json::parse(DumpObject(*Named(engine, root["name"].get<std::string>()), registry)));
        // A dump is a small scene of its own, with the dumped object as the first of its
        // "objects".
        stack.push_back({&root, &dumps.back()["objects"][0]});
    }
    while (!stack.empty()) {
        const auto [given, dumped] = stack.back();
        stack.pop_back();
        const std::string where = (*given)["name"].get<std::string>();
        if (given->contains("components"))
            for (size_t i = 0; i < (*given)["components"].size(); ++i) {
                // Components and children are matched by position, so the dump has to list them in
                // the same order as the file.
                const json& g = (*given)["components"][i];
                const json& d = (*dumped)["components"][i];
                const TypeInfo* type = registry.FindByName(g["type"].get<std::string>());
                ASSERT_NE(type, nullptr) << where;
                loaded[type->name].push_back(d);
                for (const auto& [key, value] : g.items()) {
                    const FieldInfo* f = registry.FindField(*type, key);
                    // A key that is no registered field, such as "type", has no field type and is
                    // skipped below.
                    const FieldType* t = f ? f->type : nullptr;
                    if (t && t->kind == FieldKind::List) t = t->element;  // a list of ids is ids
                    if (!t || t->kind == FieldKind::ObjectRef || t->kind == FieldKind::ComponentRef)
                        continue;  // events and ids are checked elsewhere
                    EXPECT_TRUE(Same(value, d.at(key))) << where << " " << type->name << "." << key << " is "
                                                        << d.at(key).dump() << ", the scene gives " << value.dump();
                }
            }
        if (given->contains("children"))
            for (size_t i = 0; i < (*given)["children"].size(); ++i)
                stack.push_back({&(*given)["children"][i], &(*dumped)["children"][i]});
    }

    // A base's fields count once, whichever of its placed subclasses sets them.
    using Key = std::pair<const FieldInfo*, std::string>;  // the field and a record member, or ""
    std::set<Key> set;
    // Maps each field not yet seen with another value to a readable name, for the message at the
    // end.
    std::map<Key, std::string> unset;
    // One differing value is enough for good. If the first of two components leaves a field at its
    // default, the field goes into unset; when the second differs, it moves to set, and later
    // default values no longer bring it back.
    const auto note = [&](const Key& key, const std::string& name, bool differs) {
        if (differs) {
            set.insert(key);
            unset.erase(key);
        } else if (!set.contains(key)) {
            unset.emplace(key, name);
        }
    };
    for (const TypeInfo* type : registry.types()) {
        // A type without an add function cannot be put on an object here. The fields it passes on
        // are still covered, through FieldsOf on its subclasses.
        if (type->role != TypeInfo::Role::Component || !type->add) continue;
        ASSERT_TRUE(loaded.contains(type->name)) << "the scene places no " << type->name;
        // A newly added component shows the defaults. It is dumped the same way as the loaded
        // ones, so the values can be compared exactly, without the margin that Same allows.
        GameObject* blank = engine.CreateObject("Blank");
        type->add(*blank);
        const json defaults = json::parse(DumpObject(*blank, registry))["objects"][0]["components"][0];
        for (const FieldInfo* f : registry.FieldsOf(*type)) {
            const json& d = defaults.at(f->name);
            for (const json& c : loaded[type->name]) {
                const json& v = c.at(f->name);
                note({f, ""}, type->name + "." + f->name, v != d);
                // Records are also noted member by member. If a scene changed only x of an x and y
                // pair, the field itself would count as set, but y would still be reported.
                if (d.is_object())
                    for (const auto& [member, value] : d.items())
                        note({f, member}, type->name + "." + f->name + "." + member, v.at(member) != value);
            }
        }
    }
    std::string names;
    for (const auto& [key, name] : unset) names += " " + name;
    EXPECT_TRUE(unset.empty()) << "left at their defaults:" << names;
}

TEST_F(EngineTypesTest, AssetsResolveAndStateIsApplied) {
    Load();
    auto* sprite = Find<SpriteRenderer>(engine, "Knight");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->spriteAsset().path(), "sprites/block.svg");
    ASSERT_TRUE(sprite->spriteAsset());
    ASSERT_NE(sprite->sprite().texture, nullptr);
    EXPECT_EQ(sprite->sprite().rect, (Rect{0, 0, 40, 20}));
    // The pivot is a fraction of the 40 by 20 rect, with y counted from the bottom: 10 / 40 is
    // 0.25, and 20 pixels down from the top is the bottom edge, so 0.
    EXPECT_EQ(sprite->sprite().pivot, Vec2(0.25f, 0)) << "the sheet's pivot (10, 20) from the top-left";
    EXPECT_FLOAT_EQ(sprite->sprite().pixelsPerUnit, 50);
    // Pixels divided by pixels per unit: 40 / 50 is 0.8 and 20 / 50 is 0.4.
    EXPECT_EQ(sprite->size(), Vec2(0.8f, 0.4f));
    // Compares addresses, not contents: two components naming the same path must share one loaded
    // sprite.
    EXPECT_EQ(Find<ParticleEmitter>(engine, "Knight")->sprite().get(), sprite->spriteAsset().get())
        << "one sprite per path";

    ASSERT_NE(sprite->material(), nullptr);
    EXPECT_EQ(sprite->materialAsset().path(), "materials/glow.json");
    EXPECT_EQ(sprite->material()->tint, (Color{1, 0.5f, 0.25f, 1}));
    ASSERT_TRUE(sprite->material()->texture);
    EXPECT_EQ(sprite->material()->texture.get(), sprite->sprite().texture.get()) << "one texture per picture";

    const auto* panel = Find<Image>(engine, "Panel");
    ASSERT_TRUE(panel && panel->sprite());
    EXPECT_EQ(panel->sprite()->pivot, Vec2(0.5f, 0.5f)) << "a picture the sheet does not list is centred";
    // A picture missing from the list still gets the same 50 pixels per unit as the listed one, so
    // only its pivot falls back.
    EXPECT_FLOAT_EQ(panel->sprite()->pixelsPerUnit, 50);

    const auto* speaker = Find<AudioSource>(engine, "Knight");
    ASSERT_TRUE(speaker && speaker->clip());
    EXPECT_EQ(speaker->clipAsset().path(), "sounds/beep.wav");
    EXPECT_GT(speaker->clip()->length(), 0);

    EXPECT_EQ(Find<TextLabel>(engine, "Speech")->alignment(), TextAlignment::Right);
    // The slider has to move its fill and handle while the scene loads, as nothing has called
    // SetValue and no frame has run yet.
    EXPECT_EQ(Find<RectTransform>(engine, "Fill")->anchorMax, Vec2(0.75f, 0.5f)) << "the slider shows its value";
    EXPECT_EQ(Find<RectTransform>(engine, "Handle")->anchorMin, Vec2(0.75f, 0.5f));
    EXPECT_EQ(Find<Slider>(engine, "Volume")->fillRect.get(), Find<RectTransform>(engine, "Fill"));
    EXPECT_TRUE(Named(engine, "Check")->activeSelf()) << "the toggle shows its state";
    EXPECT_EQ(Find<HingeJoint>(engine, "Sword")->connectedBody(), Find<RigidBody>(engine, "Body"));
    engine.RunFrame(engine.config().fixedStep);  // shapes are built before the first step
    EXPECT_FLOAT_EQ(Find<RigidBody>(engine, "Body")->mass(), 3) << "_mass overrides the colliders'";
    EXPECT_NEAR(Find<RigidBody>(engine, "Sword")->mass(), 0.1f * 1.2f, 1e-5f) << "without _mass: the colliders'";
    EXPECT_GT(Find<RigidBody>(engine, "Sword")->velocity().y, 1) << "hinged to the rising body, not to the world";
}

TEST_F(EngineTypesTest, SheetSlicesAreSpritesOfTheirOwn) {
    std::string error;
    const AssetRef<Sprite> right = assets.Load<Sprite>("sprites/block.svg#right", error);
    ASSERT_TRUE(right) << error;
    // The slice is the right half of the 40 by 20 picture: it starts at x 20 and is 20 wide.
    EXPECT_EQ(right->rect, (Rect{20, 0, 20, 20}));
    // Measured within the slice, not the picture: 10 / 20 is 0.5, where the whole picture gave
    // 0.25 for the same pivot.
    EXPECT_EQ(right->pivot, Vec2(0.5f, 0)) << "pivot (10, 20) from the slice's top-left";
    EXPECT_EQ(right->size(), Vec2(0.4f, 0.4f));
    EXPECT_NE(right.get(), assets.Load<Sprite>("sprites/block.svg", error).get()) << "the slice is not the whole";

    // Covers an unknown slice, an empty name, a name with a slash, and a missing picture, where
    // the message must name the file instead of the slice.
    const struct {
        const char* path;
        const char* mention;
    } bad[] = {{"sprites/block.svg#left", "no slice \"left\""}, {"sprites/block.svg#", "#name"},
               {"sprites/block.svg#a/b", "#name"}, {"sprites/none.svg#right", "none.svg"}};
    for (const auto& b : bad) {
        // Emptied so that the text of the last failure cannot satisfy the search.
        error.clear();
        EXPECT_FALSE(assets.Load<Sprite>(b.path, error)) << b.path;
        EXPECT_NE(error.find(b.mention), std::string::npos) << b.path << ": " << error;
    }
}

TEST_F(EngineTypesTest, WidgetEventsCallBoundOperations) {
    Load();
    // Invokes the events directly, without pointer input, so only the binding from event to
    // operation is tested. Invoke passes nothing here, so the 7 in "Pressed 7" comes from the
    // scene's data.
    Find<Button>(engine, "Play")->onPointerDown.Invoke();
    Find<Button>(engine, "Play")->onPointerUp.Invoke();
    Find<Button>(engine, "Play")->onClick.Invoke();
    Find<HoldableButton>(engine, "Hold")->onClick.Invoke();
    // SetValue and SetIsOn fire their events by themselves, and the new value becomes the
    // operation's argument.
    Find<Slider>(engine, "Volume")->SetValue(0.5f);
    Find<Slider>(engine, "Volume")->onDragEnd.Invoke();
    Find<Toggle>(engine, "Mute")->SetIsOn(false);
    // The whole list is compared in order, so an event fired during loading would appear as an
    // extra entry and fail the test.
    EXPECT_EQ(Find<Receiver>(engine, "Receiver")->calls,
              (std::vector<std::string>{"Pressed 7", "Released", "Clicked", "Held", "Volume 0.5", "DragEnd",
                                        "Muted false"}))
        << "values from level data fire no events";
}

TEST_F(EngineTypesTest, BadDataNamesFileAndPath) {
    // Each message leads from the file to the place inside it and then the cause. In the bad sheet
    // case it has two stages: first the scene field that asked for the sprite, then the file and
    // entry in the sheet that are wrong.
    const struct {
        const char* scene;
        const char* error;
    } cases[] = {
        {"scenes/unknown_field.json",
         "fixtures/scenes/unknown_field.json: /objects/0/components/0/_colour: SpriteRenderer has no field _colour"},
        {"scenes/escaping_sprite.json",
         "fixtures/scenes/escaping_sprite.json: /objects/0/components/0/_sprite: asset path "
         "\"sprites/../../engine_types_test.cpp\" leaves the asset folder"},
        {"scenes/bad_sheet.json",
         "fixtures/scenes/bad_sheet.json: /objects/0/components/0/_sprite: cannot load sprite \"badsheet/dot.svg\": "
         "fixtures/badsheet/sprites.json: /sprites/dot.svg/pivot: expected [x, y] pixels"},
    };
    for (const auto& c : cases) {
        std::string error;
        // LoadScene alone has to find these mistakes, before any object is created in an engine.
        EXPECT_FALSE(assets.LoadScene(c.scene, error)) << c.scene;
        EXPECT_THAT(error, HasSubstr(c.error));
    }
}

TEST(EngineTypesHeadless, SceneValidatesWithPathsOnly) {
    TypeRegistry registry;
    RegisterAll(registry);
    // This engine gets no services. The scene must still instantiate, so level data can be checked
    // without rendering or sound.
    Engine engine;
    AssetLibrary assets(FixtureRoot(), registry);
    InstallAssetResolvers(assets, engine);
    std::string error;
    ASSERT_TRUE(assets.InstantiateScene(kScene, engine, 0, error)) << error;
    const auto* sprite = Find<SpriteRenderer>(engine, "Knight");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->spriteAsset().path(), "sprites/block.svg");
    EXPECT_FALSE(sprite->spriteAsset()) << "no render service: the path only";
    EXPECT_EQ(Find<AudioSource>(engine, "Knight")->clipAsset().path(), "sounds/beep.wav");
    EXPECT_EQ(sprite->materialAsset().path(), "materials/glow.json") << "materials are data and load anyway";
    EXPECT_EQ(sprite->material()->texture.path(), "sprites/block.svg");
}

// Key bindings in level data name their keys; the names are the replay files' names.
TEST(EngineTypesHeadless, KeyCodesAreNamedAsReplaysNameThem) {
    TypeRegistry registry;
    RegisterAll(registry);
    const EnumInfo* keys = registry.FindEnum(typeid(KeyCode));
    ASSERT_NE(keys, nullptr);
    // The count catches a key left out of the registered enum, and the loop below catches one
    // registered under another name.
    EXPECT_EQ(keys->members.size(), AllKeyCodes().size());
    for (const auto& [name, value] : keys->members)
        EXPECT_EQ(KeyCodeName(static_cast<KeyCode>(value)), name);
    const auto right = std::find_if(keys->members.begin(), keys->members.end(),
                                    [](const auto& m) { return m.first == "RightArrow"; });
    ASSERT_NE(right, keys->members.end());
    // Pins the number of one key, so a shift in the enum's values shows up even while the names
    // still agree.
    EXPECT_EQ(right->second, 275);
}

// A new picture must be listed with its drawn size, or it would load centred at the wrong scale.
TEST(GameAssets, SpriteSheetListsEveryPictureAtItsSize) {
    // The game's real sprites, not the test fixtures, so adding a picture to the game can make
    // this test fail.
    const fs::path folder = fs::path(HK_ASSET_ROOT) / "sprites";
    SpriteSheet sheet;
    std::string error;
    ASSERT_TRUE(sheet.Load(folder / SpriteSheet::kFileName, "sprites.json", error)) << error;
    std::vector<std::string> pictures;
    // Only the folder itself is searched, not its subfolders. The extension test also keeps the
    // sheet's own JSON file out of the list.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".svg" || entry.path().extension() == ".png")
            pictures.push_back(entry.path().filename().string());
    // A directory is read in no particular order, so the list is sorted to compare with names(),
    // which has to come back sorted too. Equality works both ways: no picture may be missing from
    // the sheet, and no entry may lack its picture.
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(sheet.names(), pictures);

    RenderOptions ro;
    ro.headless = true;
    ro.width = 64;
    ro.height = 36;
    // Needed to decode the pictures, so the listed sizes are compared with the real pixel sizes
    // and not with another text.
    RenderService render(ro);
    for (const std::string& name : pictures) {
        const SpriteSheet::Entry* e = sheet.Find(name);
        const auto texture = render.textures().Load((folder / name).string());
        ASSERT_TRUE(e && texture) << name;
        EXPECT_EQ(e->size, Vec2(texture->width(), texture->height())) << name;
        // All the game's pictures share one scale, 100 pixels to a unit, so a picture 50 pixels
        // wide is drawn half a unit wide.
        EXPECT_FLOAT_EQ(e->pixelsPerUnit, 100) << name;
    }
}

}  // namespace
}  // namespace hk::test
