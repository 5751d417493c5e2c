/*
 * Runs the host's colour picker on a temporary host colour and reads the answer back. All four
 * entry points go through Guarded, which raises the active flag and turns exceptions into -1. The
 * 16-bit calls narrow their values, run the 8-bit path and widen the result, so their answers
 * carry only 8 bits of precision.
 */
#include "framework/panes/HostColorPicker.h"

#include "framework/host/docport/HostSuites.h"
#include "libs/utilities/Boundary.h"
#include "platform/psapi/PSCodes.h"

#include <cstring>

bool HostPickerActive = false;

namespace {

// Sets HostPickerActive for one call and clears it on every way out.
class PickerActive
{
public:
    PickerActive() { HostPickerActive = true; }
    ~PickerActive() { HostPickerActive = false; }
    PickerActive(const PickerActive&) = delete;
    PickerActive& operator=(const PickerActive&) = delete;
};

// The host colour of one call, deleted on every way out.
class HostColor
{
public:
    explicit HostColor(const PSColorSpaceSuite1* suite) : m_suite(suite) {}
    ~HostColor()
    {
        // The id is still null when Make failed without setting it, and then there is nothing to
        // delete.
        if (m_id)
            m_suite->Delete(&m_id);
    }
    // A copy would hold the same id and delete it a second time.
    HostColor(const HostColor&) = delete;
    HostColor& operator=(const HostColor&) = delete;
    SPErr Make() { return m_suite->Make(&m_id); }
    PSColorID id() const { return m_id; }

private:
    const PSColorSpaceSuite1* m_suite;
    PSColorID m_id = nullptr;
};

// native: the answer is read in the space the user picked in (written back to *space);
// otherwise in *space as given.
int32_t Pick8(uint8_t color[4], int16_t* space, uint8_t* gamut, bool native)
{
    const PSColorSpaceSuite1* suite = sPSColorSpace;
    if (!suite)
        return psapi::kErrParm;
    HostColor host(suite);
    if (const SPErr err = host.Make())
        return err;
    if (const SPErr err = suite->StuffComponents(host.id(), *space, color[0], color[1], color[2], color[3]))
        return err;
    if (const SPErr err = suite->PickColor(host.id(), nullptr))
        return err;
    // Must come before the components are read, because *space decides how they are expressed.
    if (native)
        if (const SPErr err = suite->GetNativeSpace(host.id(), space))
            return err;
    // A local flag gives the suite a valid address even when the caller passes null, and the
    // caller's value changes only on success.
    uint8_t gamutFlag = 0;
    if (const SPErr err = suite->ExtractComponents(host.id(), *space, &color[0], &color[1], &color[2],
                                                   &color[3], &gamutFlag))
        return err;
    if (gamut)
        *gamut = gamutFlag;
    return 0;
}

int32_t Pick16(uint16_t color[4], int16_t* space, uint8_t* gamut, bool native)
{
    const PSColorSpaceSuite1* suite = sPSColorSpace;
    // Tested here too, since the conversion uses the suite before Pick8 makes its own test.
    if (!suite)
        return psapi::kErrParm;
    PSColor16 wide{};
    // The size comes from wide.c because color is a pointer here, despite its array notation.
    std::memcpy(wide.c, color, sizeof wide.c);
    PSColor8 narrow{};
    if (const SPErr err = suite->Convert16to8(&wide, &narrow, 1))
        return err;
    if (const int32_t err = Pick8(narrow.c, space, gamut, native))
        return err;
    if (const SPErr err = suite->Convert8to16(&narrow, &wide, 1))
        return err;
    // The caller's colour is written only now, so a cancelled or failed call leaves it unchanged.
    std::memcpy(color, wide.c, sizeof wide.c);
    return 0;
}

template <typename Run> int32_t Guarded(Run run)
{
    // Stands outside the try block, so the flag is still set while a failure is reported and
    // clears as the function returns.
    const PickerActive active;
    try {
        return run();
    } catch (...) {
        tvrk::TellCurrentFailure("host colour picker");
        return -1;
    }
}

} // namespace

int32_t HostPickColorNative8(uint8_t color[4], int16_t* space, uint8_t* gamut)
{
    return Guarded([&] { return Pick8(color, space, gamut, true); });
}

int32_t HostPickColor8(uint8_t color[4], int16_t space, uint8_t* gamut)
{
    // The address is that of the parameter, so the caller's own space value cannot change.
    return Guarded([&] { return Pick8(color, &space, gamut, false); });
}

int32_t HostPickColorNative16(uint16_t color[4], int16_t* space, uint8_t* gamut)
{
    return Guarded([&] { return Pick16(color, space, gamut, true); });
}

int32_t HostPickColor16(uint16_t color[4], int16_t space, uint8_t* gamut)
{
    return Guarded([&] { return Pick16(color, &space, gamut, false); });
}
