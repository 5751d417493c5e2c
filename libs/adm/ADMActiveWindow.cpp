#include "libs/adm/ADMActiveWindow.h"

#include <mutex>
#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace {

std::mutex g_activeMutex;
wxWeakRef<wxWindow> g_activeWindow;

// Borrows the host window's native widget; gives it back before the toolkit's
// destructor could destroy it.
class jovActiveWindowProxy : public wxTopLevelWindow
{
public:
    explicit jovActiveWindowProxy(WXWidget handle)
    {
        m_widget = handle;
        m_isShown = true;
    }
    ~jovActiveWindowProxy() override
    {
        // Children (dialogs parented here) go first, while the handle still
        // answers their questions about their parent; then the handle is let go.
        DestroyChildren();
        m_widget = nullptr;
    }
};

} // namespace

WXWidget GetCachedActiveWindow()
{
    std::lock_guard<std::mutex> lock(g_activeMutex);
    if (!g_activeWindow && wxTheApp) {
        // Only the first window found is kept: it is the host's main window.
        static bool found = false;
        if (!found) {
            if (wxWindow* top = wxTheApp->GetTopWindow()) {
                g_activeWindow = top;
                found = true;
            }
        }
    }
    return g_activeWindow ? g_activeWindow->GetHandle() : nullptr;
}

wxTopLevelWindow* NewActiveWindowProxy()
{
    WXWidget handle = GetCachedActiveWindow();
    if (!handle)
        return nullptr;
    return new jovActiveWindowProxy(handle);
}
