// The speedrun layer in the real game, headless: splits and golds kept across runs and
// resets, the completed run's replay verifying (and a tampered one failing where it
// diverged), the ghost and the splits panel in a later run, assisted runs keeping nothing,
// and what LiveSplit is told through a stage select and practice runs.

#include "game/events/event_manager.h"
#include "game/flow/achievement_manager.h"
#include "game/flow/dragon.h"
#include "game/flow/stage_manager.h"
#include "game/flow/main.h"
#include "game/flow/run_report.h"
#include "game/flow/win_ui.h"
#include "game/game_types.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/speedrun/assist_speed.h"
#include "game/speedrun/replay_verifier.h"
#include "game/speedrun/run_recorder.h"
#include "game/speedrun/speedrun_manager.h"
#include "game/speedrun/speedrun_settings.h"
#include "game/speedrun/speedrun_settings_ui.h"
#include "game/ui/pause_screen_ui.h"
#include "platform/ui/toggle.h"
#include "game/ui/text_ui.h"
#include "platform/app/app_session.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/input/input_service.h"
#include "platform/render/render_service.h"
#include "platform/render/text_label.h"
#include "platform/settings/settings_store.h"
#include "support/fake_live_split.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace hk {
namespace {

namespace fs = std::filesystem;

// Plays the game headless through injected keys and events, then checks what the speedrun layer
// shows, saves and leaves unsaved. A test makes an AppSession and passes it to the fixture's
// Start, which stores the pointer that the key, frame and screenshot helpers go through, so Start
// has to come first. Saved files land in a directory of the test's own, and a second session in
// the same test therefore finds the book the first one left. Where a replay is checked, the
// session has ended first and ReplayVerifier gets the same hooks the session ran with.
GameHooks Hooks() {
    GameHooks hooks;
    hooks.registerTypes = RegisterGameTypes;
    hooks.report = AddRunReport;
    return hooks;
}

// A file that cannot be opened gives an empty string rather than an error, so a missing replay is
// noticed by the search for its key line.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SpeedrunScenario : public ::testing::Test {
protected:
    SpeedrunScenario() {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("hk_speedrun_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
    }
    ~SpeedrunScenario() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
        AchievementManager::s_unlockedNames.clear();
        Main::_lapCount = 0;
        Main::_totalLapTime = 0;
        StageManager::s_resetStage = 0;
    }

    AppOptions Options() const {
        AppOptions options;
        options.headless = true;
        options.settingsDir = (dir / "settings").string();
        options.assetsDir = HK_ASSET_ROOT;
        options.editor = true;  // key 9 ends the run, as the last dragon will
        return options;
    }

    void Start(AppSession& session) {
        std::string error;
        ASSERT_TRUE(session.Start(Options(), Hooks(), error) && session.LoadFirstScene(error)) << error;
        _session = &session;
    }
    Engine& engine() { return _session->engine(); }
    void Frames(double seconds) { engine().RunFrames(static_cast<int>(std::lround(seconds * 60))); }
    void Down(KeyCode k) { _session->input().Inject(InputEvent::KeyDown(k)); }
    void Up(KeyCode k) { _session->input().Inject(InputEvent::KeyUp(k)); }
    void Tap(KeyCode k) {
        Down(k);
        engine().RunFrame();
        Up(k);
        engine().RunFrame();
    }
    /// From the title into the run.
    void Begin() {
        Frames(1.25);
        Tap(KeyCode::Space);
        ASSERT_EQ(Main::Instance->_state, Main::GameState::Game);
    }
    void Shot(const std::string& name) {
        const char* out = std::getenv("HK_SCENARIO_SHOTS");
        if (!out || !*out) return;
        fs::create_directories(out);
        _session->render().screenshots().Request(engine().clock().frameCount + 1, (fs::path(out) / (name + ".png")).string());
        engine().RunFrame();
    }
    fs::path Speedrun() const { return dir / "settings" / "speedrun"; }

    fs::path dir;
    AppSession* _session = nullptr;
};

