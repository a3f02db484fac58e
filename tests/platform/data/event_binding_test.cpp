/*
 * Checks that events listed in a JSON scene are wired to named operations on components or
 * classes. RegisterWidgets makes the event sources and the operations known to the registry, Load
 * instantiates the scene text, and invoking a Signal then runs the bound operations, which write a
 * line each to the shared Calls list. The tests compare that list with the expected order and
 * arguments. The parameterized part feeds in single faulty bindings and compares the whole error
 * message, including the JSON path.
 */
#include "data_test_types.h"

#include "platform/core/engine.h"
#include "platform/data/asset_library.h"

#include <gtest/gtest.h>

namespace hk::test {
namespace {

// Shared by all tests in the process; the fixture's constructor empties it, so each test starts
// with no recorded calls.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Stand-ins for the UI widgets: only their events matter here.
struct Button : Behaviour {
    Signal<> onClick;
    Signal<> onPointerDown;
};
struct Slider : Behaviour {
    Signal<float> onValueChanged;
};
struct Toggle : Behaviour {
    Signal<bool> onValueChanged;
};

class PauseScreen : public Behaviour {
public:
    void StageSelect(int stage) { Calls().push_back("StageSelect " + std::to_string(stage)); }
    void OpenSite(const std::string& site) { Calls().push_back("OpenSite " + site); }
    // std::to_string prints a float with six decimals, so 0.25 is recorded as 0.250000 and the
    // expected strings must be written that way.
    void SetSFXVolume(float v) { Calls().push_back("SetSFXVolume " + std::to_string(v)); }
    void SetShowMilliseconds(bool b) { Calls().push_back(std::string("SetShowMilliseconds ") + (b ? "on" : "off")); }
    // The result is there to show that an operation with a return value can be bound too; an event
    // has no use for it.
    bool Back() {
        Calls().push_back("Back");
        return true;
    }
};

struct GameplayUtils {
    // No instance can exist, so the operation has to be reached through the class alone, without a
    // target object.
    GameplayUtils() = delete;
    static void OpenWebsite() { Calls().push_back("OpenWebsite"); }
};

void RegisterWidgets(TypeRegistry& r) {
    r.Component<Button>("Button").Event("onClick", &Button::onClick).Event("onPointerDown", &Button::onPointerDown);
    r.Component<Slider>("Slider").Event("onValueChanged", &Slider::onValueChanged);
    r.Component<Toggle>("Toggle").Event("onValueChanged", &Toggle::onValueChanged);
    // The registered name, not the C++ class name, is what a binding's component entry must match.
    r.Component<PauseScreen>("PauseScreenUI")
        .Operation("StageSelect", &PauseScreen::StageSelect)
        .Operation("OpenSite", &PauseScreen::OpenSite)
        .Operation("SetSFXVolume", &PauseScreen::SetSFXVolume)
        .Operation("SetShowMilliseconds", &PauseScreen::SetShowMilliseconds)
        .Operation("Back", &PauseScreen::Back);
    r.Class("GameplayUtils").Operation("OpenWebsite", &GameplayUtils::OpenWebsite);
}

// Object 17 receives the calls and the other objects carry the events. The Slider binds the same
// operation twice, once without an arg and once with the constant 1, to show both ways an argument
// can be supplied.
constexpr const char* kScene = R"({"objects": [
  {"id": 17, "name": "Pause", "components": [{"type": "PauseScreenUI"}]},
  {"name": "Stage2", "components": [{"type": "Button",
    "onClick": [{"target": 17, "component": "PauseScreenUI", "operation": "StageSelect", "arg": 2},
                {"target": 17, "component": "PauseScreenUI", "operation": "OpenSite", "arg": "https://example.org"},
                {"target": 17, "component": "PauseScreenUI", "operation": "Back"}],
    "onPointerDown": [{"component": "GameplayUtils", "operation": "OpenWebsite"}]}]},
  {"name": "Sfx", "components": [{"type": "Slider",
    "onValueChanged": [{"target": 17, "component": "PauseScreenUI", "operation": "SetSFXVolume"},
                       {"target": 17, "component": "PauseScreenUI", "operation": "SetSFXVolume", "arg": 1}]}]},
  {"name": "Ms", "components": [{"type": "Toggle",
    "onValueChanged": [{"target": 17, "component": "PauseScreenUI", "operation": "SetShowMilliseconds"}]}]}
]})";

class EventBindingTest : public ::testing::Test {
protected:
    // The library is built from dir and registry, so both must be declared before it; members are
    // set up in declaration order, whatever the order written here. The types are registered in
    // the body, before a test can load anything.
    EventBindingTest() : assets(dir.root(), registry) {
        RegisterWidgets(registry);
        Calls().clear();
    }

    template <class T>
    T* Load(const std::string& text, const std::string& name) {
        std::string error;
        auto roots = assets.InstantiateText(text, "pause.json", engine, nullptr, error);
        EXPECT_EQ(error, "");
        // Only root objects are searched. A failed load leaves no roots, so the caller gets null
        // and has to check for it before use.
        for (GameObject* r : roots)
            if (r->name() == name) return r->GetComponent<T>();
        return nullptr;
    }

