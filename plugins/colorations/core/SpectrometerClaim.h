#pragma once
// Who reads colours from the instrument, as the plug-in's dialogs below the library
// browser see it. The browser's edit button keeps the one colour reading of the process
// (ColorLibraryNewBtnPane: IsReading, GetReadingPane, StartReading, StopReading) and
// installs those operations here; a dialog that needs the instrument itself (the
// channel options dialog) takes it over through these names and gives it back when it
// closes. Without an installed reading nobody holds the instrument.
//
// Host thread only.

struct SpectrometerClaimOperations
{
    bool (*isReading)() = nullptr;
    void* (*readingPane)() = nullptr;
    void (*startReading)(void* pane) = nullptr;
    void (*stopReading)() = nullptr;
};

// Replaces the installed operations (all null: none).
void InstallSpectrometerClaim(const SpectrometerClaimOperations& operations);

// IsReading: a browser view reads colours.
bool IsSpectrometerClaimed();
// GetReadingPane: the edit button whose view reads, or null.
void* GetSpectrometerClaimant();
// StartReading with that pane: its view reads again.
void ClaimSpectrometer(void* pane);
// StopReading: the reading view is told 17411 with 15, then nobody reads.
void ReleaseSpectrometerClaim();
