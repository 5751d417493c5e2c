#pragma once
// The undo operations of the marked coloration views. A view of one coloration records
// a step before it changes the coloration, then clears redo, discards the step, or
// undoes and redoes; where those steps are kept is the plug-in's business, so the views
// ask the provider installed here. Without one every operation answers "not supported"
// (1) and clearing redo does nothing. Host thread only; the provider installed is not
// owned and must stay alive until it is removed.

#include <cstdint>

class CPIFileSharedList;
class NColoration;

class ColorationUndoProvider
{
public:
    virtual ~ColorationUndoProvider();

    // 0 recorded, 1 no coloration or not supported.
    virtual int16_t RecordStep(NColoration* coloration, bool clearRedo);
    // 0 a step was removed, 1 otherwise.
    virtual int16_t DiscardStep(NColoration* coloration);
    // 0 done (also when there was nothing to undo), 1 no coloration or not supported.
    virtual int16_t Undo(NColoration* coloration);
    virtual int16_t Redo(NColoration* coloration);
    virtual void ClearRedo(NColoration* coloration);
};

// Installs provider (null: back to the default that supports nothing).
void InstallColorationUndoProvider(ColorationUndoProvider* provider);
// The installed provider, or the default.
ColorationUndoProvider& CurrentColorationUndoProvider();

// Every item texture's "Path" of the coloration, resolved against its set's folder,
// released in files (acquire false) or acquired from them; nothing for an empty path.
// An undo or redo lets go of the old state's files and takes the new state's.
void ReleaseOrAcquireColorationTextures(const NColoration& coloration, CPIFileSharedList& files,
                                        bool acquire);
