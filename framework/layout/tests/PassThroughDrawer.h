// A global colour drawer for tests: an image rectangle is written into the surface of
// the context it is drawn on exactly as given (bytes 0, 1, 2 as red, green, blue,
// opaque), so that a painter's pixels can be read back from its image. It remembers
// the last rectangle's display mode, profile and fourth bytes.
#pragma once

#include "framework/cms/CStDraw.h"

#include <cstdint>
#include <string>
#include <vector>

namespace painttest {

class PassThroughDrawer : public CStDraw
{
public:
    // Becomes the current drawer; the previous one comes back when it ends.
    PassThroughDrawer();
    ~PassThroughDrawer() override;

    void DrawImageRect(TImageRect* pixels, int16_t imageMode, int32_t column, int32_t row, cairo_t* context,
                       const char* profile) override;

    int calls = 0;
    int16_t lastMode = -1;
    std::string lastProfile;
    std::vector<uint8_t> lastFourthBytes; // row by row
    // The whole last rectangle, four bytes a pixel, row by row.
    std::vector<uint8_t> lastPixels;
    int32_t lastWidth = 0;
    int32_t lastHeight = 0;

private:
    CStDraw* m_previous;
};

} // namespace painttest
