#pragma once
// A first stage whose pixels come from an image file held by the plug-in's shared-file
// list instead of the host document. The file is named by path; the stage holds the file
// in the list for as long as it names it and copies the file's pixels, scaled to each
// view, into its views. It also answers the file's repeat description, repeat display
// settings, resolutions and profile bytes, so that a chain built on a shared file can
// repeat and convert it like a document.
//
// Paths compare exactly, as the file system does: names that differ only in letter case
// are different files.
//
// Every query fetches a fresh record from the list by the current path. The stage never
// owns the list; destroying the stage leaves the file as held as it was (set an empty
// path first to let it go).
//
// Host thread only.

#include "framework/host/stages/CPIFileSharedList.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "libs/utilities/NPath.h"

class CPILayerFileSharedReader : public CPILayerFilterItem
{
public:
    // The list may be null: the stage then holds no file.
    CPILayerFileSharedReader(CPIFileSharedList* list, const PSChannelPortsSuite3* suite,
                             CNewDataController* controller);
    ~CPILayerFileSharedReader() override;

    // The file's channels in the file's mode, or null without a file or image.
    const ChannelSelection* GetOutputSelection() const override;
    // Nothing upstream: an empty rectangle and selection, mode and scale as given, the
    // pixel count of the destination tile.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    // Copies the file's pixels over the rectangle (aligned to the view's tiles and clipped
    // to it) when any of its tiles is pending: 0, -109 (no view), the list's code, -108
    // (no image, cancel, a rectangle out of range, any other failure), or the copy's code.
    int16_t ProcessViewRect(CPILayerPort* source, const VRect& rect, const ChannelSelection* defaults,
                            bool* computed, double* progressCount, double* progressTotal,
                            int32_t id) override;

    // 0; -108 when the list refuses the new file (the stage stays on its old file, still
    // held). An empty path lets the current file go. Another path makes every view of this
    // stage, and of the stages after it in its chain, invalid.
    virtual int16_t SetFilePath(const NPath& path);
    virtual void GetFilePath(NPath& path) const;
    virtual CPILayerPort* GetSharedImage() const;
    // The file's horizontal and vertical resolution (16.16 pixels per inch); 0 without a
    // record.
    virtual int32_t GetSharedValueA() const;
    virtual int32_t GetSharedValueB() const;
    // 0 and the copy, or the list's code with the output untouched.
    virtual int16_t GetRepeatInfo(VRapport& repeat) const;
    virtual int16_t GetRepeatDisplay(Repeat& display) const;
    // The profile bytes: 0 and both values, or the list's code (-108 for bytes past the
    // 32-bit count) with the outputs untouched.
    virtual int16_t GetSharedData(const void** data, int32_t* size) const;

private:
    // The list's record for the current path: 0, the list's code, or -1 without a list
    // or a path.
    int16_t FetchRecord(CPIFileSharedRecord& record) const;
    // One field of a fresh record into out (untouched on failure): the fetch's code.
    template <class T> int16_t CopyOut(T CPIFileSharedRecord::*field, T& out) const;

    mutable ChannelSelection m_outputSelection = EmptyChannelSelection();
    NPath m_path;
    CPIFileSharedList* m_list;
};
