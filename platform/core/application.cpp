/*
 * Keeps the editor flag and the touch control mode in process-wide variables, so a change shows in
 * later queries from anywhere in the program.
 */
#include "platform/core/application.h"

#include "platform/core/version.h"

namespace hk {

namespace {
#ifdef HK_DEVELOPER_BUILD
// The build sets just the starting value; SetEditor can change it in either build.
bool g_editor = true;
#else
bool g_editor = false;
#endif
Application::TouchControls g_touchControls = Application::TouchControls::Auto;
}  // namespace

std::string_view Application::Version() { return kVersionString; }
bool Application::IsMobile() { return false; }
bool Application::IsEditor() { return g_editor; }
void Application::SetEditor(bool editor) { g_editor = editor; }
Application::TouchControls Application::TouchControlsMode() { return g_touchControls; }
void Application::SetTouchControls(TouchControls mode) { g_touchControls = mode; }

}  // namespace hk
