#pragma once
// The single object that owns the order of play: the game states, the run timer, the
// loading of level scenes, and the three passes that drive every entity.

#include "game/audio/audio_manager.h"
#include "game/flow/gameplay_utils.h"
#include "game/flow/scene_field.h"
#include "platform/core/behaviour.h"
#include "platform/core/ref.h"
#include "platform/data/scene_handle.h"

#include <string>

namespace hk {

class BaseUI;
class CameraController;
class TextUI;
class TypeRegistry;
enum class LoadSceneMode;

class Main : public Behaviour {
public:
    enum class GameState { Loading = 0, Title = 1, Game = 2, Ending = 3, Complete = 4, Restarting = 5 };

    static inline Ref<Main> Instance;
    /// Build index of the level scene to load first; 0 loads `_startingScene`. Outlives restarts.
    static inline int s_sceneToLoad = 0;
    static inline int _lapCount = 0;
    static inline float _totalLapTime = 0;
    static inline const std::string MILLISECONDS_KEY = "Milliseconds";
    static inline const std::string BEST_TIME_SETTING_KEY = "BestTimeSetting";
    static inline const std::string BEST_TIME_VALUE_KEY = "BestTimeValue";
    static inline const std::string LAP_COUNTER_KEY = "LapCounter";
    static inline const std::string NO_RECORD_TEXT = "No record";
    /// A stored best time beyond this (about three years) is refused as no record.
    static constexpr float kLongestRecord = 1e8f;

    Ref<BaseUI> _titleScreen;
    Ref<TextUI> _startLabel;
    Ref<BaseUI> _gameHUD;
    Ref<GameObject> _winScreen;
    float _gameStartSfcVolume = 0.5f;
    SoundClip _gameStartSfx;
    float _winSfxVolume = 0.5f;
    SoundClip _winSfx;
    SceneField _startingScene;
    float _transitionFadeTime = 0.5f;
    int _entryPointId = 0;
    Ref<CameraController> _camController;
    GameState _state = GameState::Loading;
    float _playtime = 0;
    bool _showMilliseconds = false;
    bool _showBestTime = false;
    float _bestTime = 0;
    bool _showLapCounter = false;
    Ref<GameObject> Menu;
    /// The maker's web page, handed to GameplayUtils at creation.
    std::string _websiteAddress = kMakersPage;

    bool _isLoading() const { return _loading; }
    int loadedSceneIndex() const { return _loadedSceneIndex; }
    /// StartGame ran this frame: this frame's presses left the title.
    bool gameStartedThisFrame() const;

    void StartGame();
    void EndGame();
    void CompleteGame();
    /// Fade out, then load the level scene with that build index.
    void TransitionToScene(int sceneIndex);
    /// Remember the entry point, fade out, then load the level scene by path or name.
    void TransitionToScene(const std::string& scene, int entryPointId);
    /// Starts the loading routine by name at once: no fade, `_isLoading` untouched.
    void LoadScene(const std::string& scene);
    Routine HandleSceneTransition(int sceneIndex);
    Routine HandleSceneTransition(std::string sceneName);

    /// Reads the timer and record options from the settings store; an int is on only when it is 1.
    void RestoreSettings();

    /// Minutes and seconds ("1:05", or "1:05.300" with thousandths). The time is rounded to the
    /// shown precision before it is split (thousandths to nearest, whole seconds down), so a
    /// seconds field never reads 60: 119.9996 s gives "2:00.000".
    std::string GetTimeString(float time) const;
    /// The same, appended to `out`.
    void AppendTimeString(std::string& out, float time) const;
    /// The whole timer label: size tag, yellow practice prefix, the run time, the lap part.
    std::string GetPlaytime() const;
    /// The same, written over `out` (its capacity kept).
    void WritePlaytime(std::string& out) const;
    /// The lap number and total lap time, or empty while the option is off.
    std::string GetLapCounter() const;
    void AppendLapCounter(std::string& out) const;
    /// The best time, or "No record".
    std::string GetBestTime() const;
    /// Each sets its option, stores it as 1 or 0 and flushes; labels change when next built.
    void SaveShowMilliseconds(bool show);
    void SaveShowBestTimeSetting(bool show);
    void SaveShowLaps(bool show);
    /// Records this run's time when there is no record yet or it is faster (a tie is not);
    /// true when it did.
    bool SaveBestTime();

    /// What the end of this run did to the best time, for the completion screen.
    struct RunRecord {
        bool done = false;        // RecordRunEnd ran for this run
        float previousBest = 0;   // the record as it stood before (0: none)
        bool saved = false;       // this run is the record now
    };
    /// At the run's end: records its time as the best when it is one (never for a practice or
    /// an assisted run). The settings reach the disk with this frame, together with the
    /// speedrun records when those are saved in it, so a kill or an exit right after the last
    /// dragon keeps the record.
    void RecordRunEnd();
    const RunRecord& runRecord() const { return _runRecord; }
    /// The record as it stood before this run: the best time's text ("No record").
    std::string GetPreviousBestTime() const;
    /// The run's records could not be kept (a full disk): the best time goes back to the old one.
    void UndoRunRecord();
    /// Forgets the record and erases every stored setting; options in memory stay until the next start.
    void ResetPlayerPrefs();

    // The publisher's shell: the consent dialog's buttons and the links to the publisher's pages.
    static constexpr float ENTER_GAME_DELAY = 3;
    static constexpr float ADS_INTERVAL = 45;
    /// Logs the agreement and enters the game ENTER_GAME_DELAY later; each press schedules one.
    void OnClickAgree();
    /// Logs the refusal; nothing else happens, and nothing waits for an answer.
    void OnClickRefuse();
    void OnClickYinsi();  // the privacy policy
    void OnClickMore();   // the more-games page
    void OnClickLianxi();  // the customer-service page

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnLateUpdate() override;

    int _loadedSceneIndex = 0;
    SceneHandle _loadedScene;
    float _initWaitTimer = 1;

private:
    /// Reached only by timed call: shows the menu and an interstitial, then one every
    /// ADS_INTERVAL for as long as this Main lives.
    void EnterGame();
    void ShowAds();
    /// This frame's press went to the publisher's shell, not to the screen behind it.
    static bool PressTakenByShell();
    void OnSceneLoaded(SceneHandle scene, LoadSceneMode mode);
    /// The fast-run achievements this run's time earns, largest threshold first.
    void UnlockTimeAchievements();
    Routine UnloadThenLoad(int sceneIndex, std::string sceneName);
    /// After an area transition: one frame on, when the new scene's entry point has placed the
    /// player and snapped the camera, uncover the screen over the transition's fade time.
    Routine UncoverAfterTransition();
    static void EntityPass(void (*step)(class BaseEntity&));

    /// Sets the record without writing it out.
    bool TakeBestTime();
    Routine FlushAtEndOfFrame();

    bool _loading = false;
    RunRecord _runRecord;
    bool _hadStoredBest = false;  // the store held a best time before this run's
    int64_t _gameStartedFrame = -1;
    bool _uncoverOnLoad = false;  // a transition covered the screen for the load under way
};

}  // namespace hk
