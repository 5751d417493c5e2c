#pragma once
// What the rapport command hands its main dialog and reads back from it. The command
// talks to the dialog only through TesmaroDialogPort, so that it runs whole in tests with
// a stand-in that answers OK with edited values.

#include "framework/host/helpers/AutoRapport.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/PSTypes.h"
#include "plugins/tesmaro/TesmaroDialog.h"

#include <cstdint>
#include <memory>

struct TesmaroDialogValues
{
    // In: the document's records, the offsets the dialog starts from and its measures.
    // Out (after OK): the edited records and the drop and offsets as the dialog's units.
    VRapport repeat{};
    tvrk::framework::AutoRapport autoRapport{};
    Repeat display{};
    // The preview's own display record: the document's is not shown in the preview.
    Repeat previewDisplay{};
    int32_t initialOffsetH = 0, initialOffsetV = 0;
    double resolution = 72;
    int32_t rulerUnits = 0;
    int32_t resolutionUnit = 0;

    // Dialog unit indexes (0 pixels .. 7 metres), turned into script unit codes by the
    // command.
    int32_t dropUnits = 0;
    double dropValue = 1;
    double dropDenominator = 1;
    bool dropHorizontal = false;
    double offsetValueH = 0, offsetValueV = 0;
    int32_t offsetHUnit = 0, offsetVUnit = 0;
    bool setOrigin = false;
};

class TesmaroDialogPort
{
public:
    static constexpr int32_t kCancel = 2;
    // The dialog's window could not be made.
    static constexpr int32_t kNotMade = 0;
    virtual ~TesmaroDialogPort() = default;
    // Runs the dialog of the resource to its end: kCancel, kNotMade, or any other value for
    // OK with values edited.
    virtual int32_t Modal(SPPlugin* plugin, int32_t resource, TesmaroDialogValues& values) = 0;
};

// The rapport main dialog over the sources. Without a display, or without the dialog in
// the plug-in's resource, it answers Cancel at once and changes nothing: a run nobody
// watches never waits.
std::unique_ptr<TesmaroDialogPort> MakeTesmaroDialog(const TesmaroDialogSources& sources);
