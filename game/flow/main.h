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
    /// This frame's presses belong to the title: it is showing, or the game started this frame.
    bool titleTakesThisFramesPresses() const;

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
    void OnSceneLoaded(SceneHandle scene, LoadSceneMode mode);
    Routine UnloadThenLoad(int sceneIndex, std::string sceneName);
    static void EntityPass(void (*step)(class BaseEntity&));

    bool _loading = false;
    int64_t _gameStartedFrame = -1;
};

}  // namespace hk
