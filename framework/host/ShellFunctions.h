#pragma once
// Small functions every automation plug-in shares: the per-user folder names, the
// folder of a plug-in's message catalogues, the dialog-manager rectangle intersection,
// a fresh colour-profile list entry and the table that turns a raised 16-bit error
// number into the host's result code. HSVByteToRGB is framework/cms's
// (ColorArithmetic.h).

#include "framework/cms/TProfileEntry.h"
#include "libs/adm/ADMRecords.h"
#include "libs/utilities/NString.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <string>

struct SPPlugin;

// The maker's folder ("Tavorin Software") and the product family's ("Corvana") as
// UTF-8 text marked with EF BB BF, as the path class takes it.
void GetMakerNameText(NString& text);
void GetProductFamilyText(NString& text);

// The folder of a plug-in's catalogues: the plug-in file with its extension replaced by
// "pkg", then "/locale" ("/p/Cv_Kalidor.8li" gives "/p/Cv_Kalidor.pkg/locale"). Only a
// point in the file name counts: a file without an extension keeps its name, even
// below a folder whose name holds a point.
std::string PluginCatalogFolder(const std::string& pluginPath);

// Whether the plug-in's file name, without folder and extension, holds "B0" (the
// editions whose dialogs show the second logo). A plug-in whose path cannot be read has
// no such name.
bool FileNameHasB0(const std::string& pluginPath);
bool PluginFileNameHasB0(SPPlugin* plugin);

// Intersects r with o in place; rectangles that only touch keep the common edge,
// rectangles that are apart become all zero.
void IntersectADMRect(_t_ADMRect& r, const _t_ADMRect& o);
bool IsEmptyADMRect(const _t_ADMRect& rect);

// A dialog over the whole workspace, joined with a secondary monitor when there is one.
struct WorkspaceDialogBounds
{
    _t_ADMRect dialogRect{}; // the window's bounds
    _t_ADMRect mainRect{};   // the main workspace, relative to the window with a second monitor
    _t_ADMRect secondRect{}; // the second monitor relative to the window; all zero without one
};

// The window's bounds from its resource bounds and what the screens report: without a
// workspace the resource bounds and no second monitor; with a workspace and no second
// monitor (null or empty) the workspace; with both their union topped at the workspace
// top, the two screens clipped to it and taken relative to its left and the workspace top.
WorkspaceDialogBounds ComputeWorkspaceDialogBounds(const _t_ADMRect& resourceBounds,
                                                   const _t_ADMRect* workspace,
                                                   const _t_ADMRect* secondMonitor);

// An empty colour-profile list entry: no texts, no data, class -1, checksum 0.
void InitProfileEntry(TProfileEntry& entry);
