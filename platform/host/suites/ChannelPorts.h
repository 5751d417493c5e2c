#pragma once
// Channel ports: the host's handles on one channel's pixel storage. A port is scratch
// storage of its own (made by the suite's New) or a view of a document plane: a
// channel of the document, a colour plane, the transparency or the user mask of a
// layer, a component of the merged composite (read only) or the selection. Ports of
// documents find their plane again at every call, so a port of a closed document or
// deleted layer fails instead of reaching freed memory. Coordinates are document
// pixels; a layer's plane covers the layer's bounds.
//
// Samples are carried as the model holds them: 8-bit; 16-bit on 0..32768; 32-bit float.
//
// Threads: reads and writes may run on several threads at once as long as no two of
// them touch the same tile of a plane (GetTilingGrid's grid) while one writes it; their
// bookkeeping and look-ups are serialised inside, and what re-makes a plane (the
// composite made again, a layer grown, a plane's first write) waits until no copy runs.
// Ports are made and disposed of on the host's thread.

#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <string>

namespace tvrk::host {

class ChannelPorts
{
public:
    enum class Plane : int32_t {
        DocumentChannel,
        LayerColor,
        LayerTransparency,
        LayerMask,
        Merged,
        Selection
    };

    // A port on a document plane; index is the channel index (DocumentChannel), the
    // component (LayerColor, Merged) or unused. Merged ports never write.
    static PIChannelPort Make(int32_t documentId, Plane plane, int32_t layerId, int32_t index, bool writable);
    // True for a port the host handed out and has not disposed of.
    static bool IsValid(PIChannelPort port);
    // Plug-in calls nest: ports of document planes and scratch ports that are not global
    // belong to the call they were made in and go when it ends. BeginCall answers the
    // call's depth for EndCall.
    static int BeginCall();
    static void EndCall(int depth);
    // Disposes every port of document planes and every scratch port that is not global.
    static void ReleaseCallPorts();
    static size_t Count();

    // Test controls, for tests that drive the suite in-process. Until reset, scratch
    // ports made by New lie on a grid of tiles of size (height, width) whose corner is
    // at origin: the storage starts at the grid line at or before the port's top-left
    // corner and GetTilingGrid answers that origin and size.
    static void SetTestTileGrid(VPoint origin, VPoint size);
    // Every suite function counts its calls by name ("New", "Dispose", "GetDepth",
    // "GetTilingGrid", "CanWrite", "ReadPixelsFromLevel", "WritePixelsToBaseLevel",
    // "ReadScaledPixels"); the counts start at zero on reset.
    static int CallCount(const std::string& function);
    // Call number k (counted from 1 after the last reset) of the named function fails
    // with code and does nothing else. Several faults may be armed at once.
    static void FailCall(const std::string& function, int k, SPErr code);
    // The k-th call (from 1) of the named read or write function at exactly rect fails
    // with code: a fault that lands on the same tile whichever thread gets there first.
    static void FailCallAt(const std::string& function, const VRect& rect, int k, SPErr code);
    // Forgets the grid, the counts and the armed faults.
    static void ResetTestControls();
};

} // namespace tvrk::host
