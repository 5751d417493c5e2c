#pragma once
// Layer ports filled from image files and image files built from layer ports, through
// the shared image library. CFileFormatLayerPort is the face of every file-backed port;
// CVipsLayerPort its implementation. Statuses are host-style 16-bit codes; resolutions
// on the host side are 16.16 fixed-point pixels per inch.

#include "platform/vips/JovVImage.h"

#include <cstddef>
#include <cstdint>

class CPILayerPort;
class CPSRsrcController;

class CFileFormatLayerPort
{
public:
    virtual ~CFileFormatLayerPort() = default;
    virtual int16_t ProbeFile(const char* path, int32_t values[8]);
    virtual int16_t Probe(JovVImage& image, int32_t values[8]);
    virtual int16_t ReadFile(const char* path, CPILayerPort* port, int32_t* hRes, int32_t* vRes,
                             void** profile, size_t* profileSize, CPSRsrcController* resources);
    virtual int16_t Read(JovVImage& image, CPILayerPort* port, int32_t* hRes, int32_t* vRes, void** profile,
                         size_t* profileSize, CPSRsrcController* resources);
    virtual int16_t WriteFile(const char* path, CPILayerPort* port, int32_t hRes, int32_t vRes,
                              int32_t unused);
    virtual int16_t Write(JovVImage& image, CPILayerPort* port, int32_t hRes, int32_t vRes);
};

class CVipsLayerPort : public CFileFormatLayerPort
{
public:
    // Tiles of a file image go into a port 64 x 64 at a time.
    static constexpr int32_t kReadTile = 64;

    int16_t ProbeFile(const char* path, int32_t values[8]) override;
    // Learns nothing about the image yet: answers 777.
    int16_t Probe(JovVImage& image, int32_t values[8]) override;
    // The status of opening or closing the file, else the status of the read.
    int16_t ReadFile(const char* path, CPILayerPort* port, int32_t* hRes, int32_t* vRes, void** profile,
                     size_t* profileSize, CPSRsrcController* resources) override;
    // Mode, depth, channels and bounds of the port from the image, its resolution, its
    // resource blob into the controller, its profile (a malloc'ed block the caller frees),
    // then its pixels. -1 for an interpretation or depth without a host mode.
    int16_t Read(JovVImage& image, CPILayerPort* port, int32_t* hRes, int32_t* vRes, void** profile,
                 size_t* profileSize, CPSRsrcController* resources) override;
    // The first non-zero status of opening, writing and saving.
    int16_t WriteFile(const char* path, CPILayerPort* port, int32_t hRes, int32_t vRes,
                      int32_t unused) override;
    // A memory image of the port's pixels assigned to image; -1 for a mode or depth
    // without a file form (32-bit ports among them), -108 when the pixels do not fit.
    int16_t Write(JovVImage& image, CPILayerPort* port, int32_t hRes, int32_t vRes) override;
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    // Mode "r" needs an existing regular file; mode "w" an existing folder, the file
    // itself may be new. -43 otherwise.
    virtual int16_t OpenImage(const char* path, JovVImage** image, const char* mode);
    virtual int16_t CloseImage(JovVImage** image);
    virtual int16_t CopyImageToPort(CPILayerPort* port, JovVImage* image, int32_t unused);
    virtual int16_t CopyPortToImage(JovVImage* image, CPILayerPort* port, int32_t unused);
    // Text in "Arial Normal <size>" through the suite's text font file, at the 16.16
    // resolutions (rounded to whole pixels per inch for the rendering), lines wrapped at
    // width (0: none): dark glyphs on white, one 8-bit band, its resolution the unrounded
    // ones. 0, -1 when the font cannot be had or added, or jovVips' status.
    virtual int16_t RenderText(JovVImage& image, const char* text, int32_t size, int32_t width, int32_t hRes,
                               int32_t vRes);

    // Resolution conversions between pixels per millimetre and 16.16 pixels per inch.
    static int32_t ToFixedInch(double pixelsPerMillimetre);
    static double FromFixedInch(int32_t fixed);
    // The host mode and depth of an interpretation and bits per band; false for none.
    static bool HostModeOf(int32_t interpretation, int32_t bits, int32_t* mode, int32_t* depth);
    // The band format and interpretation of a host mode and depth; false for none.
    static bool FileFormOf(int32_t mode, int32_t depth, int32_t* bandFormat, int32_t* interpretation);
};
