/*
 * Holds the one live instrument in a function-local static and keeps the module's current pointer
 * in step with it: a factory makes an instrument by kind, Replace swaps it in, and Get and Kind
 * read what is held.
 */
#include "plugins/colorations/preferences/ColorationsSpectrometer.h"

#include "plugins/colorations/instruments/CSpectroPad.h"
#include "plugins/colorations/instruments/CXRite.h"
#include "plugins/colorations/instruments/Ci1.h"

#include <exception>

SpectrometerFactory::~SpectrometerFactory() = default;

namespace {

class Drivers final : public SpectrometerFactory
{
public:
    std::unique_ptr<CStSpectrometer> Create(int32_t kind) override
    {
        try {
            switch (kind) {
            case 3:
                return std::make_unique<Ci1>(false);
            case 5:
                return std::make_unique<CXRite>(false);
            case 7:
                return std::make_unique<CSpectroPad>(false);
            default:
                return nullptr;
            }
        } catch (const std::exception&) {
            // A caller sees a throwing driver exactly like an unknown kind, so null is the one
            // failure to check for.
            return nullptr;
        }
    }
};

std::unique_ptr<CStSpectrometer>& Held()
{
    static std::unique_ptr<CStSpectrometer> instrument;
    return instrument;
}

} // namespace

SpectrometerFactory& DriverSpectrometerFactory()
{
    static Drivers drivers;
    return drivers;
}

namespace ColorationsSpectrometer {

// The pointer is borrowed and dangles after the next Replace.
CStSpectrometer* Get()
{
    return Held().get();
}

int32_t Kind()
{
    return Held() ? Held()->GetInstrumentType() : 1;
}

void Replace(std::unique_ptr<CStSpectrometer> instrument)
{
    // Never current while it is being destroyed, and never two at once.
    if (Held() && CStSpectrometer::GetCurrent() == Held().get())
        CStSpectrometer::SetCurrent(nullptr);
    // The old destructor runs here, before the new instrument is held.
    Held().reset();
    Held() = std::move(instrument);
    if (Held())
        CStSpectrometer::SetCurrent(Held().get());
}

} // namespace ColorationsSpectrometer