TEST_F(SpeedrunScenario, RunsKeepSplitsAndTheirReplayVerifies) {
    int64_t tamperFrame = 0;
    {
        AppSession session;
        Start(session);
        Begin();
        Down(KeyCode::D);
        Frames(2);
        EventManager::onStageEndStarted.Dispatch(0);  // what the first dragon's end sequence does
        Frames(1);
        Up(KeyCode::D);
        Down(KeyCode::RightArrow);
        tamperFrame = engine().clock().frameCount + 1;
        Frames(0.5);
        Up(KeyCode::RightArrow);
        Frames(1);
        // Each later stage but the last ends the same way; the last one ends the run.
        const int stages = static_cast<int>(StageManager::Instance->_stages.size());
        for (int stage = 1; stage < stages - 1; ++stage) {
            EventManager::onStageEndStarted.Dispatch(stage);
            Frames(0.5);
        }
        Tap(KeyCode::Alpha9);
        Frames(0.2);
        const SplitCategory* full = SpeedrunManager::Instance->book().FindCategory(SplitBook::kFullRun);
        ASSERT_NE(full, nullptr);
        EXPECT_EQ(full->attemptCount, 1);
        EXPECT_EQ(full->completedCount, 1);
        ASSERT_EQ(full->segments.size(), static_cast<size_t>(stages)) << "one segment per stage of the level";
        for (const SegmentRecord& s : full->segments) EXPECT_TRUE(s.personalBest && s.bestSegment) << s.name;
        EXPECT_NEAR(full->segments[0].personalBest->game, 2.0, 0.05);
        EXPECT_NEAR(full->segments.back().personalBest->game, Main::Instance->_playtime, 1e-6);
        EXPECT_GE(full->segments.back().personalBest->real, full->segments.back().personalBest->game);
    }
    ASSERT_TRUE(fs::exists(Speedrun() / "splits.json"));
    for (const char* ext : {".replay", ".verify", ".ghost"}) {
        EXPECT_TRUE(fs::exists(Speedrun() / (std::string("full_run-pb") + ext))) << ext;
        EXPECT_TRUE(fs::exists(Speedrun() / (std::string("full_run-last") + ext))) << ext;
    }

    AppOptions verify;
    verify.assetsDir = HK_ASSET_ROOT;
    verify.replayFile = (Speedrun() / "full_run-pb.replay").string();
    verify.verify = true;
    EXPECT_EQ(ReplayVerifier::Run(verify, Hooks()), 0) << ReplayVerifier::s_lastMessage;
    EXPECT_NE(ReplayVerifier::s_lastMessage.find("verifies"), std::string::npos) << ReplayVerifier::s_lastMessage;

    // The sword key pressed ten frames late: the run goes another way from the next physics step.
    std::string replay = ReadFile(Speedrun() / "full_run-pb.replay");
    const std::string line = std::to_string(tamperFrame) + " key-down RightArrow";
    ASSERT_NE(replay.find(line), std::string::npos) << replay;
    replay.replace(replay.find(line), line.size(), std::to_string(tamperFrame + 10) + " key-down RightArrow");
    std::ofstream(dir / "tampered.replay") << replay;
    fs::copy_file(Speedrun() / "full_run-pb.verify", dir / "tampered.verify");
    verify.replayFile = (dir / "tampered.replay").string();
    EXPECT_EQ(ReplayVerifier::Run(verify, Hooks()), 1);
    const std::string& message = ReplayVerifier::s_lastMessage;
    const bool atTheFrame = message.find("diverged at frame " + std::to_string(tamperFrame + 1) + ":") != std::string::npos ||
                            message.find("diverged at frame " + std::to_string(tamperFrame + 2) + ":") != std::string::npos;
    EXPECT_TRUE(atTheFrame) << message << " (tampered at frame " << tamperFrame << ")";

    // The recorded end moved: past the frames listed it is refused at once (it used to play on
    // for hours, or overflow); one frame early, the message says where the run did end.
    const std::string checks = ReadFile(Speedrun() / "full_run-pb.verify");
    const size_t at = checks.find("end-frame ") + 10;
    const int64_t end = std::stoll(checks.substr(at, checks.find('\n', at) - at));
    const struct {
        std::string endFrame;
        int exit;
        std::string message;
    } moved[] = {
        {"1000000000", 2, "tampered.verify:4: bad value for end-frame"},
        {"9223372036854775807", 2, "tampered.verify:4: bad value for end-frame"},
        {std::to_string(end + 1), 2, "tampered.verify:8: end-frame " + std::to_string(end + 1) + " is past the " +
                                         std::to_string(end) + " frames listed"},
        {std::to_string(end - 1), 1, "diverged at frame " + std::to_string(end - 1) +
                                         ": the run did not end there as recorded but at frame " + std::to_string(end)},
    };
    fs::copy_file(Speedrun() / "full_run-pb.replay", dir / "tampered.replay", fs::copy_options::overwrite_existing);
    for (const auto& m : moved) {
        SCOPED_TRACE(m.endFrame);
        std::string text = checks;
        text.replace(at, text.find('\n', at) - at, m.endFrame);
        std::ofstream(dir / "tampered.verify", std::ios::trunc) << text;
        ScopedLogCapture log;
        EXPECT_EQ(ReplayVerifier::Run(verify, Hooks()), m.exit);
        const std::string said = m.exit == 2 ? (log.lines().empty() ? "" : log.lines().back().second) : ReplayVerifier::s_lastMessage;
        EXPECT_NE(said.find(m.message), std::string::npos) << said;
    }

    // A second program: the ghost of the best run walks ahead while the knight stands, the
    // first split is a gold, and a full reset ends the attempt with the gold kept.
    {
        AppSession session;
        Start(session);
        SpeedrunSettings::SetGhost(true);
        SpeedrunSettings::SetSplitsPanel(true);
        SpeedrunSettings::SetInputDisplay(true);
        Begin();
        Frames(1.5);
        EventManager::onStageEndStarted.Dispatch(0);
        Down(KeyCode::LeftArrow);
        Frames(0.3);
        const GameObject* ghost = nullptr;
        for (const auto& o : engine().objects())
            if (o->name() == "Ghost knight") ghost = o.get();
        ASSERT_NE(ghost, nullptr);
        EXPECT_TRUE(ghost->activeInHierarchy());
        Shot("speedrun_ghost_and_splits");
        Up(KeyCode::LeftArrow);
        const std::string panel = SpeedrunManager::Instance->PanelText();
        EXPECT_NE(panel.find("Attempts 2"), std::string::npos) << panel;
        EXPECT_NE(panel.find("Completed 1"), std::string::npos) << panel;
        EXPECT_NE(panel.find("<color=#FFD400>-0.5</color>"), std::string::npos) << "the first split, half a second up: " << panel;
        const TextLabel* input = SpeedrunManager::Instance->_inputText.get();
        ASSERT_NE(input, nullptr);
        EXPECT_TRUE(SpeedrunManager::Instance->_inputPanel->activeInHierarchy());
        // Stage 2 slower than the best run's: behind, and losing time.
        Frames(3.5);
        EventManager::onStageEndStarted.Dispatch(1);
        engine().RunFrame();
        const std::string later = SpeedrunManager::Instance->PanelText();
        EXPECT_NE(later.find("<color=#CC0000>+"), std::string::npos) << later;
        Shot("speedrun_splits_behind");
        Tap(KeyCode::Alpha0);  // full reset
        Frames(0.5);
    }
    SplitBook book;
    std::string error;
    ASSERT_TRUE(book.Load(Speedrun() / "splits.json", error)) << error;
    const SplitCategory& full = *book.FindCategory(SplitBook::kFullRun);
    EXPECT_EQ(full.attemptCount, 2);
    EXPECT_EQ(full.completedCount, 1);
    ASSERT_EQ(full.attempts.size(), 2u);
    EXPECT_FALSE(full.attempts[1].time) << "the reset attempt";
    EXPECT_NEAR(full.segments[0].bestSegment->game, 1.5, 0.05) << "the reset run's gold is kept";
    EXPECT_NEAR(full.segments[0].personalBest->game, 2.0, 0.05) << "the personal best is not";
}

