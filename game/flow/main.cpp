/*
 * Drives the game from title to restart with a state machine stepped in OnUpdate, which also
 * decides whether entities get their update that frame. A level change runs as a routine: the old
 * level is unloaded, listeners are told, the next is loaded additively, and OnSceneLoaded notes
 * its handle for the following unload. Transitions first cover the screen and raise two flags,
 * which the load's end or its failure lowers again. The end of a run freezes the timer, then
 * unlocks achievements and records the best time from it. The label functions build their text
 * from the same timer, lap and option fields.
 */
#include "game/flow/main.h"

#include "game/camera/camera_controller.h"
#include "game/flow/achievement_manager.h"
#include "game/flow/constant_data.h"
#include "game/flow/stage_manager.h"
#include "game/entities/base_entity.h"
#include "game/player/player_actor.h"
#include "game/player/player_controller.h"
#include "game/events/event_manager.h"
#include "game/speedrun/assist_speed.h"
#include "game/ui/base_ui.h"
#include "game/ui/fader.h"
#include "game/ui/text_ui.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/data/scene_manager.h"
#include "platform/data/type_registry.h"
#include "platform/input/input.h"
#include "platform/publisher/publisher_service.h"
#include "platform/publisher/publisher_shell.h"
#include "platform/settings/settings_store.h"
#include "platform/text/composite_format.h"
#include "platform/tween/tween_service.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace hk {

void SceneField::RegisterType(TypeRegistry& r) {
    r.Record<SceneField>("SceneField")
        .Field("_sceneAsset", &SceneField::_sceneAsset)
        .Field("_scenePath", &SceneField::_scenePath)
        .Field("_sceneName", &SceneField::_sceneName);
}

void Main::RegisterType(TypeRegistry& r) {
    r.Enum<GameState>("GameState")
        .Value("Loading", GameState::Loading)
        .Value("Title", GameState::Title)
        .Value("Game", GameState::Game)
        .Value("Ending", GameState::Ending)
        .Value("Complete", GameState::Complete)
        .Value("Restarting", GameState::Restarting);
    // TransitionToScene is overloaded, so the cast picks the build-index version for the
    // operation; the version with an entry point is not registered.
    r.Component<Main>("Main")
        .Field("_titleScreen", &Main::_titleScreen)
        .Field("_startLabel", &Main::_startLabel)
        .Field("_gameHUD", &Main::_gameHUD)
        .Field("_winScreen", &Main::_winScreen)
        .Field("_gameStartSfcVolume", &Main::_gameStartSfcVolume)
        .Field("_gameStartSfx", &Main::_gameStartSfx)
        .Field("_winSfxVolume", &Main::_winSfxVolume)
        .Field("_winSfx", &Main::_winSfx)
        .Field("_startingScene", &Main::_startingScene)
        .Field("_transitionFadeTime", &Main::_transitionFadeTime)
        .Field("_entryPointId", &Main::_entryPointId)
        .Field("_camController", &Main::_camController)
        .Field("_state", &Main::_state)
        .Field("_playtime", &Main::_playtime)
        .Field("Menu", &Main::Menu)
        .Field("_websiteAddress", &Main::_websiteAddress)
        .Operation("StartGame", &Main::StartGame)
        .Operation("EndGame", &Main::EndGame)
        .Operation("CompleteGame", &Main::CompleteGame)
        .Operation("LoadScene", &Main::LoadScene)
        .Operation("TransitionToScene", static_cast<void (Main::*)(int)>(&Main::TransitionToScene))
        .Operation("SaveShowMilliseconds", &Main::SaveShowMilliseconds)
        .Operation("SaveShowBestTimeSetting", &Main::SaveShowBestTimeSetting)
        .Operation("SaveShowLaps", &Main::SaveShowLaps)
        .Operation("ResetPlayerPrefs", &Main::ResetPlayerPrefs)
        .Operation("OnClickAgree", &Main::OnClickAgree)
        .Operation("OnClickRefuse", &Main::OnClickRefuse)
        .Operation("OnClickYinsi", &Main::OnClickYinsi)
        .Operation("OnClickMore", &Main::OnClickMore)
        .Operation("OnClickLianxi", &Main::OnClickLianxi);
}

