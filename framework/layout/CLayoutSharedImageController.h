#pragma once
// The picture of a shared-image, colour or gradient item: the file named by PATH
// (colon paths converted, relative paths under the base folder), the RATE mode and a
// picture factor. The picture is drawn through the process's shared lists (the shared
// files and the rendered-rectangle cache, SharedLists.h), so that many items showing one
// file share one decoded copy. The controller renders through a chain of its own whose
// only stage reads the shared file; the chain is built at the first draw, over the
// host's channel-ports suite. Without the lists, the suite, the file or the cache's
// rendering the controller draws nothing and reports nothing.
//
// Rate modes: 0 the drawing scale times the factor (RATE as a percentage), 1 "S", 2 "R",
// 3 "F" (fit the whole picture, the default), 4 "Z" (cover the rectangle). No mode
// enlarges a picture beyond 1:1.

#include "libs/geometric/GridRecords.h"
#include "libs/utilities/NPath.h"

#include <cstdint>
#include <memory>
#include <string>

class CMemoryController;
class CPILayerFileSharedReader;
class CPILayerFilterCTNR;
class CPIFileSharedList;
class NDrawer;

// A layout path to a file path: a leading byte-order mark dropped, a ':' at character
// 0 dropped, one at character 1 kept, every other ':' the folder separator.
std::string ConvertLayoutPath(const char* text);
// The converted path under the folder when it is relative, else the path itself.
NPath ResolveLayoutPath(const std::string& given, const NPath& folder);

class CLayoutSharedImageController
{
public:
    CLayoutSharedImageController(CMemoryController* controller, const NPath* baseFolder);
    virtual ~CLayoutSharedImageController();
    CLayoutSharedImageController(const CLayoutSharedImageController&) = delete;
    CLayoutSharedImageController& operator=(const CLayoutSharedImageController& other);

    // The picture centred in the rectangle (top, left, bottom, right). Every cache entry
    // acquired is released before it returns.
    virtual void Draw(NDrawer* drawer, const Rect16& rect, double scale);
    // No path, factor 1, mode 3.
    void Reset();
    void ClearPath();
    const NPath& GetPath() const { return m_fullPath; }
    // Converts and resolves the path; 0.
    int16_t SetPath(const char* text);
    const NPath& GetBaseFolder() const { return m_baseFolder; }
    void SetBaseFolder(const NPath& folder) { m_baseFolder = folder; }
    void MultiplyFactor(double factor) { m_factor *= factor; }
    double GetFactor() const { return m_factor; }
    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }
    void CopyFrom(const CLayoutSharedImageController& other);

    // The scale a file of the given size is drawn at into a rectangle of the given size
    // (mode 3 fit, mode 4 cover, else the drawing scale), times the factor, at most 1.
    static double PictureScale(int32_t mode, double factor, double scale, int32_t rectWidth,
                               int32_t rectHeight, int32_t fileWidth, int32_t fileHeight);
    // The top-left corner that centres an output of the given size in the rectangle.
    static Point32 CenteredCorner(const Rect16& rect, int32_t outputWidth, int32_t outputHeight);
    // The cache key of a file: CRC-32 of its absolute path's bytes with their mark.
    static uint32_t PictureKey(const NPath& path);
    bool HasChain() const { return m_chain != nullptr; }

private:
    // The chain and its reader on the file list; false (nothing built) when the host's
    // channel-ports suite cannot be had.
    bool Init(CPIFileSharedList* files);
    void ReleaseChain();
    void DrawShared(NDrawer* drawer, const Rect16& rect, double scale);

    CMemoryController* m_controller; // not owned
    std::unique_ptr<CPILayerFileSharedReader> m_reader;
    std::unique_ptr<CPILayerFilterCTNR> m_chain;
    CPIFileSharedList* m_files = nullptr; // the list the reader was built on
    NPath m_fullPath;
    NPath m_baseFolder;
    double m_factor = 1.0;
    int32_t m_mode = 3;
};