// The best time is saved with the run's end, not when the completion screen comes up a second
// later: an orderly exit at once keeps it, with the splits. And what a killed writer left in the
// speedrun folder goes at the next start.
TEST_F(SpeedrunScenario, AnExitRightAfterTheLastDragonKeepsTheBestTimeAndAStartClearsWhatAKillLeft) {
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    fs::create_directories(Speedrun());
    const std::string suffix = ".tmp." + std::to_string(gone) + ".3";
    const fs::path stale[] = {Speedrun() / ("full_run-pb.replay" + suffix), Speedrun() / ("splits.json" + suffix),
                              dir / "settings" / ("settings.cfg" + suffix)};
    for (const fs::path& p : stale) std::ofstream(p) << "half a file";
    {
        AppSession session;
        Start(session);
        for (const fs::path& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
        Begin();
        Frames(1);
        Tap(KeyCode::Alpha9);
        Frames(0.05);
        EXPECT_EQ(Main::Instance->_state, Main::GameState::Ending) << "the completion screen is still a second away";
    }
    SplitBook book;
    std::string error;
    ASSERT_TRUE(book.Load(Speedrun() / "splits.json", error)) << error;
    const std::optional<double> pb = book.FindCategory(SplitBook::kFullRun)->PersonalBestTime();
    ASSERT_TRUE(pb);
    EXPECT_NEAR(SettingsStore(dir / "settings" / "settings.cfg").GetFloat(Main::BEST_TIME_VALUE_KEY), *pb, 1e-4);
}

// A stop signal mid-run ends the program in order, the attempt recorded: SIGHUP (the terminal
// went away) used to end it on the spot and lose the attempt, as SIGTERM and SIGINT never did.
TEST_F(SpeedrunScenario, AStopSignalMidRunRecordsTheAttempt) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove_all(dir);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const ScopedLogCapture quiet;
            GameHooks hooks = Hooks();
            int frame = 0, played = 0;
            hooks.runFrame = [&](Engine& engine) {
                InputService* input = engine.GetService<InputService>();
                if (frame == 75) input->Inject(InputEvent::KeyDown(KeyCode::Space));
                if (frame == 76) input->Inject(InputEvent::KeyUp(KeyCode::Space));
                engine.RunFrame();
                ++frame;
                if (Main::Instance && Main::Instance->_state == Main::GameState::Game && ++played == 60) ::raise(signal);
                return frame < 1000;
            };
            ::_exit(RunApp(Options(), hooks));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        SplitBook book;
        std::string error;
        ASSERT_TRUE(book.Load(Speedrun() / "splits.json", error)) << error;
        const SplitCategory* full = book.FindCategory(SplitBook::kFullRun);
        ASSERT_NE(full, nullptr);
        EXPECT_EQ(full->attemptCount, 1);
        ASSERT_EQ(full->attempts.size(), 1u);
        EXPECT_FALSE(full->attempts[0].time) << "an attempt that did not finish";
    }
}

