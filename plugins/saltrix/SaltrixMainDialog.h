#pragma once
// The main dialog's place in a trapping run. The run asks the factory for the dialog,
// runs it modally on dialog resource 16000 and acts on its closing item: OK stores the
// edited set in the document, Cancel ends the run with -128, Make removes the 'Trap'
// resources and writes the trapped channels. Everything the dialog edits it reads from
// the run (SaltrixRun::DialogSources: the set, the chain and its stages, the document's data).
//
// The built-in factory makes SaltrixDialog over the run; tests put in their own.

#include <cstdint>
#include <memory>

class SaltrixRun;

class SaltrixMainDialog
{
public:
    static constexpr int32_t kDialogID = 16000;
    enum Item : int32_t { kOK = 1, kCancel = 2, kMake = 14 };

    virtual ~SaltrixMainDialog() = default;
    // Runs the dialog modally; its closing item, 0 when it could not run.
    virtual int32_t RunModal() = 0;
};

// Makes a run's main dialog; null when it cannot be made.
using SaltrixMainDialogFactory = std::unique_ptr<SaltrixMainDialog> (*)(SaltrixRun& run);

// The factory runs use from now on (null restores the built-in one); gives the former.
SaltrixMainDialogFactory SetSaltrixMainDialogFactory(SaltrixMainDialogFactory factory);
std::unique_ptr<SaltrixMainDialog> MakeSaltrixMainDialog(SaltrixRun& run);
