/*
 * Tells a spot channel by its colorIndicates code alone and compares channels with the short
 * descriptive fields first and the samples last.
 */
#include "platform/host/doc/DocChannel.h"

namespace tvrk::host {

bool DocChannel::IsSpot() const
{
    return colorIndicates == FourCC("Spot");
}

bool DocChannel::operator==(const DocChannel& o) const
{
    return name == o.name && channelType == o.channelType && colorIndicates == o.colorIndicates &&
           color == o.color && opacity == o.opacity && visible == o.visible && identifier == o.identifier &&
           plane.SameSamples(o.plane);
}

} // namespace tvrk::host
