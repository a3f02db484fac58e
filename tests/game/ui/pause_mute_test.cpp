/*
 * Checks the pause and mute buttons together with what they control: the time scale, the pause
 * screen, the audio sources and the click sound. The fixture builds each button with a pair of
 * icon objects, and the tests toggle it by key, by direct call or through the type registry. The
 * buttons and the audio manager find each other through static Instance references, so these are
 * cleared before each test. Audio must exist before a toggle whose click or mute state is checked.
 */
#include "game/audio/audio_manager.h"
#include "game/game_types.h"
#include "game/ui/base_screen_ui.h"
#include "game/ui/mute_button_ui.h"
#include "game/ui/pause_button_ui.h"
#include "platform/audio/audio_service.h"
#include "platform/core/engine.h"
#include "platform/data/type_registry.h"
#include "platform/input/input.h"
#include "platform/input/input_service.h"
#include "platform/ui/image.h"
#include "support/wav_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include "support/fixed_frames.h"

namespace hk {
namespace {

namespace fs = std::filesystem;

/// Stands in for the player controller, which toggles the pause on Escape.
class EscapeToggle : public Behaviour {
protected:
    // Acts on the frame in which the key goes down, so holding it does not toggle again.
    void OnUpdate() override {
        if (Input::GetKeyDown(KeyCode::Escape) && PauseButtonUI::Instance) PauseButtonUI::Instance->Toggle();
    }
};

/// A pause screen that notes what the game looked like when it was asked to show.
class WatchedScreen : public BaseScreenUI {
public:
    // Takes its notes before calling the base, so they show the state that the button had set up
    // by then.
    void Show(bool instant) override {
        pausedAtShow = PauseButtonUI::Instance && PauseButtonUI::Instance->_isPaused;
        timeScaleAtShow = Time::TimeScale();
        BaseScreenUI::Show(instant);
    }
    bool pausedAtShow = false;
    // Neither 0 nor 1, so a Show that never came cannot pass for a paused or a running game.
    float timeScaleAtShow = -1;
};

class PauseMute : public ::testing::Test {
protected:
    PauseMute() : engine(Config()) {
        PauseButtonUI::Instance.reset();
        AudioManager::Instance.reset();
        dir = fs::temp_directory_path() / ("hk_pause_mute_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // A 30 s click never ends within a test, so the number of playing one-shots equals the
        // number of clicks so far.
        test::WriteWav(dir / "click.wav", 30);
        AudioConfig audioConfig;
        // The dummy driver lets the audio service run on machines without a sound device.
        audioConfig.dummyDriver = true;
        click = engine.AddService(std::make_unique<AudioService>(audioConfig))->LoadClip(dir / "click.wav");
        input = engine.AddService(std::make_unique<InputService>(engine));
    }
    ~PauseMute() override { fs::remove_all(dir); }

    static EngineConfig Config() { return test::FixedFrames(1.0 / 60.0); }

    AudioManager* MakeAudio() {
        // The batch holds back the manager's start-up until its sources and click are assigned;
        // outside a batch it would start with these fields still empty.
        engine.BeginCreationBatch();
        GameObject* go = engine.CreateObject("audio");
        auto* m = go->AddComponent<AudioManager>();
        m->_bgmSource = go->AddComponent<AudioSource>();
        m->_crossfadeBGM = go->AddComponent<AudioSource>();
        m->_ambientBgmSource = go->AddComponent<AudioSource>();
        m->_sfxSource = go->AddComponent<AudioSource>();
        m->_uiClickSfx = {click};
        engine.EndCreationBatch();
        return m;
    }

    /// A button object showing its own icon.
    GameObject* MakeButton(const char* name, const Sprite*& icon) {
        GameObject* go = engine.CreateObject(name);
        auto* image = go->AddComponent<Image>();
        // Even an empty sprite gives the image a sprite object of its own. Its address identifies
        // the icon, so no picture has to be loaded.
        image->SetSprite(Sprite{});
        icon = image->sprite().get();
        return go;
    }

    /// The icon of the one button of the pair that is shown, or null unless exactly one is.
    static const Sprite* ShownIcon(const Ref<GameObject>& a, const Ref<GameObject>& b) {
        // Equal states mean that both or neither are shown, which is wrong for a pair; null then
        // matches no expected icon.
        if (a->activeSelf() == b->activeSelf()) return nullptr;
        return (a->activeSelf() ? a : b)->GetComponent<Image>()->sprite().get();
    }

    // Everything is linked before the batch ends, because the button hides its pause screen during
    // creation and needs _pauseScreen by then.
    PauseButtonUI* MakePause() {
        engine.BeginCreationBatch();
        GameObject* go = engine.CreateObject("pause button");
        auto* p = go->AddComponent<PauseButtonUI>();
        p->_pauseButton = MakeButton("pause", pauseIcon);
        p->_unpauseButton = MakeButton("unpause", playIcon);
        screen = engine.CreateObject("pause screen")->AddComponent<WatchedScreen>();
        p->_pauseScreen = screen;
        engine.EndCreationBatch();
        return p;
    }

    // Uses a batch for the same reason as MakePause: both icon objects must be linked before the
    // button starts.
    MuteButtonUI* MakeMute() {
        engine.BeginCreationBatch();
        auto* m = engine.CreateObject("mute button")->AddComponent<MuteButtonUI>();
        m->_muteButton = MakeButton("mute", soundOnIcon);
        m->_unmuteButton = MakeButton("unmute", mutedIcon);
        engine.EndCreationBatch();
        return m;
    }

    // Down and up are queued for the same frame, so one call is one full press and the next call
    // counts as a new key-down.
    void PressEscape() {
        input->Inject(InputEvent::KeyDown(KeyCode::Escape));
        input->Inject(InputEvent::KeyUp(KeyCode::Escape));
        engine.RunFrame();
    }

    size_t Clicks(const AudioManager& m) const { return m._sfxSource->oneShotChannels().size(); }

    fs::path dir;
    Engine engine;
    // Declared after the engine, so it is released before the engine and its audio service.
    SoundClip click;
    InputService* input = nullptr;
    WatchedScreen* screen = nullptr;
    const Sprite* pauseIcon = nullptr;
    const Sprite* playIcon = nullptr;
    const Sprite* soundOnIcon = nullptr;
    const Sprite* mutedIcon = nullptr;
};

TEST_F(PauseMute, CreationHidesThePauseScreenAtOnceAndRestoresFullSpeed) {
    // Starts from a stopped clock, as a paused game would leave it, so the 1 below must come from
    // creating the button.
    Time::SetTimeScale(0);
    PauseButtonUI* p = MakePause();
    EXPECT_EQ(PauseButtonUI::Instance.get(), p);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    EXPECT_FALSE(screen->gameObject().activeSelf());
    // Checked before any frame has run, so the screen cannot have slid there.
    EXPECT_EQ(screen->transform().localPosition(), screen->HiddenPosition());
    engine.RunFrame();
    EXPECT_EQ(ShownIcon(p->_pauseButton, p->_unpauseButton), pauseIcon) << "buttons set before the first frame";
}

TEST_F(PauseMute, EscapeTwiceOpensThenClosesThePauseScreen) {
    AudioManager* audio = MakeAudio();
    PauseButtonUI* p = MakePause();
    engine.CreateObject("player")->AddComponent<EscapeToggle>();
    engine.RunFrame();

    struct Step {
        bool paused;
        float timeScale;
        const Sprite* const* icon;
    };
    // The first press pauses: time scale 0 and the play icon shown. The second returns to 1 and
    // the pause icon.
    const Step steps[] = {{true, 0, &playIcon}, {false, 1, &pauseIcon}};
    size_t presses = 0;
    for (const Step& s : steps) {
        PressEscape();
        ++presses;
        SCOPED_TRACE(presses);
        EXPECT_EQ(p->_isPaused, s.paused);
        EXPECT_FLOAT_EQ(Time::TimeScale(), s.timeScale);
        EXPECT_EQ(ShownIcon(p->_pauseButton, p->_unpauseButton), *s.icon);
        EXPECT_EQ(Clicks(*audio), presses) << "every press clicks";
        EXPECT_TRUE(screen->gameObject().activeSelf()) << "shown, or still sliding out";
    }
    // Both notes date from the first press. Had the second press called Show as well, it would
    // have replaced them with the state at that moment.
    EXPECT_TRUE(screen->pausedAtShow) << "the flag flips before the screen is shown";
    EXPECT_FLOAT_EQ(screen->timeScaleAtShow, 0);
    // 41 frames are about 0.683 s, enough for the slide-out to end and switch the object off.
    engine.RunFrames(41);
    EXPECT_FALSE(screen->gameObject().activeSelf()) << "slid out on real time";
}

TEST_F(PauseMute, RestartWhilePausedStartsTheNewButtonUnpausedAtFullSpeed) {
    PauseButtonUI* old = MakePause();
    engine.RunFrame();
    old->Toggle();
    ASSERT_FLOAT_EQ(Time::TimeScale(), 0);
    // Destroys the old button while the game is paused and the time scale is still 0. The old
    // pointer must not be used from here on.
    engine.DestroyAllExceptSurvivors();

    PauseButtonUI* p = MakePause();
    engine.RunFrame();
    EXPECT_EQ(PauseButtonUI::Instance.get(), p);
    EXPECT_FALSE(p->_isPaused);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    EXPECT_EQ(ShownIcon(p->_pauseButton, p->_unpauseButton), pauseIcon);
}

TEST_F(PauseMute, ASecondPauseButtonDestroysItsObject) {
    PauseButtonUI* first = MakePause();
    GameObject* other = engine.CreateObject("pause button 2");
    other->AddComponent<PauseButtonUI>();
    // A Ref turns false once its object is destroyed, while the raw pointer would dangle and could
    // not be tested.
    Ref<GameObject> otherRef(other);
    engine.RunFrame();
    EXPECT_FALSE(otherRef);
    EXPECT_EQ(PauseButtonUI::Instance.get(), first);
}

TEST_F(PauseMute, MuteSwitchesTheFourSourcesAndTheClickSoundsOnlyWhenMuting) {
    AudioManager* audio = MakeAudio();
    MuteButtonUI* m = MakeMute();
    engine.RunFrame();
    EXPECT_EQ(ShownIcon(m->_muteButton, m->_unmuteButton), soundOnIcon);

    struct Step {
        bool muted;
        size_t clicks;  // one-shots playing; the 30 s click outlives the test
        const Sprite* const* icon;
    };
    // Muting adds a click and unmuting adds none, so the counts run 1, 1, 2. The first click still
    // counts after its source is disabled, which is why the second step expects 1 and not 0.
    const Step steps[] = {{true, 1, &mutedIcon}, {false, 1, &soundOnIcon}, {true, 2, &mutedIcon}};
    int press = 0;
    for (const Step& s : steps) {
        m->Toggle();
        SCOPED_TRACE(++press);
        EXPECT_EQ(audio->_mute, s.muted);
        // Goes through pointers to the manager's fields, so the references themselves are not
        // copied.
        for (const Ref<AudioSource>* src :
             {&audio->_bgmSource, &audio->_crossfadeBGM, &audio->_ambientBgmSource, &audio->_sfxSource})
            EXPECT_EQ((*src)->enabled(), !s.muted);
        EXPECT_EQ(Clicks(*audio), s.clicks);
        EXPECT_EQ(ShownIcon(m->_muteButton, m->_unmuteButton), *s.icon);
    }
}

// Level data reaches fields and operations by name, so renaming one in the code without its
// registration breaks the binding. This looks each name up and then calls Toggle the same way.
TEST_F(PauseMute, LevelDataBindsToggleOnBothButtons) {
    TypeRegistry registry;
    RegisterGameTypes(registry);
    // The mute toggle works on AudioManager::Instance, which this call sets; the test reads it
    // back through the same reference.
    MakeAudio();
    PauseButtonUI* p = MakePause();
    MuteButtonUI* m = MakeMute();
    engine.RunFrame();

    struct Row {
        const char* type;
        Component* target;
        // Sized for the longer list; the shorter one is padded with null, which the loop skips.
        const char* fields[4];
    };
    const Row rows[] = {
        {"PauseButtonUI", p, {"_pauseButton", "_unpauseButton", "_pauseScreen", "_isPaused"}},
        {"MuteButtonUI", m, {"_muteButton", "_unmuteButton", nullptr, nullptr}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const TypeInfo* info = registry.FindByName(row.type);
        ASSERT_NE(info, nullptr);
        for (const char* field : row.fields) {
            if (!field) continue;
            EXPECT_NE(registry.FindField(*info, field), nullptr) << field;
        }
        EXPECT_NE(registry.FindOperation(*info, "UpdateButtons"), nullptr);
        const OperationInfo* toggle = registry.FindOperation(*info, "Toggle");
        ASSERT_NE(toggle, nullptr);
        // Toggle takes no arguments, hence the empty list. The two checks after the loop show that
        // each call reached its own target.
        toggle->call(row.target, {});
    }
    EXPECT_TRUE(p->_isPaused);
    EXPECT_TRUE(AudioManager::Instance->_mute);
}

}  // namespace
}  // namespace hk
