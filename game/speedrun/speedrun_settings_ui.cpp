/*
 * Connects the settings page's speedrun rows to the stored options. Opening the page copies the
 * options into the widgets, and each toggle's handler writes its option straight back. The
 * handlers touch only the settings; ExportSplits alone calls the speedrun manager.
 */
#include "game/speedrun/speedrun_settings_ui.h"

#include "game/speedrun/assist_speed.h"
#include "game/speedrun/speedrun_manager.h"
#include "game/speedrun/speedrun_settings.h"
#include "platform/data/type_registry.h"
#include "platform/render/text_label.h"
#include "platform/text/composite_format.h"
#include "platform/ui/toggle.h"

namespace hk {

// The strings are the names other data can refer to, apart from the C++ ones, so renaming a member
// should leave its string alone.
void SpeedrunSettingsUI::RegisterType(TypeRegistry& r) {
    r.Component<SpeedrunSettingsUI>("SpeedrunSettingsUI")
        .Field("_splitsPanelToggle", &SpeedrunSettingsUI::_splitsPanelToggle)
        .Field("_ghostToggle", &SpeedrunSettingsUI::_ghostToggle)
        .Field("_inputDisplayToggle", &SpeedrunSettingsUI::_inputDisplayToggle)
        .Field("_liveSplitToggle", &SpeedrunSettingsUI::_liveSplitToggle)
        .Field("_liveSplitPracticeToggle", &SpeedrunSettingsUI::_liveSplitPracticeToggle)
        .Field("_assistSpeedText", &SpeedrunSettingsUI::_assistSpeedText)
        .Operation("SetSplitsPanel", &SpeedrunSettingsUI::SetSplitsPanel)
        .Operation("SetGhost", &SpeedrunSettingsUI::SetGhost)
        .Operation("SetInputDisplay", &SpeedrunSettingsUI::SetInputDisplay)
        .Operation("SetLiveSplit", &SpeedrunSettingsUI::SetLiveSplit)
        .Operation("SetLiveSplitPractice", &SpeedrunSettingsUI::SetLiveSplitPractice)
        .Operation("NextAssistSpeed", &SpeedrunSettingsUI::NextAssistSpeed)
        .Operation("ExportSplits", &SpeedrunSettingsUI::ExportSplits);
}

void SpeedrunSettingsUI::OnEnable() { Refresh(); }

void SpeedrunSettingsUI::Refresh() {
    // Sets the toggle without notifying, so that showing an option does not run its handler and
    // store it again. An unassigned toggle is skipped.
    const auto show = [](const Ref<Toggle>& toggle, bool on) {
        if (toggle) toggle->SetIsOnWithoutNotify(on);
    };
    show(_splitsPanelToggle, SpeedrunSettings::SplitsPanel());
    show(_ghostToggle, SpeedrunSettings::Ghost());
    show(_inputDisplayToggle, SpeedrunSettings::InputDisplay());
    show(_liveSplitToggle, SpeedrunSettings::LiveSplit());
    show(_liveSplitPracticeToggle, SpeedrunSettings::LiveSplitPractice());
    if (_assistSpeedText) _assistSpeedText->SetText(Format(ASSIST_TEXT, SpeedrunSettings::AssistSpeed()).text);
}

void SpeedrunSettingsUI::SetSplitsPanel(bool on) { SpeedrunSettings::SetSplitsPanel(on); }
void SpeedrunSettingsUI::SetGhost(bool on) { SpeedrunSettings::SetGhost(on); }
void SpeedrunSettingsUI::SetInputDisplay(bool on) { SpeedrunSettings::SetInputDisplay(on); }
void SpeedrunSettingsUI::SetLiveSplit(bool on) { SpeedrunSettings::SetLiveSplit(on); }
void SpeedrunSettingsUI::SetLiveSplitPractice(bool on) { SpeedrunSettings::SetLiveSplitPractice(on); }

// Steps down by ten and wraps at the bottom: 60 gives 50, then 50 gives 100. Refresh follows
// because the label, unlike a toggle, does not change by itself when pressed.
void SpeedrunSettingsUI::NextAssistSpeed() {
    const int now = SpeedrunSettings::AssistSpeed();
    SpeedrunSettings::SetAssistSpeed(now <= 50 ? 100 : now - 10);
    Refresh();
}

// Does nothing while no manager exists, since the splits belong to it.
void SpeedrunSettingsUI::ExportSplits() {
    if (SpeedrunManager* manager = SpeedrunManager::Instance.get()) manager->ExportSplits();
}

}  // namespace hk
