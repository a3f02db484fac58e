#pragma once
// The speedrun rows of the settings page: its toggles show the stored options each time the
// page opens, and change them at once. It lives with the page (not with the speedrun layer,
// which outlives restarts), so the page's bindings always find it.

#include "platform/core/behaviour.h"
#include "platform/core/ref.h"

namespace hk {

class TextLabel;
class Toggle;
class TypeRegistry;

class SpeedrunSettingsUI : public Behaviour {
public:
    static inline const char* ASSIST_TEXT = "Game speed {0} %";

    Ref<Toggle> _splitsPanelToggle;
    Ref<Toggle> _ghostToggle;
    Ref<Toggle> _inputDisplayToggle;
    Ref<Toggle> _liveSplitToggle;
    Ref<Toggle> _liveSplitPracticeToggle;
    Ref<TextLabel> _assistSpeedText;

    void SetSplitsPanel(bool on);
    void SetGhost(bool on);
    void SetInputDisplay(bool on);
    void SetLiveSplit(bool on);
    void SetLiveSplitPractice(bool on);
    /// 100 % -> 90 % -> ... -> 50 % -> 100 %.
    void NextAssistSpeed();
    /// Writes the full-run splits as a LiveSplit file beside the settings.
    void ExportSplits();

    static void RegisterType(TypeRegistry& r);

protected:
    void OnEnable() override;

private:
    void Refresh();
};

}  // namespace hk