// A restart plays as the program's start: the run after it keeps only its own game, from the
// restart on (a key held across it pressed in its first frame), and verifies from a fresh start.
TEST_F(SpeedrunScenario, ARunAfterARestartKeepsOnlyItsOwnGameAndVerifies) {
    int64_t restartFrame = 0, endFrame = 0;
    {
        AppSession session;
        Start(session);
        Begin();
        Down(KeyCode::D);
        Frames(2);
        const Ref<Main> first = Main::Instance;
        Tap(KeyCode::Alpha0);  // a full reset, with the walk key still down
        while (first) engine().RunFrame();
        restartFrame = engine().clock().frameCount - 1;
        Frames(1.25);
        Tap(KeyCode::Space);
        ASSERT_EQ(Main::Instance->_state, Main::GameState::Game);
        Frames(1.5);
        Up(KeyCode::D);
        Down(KeyCode::RightArrow);
        Frames(0.4);
        Up(KeyCode::RightArrow);
        Frames(0.5);
        Tap(KeyCode::Alpha9);
        endFrame = engine().clock().frameCount;
        Frames(0.2);
    }
    std::string error;
    const RunVerifyData checks = *RunVerifyData::Load(Speedrun() / "full_run-pb.verify", error);
    EXPECT_LE(checks.end.frame, endFrame - restartFrame) << "its own game's frames, not the session's";
    EXPECT_GT(checks.end.frame, endFrame - restartFrame - 5);
    const std::string replay = ReadFile(Speedrun() / "full_run-pb.replay");
    EXPECT_NE(replay.find("\n1 key-held D\n"), std::string::npos) << "held across the restart:\n" << replay;

    AppOptions verify;
    verify.assetsDir = HK_ASSET_ROOT;
    verify.replayFile = (Speedrun() / "full_run-pb.replay").string();
    verify.verify = true;
    EXPECT_EQ(ReplayVerifier::Run(verify, Hooks()), 0) << ReplayVerifier::s_lastMessage;
}

