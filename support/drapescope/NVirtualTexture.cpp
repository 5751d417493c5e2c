/*
 * Fills in a texture's default attributes at construction and on reset.
 */
#include "support/drapescope/NVirtualTexture.h"

NVirtualTexture::NVirtualTexture()
{
    NVirtualTexture::SetDefaults();
}

void NVirtualTexture::SetDefaults()
{
    SetDefaultAttributes({{"Angle", "0"}, {"Path", ""}, {"Resolution", "72"}});
}
