#pragma once
// The colour commands a library view's swatch grid carries out on its open library, with
// their dialogs and alerts: 17420 convert to a space with its default profile, 17421 and
// 17422 colour fields to gradients and back, 17953 another bit depth, 17950 assign a
// profile or ink set, 17951 convert to a profile or ink set. Each answers whether the
// library changed, so that the grid sends 17435 (and 17449 after a conversion to a
// profile), rebinds its records and redraws; the grid becomes the target either way.
//
// A failed profile install shows alert 16948 with its code; the conversion before it
// stays done. Headless runs answer the dialogs unattended (the host's dialog hook).

#include "plugins/colorations/library/VDBLibrary.h"

#include <cstdint>
#include <string>

class wxWindow;
struct SPPlugin;

// 17420. A code with the ink-set flag converts nothing and answers false.
bool RunLibrarySpaceConversion(const VDBDatabaseRef& database, const VDBTableRef& table, int16_t space);
// 17421 (toGradients) and 17422.
bool RunLibraryFieldToggle(const VDBTableRef& table, bool toGradients);
// 17953: false, with nothing done, for the library's own depth.
bool RunLibraryBitDepth(const VDBTableRef& table, int16_t bits);
// 17950: the assign dialog (19151, with Cancel) on the library's current choice; a chosen
// profile is installed first. No colour is converted.
bool RunLibraryAssignProfile(SPPlugin* plugin, const VDBDatabaseRef& database, int16_t currentSpace,
                             wxWindow* parent);
// 17951: the convert dialog (19152) from the current space (low half) to the target space
// (high half); the chosen profile is installed after the conversion.
bool RunLibraryConvertToProfile(SPPlugin* plugin, const VDBDatabaseRef& database, const VDBTableRef& table,
                                int32_t spaces, wxWindow* parent);
// InstallLibraryProfile with its failure alert; false after a failure.
bool InstallLibraryProfileWithAlert(SPPlugin* plugin, const std::string& name, wxWindow* parent);
