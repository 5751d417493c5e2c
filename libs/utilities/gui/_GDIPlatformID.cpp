#include "libs/utilities/gui/_GDIPlatformID.h"

_GDIPlatformID::_GDIPlatformID()
    : m_platformID(kPlatformNT), m_notNT(false), m_xpOrLater(true), m_started(true)
{
}

_GDIPlatformID::~_GDIPlatformID()
{
    m_started = false;
}

const _GDIPlatformID& _GDIPlatformID::Get()
{
    // A function-local object, so that an offscreen made by another file's
    // static initialiser still finds it built.
    static const _GDIPlatformID platform;
    return platform;
}

namespace {
// Builds the object when the deliverable loads, as the start-up of the
// drawing surfaces always has.
const _GDIPlatformID& gPlatformAtLoad = _GDIPlatformID::Get();
} // namespace
