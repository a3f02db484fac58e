// Kept apart: Xlib's headers define macros (None, Bool, Status) that clash with our names.
#include "platform/window/window_setup.h"

#ifdef HK_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace hk {

// Asks the root window for the property with which a window manager following the desktop hints
// announces itself. A null window, or one SDL does not run through X11, gives false.
bool X11WithoutWindowManager(SDL_Window* window) {
#ifdef HK_HAVE_X11
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads this version first and fails when it is not filled in.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    // The True above forbids creating the atom: None means nothing on this server has named it
    // yet.
    if (check == None) return true;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int rc = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                      &format, &count, &after, &data);
    // A property that is not there also returns Success, with type None and count 0, so rc alone
    // proves nothing.
    const bool managed = rc == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return !managed;
#else
    (void)window;
    return false;
#endif
}

}  // namespace hk
