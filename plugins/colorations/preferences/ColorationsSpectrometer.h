#pragma once
// The plug-in's one spectrophotometer: made by device kind through a factory, so that
// nothing that chooses an instrument names a driver class, owned here and published as
// the module's current instrument (CStSpectrometer::GetCurrent) while it lives.
//
// Device kinds: 1 none, 3 the i1, 5 the X-Rite on a serial port, 7 the SpectroPad.

#include "framework/cms/CStSpectrometer.h"

#include <cstdint>
#include <memory>

class SpectrometerFactory
{
public:
    virtual ~SpectrometerFactory();
    // A new instrument of kind 3, 5 or 7 that is not the current one yet; null for any
    // other kind or when the instrument cannot be made.
    virtual std::unique_ptr<CStSpectrometer> Create(int32_t kind) = 0;
};

// The drivers' factory (Ci1, CXRite, CSpectroPad); a driver that throws while it is
// made gives null.
SpectrometerFactory& DriverSpectrometerFactory();

namespace ColorationsSpectrometer {

// The plug-in's instrument, or null.
CStSpectrometer* Get();
// Its kind: 1 without one.
int32_t Kind();
// Takes the instrument (null: none) and makes it the current one, after the one held
// before stopped being current and was destroyed.
void Replace(std::unique_ptr<CStSpectrometer> instrument);
// Destroys the instrument; there is none afterwards.
inline void Destroy()
{
    Replace(nullptr);
}

} // namespace ColorationsSpectrometer
