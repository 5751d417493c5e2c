/*
 * Feeds one coloration at a time, by its address, to the inherited stage and answers questions
 * about that stage's output, so the reference has to be set before colour mode, profile or pixels
 * are asked for.
 */
#include "plugins/colorations/core/CPIRowColorationStage.h"

#include "libs/color/NColoration.h"

CPIRowColorationStage::CPIRowColorationStage(const PSChannelPortsSuite3* suite,
                                             CNewDataController* controller, CPIFileSharedList* files,
                                             CPIImageRectSharedList* textures, double width, double height,
                                             double resolution)
    : CPILayerNColoration(suite, controller, files, textures, width, height, resolution), m_width(width),
      m_height(height)
{
}

void CPIRowColorationStage::SetSourceReference(uint64_t reference)
{
    auto* coloration = reinterpret_cast<NColoration*>(uintptr_t(reference));
    // Sending the message only on a change keeps what was rendered when the same coloration comes
    // again; reference 0 becomes a null coloration.
    if (coloration != GetColoration())
        ListenToMessage(kSetColoration, coloration);
}

int16_t CPIRowColorationStage::GetColorModeCode() const
{
    return GetColoration() ? GetOutputColorType() : int16_t(-1);
}

bool CPIRowColorationStage::GetSourceProfileName(char* text, int32_t capacity) const
{
    return GetOutputProfileName(text, capacity);
}

void CPIRowColorationStage::GetImageSize(double& width, double& height) const
{
    width = m_width;
    height = m_height;
}
