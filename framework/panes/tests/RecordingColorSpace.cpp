/*
 * Stands in for the host's colour suite with a table of functions that record rather than do real
 * colour work. Each one first appends its name, sometimes with arguments, to gScript.calls, then
 * answers from values set in gScript. That one global holds both script and log, so its contents
 * carry over until something resets them.
 */
#include "framework/panes/tests/RecordingColorSpace.h"

#include "framework/panes/HostColorPicker.h"

#include <stdexcept>

namespace panetest {

Script gScript;

namespace {

// Only its address matters: it gives Make a non-null id to hand out.
int gColorToken = 0;

SPErr Make(PSColorID* id)
{
    gScript.calls.push_back("Make");
    // A scripted failure leaves the id unwritten and made unchanged, so made counts successes
    // only.
    if (gScript.makeResult)
        return gScript.makeResult;
    ++gScript.made;
    *id = reinterpret_cast<PSColorID>(&gColorToken);
    return 0;
}

SPErr Delete(PSColorID* id)
{
    gScript.calls.push_back("Delete");
    ++gScript.deleted;
    *id = nullptr;
    return 0;
}

SPErr Stuff(PSColorID, int16_t space, uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3)
{
    gScript.calls.push_back("Stuff " + std::to_string(space) + " " + std::to_string(c0) + "," +
                            std::to_string(c1) + "," + std::to_string(c2) + "," + std::to_string(c3));
    return 0;
}

SPErr Extract(PSColorID, int16_t space, uint8_t* c0, uint8_t* c1, uint8_t* c2, uint8_t* c3, uint8_t* gamut)
{
    gScript.calls.push_back("Extract " + std::to_string(space));
    gScript.extractedIn = space;
    *c0 = gScript.picked[0];
    *c1 = gScript.picked[1];
    *c2 = gScript.picked[2];
    *c3 = gScript.picked[3];
    *gamut = 1;
    return 0;
}

SPErr Native(PSColorID, int16_t* space)
{
    gScript.calls.push_back("Native");
    *space = gScript.pickedSpace;
    return 0;
}

SPErr Pick(PSColorID, const char*)
{
    gScript.calls.push_back("Pick");
    // Sampled before duringPick runs, since that hook could change the flag.
    gScript.activeDuringPick = HostPickerActive;
    if (gScript.duringPick)
        gScript.duringPick();
    if (gScript.pickThrows)
        throw std::runtime_error("host failure");
    return gScript.pickResult;
}

SPErr To16(const PSColor8* in, PSColor16* out, int16_t count)
{
    gScript.calls.push_back("8to16");
    // Multiplying by 257 fills the 16-bit range: 255 becomes 65535, 128 becomes 32896.
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
            out[i].c[k] = uint16_t(in[i].c[k] * 257);
    return 0;
}

SPErr To8(const PSColor16* in, PSColor8* out, int16_t count)
{
    gScript.calls.push_back("16to8");
    // The high byte undoes that widening exactly: 32896 >> 8 is 128.
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
            out[i].c[k] = uint8_t(in[i].c[k] >> 8);
    return 0;
}

} // namespace

const PSColorSpaceSuite1 kRecordingColorSpace = {Make, Delete, Stuff, Extract, Native,
                                                 Pick, To16,   To8,   nullptr};

} // namespace panetest
