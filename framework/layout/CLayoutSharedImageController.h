#pragma once
// The picture of a shared-image, colour or gradient item: the file named by PATH
// (colon paths converted, relative paths under the base folder), the RATE mode and a
// picture factor. The picture is drawn through the process's shared picture cache, so
// that many items showing one file share one decoded copy; while no cache is installed
// in the process the controller draws nothing.
//
// Rate modes: 0 the drawing scale times the factor (RATE as a percentage), 1 "S", 2 "R",
// 3 "F" (fit the whole picture, the default), 4 "Z" (cover the rectangle). No mode
// enlarges a picture beyond 1:1.

#include "libs/geometric/GridRecords.h"
#include "libs/utilities/NPath.h"

#include <cstdint>
#include <string>

class CMemoryController;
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

    // The picture centred in the rectangle (top, left, bottom, right).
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

private:
    CMemoryController* m_controller; // not owned
    NPath m_fullPath;
    NPath m_baseFolder;
    double m_factor = 1.0;
    int32_t m_mode = 3;
};
