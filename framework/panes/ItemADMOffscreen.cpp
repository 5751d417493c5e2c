/*
 * Keeps a drawing surface for a pane and copies it into a dialog-manager image to show it. The
 * caller draws into what GetOffscreen returns and then calls Draw.
 */
#include "framework/panes/ItemADMOffscreen.h"

#include "framework/layout/DialogImages.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMImageSuite2.h"
#include "libs/utilities/gui/NOffscreen.h"

ItemADMOffscreen::ItemADMOffscreen() = default;

ItemADMOffscreen::~ItemADMOffscreen()
{
    // The image is given back to the suite, not deleted.
    if (m_image)
        jovADMImageSuite2().Destroy(m_image);
}

NOffscreen* ItemADMOffscreen::GetOffscreen(int32_t width, int32_t height, float resolution)
{
    // Any difference discards the old offscreen, so a pointer from an earlier call must not be
    // kept.
    if (m_offscreen && (m_offscreen->GetWidth() != width || m_offscreen->GetHeight() != height ||
                        m_offscreen->GetResolution() != resolution))
        m_offscreen.reset();
    if (!m_offscreen)
        m_offscreen = std::make_unique<NOffscreen>(width, height, resolution);
    return m_offscreen.get();
}

void ItemADMOffscreen::Draw(NDrawer* drawer, int32_t h, int32_t v, NOffscreen* offscreen)
{
    NOffscreen* source = offscreen ? offscreen : m_offscreen.get();
    if (!source)
        return;
    // The image pointer goes in by address, since the call may set it.
    if (MakeADMImageFromOffscreen(&m_image, source) != 0)
        return;
    const _t_ADMPoint at{h, v};
    jovADMDrawerSuite5().DrawADMImage(drawer, m_image, &at);
}