// Ends the stages by striking the dragon instead of dispatching the event, so the game's own path
// from the blow to the split is exercised, for the last stage too, where no key 9 is used.
TEST_F(SpeedrunScenario, EachDragonSplitsAndTheLastEndsTheRun) {
    AppSession session;
    Start(session);
    SpeedrunSettings::SetSplitsPanel(true);
    Begin();
    StageManager* stages = StageManager::Instance.get();
    PlayerController* pc = PlayerController::Instance.get();
    const Dragon* dragon = Dragon::Instance.get();
    ASSERT_TRUE(stages && pc && dragon);
    const int count = static_cast<int>(stages->_stages.size());
    for (int stage = 0; stage < count; ++stage) {
        // Beside the dragon's chest, then the blade swung into it, as a player does.
        pc->TeleportPlayer({dragon->transform().position().x - 1.5f, 0.05f, 0});
        // The position is read from the dragon anew in each round, and the knight walks right for
        // a second from 1.5 units short of it, to stand close before the swing.
        Down(KeyCode::D);
        Frames(1);
        Up(KeyCode::D);
        pc->TeleportPlayer(pc->_playerActor->transform().position());
        Frames(0.2);
        Down(KeyCode::RightArrow);
        // Stops in the very frame the stage completes, or after 90 frames (1.5 s) if the blow
        // never lands. Running on past that frame would spoil the split check below, which allows
        // for exactly one frame of play time.
        for (int i = 0; i < 90 && !stages->_stageComplete; ++i) engine().RunFrame();
        Up(KeyCode::RightArrow);
        ASSERT_TRUE(stages->_stageComplete) << "stage " << stage;
        const auto& splits = SpeedrunManager::Instance->book().runSplits();
        const bool last = stage + 1 == count;
        if (!last) {
            ASSERT_TRUE(splits[static_cast<size_t>(stage)].time) << "stage " << stage;
            // Split in the physics step the blade struck, before the frame's time was added.
            EXPECT_NEAR(splits[static_cast<size_t>(stage)].time->game, Main::Instance->_playtime - 1.0 / 60, 1e-4);
        }
        // Six seconds let the dragon's end sequence play out before the next round, which needs
        // the next stage active and _stageComplete cleared.
        Frames(6);
        if (stage == 1) Shot("speedrun_splits_at_the_dragons");
    }
    ASSERT_EQ(Main::Instance->_state, Main::GameState::Ending);
    const SplitCategory* full = SpeedrunManager::Instance->book().FindCategory(SplitBook::kFullRun);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->completedCount, 1);
    ASSERT_EQ(full->segments.size(), static_cast<size_t>(count));
    for (const SegmentRecord& s : full->segments) EXPECT_TRUE(s.personalBest && s.bestSegment) << s.name;
    EXPECT_NEAR(full->segments.back().personalBest->game, Main::Instance->_playtime, 1e-6) << "the last split is the run's end";
    EXPECT_LT(full->segments[count - 2].personalBest->game, full->segments.back().personalBest->game - 1)
        << "the last dragon's roar comes before the end";
}

