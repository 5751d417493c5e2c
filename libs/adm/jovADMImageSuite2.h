#pragma once
// jovADMImageSuite2: offscreen images (NOffscreen) and their drawers. The suite has no state of its own:
// everything it works on is in its handles. Its operations are added beside this header.

#include "libs/adm/ADMExport.h"
#include "libs/adm/ADMRecords.h"
#include "libs/adm/ADMTypes.h"

class JOVADM_API jovADMImageSuite2
{
public:
    jovADMImageSuite2() = default;
    jovADMImageSuite2(const jovADMImageSuite2&) = default;
    jovADMImageSuite2(jovADMImageSuite2&&) = default;
    ~jovADMImageSuite2() = default;
    // Exported; they return the object itself.
    jovADMImageSuite2& operator=(const jovADMImageSuite2& other);
    jovADMImageSuite2& operator=(jovADMImageSuite2&& other) noexcept;

    // Operations. Every offscreen is 32-bit (blue, green, red, alpha in
    // memory) whatever the options, and reports 72 pixels per inch.
    NOffscreen* Create(int32_t width, int32_t height, int32_t options);
    NOffscreen* Create(int32_t width, int32_t height, float resolution, int32_t options);
    NOffscreen* CreateBitmap(int32_t width, int32_t height, int32_t options);
    NOffscreen* CreateOffscreen(int32_t width, int32_t height, int32_t options);
    NOffscreen* CreateOffscreen(int32_t width, int32_t height, float resolution, int32_t options);
    void Destroy(NOffscreen* image);
    NDrawer* BeginADMDrawer(NOffscreen* image);
    void EndADMDrawer(NOffscreen* image);
    uint8_t* BeginBaseAddressAccess(NOffscreen* image);
    void EndBaseAddressAccess(NOffscreen* image);
    int32_t GetWidth(NOffscreen* image);
    int32_t GetHeight(NOffscreen* image);
    int32_t GetBitsPerPixel(NOffscreen* image);
    int32_t GetByteWidth(NOffscreen* image);
    float GetResolution(NOffscreen* image);
    // 0, or -1 (colour untouched) when the point lies outside the image.
    int32_t GetPixel(NOffscreen* image, const _t_ADMPoint* point, _t_ADMRGBColor* color);
    // Pixels are written through the drawer or the base address: -1, nothing changed.
    int32_t SetPixel(NOffscreen* image, const _t_ADMPoint* point, const _t_ADMRGBColor* color);
    // Kept for plug-ins; null and nothing.
    _t_ADMAGMImageRecord* BeginAGMImageAccess(NOffscreen* image);
    void EndAGMImageAccess(NOffscreen* image);
};
