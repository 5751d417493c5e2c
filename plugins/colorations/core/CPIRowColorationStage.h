#pragma once
// The coloration stage of the chain that the coloration list's rows draw their previews
// through: a row's filter item hands it the row's coloration (its source reference is the
// coloration's address) before it pulls pixels, and asks it the colour mode and profile of
// what it delivers and the size of the image the chain produces (the document's).

#include "framework/host/stages/CPILayerNColoration.h"
#include "framework/layout/CLayoutFilterRectItem.h"

#include <cstdint>

class CPIRowColorationStage : public CPILayerNColoration, public CLayoutFilterRectSource
{
public:
    CPIRowColorationStage(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                          CPIFileSharedList* files, CPIImageRectSharedList* textures, double width,
                          double height, double resolution);

    // The coloration of the reference (0: none); a coloration other than the one held
    // invalidates what the stage rendered.
    void SetSourceReference(uint64_t reference) override;
    // 0 RGB, 2 CMYK, 3 Lab, 4 grey; -1 without a coloration.
    int16_t GetColorModeCode() const override;
    bool GetSourceProfileName(char* text, int32_t capacity) const override;
    void GetImageSize(double& width, double& height) const override;

    // The reference a row's filter item takes for a coloration.
    static uint64_t ReferenceOf(const NColoration* coloration)
    {
        return uint64_t(reinterpret_cast<uintptr_t>(coloration));
    }

private:
    double m_width;
    double m_height;
};
