#include "platform/core/application.h"

#include "platform/core/version.h"

namespace hk {

namespace {
#ifdef HK_DEVELOPER_BUILD
bool g_editor = true;
#else
bool g_editor = false;
#endif
}  // namespace

std::string_view Application::Version() { return kVersionString; }
bool Application::IsMobile() { return false; }
bool Application::IsEditor() { return g_editor; }
void Application::SetEditor(bool editor) { g_editor = editor; }

}  // namespace hk
