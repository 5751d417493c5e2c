#pragma once
// What the main function asks of the repeat plug-in's main dialog, and what it takes
// back. On a display the plug-in opens the main window (OndavelWindow, OndavelDialog.h);
// without one it holds OndavelNoDialog, which answers Cancel at once: a run nobody
// watches never waits. Tests may put in a seam of their own.

#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "plugins/ondavel/OndavelDialogLinks.h"

#include <cstdint>
#include <string>

// What the dialog opens on.
struct OndavelDialogRequest
{
    std::string resultName; // the result document's name
    VRapport repeat{};
    Repeat display{};
    double resolution = 72.0; // the document's, pixels per inch
    int32_t rulerUnits = 0;   // the host's ruler units
    int32_t resolutionUnit = 0;
    bool minimumRepeat = false;
    // What the window works with of the run: the preview chain, the results, the host.
    OndavelDialogLinks links;
};

// What it gives back with its button: 1 OK, 2 Cancel, 3 Repeat.
struct OndavelDialogAnswer
{
    static constexpr int32_t kOK = 1;
    static constexpr int32_t kCancel = 2;
    static constexpr int32_t kRepeat = 3;
    int32_t button = kCancel;
    int32_t dropUnitEntry = 0; // the dialog's unit entry, 0 pixels .. 6 repeats
    double dropValue = 1.0;
    double dropDenominator = 1.0;
    bool horizontal = false;
    std::string resultName;
    VRapport repeat{};
    Repeat display{};
};

class OndavelDialogSeam
{
public:
    virtual ~OndavelDialogSeam() = default;
    // False when there is no dialog to show: the command runs without it.
    virtual bool Available() const = 0;
    // Runs the dialog modally; the answer's button says how it ended.
    virtual OndavelDialogAnswer Run(const OndavelDialogRequest& request) = 0;
};

// The stand-in without a display: it answers Cancel without showing anything (a display
// of false); with a display it is not available and the command runs without the dialog.
class OndavelNoDialog : public OndavelDialogSeam
{
public:
    explicit OndavelNoDialog(bool display) : m_display(display) {}
    bool Available() const override { return !m_display; }
    OndavelDialogAnswer Run(const OndavelDialogRequest&) override { return OndavelDialogAnswer{}; }

private:
    bool m_display;
};

// The measurement unit of the dialog's drop unit entry (ToParameterUnitCode): 1 points,
// 2 inches, 3 mm, 4 cm, 5 picas, 6 percent (the repeats entry), 7 metres, anything
// else pixels.
int32_t DropUnitOfDialogEntry(int32_t entry);