void Main::OnCreate() {
    // A second Main removes itself and returns before it subscribes or registers anything, so the
    // surviving one keeps its state and is the only one to handle scene loads.
    if (Instance) {
        GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    gameObject().SetSurvivesLoads();
    if (SceneManager* scenes = SceneManager::Find())
        scenes->SubscribeLoaded(*this, [this](SceneHandle scene, LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
    if (_gameHUD) _gameHUD->Hide(true);
    if (Menu) Menu->SetActive(true);
    GameplayUtils::s_websiteAddress = _websiteAddress;
    // These names must match the strings OnClickAgree and EnterGame pass to CallLater and
    // CallRepeating.
    RegisterTimedCall("EnterGame", [this] { EnterGame(); });
    RegisterTimedCall("ShowAds", [this] { ShowAds(); });
    ConstantData::AgreeString = PublisherService::Get().ConsentNotice();
}

void Main::OnStart() {
    if (CameraController* cam = _camController.get())
        if (PlayerController* pc = PlayerController::Instance.get()) cam->_followTarget = pc->_playerActor;
    // A build index set in s_sceneToLoad wins over _startingScene; being static, it still holds
    // after a restart has replaced this Main. Neither path raises _loading or _uncoverOnLoad, so
    // the opening fade is started below instead of by OnSceneLoaded.
    if (s_sceneToLoad != 0) StartRoutine(HandleSceneTransition(s_sceneToLoad));
    else if (!_startingScene.ScenePath().empty()) StartRoutine(HandleSceneTransition(_startingScene.ScenePath()));
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayTitle(1);
    if (Fader* fader = Fader::Instance.get()) fader->FadeIn(1, 0, nullptr);
    RestoreSettings();
}

// Keeps the handle and index that UnloadThenLoad needs to remove this level later. The uncover
// flag is lowered before the routine starts, so one transition uncovers the screen once and a
// later plain LoadScene does not fade.
void Main::OnSceneLoaded(SceneHandle scene, LoadSceneMode) {
    _loadedScene = scene;
    _loadedSceneIndex = scene.buildIndex();
    _loading = false;
    if (_uncoverOnLoad) {
        _uncoverOnLoad = false;
        StartRoutine(UncoverAfterTransition());
    }
}

Routine Main::UncoverAfterTransition() {
    co_await WaitForNextFrame();
    if (Fader* fader = Fader::Instance.get()) fader->FadeIn(_transitionFadeTime, 0, nullptr);
}

// Indexing matters here: an entity added during a step may make the list reallocate, which would
// invalidate iterators.
void Main::EntityPass(void (*step)(BaseEntity&)) {
    // By position, re-reading the length: entities made during the pass are stepped in it.
    auto& list = BaseEntity::s_allEntities;
    for (size_t i = 0; i < list.size(); ++i) step(*list[i]);
}

// Entity updates are held back in Title and Complete, and run in the other states. The press that
// starts the game still counts as a Title frame, so entities get their first update of the run on
// the next one.
void Main::OnUpdate() {
    bool entities = true;
    switch (_state) {
        case GameState::Loading:
            // The timer starts at 1, so the title accepts presses only after about a second.
            _initWaitTimer -= Time::DeltaTime();
            if (_initWaitTimer <= 0) _state = GameState::Title;
            break;
        case GameState::Title:
            entities = false;
            if ((Input::AnyKeyDown() || Input::GetMouseButtonDown(0)) && !PressTakenByShell()) StartGame();
            break;
        case GameState::Game:
            // Time is added in this state alone, so leaving Game freezes both clocks.
            // _totalLapTime is static and carries on through restarts that keep the laps, while
            // _playtime begins at 0 with each new Main.
            _playtime += Time::DeltaTime();
            _totalLapTime += Time::DeltaTime();
            break;
        case GameState::Ending:
        case GameState::Restarting: break;
        case GameState::Complete:
            entities = false;
            if (Input::GetMouseButtonDown(0) && !PressTakenByShell()) {
                // The state changes before the fade begins, so another click during it cannot
                // queue a second restart. The callback captures nothing because RestartGame
                // destroys this Main.
                _state = GameState::Restarting;
                if (Fader* fader = Fader::Instance.get()) fader->FadeOut(1, 0.5f, [] { GameplayUtils::RestartGame(false); });
            }
            break;
    }
    if (entities) EntityPass([](BaseEntity& e) { e.TriggerUpdate(); });
}

// Unlike OnUpdate, the fixed and late passes ignore _state and reach entities on the title and
// completion screens too.
void Main::OnFixedUpdate() { EntityPass([](BaseEntity& e) { e.TriggerFixedUpdate(); }); }

void Main::OnLateUpdate() { EntityPass([](BaseEntity& e) { e.TriggerLateUpdate(); }); }

// The event goes out last, so its listeners already find the state at Game and the player's
// control allowed.
void Main::StartGame() {
    if (_titleScreen) _titleScreen->Hide(false);
    if (_gameHUD) _gameHUD->Show(false);
    if (_startLabel) _startLabel->FadeOut(0.5f, 0, nullptr);
    _state = GameState::Game;
    _gameStartedFrame = Time::FrameCount();
    if (PlayerController* pc = PlayerController::Instance.get()) pc->_allowControl = true;
    if (AudioManager* audio = AudioManager::Instance.get()) audio->PlayOneShot(_gameStartSfx, _gameStartSfcVolume);
    EventManager::onGameStarted.Dispatch();
}

bool Main::gameStartedThisFrame() const { return _gameStartedFrame == Time::FrameCount(); }

// Ending is set first, which stops the timer; the achievements and the record then judge the same
// final _playtime. The win screen appears in the covered callback, or at once when there is no
// fader.
void Main::EndGame() {
    _state = GameState::Ending;
    if (_gameHUD) _gameHUD->Hide(false);
    UnlockTimeAchievements();
    RecordRunEnd();
    // The callback can run a second later, so it holds a Ref and checks it in case this Main has
    // been destroyed by then.
    Ref<Main> self(this);
    auto covered = [self] {
        if (!self) return;
        if (self->_winScreen) self->_winScreen->SetActive(true);
        if (AudioManager* audio = AudioManager::Instance.get()) {
            audio->PlayOneShot(self->_winSfx, self->_winSfxVolume);
            audio->CrossFadeMusic({}, 1, 1);
        }
    };
    if (Fader* fader = Fader::Instance.get()) fader->CrossFade(1, 0, 1, covered, 0, nullptr);
    else covered();
}

void Main::CompleteGame() {
    _state = GameState::Complete;
    if (_lapCount < INT32_MAX) _lapCount += 1;  // a count stops at its largest, never wraps
}

// _loading is raised before the fade, so _isLoading covers the fade as well as the load. The entry
// point is left as it was; the overload taking a name sets it.
void Main::TransitionToScene(int sceneIndex) {
    _loading = true;
    _uncoverOnLoad = true;
    Ref<Main> self(this);
    auto then = [self, sceneIndex] {
        if (self) self->StartRoutine(self->HandleSceneTransition(sceneIndex));
    };
    if (Fader* fader = Fader::Instance.get()) fader->FadeOut(_transitionFadeTime, 0, then);
    else then();
}

void Main::TransitionToScene(const std::string& scene, int entryPointId) {
    _entryPointId = entryPointId;
    _loading = true;
    _uncoverOnLoad = true;
    Ref<Main> self(this);
    // The name is copied into the callback because the caller's string may be gone by the time the
    // fade ends.
    auto then = [self, scene] {
        if (self) self->LoadScene(scene);
    };
    if (Fader* fader = Fader::Instance.get()) fader->FadeOut(_transitionFadeTime, 0, then);
    else then();
}

void Main::LoadScene(const std::string& scene) { StartRoutine(HandleSceneTransition(scene)); }

Routine Main::HandleSceneTransition(int sceneIndex) { return UnloadThenLoad(sceneIndex, {}); }

// An index of -1 tells UnloadThenLoad to go by name. The string is passed by value because the
// routine suspends and would outlive a reference to the caller's argument.
Routine Main::HandleSceneTransition(std::string sceneName) { return UnloadThenLoad(-1, std::move(sceneName)); }

Routine Main::UnloadThenLoad(int sceneIndex, std::string sceneName) {
    SceneManager* scenes = SceneManager::Find();
    if (!scenes) co_return;
    // Index 0 stands for no level to unload, as at the first start, when _loadedScene has not been
    // set yet.
    if (_loadedSceneIndex != 0) {
        auto unload = scenes->UnloadSceneAsync(_loadedScene);
        auto unloaded = [unload] { return unload->isDone(); };
        // Waiting here keeps two levels from being loaded together, and means onSceneChanged
        // reaches its listeners after the old level is gone and before the new one is requested.
        co_await WaitUntil(unloaded);
    }
    EventManager::onSceneChanged.Dispatch();
    std::shared_ptr<const SceneOperation> load;
    if (sceneIndex >= 0) load = scenes->LoadSceneAsync(sceneIndex, LoadSceneMode::Additive);
    else load = scenes->LoadSceneAsync(sceneName, LoadSceneMode::Additive);
    auto loaded = [load] { return load->isDone(); };
    co_await WaitUntil(loaded);
    if (load->failed()) {
        // A level naming a scene we do not have must not leave the player stuck behind a
        // covered screen with the controls blocked.
        Log::Error("{}", load->error());
        // Both flags are lowered here as OnSceneLoaded does for a load that succeeds. A plain
        // LoadScene never raised _uncoverOnLoad, so its failure starts no fade.
        _loading = false;
        if (_uncoverOnLoad) {
            _uncoverOnLoad = false;
            if (Fader* fader = Fader::Instance.get()) fader->FadeIn(_transitionFadeTime, 0, nullptr);
        }
    }
}

void Main::RestoreSettings() {
    SettingsStore& s = Settings();
    // With no stored value, thousandths and the lap counter are off and the best time is shown.
    _showMilliseconds = s.GetInt(MILLISECONDS_KEY, 0) == 1;
    _showBestTime = s.GetInt(BEST_TIME_SETTING_KEY, 1) == 1;
    // The finite test below is needed beside the range tests, since comparisons with NaN are false
    // and would let it through. A refused value becomes 0, the mark for no record, in memory only;
    // the store keeps it until something overwrites or erases it.
    _bestTime = s.GetFloat(BEST_TIME_VALUE_KEY, 0);
    // A stored record no run could have set (damaged or edited) is no record at all.
    if (!std::isfinite(_bestTime) || _bestTime < 0 || _bestTime > kLongestRecord) {
        Log::Warning("{}: {} {} is no run's time; there is no record", s.path().string(), BEST_TIME_VALUE_KEY, _bestTime);
        _bestTime = 0;
    }
    _showLapCounter = s.GetInt(LAP_COUNTER_KEY, 0) == 1;
}

namespace {
// Digits are collected from the last to the first, then written out backwards, padded with zeros
// to minDigits: 5 with three digits gives 005. The buffer holds 24, more than a 64-bit value
// needs, so minDigits must not exceed that.
void AppendInt(std::string& out, int64_t value, int minDigits = 1) {
    char digits[24];
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive value
    // does not fit the signed type.
    uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0 || n < minDigits);
    if (negative) out += '-';
    while (n > 0) out += digits[--n];
}
}  // namespace

// Written into the caller's string, whose capacity is reused: the HUD rewrites the timer
// every time its text changes, every frame with thousandths shown.
void Main::AppendTimeString(std::string& out, float time) const {
    // Rounded to what is shown first, then split: rounding the seconds alone made 59.9996 s "0:60.000".
    const auto floorDiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    if (_showMilliseconds) {
        // The product is taken in double so that scaling a float time does not add another
        // rounding before llround.
        const auto ms = static_cast<int64_t>(std::llround(static_cast<double>(time) * 1000.0));
        const int64_t minutes = floorDiv(ms, 60000);
        // Flooring the minutes keeps this remainder non-negative even for a negative time: -0.5 s
        // is -500 ms, which gives minute -1 and 59500 left, shown as -1:59.500.
        const int64_t rest = ms - minutes * 60000;  // 0 .. 59999
        AppendInt(out, minutes);
        out += ':';
        AppendInt(out, rest / 1000, 2);
        out += '.';
        AppendInt(out, rest % 1000, 3);
        return;
    }
    // Whole seconds are cut down, never rounded up: 125.9 s becomes 125, then 2 minutes and 5
    // seconds, shown as 2:05.
    const auto whole = static_cast<int64_t>(std::floor(static_cast<double>(time)));
    const int64_t minutes = floorDiv(whole, 60);
    AppendInt(out, minutes);
    out += ':';
    AppendInt(out, whole - minutes * 60, 2);
}

std::string Main::GetTimeString(float time) const {
    std::string out;
    AppendTimeString(out, time);
    return out;
}

void Main::AppendLapCounter(std::string& out) const {
    if (!_showLapCounter) return;
    const bool ending = _state == GameState::Ending || _state == GameState::Complete;
    out += ending ? "<br><size=40%>" : "<pos=35%>";
    out += "Lap: ";
    // _lapCount holds completed laps, so 2 shows as lap 3. Widening before the addition keeps a
    // count at its int limit from overflowing.
    AppendInt(out, static_cast<int64_t>(_lapCount) + 1);
    out += " - Total: ";
    AppendTimeString(out, _totalLapTime);
}

std::string Main::GetLapCounter() const {
    std::string out;
    AppendLapCounter(out);
    return out;
}

void Main::WritePlaytime(std::string& out) const {
    const bool ending = _state == GameState::Ending || _state == GameState::Complete;
    out.clear();
    out += ending ? "<size=70%>" : "<size=100%>";
    // Stage indexes start at 0 and the label counts from 1, so a reset stage of 2 shows as (3);
    // stage 0 gets no prefix.
    if (StageManager::s_resetStage != 0) {
        out += "<color=#FFFF00>(";
        AppendInt(out, static_cast<int64_t>(StageManager::s_resetStage) + 1);
        out += ") ";
    }
    AppendTimeString(out, _playtime);
    out += "</size>";
    AppendLapCounter(out);
}

std::string Main::GetPlaytime() const {
    std::string out;
    WritePlaytime(out);
    return out;
}

std::string Main::GetBestTime() const { return _bestTime <= 0 ? NO_RECORD_TEXT : GetTimeString(_bestTime); }

void Main::SaveShowMilliseconds(bool show) {
    _showMilliseconds = show;
    Settings().SetInt(MILLISECONDS_KEY, show ? 1 : 0);
    Settings().Flush();
}

void Main::SaveShowBestTimeSetting(bool show) {
    _showBestTime = show;
    Settings().SetInt(BEST_TIME_SETTING_KEY, show ? 1 : 0);
    Settings().Flush();
}

void Main::SaveShowLaps(bool show) {
    _showLapCounter = show;
    Settings().SetInt(LAP_COUNTER_KEY, show ? 1 : 0);
    Settings().Flush();
}

// A best time of 0 means none, so the first run is taken whatever its length. With a best of 200,
// a run of 199.5 replaces it and one of exactly 200 does not. The store is changed without a
// flush, which is left to the caller.
bool Main::TakeBestTime() {
    if (_bestTime > 0 && _playtime >= _bestTime) return false;
    _bestTime = _playtime;
    Settings().SetFloat(BEST_TIME_VALUE_KEY, _bestTime);
    return true;
}

bool Main::SaveBestTime() {
    if (!TakeBestTime()) return false;
    Settings().Flush();
    return true;
}

// Where the completion screen used to save it: a kill or an exit in the second before that
// screen came up lost a record the splits already held.
void Main::RecordRunEnd() {
    // The flag is not lowered again in this Main; a restart brings a new one with a fresh
    // _runRecord.
    if (_runRecord.done) return;
    _runRecord.done = true;
    // Noted before TakeBestTime can overwrite it, and before the practice and assist exit, so
    // GetPreviousBestTime is right for those runs too.
    _runRecord.previousBest = _bestTime;
    if (StageManager::s_isPractice() || AssistSpeed::RunAssisted()) return;
    // This must be asked before TakeBestTime writes the key, or UndoRunRecord could not tell a
    // first record from a replaced one.
    _hadStoredBest = Settings().HasKey(BEST_TIME_VALUE_KEY);
    _runRecord.saved = TakeBestTime();
    // After every after-frame step: the speedrun layer saves the record with its own files.
    if (_runRecord.saved) StartRoutine(FlushAtEndOfFrame());
}

Routine Main::FlushAtEndOfFrame() {
    co_await WaitForEndOfFrame();
    Settings().Flush();
}

std::string Main::GetPreviousBestTime() const {
    return _runRecord.previousBest <= 0 ? NO_RECORD_TEXT : GetTimeString(_runRecord.previousBest);
}

// Acts once, and only on a record this run set. Deleting the key when none was stored before
// returns the store to having no entry instead of leaving a 0 there. Nothing is flushed here.
void Main::UndoRunRecord() {
    if (!_runRecord.saved) return;
    _runRecord.saved = false;
    _bestTime = _runRecord.previousBest;
    if (_hadStoredBest) Settings().SetFloat(BEST_TIME_VALUE_KEY, _bestTime);
    else Settings().DeleteKey(BEST_TIME_VALUE_KEY);
}

void Main::ResetPlayerPrefs() {
    _bestTime = 0;
    Settings().DeleteAll();
    Settings().Flush();
}

void Main::OnClickAgree() {
    Log::Info("同意");
    CallLater("EnterGame", ENTER_GAME_DELAY);
}

void Main::OnClickRefuse() { Log::Info("拒绝"); }

void Main::OnClickYinsi() { PublisherService::Get().ShowPrivacyPolicy(); }

void Main::OnClickMore() { PublisherService::Get().ShowMoreGames(); }

void Main::OnClickLianxi() { PublisherService::Get().ShowCustomerService(); }

void Main::EnterGame() {
    if (Menu) Menu->SetActive(true);
    PublisherService::Get().ShowInterstitialAd();
    // The interval serves as the first delay too, so after the ad shown just above, the next ones
    // are asked for at 45 and 90 seconds.
    CallRepeating("ShowAds", ADS_INTERVAL, ADS_INTERVAL);
}

void Main::ShowAds() { PublisherService::Get().ShowInterstitialAd(); }

// Without a shell the answer is false, and the title and completion screens act on the press
// themselves.
bool Main::PressTakenByShell() {
    const PublisherShell* shell = PublisherShell::Instance.get();
    return shell && shell->TookPointerPress();
}

// The limits are in seconds, inclusive and tested independently, so a fast run earns the slower
// ones as well: 200 s unlocks those for 600, 300, 240 and 210 but not 180.
void Main::UnlockTimeAchievements() {
    AchievementManager* achievements = AchievementManager::Instance.get();
    if (!achievements) return;
    if (_playtime <= 600) achievements->UnlockAchievement(AchievementId::TIME_SUB_10);
    if (_playtime <= 300) achievements->UnlockAchievement(AchievementId::TIME_SUB_5);
    if (_playtime <= 240) achievements->UnlockAchievement(AchievementId::TIME_SUB_4);
    if (_playtime <= 210) achievements->UnlockAchievement(AchievementId::TIME_SUB_3_30);
    if (_playtime <= 180) achievements->UnlockAchievement(AchievementId::TIME_SUB_3);
}

}  // namespace hk