// Played only with keys, the way a player does: over the step, across the gap, up the wall and
// into the first dragon; then the run ends (key 9 stands in for the later dragons). Its saved
// replay, real split and all, verifies.
TEST_F(SpeedrunScenario, AKeyPlayedRunThroughTheFirstDragonVerifies) {
    {
        AppSession session;
        Start(session);
        Begin();
        const PlayerController* pc = PlayerController::Instance.get();
        const StageManager* stages = StageManager::Instance.get();
        const Dragon* dragon = Dragon::Instance.get();
        ASSERT_TRUE(pc && stages && dragon);
        auto at = [&] { return pc->_playerActor->transform().position(); };
        // Holds one key for a time while others stay as they are. The walk key D is held from
        // before the first swing until the knight reaches the dragon, so the swings happen on the
        // move.
        auto hold = [&](KeyCode k, double seconds) {
            Down(k);
            Frames(seconds);
            Up(k);
        };
        // Up against the step, then the blade over it.
        Down(KeyCode::D);
        // The waits go by the knight's position rather than by time, with a frame limit on each. A
        // knight that gets stuck runs through the limits and fails at the stage check, whose
        // message says where it stands, instead of hanging the test.
        for (int i = 0; i < 300 && at().x < -0.5f; ++i) engine().RunFrame();
        hold(KeyCode::RightArrow, 1.3);
        // Walking on across the step; the running vault a knight's height before the gap.
        for (int i = 0; i < 300 && !(at().x > 4.6f && at().y < 0.05f); ++i) engine().RunFrame();
        hold(KeyCode::RightArrow, 1.2);
        for (int i = 0; i < 300 && at().x < 11.5f; ++i) engine().RunFrame();
        Frames(0.3);
        hold(KeyCode::RightArrow, 1.4);
        const float chest = dragon->transform().position().x;
        for (int i = 0; i < 240 && at().x < 25.5f; ++i) engine().RunFrame();
        Frames(0.5);
        hold(KeyCode::RightArrow, 0.6);  // a little vault over the join into the dragon's room
        for (int i = 0; i < 900 && at().x < chest - 1.5f; ++i) engine().RunFrame();
        Up(KeyCode::D);
        Frames(0.3);
        Down(KeyCode::RightArrow);
        for (int i = 0; i < 120 && !stages->_stageComplete; ++i) engine().RunFrame();
        Up(KeyCode::RightArrow);
        ASSERT_TRUE(stages->_stageComplete) << "the knight stands at " << at().x << ", " << at().y << "; the chest is at " << chest;
        Frames(7);
        EXPECT_EQ(stages->_activeStage, 1);
        Tap(KeyCode::Alpha9);
        Frames(0.2);
        const SplitCategory* full = SpeedrunManager::Instance->book().FindCategory(SplitBook::kFullRun);
        // Key 9 ends the run with later stages never split, so only the first segment is checked.
        ASSERT_TRUE(full && full->segments[0].personalBest) << "the first dragon's split";
    }
    AppOptions verify;
    verify.assetsDir = HK_ASSET_ROOT;
    verify.replayFile = (Speedrun() / "full_run-pb.replay").string();
    verify.verify = true;
    EXPECT_EQ(ReplayVerifier::Run(verify, Hooks()), 0) << ReplayVerifier::s_lastMessage;
}

TEST_F(SpeedrunScenario, TheSettingsPageShowsAndSetsTheOptions) {
    AppSession session;
    Start(session);
    SpeedrunSettings::SetGhost(true);
    Begin();
    Tap(KeyCode::Escape);
    ASSERT_NE(PauseScreenUI::Instance.get(), nullptr);
    PauseScreenUI::Instance->ShowSubmenu(0);
    Frames(0.4);
    SpeedrunSettingsUI* page = PauseScreenUI::Instance->_subMenus[0]->GetComponent<SpeedrunSettingsUI>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->_ghostToggle->isOn()) << "shows what is stored";
    EXPECT_FALSE(page->_splitsPanelToggle->isOn());
    EXPECT_EQ(page->_assistSpeedText->text(), "Game speed 100 %");
    EXPECT_FALSE(page->_liveSplitPracticeToggle->isOn()) << "practice runs leave LiveSplit alone by default";
    page->_splitsPanelToggle->SetIsOn(true);  // what a click does, through the page's binding
    EXPECT_TRUE(SpeedrunSettings::SplitsPanel());
    page->_liveSplitPracticeToggle->SetIsOn(true);
    EXPECT_TRUE(SpeedrunSettings::LiveSplitPractice());
    page->NextAssistSpeed();
    EXPECT_EQ(SpeedrunSettings::AssistSpeed(), 90);
    EXPECT_EQ(page->_assistSpeedText->text(), "Game speed 90 %");
    Shot("speedrun_settings_page");
    for (int k = 0; k < 5; ++k) page->NextAssistSpeed();
    EXPECT_EQ(SpeedrunSettings::AssistSpeed(), 100) << "after 50 % comes full speed again";
}

