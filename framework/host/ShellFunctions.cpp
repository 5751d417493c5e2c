/*
 * Helpers without state of their own: fixed folder names, tests and rewrites of the plug-in's
 * path, and rectangle arithmetic for a dialog that may span two screens. The path functions look
 * for the extension only behind the last slash. The rectangle functions share one convention, that
 * four zeros mean "no rectangle", and ComputeWorkspaceDialogBounds relies on it both for its input
 * and for the results of IntersectADMRect.
 */
#include "framework/host/ShellFunctions.h"

#include "framework/host/docport/HostSuites.h"

#include "platform/psapi/PSCodes.h"

#include <algorithm>

void GetMakerNameText(NString& text)
{
    text = NString("\xEF\xBB\xBFTavorin Software");
}

void GetProductFamilyText(NString& text)
{
    // The literal is split because C is a hexadecimal digit: joined, the last escape would read as
    // \xBFC, which does not fit a char. The T in GetMakerNameText ends its escape by itself.
    text = NString("\xEF\xBB\xBF"
                   "Corvana");
}

std::string PluginCatalogFolder(const std::string& pluginPath)
{
    const size_t slash = pluginPath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = pluginPath.rfind('.');
    std::string folder = pluginPath;
    // In "/a.b/Plug" the last point is at 2 and the name starts at 5, so the path stays whole and
    // gives "/a.b/Plug/locale". Otherwise the point itself is kept and only "pkg" is appended.
    if (dot != std::string::npos && dot >= nameStart)
        folder = pluginPath.substr(0, dot + 1) + "pkg";
    return folder + "/locale";
}

bool FileNameHasB0(const std::string& pluginPath)
{
    const size_t slash = pluginPath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = pluginPath.rfind('.');
    const size_t nameEnd = dot != std::string::npos && dot >= nameStart ? dot : pluginPath.size();
    return pluginPath.substr(nameStart, nameEnd - nameStart).find("B0") != std::string::npos;
}

bool PluginFileNameHasB0(SPPlugin* plugin)
{
    char path[4096] = {};
    return GetPluginPathText(plugin, path, sizeof path) && FileNameHasB0(path);
}

void IntersectADMRect(_t_ADMRect& r, const _t_ADMRect& o)
{
    r.left = std::max(r.left, o.left);
    r.top = std::max(r.top, o.top);
    r.right = std::min(r.right, o.right);
    r.bottom = std::min(r.bottom, o.bottom);
    // The tests run on the already clipped r. With r from 0 to 10 and o from 20 to 30, r becomes
    // left 20, right 10, and 10 < 20 clears it; with o from 10 to 20 both edges become 10 and r
    // survives with no width.
    if (r.right < o.left || o.right < r.left || r.bottom < o.top || o.bottom < r.top)
        r = _t_ADMRect{0, 0, 0, 0};
}

// A rectangle without width at other coordinates does not count as empty; only the all-zero one
// does.
bool IsEmptyADMRect(const _t_ADMRect& rect)
{
    return rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
}

WorkspaceDialogBounds ComputeWorkspaceDialogBounds(const _t_ADMRect& resourceBounds,
                                                   const _t_ADMRect* workspace,
                                                   const _t_ADMRect* secondMonitor)
{
    WorkspaceDialogBounds b;
    b.dialogRect = b.mainRect = resourceBounds;
    if (!workspace)
        return b;
    b.mainRect = *workspace;
    if (secondMonitor)
        b.secondRect = *secondMonitor;
    _t_ADMRect space = *workspace;
    if (b.secondRect.bottom > space.bottom)
        space.bottom = b.secondRect.bottom;
    if (IsEmptyADMRect(b.secondRect)) {
        // mainRect keeps the workspace's own coordinates here; it is shifted only when there is a
        // second monitor.
        b.dialogRect = *workspace;
        return b;
    }
    // A workspace {0, 20, 1000, 800} and a second monitor {1000, 0, 1800, 900} give the window {0,
    // 20, 1800, 900}. The loop then makes the monitor {1000, 0, 1800, 880} and the workspace {0,
    // 0, 1000, 780}.
    b.dialogRect = {std::min(space.left, b.secondRect.left), space.top,
                    std::max(space.right, b.secondRect.right), std::max(space.bottom, b.secondRect.bottom)};
    for (_t_ADMRect* r : {&b.secondRect, &b.mainRect}) {
        IntersectADMRect(*r, b.dialogRect);
        // An all-zero result must not be shifted, or it would no longer read as empty.
        if (IsEmptyADMRect(*r))
            continue;
        r->left -= b.dialogRect.left;
        r->right -= b.dialogRect.left;
        r->top -= space.top;
        r->bottom -= space.top;
    }
    return b;
}

void InitProfileEntry(TProfileEntry& entry)
{
    entry.Reset();
}
