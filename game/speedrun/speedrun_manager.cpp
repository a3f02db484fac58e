/*
 * Runs a speedrun from a game's start to its end or reset: splits, attempt counts, the timer, the
 * replay recording, the ghost and the LiveSplit link. OnGameStarted opens the run,
 * OnStageEndStarted closes its segments, and OnLateUpdate ends it through EndRun once the game
 * reaches its ending; ResetRun drops a run that did not get that far. Input taps and OnLateUpdate
 * feed the recorder, while OnFixedUpdate records and plays ghost samples one per physics step. The
 * split book and the assisted flag are shared by nearly all of it, and the flag decides whether a
 * run may be saved.
 */
#include "game/speedrun/speedrun_manager.h"

#include "game/events/event_manager.h"
#include "game/flow/main.h"
#include "game/flow/stage_manager.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/player/sword.h"
#include "game/speedrun/assist_speed.h"
#include "game/speedrun/lss_export.h"
#include "game/speedrun/replay_verifier.h"
#include "game/speedrun/speedrun_settings.h"
#include "game/ui/pause_button_ui.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/data/type_registry.h"
#include "platform/input/input.h"
#include "platform/input/input_service.h"
#include "platform/physics/physics_world.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "platform/settings/atomic_file.h"
#include "platform/settings/file_commit.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/rect_transform.h"

#include <fmt/format.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>