// The assist speed is set before the run begins. The run is then split and finished like a normal
// one, so that each kind of record has its chance to be written.
TEST_F(SpeedrunScenario, AssistedRunKeepsNothing) {
    AppSession session;
    Start(session);
    SpeedrunSettings::SetAssistSpeed(80);
    SpeedrunSettings::SetSplitsPanel(true);
    Begin();
    Frames(1);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.8f);
    EventManager::onStageEndStarted.Dispatch(0);
    Frames(1);
    EXPECT_NE(SpeedrunManager::Instance->PanelText().find("Assisted run at 80 %"), std::string::npos);
    Tap(KeyCode::Alpha9);
    Frames(1.75);  // the completion screen is on
    Main* main = Main::Instance.get();
    ASSERT_TRUE(main->_winScreen && main->_winScreen->activeSelf());
    const WinUI* win = main->_winScreen->GetComponent<WinUI>();
    EXPECT_EQ(win->_bestTimeText->_text->text(), "Assisted run (80 % speed): no record kept");
    EXPECT_FALSE(win->newRecord());
    Shot("speedrun_assisted_completion");
    // The list is static, but the fixture clears it after each test, so earlier runs here leave
    // nothing in it.
    EXPECT_TRUE(AchievementManager::s_unlockedNames.empty()) << "a short run would earn the time medals";
    EXPECT_FALSE(Settings().HasKey(Main::BEST_TIME_VALUE_KEY));
    EXPECT_FALSE(fs::exists(Speedrun() / "splits.json"));
    EXPECT_FALSE(fs::exists(Speedrun() / "full_run-last.replay"));
    SpeedrunSettings::SetAssistSpeed(100);
}

// LiveSplit holds the full run's five segments. A stage select ends the full run with one
// reset; a practice run leaves LiveSplit alone unless the runner asks, and then starts on its
// own stage's segment.
TEST_F(SpeedrunScenario, LiveSplitFollowsFullRunsAndPracticeOnlyWhenAsked) {
    test::FakeLiveSplit server;
    AppSession session;
    Start(session);
    SpeedrunSettings::SetLiveSplitHost("127.0.0.1");
    SpeedrunSettings::SetLiveSplitPort(server.port);
    SpeedrunSettings::SetLiveSplit(true);
    auto frame = [&] { engine().RunFrame(); };
    ASSERT_EQ(server.WaitFor(1, frame), std::vector<std::string>{"alwayspausegametime"});
    Begin();
    EXPECT_EQ(server.WaitFor(4, frame), (std::vector<std::string>{"alwayspausegametime", "reset", "starttimer", "setgametime 0"}));
    auto commands = [&] {  // what came after the time updates
        engine().RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::vector<std::string> all = server.Lines();
        std::vector<std::string> lines;
        for (size_t i = 0; i < all.size(); ++i)
            if (!all[i].starts_with("setgametime ") || all[i] == "setgametime 0" || (i + 1 < all.size() && all[i + 1] == "split"))
                lines.push_back(all[i]);
        server.Clear();
        return lines;
    };
    commands();
    auto practiceFrom = [&](int stage) {
        Tap(KeyCode::Escape);
        PauseScreenUI::Instance->StageSelect(stage);
        Begin();
        EventManager::onStageEndStarted.Dispatch(stage);  // its dragon, struck
        Frames(0.2);
    };

    practiceFrom(2);
    EXPECT_EQ(commands(), std::vector<std::string>{"reset"}) << "once for the full run; nothing for the practice run";

    SpeedrunSettings::SetLiveSplitPractice(true);
    practiceFrom(3);
    const double split = SpeedrunManager::Instance->book().runSplits()[0].time->game;
    EXPECT_EQ(commands(), (std::vector<std::string>{"starttimer", "setgametime 0", "skipsplit", "skipsplit", "skipsplit",
                                                    "setgametime " + LiveSplitLink::Time(split), "split"}))
        << "stage 4's split lands on LiveSplit's fourth segment";

    Tap(KeyCode::Escape);
    PauseScreenUI::Instance->StageSelect(0);  // a full run again
    Begin();
    EXPECT_EQ(commands(), (std::vector<std::string>{"reset", "starttimer", "setgametime 0"}));
}

}  // namespace
}  // namespace hk
