#pragma once
// The speedrun layer beside the run: it listens to the run's start, each stage's end sequence
// and the run's end, and keeps the splits and golds, the attempts, the replays and ghosts of
// completed runs, the LiveSplit link, the splits panel, the input display and the assist
// speed. It survives restarts, so an attempt's reset is seen and counted.

#include "game/speedrun/live_split_link.h"
#include "game/speedrun/run_recorder.h"
#include "game/speedrun/split_book.h"
#include "game/speedrun/splits_file.h"
#include "platform/core/behaviour.h"
#include "platform/core/color.h"
#include "platform/core/ref.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hk {

class Main;
class SpriteRenderer;
class TextLabel;
class TypeRegistry;

class SpeedrunManager : public Behaviour {
public:
    static inline Ref<SpeedrunManager> Instance;

    Ref<GameObject> _splitsPanel;
    Ref<TextLabel> _splitsText;
    Ref<GameObject> _inputPanel;
    Ref<TextLabel> _inputText;
    /// The ghost's look: a tint with its translucency.
    Color _ghostColor{0.7f, 0.85f, 1, 0.4f};

    /// `<settings folder>/speedrun`, or empty when settings live in memory only.
    static std::filesystem::path Folder();
    /// Where the stored splits are kept.
    static std::filesystem::path SplitsPath();
    /// The file stem of a category's replays: `<folder>/<slug>-pb` or `-last`.
    static std::filesystem::path RunStem(const std::string& category, bool personalBest);
    /// The journal that makes a run's end one save, in the settings folder.
    static std::filesystem::path JournalPath();
    /// `--export-splits FILE`: writes the stored full-run splits; the process exit code.
    static int ExportStoredSplits(const std::filesystem::path& settingsFile, const std::filesystem::path& out);

    const SplitBook& book() const { return _book; }
    bool runActive() const { return _book.running(); }
    /// The splits panel's text as it was last built.
    std::string PanelText() const;
    /// The input display's text for these held states (walk left, right, sword left, right,
    /// checkpoint, restart).
    static std::string InputText(const std::vector<std::string>& keys, const std::vector<bool>& held);

    /// A stage's end sequence began (also reachable as EventManager::onStageEndStarted).
    void OnStageEndStarted(int stage);
    void OnGameStarted();

    /// The settings page's toggles and button.
    void SetSplitsPanel(bool on);
    void SetGhost(bool on);
    void SetInputDisplay(bool on);
    void SetAssistSpeed(int percent);
    void SetLiveSplit(bool on);
    /// Whether practice runs drive LiveSplit too (against the full run's splits).
    void SetLiveSplitPractice(bool on);
    /// Writes the full-run splits to `<settings folder>/hinge_knight_full_run.lss`.
    void ExportSplits();

    static void RegisterType(TypeRegistry& r);

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

private:
    void EndRun();
    void ResetRun();
    void SaveBook();
    /// The run's end as one save: its replay files, the personal best's when it is one, the
    /// splits and the settings (the best time) together. When it cannot be saved the personal
    /// best and the best time go back to the earlier ones, so no file names a run that is not.
    void SaveRunEnd(const RunEnd& end, bool personalBest, const std::vector<std::optional<SplitTime>>& earlierBest);
    void LoadGhost();
    void RecordGhost();
    void StepGhost();
    void HideGhost();
    void EnsureGhostObjects();
    void ApplyAssistSpeed();
    void RefreshPanel();
    void RefreshInputDisplay();
    SplitTime Now() const;

    SplitBook _book;
    SplitsFile _splitsFile;
    RunRecorder _recorder;
    LiveSplitLink _liveSplit;
    bool _assistedRun = false;
    SplitBook _bookBeforeAssist;  // an assisted run plays on a copy that is thrown away
    Ref<Main> _runMain;
    int _startStage = 0;
    size_t _segment = 0;  // the split the run is heading for
    double _realTime = 0;
    float _appliedScale = 1;
    std::vector<GhostSample> _ghost;
    std::string _ghostCategory;
    size_t _ghostIndex = 0;
    Ref<GameObject> _ghostKnight;
    Ref<GameObject> _ghostSword;
    int _ghostForm = -1;
    std::string _panelText;
};

}  // namespace hk