namespace hk {

namespace fs = std::filesystem;

namespace {
constexpr const char* kTitleInk = "#F7D77A";
constexpr const char* kDimInk = "#A89A86";
constexpr float kPanelRow = 19;  // canvas units per row at the panel's font size
constexpr float kPanelPadding = 18;

// The result is 19 characters and a terminator, so 32 bytes leave room. gmtime_r fills the local
// struct rather than the C library's shared one.
std::string Stamp() {
    // LiveSplit's attempt times: UTC, month first.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &utc);
    return text;
}

// Makes a category name fit for a file name: "Stage 2+" becomes "stage_2_". Names that differ only
// in case or punctuation give the same slug and so would share files.
std::string Slug(const std::string& category) {
    std::string slug;
    // isalnum is undefined for negative values, which a plain char may hold for bytes beyond
    // ASCII, hence the cast.
    for (const char c : category) slug += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    return slug;
}

// Used for the per-frame samples and for the run's end alike, so the two can be compared. Without
// a physics world the hash is 0.
uint64_t PhysicsHash() {
    const PhysicsWorld* physics = Engine::Current().GetService<PhysicsWorld>();
    return physics ? physics->StateHash() : 0;
}

std::string KeyLabel(KeyCode key) {
    switch (key) {
        case KeyCode::LeftArrow: return "\u2190";
        case KeyCode::RightArrow: return "\u2192";
        case KeyCode::UpArrow: return "\u2191";
        case KeyCode::DownArrow: return "\u2193";
        default: break;
    }
    std::string name(KeyCodeName(key));
    // Six characters means exactly one follows "Alpha", so "Alpha7" is shown as "7" and longer
    // names stay whole.
    if (name.size() == 6 && name.starts_with("Alpha")) return name.substr(5);
    return name;
}
}  // namespace

void SpeedrunManager::RegisterType(TypeRegistry& r) {
    r.Component<SpeedrunManager>("SpeedrunManager")
        .Field("_splitsPanel", &SpeedrunManager::_splitsPanel)
        .Field("_splitsText", &SpeedrunManager::_splitsText)
        .Field("_inputPanel", &SpeedrunManager::_inputPanel)
        .Field("_inputText", &SpeedrunManager::_inputText)
        .Field("_ghostColor", &SpeedrunManager::_ghostColor)
        .Operation("SetSplitsPanel", &SpeedrunManager::SetSplitsPanel)
        .Operation("SetGhost", &SpeedrunManager::SetGhost)
        .Operation("SetInputDisplay", &SpeedrunManager::SetInputDisplay)
        .Operation("SetAssistSpeed", &SpeedrunManager::SetAssistSpeed)
        .Operation("SetLiveSplit", &SpeedrunManager::SetLiveSplit)
        .Operation("SetLiveSplitPractice", &SpeedrunManager::SetLiveSplitPractice)
        .Operation("ExportSplits", &SpeedrunManager::ExportSplits);
}

// An empty path means there is nowhere to store anything. SplitsPath and RunStem pass the empty
// path on instead of building a relative one, and callers test for it before they touch the disk.
fs::path SpeedrunManager::Folder() {
    const fs::path& settings = Settings().path();
    return settings.empty() ? fs::path() : settings.parent_path() / "speedrun";
}

fs::path SpeedrunManager::SplitsPath() {
    const fs::path folder = Folder();
    return folder.empty() ? folder : folder / "splits.json";
}

// A stem without extension, for example "stage_2_-pb". Slug leaves no dots in it, so
// replace_extension has nothing to cut off and simply appends.
fs::path SpeedrunManager::RunStem(const std::string& category, bool personalBest) {
    const fs::path folder = Folder();
    return folder.empty() ? folder : folder / (Slug(category) + (personalBest ? "-pb" : "-last"));
}

// The journal sits beside the settings file, not in the speedrun folder, because one commit covers
// the settings as well as the run's files.
fs::path SpeedrunManager::JournalPath() {
    const fs::path& settings = Settings().path();
    return settings.empty() ? fs::path() : settings.parent_path() / FileCommit::kJournalName;
}

// Works from the given settings path and a book of its own, without the manager's loaded state.
// Returns 0 on success and 1 on failure, with the reason logged.
int SpeedrunManager::ExportStoredSplits(const fs::path& settingsFile, const fs::path& out) {
    // A save a crash interrupted is finished first, as the game's start would.
    std::string note;
    if (RecoverCommit(settingsFile.parent_path() / FileCommit::kJournalName, note) != CommitRecovery::None)
        Log::Warning("{}", note);
    const fs::path splits = settingsFile.parent_path() / "speedrun" / "splits.json";
    SplitBook book;
    std::string error;
    if (!book.Load(splits, error)) {
        Log::Error("{}", error);
        return 1;
    }
    const SplitCategory* full = book.FindCategory(SplitBook::kFullRun);
    if (!full) {
        Log::Error("no full-run splits are stored in {}", splits.string());
        return 1;
    }
    if (!LssExport::Write(*full, out, error)) {
        Log::Error("{}", error);
        return 1;
    }
    Log::Info("wrote the {} splits to {}", full->name, out.string());
    return 0;
}

void SpeedrunManager::OnCreate() {
    // A second manager destroys itself here, before it registers anything, so the first keeps its
    // event handlers, input taps and loaded book.
    if (Instance && Instance.get() != this) {
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    gameObject().SetSurvivesLoads();
    EventManager::onGameStarted.Register(this, &SpeedrunManager::OnGameStarted);
    EventManager::onStageEndStarted.Register(this, &SpeedrunManager::OnStageEndStarted);
    if (InputService* input = Engine::Current().GetService<InputService>()) {
        // The taps hold a Ref and test it on each call, so a tap that outlives the manager does
        // nothing.
        Ref<SpeedrunManager> self(this);
        input->SetEventTap([self](int64_t frame, const InputEvent& event) {
            if (self) self->_recorder.AddEvent(frame, event);
        });
        input->SetGameStartTap([self](int64_t frame, const std::vector<InputEvent>& held) {
            if (self) self->_recorder.StartGame(frame, held);
        });
    }
    // What a save that never reached its journal left (the start finished one that did).
    std::error_code ec;
    // While a journal exists, its temporaries may still be needed to finish the save, so they are
    // left alone.
    if (const fs::path folder = Folder(); !folder.empty() && !fs::exists(JournalPath(), ec)) RemoveStaleTemporariesIn(folder);
    _splitsFile = SplitsFile(SplitsPath());
    _splitsFile.Load(_book);
    if (_splitsPanel) _splitsPanel->SetActive(false);
    if (_inputPanel) _inputPanel->SetActive(false);
}

void SpeedrunManager::OnDestroy() {
    // A duplicate that OnCreate turned away must not unregister the handlers or clear the taps of
    // the manager in charge.
    if (Instance.get() != this) return;
    // Comes before the close, since resetting a run under way also sends a reset over the
    // LiveSplit link.
    ResetRun();
    _liveSplit.Close();
    EventManager::onGameStarted.Unregister(this, &SpeedrunManager::OnGameStarted);
    EventManager::onStageEndStarted.Unregister(this, &SpeedrunManager::OnStageEndStarted);
    // The engine may already be gone at shutdown, so it is asked for in the form that can return
    // null.
    if (Engine* engine = Engine::CurrentOrNull())
        if (InputService* input = engine->GetService<InputService>()) {
            input->SetEventTap({});
            input->SetGameStartTap({});
        }
    Instance = nullptr;
}

// Game time comes from the Main the run began with, not the current one, and reads 0 once that
// object is gone. Real time is the manager's own sum.
SplitTime SpeedrunManager::Now() const {
    const Main* main = _runMain.get();
    return {main ? static_cast<double>(main->_playtime) : 0.0, _realTime};
}

void SpeedrunManager::OnGameStarted() {
    // Must run before the assisted flag is worked out anew: ResetRun reads the old value to decide
    // whether the old run's reset is saved.
    if (_book.running()) ResetRun();
    if (_assistedRun) _book = _bookBeforeAssist;  // the last run was assisted: forget what it did
    // Taken before StartRun, so that the attempt this run adds can also be undone if the run turns
    // out to be assisted, even halfway through.
    _bookBeforeAssist = _book;
    _runMain = Main::Instance;
    _startStage = StageManager::s_resetStage;
    const StageManager* stages = StageManager::Instance.get();
    const int count = stages ? std::max<int>(1, static_cast<int>(stages->_stages.size())) : 1;
    std::vector<std::string> names;
    // With five stages and a start at index 2 the names are Stage 3, Stage 4 and Stage 5. A start
    // past the end is pulled back to the last stage, so there is at least one segment; EndRun
    // subtracts one from the split count and relies on that.
    for (int s = std::min(_startStage, count - 1); s < count; ++s) names.push_back(fmt::format("Stage {}", s + 1));
    AssistSpeed::s_percent = SpeedrunSettings::AssistSpeed();
    _assistedRun = AssistSpeed::s_percent < 100;
    AssistSpeed::s_runAssisted = _assistedRun;
    _book.StartRun(SplitBook::CategoryName(_startStage), names, Stamp());
    _segment = 0;
    _realTime = 0;
    // Only the ghost samples are dropped here. Recorded input and frames start again through the
    // game start tap, because they count from the game's first frame.
    _recorder.ClearGhost();
    // Needs the category that StartRun has just set.
    LoadGhost();
    _ghostIndex = 0;
    // LiveSplit holds the full run's splits: a practice run drives it only when the runner
    // asks, and then from the segment of the stage it starts at.
    if (_startStage == 0 || SpeedrunSettings::LiveSplitPractice()) _liveSplit.StartRun(_startStage);
}

void SpeedrunManager::OnStageEndStarted(int stage) {
    if (!_book.running()) return;
    // Stages are numbered over the whole game, splits from the run's start. In a three-segment run
    // begun at stage 2, stage 2 is index 0, stage 4 is index 2 and is left to EndRun, and stage 1
    // gives -1 and is ignored.
    const int index = stage - _startStage;
    // The last stage's split is the run's end.
    if (index < 0 || index + 1 >= static_cast<int>(_book.runSplits().size())) return;
    // When the book refuses the split, the segment and LiveSplit do not advance either, so the
    // three stay in step.
    if (!_book.Split(static_cast<size_t>(index), Now())) return;
    _segment = static_cast<size_t>(index) + 1;
    _liveSplit.Split(stage, Now().game);
}

// Called from OnLateUpdate after this frame's sample is stored, so the end frame is among the
// recorded ones. The caller has checked that a run is under way and that its Main still exists.
void SpeedrunManager::EndRun() {
    const size_t last = _book.runSplits().size() - 1;
    _book.Split(last, Now());
    _segment = last + 1;
    _liveSplit.Split(_startStage + static_cast<int>(last), Now().game);
    const RunEnd end{_recorder.GameFrame(Time::FrameCount()), _runMain->_playtime, PhysicsHash()};
    if (ReplayVerifier::s_active) ReplayVerifier::s_active->CheckEnd(end);
    // Copied before Finish, which can replace these times with the new run's; SaveRunEnd needs the
    // old ones if the save fails.
    std::vector<std::optional<SplitTime>> earlierBest;
    if (const SplitCategory* c = _book.FindCategory(_book.runCategory()))
        for (const SegmentRecord& s : c->segments) earlierBest.push_back(s.personalBest);
    const bool newBest = _book.Finish(Stamp());
    HideGhost();
    // Finish has already changed the book in memory. That stays visible on the panel until
    // OnGameStarted puts the earlier copy back.
    if (_assistedRun) return;  // nothing of an assisted run is kept
    SaveRunEnd(end, newBest, earlierBest);
}

// Does nothing without a run under way, so game start, update and destruction can all call it
// freely. An assisted run's reset changes the book in memory but is not saved.
void SpeedrunManager::ResetRun() {
    if (!_book.running()) return;
    _liveSplit.Reset();
    _book.Reset(Stamp());
    HideGhost();
    if (!_assistedRun) SaveBook();
}

void SpeedrunManager::SaveBook() { _splitsFile.Save(_book); }

// Puts replay files, splits and settings into one journaled commit, so they change together or not
// at all. There are three outcomes: in place; not committed, where the new best is undone in
// memory; and committed but not yet in place, which counts as saved.
void SpeedrunManager::SaveRunEnd(const RunEnd& end, bool personalBest,
                                 const std::vector<std::optional<SplitTime>>& earlierBest) {
    const std::string category = _book.runCategory();
    if (Folder().empty()) return;
    const uint64_t seed = Engine::Current().config().seed;
    std::vector<std::string> keys;
    if (const PlayerController* pc = PlayerController::Instance.get())
        for (const PlayerActionInfo& a : kPlayerActions) keys.emplace_back(KeyCodeName(pc->key(a.action)));
    RunFiles files;
    std::string error;
    // A recording that cannot be turned into files does not stop the save: the splits and settings
    // are still committed.
    const bool replayable = _recorder.Files(end, seed, Application::IsEditor(), keys, files, error);
    if (!replayable) Log::Warning("the run keeps no replay: {}", error);

    FileCommit commit(JournalPath());
    std::error_code ec;
    // Once one step has failed, the later ones do nothing. That keeps the first error for the log
    // and leads to the commit being skipped.
    auto stage = [&](const fs::path& stem, const char* extension, const std::string& text) {
        fs::path path = stem;
        return ec ? false : commit.Stage(path.replace_extension(extension), text, ec);
    };
    if (replayable) {
        // The "-last" files are written for any replayable run and the "-pb" files only for a new
        // best, so a best run stages six files and any other three.
        for (const bool pb : {false, true}) {
            if (pb && !personalBest) continue;
            const fs::path stem = RunStem(category, pb);
            stage(stem, ".replay", files.replay);
            stage(stem, ".verify", files.verify);
            stage(stem, ".ghost", files.ghost);
        }
    } else if (personalBest) {
        // The faster run has no files to keep: the older ones would name a run that is no longer the best.
        for (const char* extension : {".replay", ".verify", ".ghost"}) {
            fs::path path = RunStem(category, true);
            if (!ec) commit.Remove(path.replace_extension(extension));
        }
    }
    // The text is kept in an optional because the same test later decides whether the splits are
    // marked as saved.
    std::optional<std::string> splits = _splitsFile.PendingText(_book);
    if (splits && !ec) commit.Stage(_splitsFile.path(), *splits, ec);
    const std::optional<std::string> settings = Settings().PendingText();
    if (settings && !ec) commit.Stage(Settings().path(), *settings, ec);

    // If staging failed, Commit is not called at all and committed() is still false, which leads
    // to the undo branch.
    if (!ec && commit.Commit(ec)) {
        if (splits) _splitsFile.MarkSaved();
        if (settings) Settings().MarkSaved();
    } else if (!commit.committed()) {
        // Nothing changed on disk: what this run would have made the best goes back, so the
        // files kept, the splits and the best time stay one set. Its golds and counts are kept.
        Log::Error("the end of the run could not be saved ({}); the earlier personal best and best time stay",
                   ec.message());
        if (personalBest) {
            SplitCategory& c = _book.Category(category);
            // The earlier list is empty when the category was not found before Finish, so both
            // sizes bound the loop.
            for (size_t i = 0; i < c.segments.size() && i < earlierBest.size(); ++i)
                c.segments[i].personalBest = earlierBest[i];
        }
        if (Main* main = _runMain.get()) main->UndoRunRecord();
        // The restored book is then saved by itself, which gives the golds and counts another
        // chance to reach the disk.
        SaveBook();
        return;
    } else {
        Log::Error("the end of the run is saved but not yet in place ({}); the next start finishes it", ec.message());
        if (splits) _splitsFile.MarkSaved();
        if (settings) Settings().MarkSaved();
    }
    // Reached only when the commit stands. With the category set as well, LoadGhost finds the new
    // best in memory at the next start and does not read the file.
    if (personalBest && replayable) {
        _ghost = _recorder.ghost();
        _ghostCategory = category;
    }
}

void SpeedrunManager::LoadGhost() {
    const std::string& category = _book.runCategory();
    if (_ghostCategory == category) return;
    // Set before the file is tried, so a missing or unreadable ghost is not looked for again at
    // each restart of the same category.
    _ghostCategory = category;
    _ghost.clear();
    fs::path path = RunStem(category, true);
    std::error_code ec;
    // replace_extension changes the path itself, so the load below uses the .ghost name built
    // inside this condition.
    if (path.empty() || !fs::exists(path.replace_extension(".ghost"), ec)) return;
    std::string error;
    _ghost = RunRecorder::LoadGhost(path, error);
    if (!error.empty()) Log::Warning("no ghost this run: {}", error);
}

void SpeedrunManager::OnUpdate() {
    if (_book.running()) {
        // Unscaled time, so pauses and assist speed do not slow the real-time clock.
        _realTime += Time::UnscaledDeltaTime();
        // The game the run began in is gone: a full reset, a stage select or a quit.
        if (!_runMain || _runMain.get() != Main::Instance.get()) ResetRun();
    }
    if (SpeedrunSettings::LiveSplit()) {
        // Host and port are handed over each frame, so a change in the settings reaches the link
        // without a new run.
        _liveSplit.Configure(SpeedrunSettings::LiveSplitHost(), SpeedrunSettings::LiveSplitPort());
        _liveSplit.Update(Time::UnscaledDeltaTime());
        if (_book.running()) _liveSplit.RunTime(Now().game);
    } else {
        _liveSplit.Close();
    }
}

// One sample is recorded and at most one played per physics step, and both stop outside the Game
// state. That keeps the ghost at the pace of the run it came from.
void SpeedrunManager::OnFixedUpdate() {
    if (!_book.running() || !_runMain || _runMain->_state != Main::GameState::Game) return;
    RecordGhost();
    StepGhost();
}

// The order matters: the sample is stored first, the verifier checks that same sample, and only
// then may the run end. Samples are taken even when no run is under way, because a replay needs
// the game from its first frame.
void SpeedrunManager::OnLateUpdate() {
    const FrameSample sample{Time::UnscaledDeltaTime(), PhysicsHash()};
    _recorder.AddFrame(Time::FrameCount(), sample);
    if (ReplayVerifier::s_active) ReplayVerifier::s_active->CheckFrame(_recorder.GameFrame(Time::FrameCount()), sample);
    if (_book.running() && _runMain &&
        (_runMain->_state == Main::GameState::Ending || _runMain->_state == Main::GameState::Complete))
        EndRun();
    // Comes after EndRun, so a lower speed chosen in the final frame does not mark a finished run
    // as assisted.
    ApplyAssistSpeed();
    RefreshPanel();
    RefreshInputDisplay();
}

void SpeedrunManager::RecordGhost() {
    const PlayerController* pc = PlayerController::Instance.get();
    // A step without a knight or sword adds no sample, so the ghost's length counts recorded
    // steps, not elapsed time.
    if (!pc || !pc->_playerActor || !pc->_sword) return;
    const Transform& knight = pc->_playerActor->transform();
    const Transform& sword = pc->_sword->transform();
    GhostSample g;
    g.segment = static_cast<int>(_segment);
    g.x = knight.position().x;
    g.y = knight.position().y;
    g.swordX = sword.position().x;
    g.swordY = sword.position().y;
    g.swordDegrees = EulerFromQuat(sword.rotation()).z;
    // The length doubles as the index into the sword's sprites when StepGhost plays the sample
    // back.
    g.form = pc->_sword->length();
    const float turn = EulerFromQuat(knight.rotation()).y;
    g.flip = turn > 90 && turn < 270;
    // The inequality acts as an exclusive or: a knight turned 180 degrees with an unflipped sprite
    // faces the other way, while one both turned and flipped looks as it did at first.
    if (const SpriteRenderer* look = pc->_playerActor->gameObject().GetComponent<SpriteRenderer>())
        g.flip = g.flip != look->flipX();
    _recorder.AddGhost(g);
}

// Makes the ghost when it is first needed. Each half is tested separately, so if one is lost only
// that one is made again.
void SpeedrunManager::EnsureGhostObjects() {
    if (_ghostKnight && _ghostSword) return;
    const PlayerController* pc = PlayerController::Instance.get();
    if (!pc || !pc->_playerActor || !pc->_sword) return;
    Engine& engine = Engine::Current();
    const SpriteRenderer* knightLook = pc->_playerActor->gameObject().GetComponent<SpriteRenderer>();
    if (!_ghostKnight) {
        GameObject* o = engine.CreateObject("Ghost knight", &transform());
        auto* r = o->AddComponent<SpriteRenderer>();
        if (knightLook) {
            r->SetSprite(knightLook->spriteAsset());
            // With the knight at order 10, the ghost knight gets 7 and its sword 8: both lie
            // behind the real knight, with the sword over the ghost's body.
            r->SetOrderInLayer(knightLook->orderInLayer() - 3);
        }
        r->SetColor(_ghostColor);
        _ghostKnight = o;
    }
    if (!_ghostSword) {
        GameObject* o = engine.CreateObject("Ghost sword", &transform());
        auto* r = o->AddComponent<SpriteRenderer>();
        r->SetOrderInLayer(knightLook ? knightLook->orderInLayer() - 2 : 0);
        r->SetColor(_ghostColor);
        _ghostSword = o;
        // The new renderer has no sprite yet. A value that no valid sprite index matches makes
        // StepGhost assign one at the next valid sample.
        _ghostForm = -1;
    }
}

void SpeedrunManager::StepGhost() {
    if (!SpeedrunSettings::Ghost() || _ghost.empty() || _ghostCategory != _book.runCategory()) {
        HideGhost();
        return;
    }
    // Each stage's ghost starts with the stage: it comes back to the start with the knight.
    while (_ghostIndex < _ghost.size() && _ghost[_ghostIndex].segment < static_cast<int>(_segment)) ++_ghostIndex;
    // If the ghost took 340 steps for a segment and the knight 300, the loop skips the 40 left
    // over. If the ghost was faster, its next sample belongs to a later segment, so it hides and
    // the index waits there until the knight catches up.
    if (_ghostIndex >= _ghost.size() || _ghost[_ghostIndex].segment != static_cast<int>(_segment)) {
        HideGhost();
        return;
    }
    EnsureGhostObjects();
    if (!_ghostKnight || !_ghostSword) return;
    const GhostSample& g = _ghost[_ghostIndex++];
    _ghostKnight->SetActive(true);
    _ghostSword->SetActive(true);
    _ghostKnight->transform().SetPosition({g.x, g.y, 0});
    if (auto* r = _ghostKnight->GetComponent<SpriteRenderer>()) r->SetFlipX(g.flip);
    _ghostSword->transform().SetPosition({g.swordX, g.swordY, 0});
    _ghostSword->transform().SetRotation(QuatFromEuler({0, 0, g.swordDegrees}));
    // The sprite is set only when the form changes. A form outside the sprite list keeps the
    // current sprite and is still remembered, so it is not tried again each step.
    if (g.form != _ghostForm) {
        const PlayerController* pc = PlayerController::Instance.get();
        const Sword* sword = pc ? pc->_sword.get() : nullptr;
        if (sword && g.form >= 0 && g.form < static_cast<int>(sword->_swordSprites.size()))
            if (auto* r = _ghostSword->GetComponent<SpriteRenderer>()) r->SetSprite(sword->_swordSprites[static_cast<size_t>(g.form)]);
        _ghostForm = g.form;
    }
}

// Leaves the playback index alone, so a hidden ghost can appear again at the next segment.
void SpeedrunManager::HideGhost() {
    if (_ghostKnight) _ghostKnight->SetActive(false);
    if (_ghostSword) _ghostSword->SetActive(false);
}

// At 80 percent a scale of 1 becomes 0.8. If the setting then drops to 60, the current 0.8 equals
// the scale applied last and becomes 0.6, whereas a scale of 0.3 set elsewhere is left as it is.
void SpeedrunManager::ApplyAssistSpeed() {
    const int percent = SpeedrunSettings::AssistSpeed();
    AssistSpeed::s_percent = percent;
    const float target = static_cast<float>(percent) / 100.0f;
    const float scale = Time::TimeScale();
    const bool paused = PauseButtonUI::Instance && PauseButtonUI::Instance->_isPaused;
    // Only over full speed or our own earlier choice: a pause or anything else that stops time wins.
    if (!paused && scale > 0 && scale != target && (scale == 1 || scale == _appliedScale)) Time::SetTimeScale(target);
    _appliedScale = target;
    // Even one frame below full speed marks the run for good: going back to 100 does not clear the
    // flag, which is worked out afresh at the next game start.
    if (_book.running() && percent < 100) _assistedRun = AssistSpeed::s_runAssisted = true;
}

std::string SpeedrunManager::PanelText() const { return _panelText; }

void SpeedrunManager::RefreshPanel() {
    const Main* main = Main::Instance.get();
    const bool playing = main && (main->_state == Main::GameState::Game || main->_state == Main::GameState::Ending ||
                                  main->_state == Main::GameState::Complete);
    const bool on = SpeedrunSettings::SplitsPanel() && playing;
    if (_splitsPanel && _splitsPanel->activeSelf() != on) _splitsPanel->SetActive(on);
    if (!on) return;
    // Before the first run the book has no category, so the panel shows the one the current start
    // stage would give.
    const std::string category =
        _book.runCategory().empty() ? SplitBook::CategoryName(StageManager::s_resetStage) : _book.runCategory();
    const SplitCategory* c = _book.FindCategory(category);
    std::string text = fmt::format("<color={}>{}</color><br><size=80%>Attempts {}<pos=52%>Completed {}</size>", kTitleInk,
                                   category, c ? c->attemptCount : 0, c ? c->completedCount : 0);
    if (c) {
        const auto& run = _book.runSplits();
        for (size_t i = 0; i < c->segments.size(); ++i) {
            const SegmentRecord& s = c->segments[i];
            text += "<br>" + s.name + "<pos=44%>";
            // The run's splits are used only if they belong to the category shown and reach this
            // segment.
            const RunSplit* split = i < run.size() && _book.runCategory() == category ? &run[i] : nullptr;
            if (split && split->time) {
                const std::string hex = SplitColorHex(split->color);
                const std::string delta = split->delta ? PanelDelta(*split->delta) : "";
                // The split's colour goes on the difference when there is one, and otherwise on
                // the time itself, so it appears once per row.
                if (!hex.empty() && !delta.empty()) text += fmt::format("<color={}>{}</color>", hex, delta);
                else text += delta;
                text += "<pos=72%>";
                if (!hex.empty() && delta.empty()) text += fmt::format("<color={}>{}</color>", hex, PanelTime(split->time->game));
                else text += PanelTime(split->time->game);
            } else {
                // A segment without a split yet shows the personal best as a dim target, or a dash
                // if there is none.
                text += fmt::format("<pos=72%><color={}>{}</color>", kDimInk, s.personalBest ? PanelTime(s.personalBest->game) : "-");
            }
        }
        const std::optional<double> sob = c->SumOfBest();
        text += fmt::format("<br><size=80%>Sum of best<pos=72%>{}</size>", sob ? PanelTime(*sob) : "-");
    }
    if (_assistedRun)
        text += fmt::format("<br><color=#FFD400><size=80%>Assisted run at {} %: nothing is kept</size></color>", AssistSpeed::s_percent);
    // Unchanged text ends the refresh here, so the label and the panel's height are not set every
    // frame.
    if (text == _panelText) return;
    _panelText = text;
    if (_splitsText) _splitsText->SetText(text);
    if (RectTransform* rect = _splitsPanel ? _splitsPanel->GetComponent<RectTransform>() : nullptr) {
        // Rows are the line breaks plus one. Four segments give title, attempts, four splits and
        // the sum, so seven rows and a height of 18 + 7 * 19 = 151. An assisted run adds one more.
        size_t rows = 1;
        for (size_t at = text.find("<br>"); at != std::string::npos; at = text.find("<br>", at + 4)) ++rows;
        rect->sizeDelta.y = kPanelPadding + kPanelRow * static_cast<float>(rows);
    }
}

// Captions go by position, so the keys must come in the order of kPlayerActions. The second key of
// a pair has an empty caption and follows its partner directly. A key without an entry in the held
// list is drawn as not pressed.
std::string SpeedrunManager::InputText(const std::vector<std::string>& keys, const std::vector<bool>& held) {
    static constexpr const char* kCaptions[] = {"Walk", "", "Sword", "", "Checkpoint", "Restart"};
    std::string text;
    for (size_t i = 0; i < keys.size(); ++i) {
        const char* caption = i < std::size(kCaptions) ? kCaptions[i] : "";
        if (*caption) text += fmt::format("{}<color={}><size=70%>{}</size></color> ", i ? "   " : "", kDimInk, caption);
        const bool on = i < held.size() && held[i];
        text += fmt::format("<color={}>[{}]</color> ", on ? "#FFD400" : "#5E544A", keys[i]);
    }
    return text;
}

void SpeedrunManager::RefreshInputDisplay() {
    const bool on = SpeedrunSettings::InputDisplay();
    if (_inputPanel && _inputPanel->activeSelf() != on) _inputPanel->SetActive(on);
    const PlayerController* pc = PlayerController::Instance.get();
    if (!on || !pc || !_inputText) return;
    std::vector<std::string> keys;
    std::vector<bool> held;
    for (const PlayerActionInfo& a : kPlayerActions) {
        const KeyCode k = pc->key(a.action);
        keys.push_back(KeyLabel(k));
        held.push_back(Input::GetKey(k));
    }
    std::string text = InputText(keys, held);
    // Compared with the label's own text, so the label is set only when a key or a binding has
    // changed.
    if (text != _inputText->text()) _inputText->SetText(std::move(text));
}

// These setters only store the choice. The update methods read the settings each time they run, so
// nothing else has to be told.
void SpeedrunManager::SetSplitsPanel(bool on) { SpeedrunSettings::SetSplitsPanel(on); }
void SpeedrunManager::SetGhost(bool on) { SpeedrunSettings::SetGhost(on); }
void SpeedrunManager::SetInputDisplay(bool on) { SpeedrunSettings::SetInputDisplay(on); }
// Also affects a run already under way: ApplyAssistSpeed marks it as assisted as soon as it reads
// a value below 100.
void SpeedrunManager::SetAssistSpeed(int percent) { SpeedrunSettings::SetAssistSpeed(percent); }
void SpeedrunManager::SetLiveSplit(bool on) { SpeedrunSettings::SetLiveSplit(on); }
void SpeedrunManager::SetLiveSplitPractice(bool on) { SpeedrunSettings::SetLiveSplitPractice(on); }

// Exports the book in memory, unlike ExportStoredSplits, which reads the saved file. The file name
// is fixed, so repeated exports go to the same path.
void SpeedrunManager::ExportSplits() {
    const fs::path folder = Folder();
    const SplitCategory* full = _book.FindCategory(SplitBook::kFullRun);
    if (folder.empty() || !full) {
        Log::Warning("no full-run splits to export yet");
        return;
    }
    std::string error;
    const fs::path out = folder / "hinge_knight_full_run.lss";
    if (LssExport::Write(*full, out, error)) Log::Info("wrote the splits to {}", out.string());
    else Log::Error("{}", error);
}

}  // namespace hk
