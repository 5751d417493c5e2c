#pragma once
// Test stand-ins around the drawer: a display procedure that keeps a copy of every pixel
// map it is handed, and a colour converter that records each request, inverts the first
// three bytes of what it converts and can be told to refuse.

#include "framework/cms/CStConvertColor.h"
#include "platform/psapi/PSRecords.h"

#include <string>
#include <vector>

struct DisplayedMap
{
    PSPixelMap map{};
    VRect source{};
    int32_t row = 0;
    int32_t column = 0;
    void* context = nullptr;
    std::vector<uint8_t> pixels; // rows of width x 4 bytes
    std::vector<uint8_t> mask;   // width x height bytes when the map had a mask

    // The four bytes of the pixel at (x, y) from the map's top-left corner.
    std::vector<uint8_t> Pixel(int32_t x, int32_t y) const;
};

// The maps displayed since the last Clear.
std::vector<DisplayedMap>& Displayed();
PSErr CaptureDisplay(const PSPixelMap* source, const VRect* sourceRect, int32_t row, int32_t column,
                     void* platformContext);

struct ConversionRequest
{
    int16_t sourceType;
    std::string sourceProfile; // "" for null or empty
    int16_t destinationType;
    std::string destinationProfile;
    int16_t intent;
    int8_t blackPoint;
    int8_t paperWhite;
    int8_t blackInk;
    uint8_t proofActive;
    int8_t gamutWarning;
    bool proofNull;
    bool gamutColorNull;
    bool pixels; // a rectangle rather than one colour
};

class RecordingConverter : public CStConvertColor
{
public:
    bool Convert8BitColor(uint8_t color[4], const ColorConversionArgs& args) override;
    bool ConvertPixels(TImageRect* pixels, const ColorConversionArgs& args) override;

    std::vector<ConversionRequest> m_requests;
    // Requests from this one on (counted from 0) are refused; -1 refuses none.
    int m_refuseFrom = -1;
};