    TypeRegistry registry;
    AssetDir dir;
    AssetLibrary assets;
    Engine engine;
};

TEST_F(EventBindingTest, EventsCallTheNamedOperations) {
    auto* button = Load<Button>(kScene, "Stage2");
    ASSERT_NE(button, nullptr);
    button->onClick.Invoke();
    button->onPointerDown.Invoke();
    // Bindings of one event run in the order the file lists them, so this comparison covers order
    // as well as arguments.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"StageSelect 2", "OpenSite https://example.org", "Back", "OpenWebsite"}));

    Calls().clear();
    GameObject* sfx = nullptr;
    GameObject* ms = nullptr;
    // Load returns just one component, so the other two objects are looked up in the engine that
    // the scene was loaded into.
    for (const auto& o : engine.objects()) {
        if (o->name() == "Sfx") sfx = o.get();
        if (o->name() == "Ms") ms = o.get();
    }
    ASSERT_TRUE(sfx && ms);
    sfx->GetComponent<Slider>()->onValueChanged.Invoke(0.25f);
    ms->GetComponent<Toggle>()->onValueChanged.Invoke(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetSFXVolume 0.250000", "SetSFXVolume 1.000000", "SetShowMilliseconds on"}))
        << "without an arg the widget's value is passed; a constant wins over it";
}

TEST_F(EventBindingTest, DestroyedTargetIsSkipped) {
    auto* button = Load<Button>(kScene, "Stage2");
    ASSERT_NE(button, nullptr);
    for (const auto& o : engine.objects())
        if (o->name() == "Pause") GameObject::Destroy(o.get());
    // The frame lets the engine finish the destruction, so the bindings to object 17 are invoked
    // with their target gone.
    engine.RunFrame();
    button->onClick.Invoke();
    button->onPointerDown.Invoke();
    // All three onClick bindings aimed at the destroyed object and add nothing; the class-wide one
    // has no target to lose and still runs.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"OpenWebsite"}));
}

struct BadBinding {
    // Also used as the test's name suffix, so it must be unique and hold only letters and digits.
    const char* name;
    const char* binding;
    const char* error;
};

class BadBindings : public EventBindingTest, public ::testing::WithParamInterface<BadBinding> {};

TEST_P(BadBindings, AreRefusedWithTheirPath) {
    // Wraps one binding in a scene where object 17 has the operations, object 3 lacks them, and
    // the Slider comes third. Every expected path therefore starts at
    // /objects/2/components/0/onValueChanged/0.
    const std::string text = std::string(R"({"objects": [{"id": 17, "components": [{"type": "PauseScreenUI"}]},
        {"id": 3, "components": [{"type": "Button"}]},
        {"components": [{"type": "Slider", "onValueChanged": [)") +
                             GetParam().binding + "]}]}]}";
    std::string error;
    // A refused binding makes the whole load return no roots, rather than a scene that lacks just
    // that binding.
    EXPECT_TRUE(assets.InstantiateText(text, "pause.json", engine, nullptr, error).empty());
    EXPECT_EQ(error, GetParam().error);
}

// Each case breaks one rule. In MissingArgument the Slider does pass a value, but a float cannot
// stand in for the string that OpenSite takes; in WrongArgument the text "2" is not converted to
// an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBindings,
    ::testing::Values(
        BadBinding{"UnknownOperation", R"({"target": 17, "component": "PauseScreenUI", "operation": "Stage"})",
                   "pause.json: /objects/2/components/0/onValueChanged/0/operation: PauseScreenUI has no operation "
                   "\"Stage\""},
        BadBinding{"WrongArgument", R"({"target": 17, "component": "PauseScreenUI", "operation": "StageSelect", "arg": "2"})",
                   "pause.json: /objects/2/components/0/onValueChanged/0/arg: expected int, got \"2\""},
        BadBinding{"MissingArgument", R"({"target": 17, "component": "PauseScreenUI", "operation": "OpenSite"})",
                   "pause.json: /objects/2/components/0/onValueChanged/0: PauseScreenUI.OpenSite takes a string: give "
                   "\"arg\" or bind it to an event that passes one"},
        BadBinding{"MissingTarget", R"({"component": "PauseScreenUI", "operation": "Back"})",
                   "pause.json: /objects/2/components/0/onValueChanged/0/target: PauseScreenUI.Back needs a target "
                   "object id"},
        BadBinding{"TargetWithoutTheComponent", R"({"target": 3, "component": "PauseScreenUI", "operation": "Back"})",
                   "pause.json: /objects/2/components/0/onValueChanged/0/target: object 3 has no PauseScreenUI "
                   "component"},
        BadBinding{"DanglingTarget", R"({"target": 4, "component": "PauseScreenUI", "operation": "Back"})",
                   "pause.json: /objects/2/components/0/onValueChanged/0/target: no object with id 4 in this file"},
        BadBinding{"ClassWideWithTarget", R"({"target": 17, "component": "GameplayUtils", "operation": "OpenWebsite"})",
                   "pause.json: /objects/2/components/0/onValueChanged/0/target: GameplayUtils.OpenWebsite is "
                   "class-wide and takes no target"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hk::test
