/*
 * Drives a spectrometer through function pointers bound from the vendor's SDK. The constructor
 * binds them, opens the first device and reads its revision, which later decides between single
 * and dual measuring modes. A measurement sets its options first, then triggers the device and
 * fetches the results, and the first failing setup step becomes the return value. Button events
 * arrive through ForwardEvent and wait in an atomic until Poll takes them. Calibrate records the
 * mode it succeeded for, which IsCalibrated compares; the measuring methods do not check it
 * themselves.
 */
#include "plugins/colorations/instruments/Ci1.h"

#include "plugins/colorations/instruments/InstrumentValues.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint32_t kOptionBuffer = 1024;
constexpr uint32_t kErrorBuffer = 256;

// The SDK takes a plain function, so the object travels as the context pointer given at
// registration.
void ForwardEvent(I1_DeviceHandle, int32_t event, void* context)
{
    static_cast<Ci1*>(context)->OnDeviceEvent(event);
}

// Only RGB (0), Lab (3) and XYZ (6) are copied out; the -1 that stands in for a missing typeOut is
// not among them unless SetColorSpace replaces it.
bool Delivered(int16_t space)
{
    return space == 0 || space == 3 || space == 6;
}

} // namespace

Ci1::Ci1(bool makeCurrent) : CInstrumentDriver(makeCurrent), m_library("TVRK_I1_LIBRARY", "libi1Pro64.so")
{
    m_library.Bind(m_sdk.getDevices, "I1_GetDevices");
    m_library.Bind(m_sdk.openDevice, "I1_OpenDevice");
    m_library.Bind(m_sdk.closeDevice, "I1_CloseDevice");
    m_library.Bind(m_sdk.registerHandler, "I1_RegisterDeviceEventHandler");
    m_library.Bind(m_sdk.setOption, "I1_SetOption");
    m_library.Bind(m_sdk.getOption, "I1_GetOption");
    m_library.Bind(m_sdk.setGlobalOption, "I1_SetGlobalOption");
    m_library.Bind(m_sdk.getGlobalOption, "I1_GetGlobalOption");
    m_library.Bind(m_sdk.calibrate, "I1_Calibrate");
    m_library.Bind(m_sdk.trigger, "I1_TriggerMeasurement");
    m_library.Bind(m_sdk.getSpectrum, "I1_GetSpectrum");
    m_library.Bind(m_sdk.getTriStimulus, "I1_GetTriStimulus");
    m_library.Bind(m_sdk.availableSamples, "I1_GetNumberOfAvailableSamples");
    m_library.Bind(m_sdk.setSubstrate, "I1_SetSubstrate");
    // Nothing in m_sdk may be called unless this is true; the other methods that use the SDK test
    // the flag before their first call.
    m_sdkBound = m_library.Complete();
    if (!m_sdkBound)
        return;

    I1_DeviceHandle* devices = nullptr;
    int32_t count = 0;
    if (m_sdk.getDevices(&devices, &count) != I1_SUCCESS || count < 1 || !devices)
        return;
    // Set before the open, and cleared if that fails, so the destructor closes only a device that
    // was opened. A failure after this point leaves the device open but m_connected at 0.
    m_device = devices[0];
    if (m_sdk.openDevice(m_device) != I1_SUCCESS) {
        m_device = nullptr;
        return;
    }
    if (m_sdk.registerHandler(ForwardEvent, this) != I1_SUCCESS)
        return;
    char revision[kOptionBuffer] = {};
    uint32_t size = kOptionBuffer;
    if (m_sdk.getOption(m_device, "HWRevision", revision, &size) != I1_SUCCESS)
        return;
    // The first letter alone counts: 'E' compares above 'D' and makes NewGeneration true.
    m_revision = revision[0];
    m_connected = 1;
}

Ci1::~Ci1()
{
    if (!m_sdkBound)
        return;
    // The SDK may report events on its own thread: no event may reach this object once it
    // is gone.
    m_sdk.registerHandler(nullptr, nullptr);
    if (m_device)
        m_sdk.closeDevice(m_device);
    m_sdk.setGlobalOption("Reset", "All");
}

int32_t Ci1::GetInstrumentType()
{
    return 3;
}

int32_t Ci1::IsConnected()
{
    return m_connected;
}

void Ci1::GetErrorText(int16_t, unsigned char* text)
{
    if (!m_sdkBound) {
        tvrk::instruments::ToPascal(m_library.GetError(), text);
        return;
    }
    char message[kErrorBuffer] = {};
    char number[kErrorBuffer] = {};
    uint32_t size = kErrorBuffer;
    m_sdk.getGlobalOption("LastErrorText", message, &size);
    // The size goes in by pointer and may come back changed, so it is set again for the second
    // buffer.
    size = kErrorBuffer;
    m_sdk.getGlobalOption("LastErrorNumber", number, &size);
    // The SDK's texts are read no further than their buffers, zero or not.
    message[kErrorBuffer - 1] = '\0';
    number[kErrorBuffer - 1] = '\0';
    tvrk::instruments::ToPascal(tvrk::instruments::CutUtf8(message, kErrorBuffer) + " (" + number + ")",
                                text);
}

void Ci1::OnDeviceEvent(int32_t event)
{
    // One slot and no queue: a later event replaces one that has not been polled yet.
    m_pendingEvent.store(event);
}

int32_t Ci1::Poll()
{
    // Reading and clearing in one atomic step reports a press once, and an event stored by another
    // thread in between cannot be wiped unread. Any other event is cleared as well and answers 0.
    return m_pendingEvent.exchange(0) == I1_EVENT_BUTTON_PRESSED ? 1 : 0;
}

bool Ci1::CanMeasure()
{
    return true;
}

bool Ci1::IsCalibrated(int32_t mode, int32_t)
{
    // The range test keeps mode 0 from matching the 0 that ResetCalibration stores.
    return mode >= 1 && mode <= 3 && m_calibratedMode == mode;
}

void Ci1::ResetCalibration()
{
    m_calibratedMode = 0;
}

I1_Result Ci1::SetOption(const char* key, const char* value)
{
    if (!m_sdkBound)
        return -1;
    return m_sdk.setOption(m_device, key, value);
}

I1_Result Ci1::SetMeasurementMode(int32_t mode)
{
    // Both conditions are needed: with parameter 5 at 1, a revision "D" device still gets the
    // plain reflectance modes.
    const bool dual = Parameter(5) == 1 && NewGeneration();
    switch (mode) {
    case 1:
        return SetOption("MeasurementMode", "EmissionSpot");
    case 2:
        return SetOption("MeasurementMode", dual ? "DualReflectanceSpot" : "ReflectanceSpot");
    case 3:
        return SetOption("MeasurementMode", dual ? "DualReflectanceScan" : "ReflectanceScan");
    default:
        return -1;
    }
}

I1_Result Ci1::SetColorSpace(int16_t space, int16_t& spaceOut)
{
    // Everything from 0 to 5 is measured as Lab, so a request for 1 reports 3 in spaceOut. For a
    // space outside 0 to 6 no option is sent and spaceOut keeps what it held.
    if (space >= 0 && space <= 5) {
        spaceOut = 3;
        return SetOption("ColorSpaceDescription.Type", "CIELab");
    }
    if (space == 6) {
        spaceOut = 6;
        return SetOption("ColorSpaceDescription.Type", "CIEXYZ");
    }
    return I1_SUCCESS;
}

I1_Result Ci1::SetIlluminantAndObserver()
{
    static const char* const kIlluminants[] = {"A", "B", "C", "D50", "D55", "D65", "D75"};
    const int32_t illuminant = Parameter(0);
    // Parameter 0 indexes the table, so 5 selects "D65"; a value outside 0 to 6 falls back to
    // "D50".
    const char* name = illuminant >= 0 && illuminant <= 6 ? kIlluminants[illuminant] : "D50";
    if (I1_Result result = SetOption("Colorimetric.Illumination", name))
        return result;
    return SetOption("Colorimetric.Observer", Parameter(1) == 1 ? "TenDegree" : "TwoDegree");
}

int16_t Ci1::Calibrate(int32_t mode, int32_t value, int32_t)
{
    if (mode < 1 || mode > 3 || !m_sdkBound)
        return -1;
    if (I1_Result result = SetMeasurementMode(mode))
        return static_cast<int16_t>(result);
    // The result is not looked at, so calibration goes on even if the option is refused.
    SetOption("PrecisionCalibration", "1");
    if (mode == 3) {
        if (I1_Result result = m_sdk.calibrate(m_device))
            return static_cast<int16_t>(result);
    } else if (value == 1) {
        if (I1_Result result = m_sdk.calibrate(m_device))
            return static_cast<int16_t>(result);
        if (I1_Result result = SetOption("Colorimetric.WhiteBase", "Absolute"))
            return static_cast<int16_t>(result);
    } else if (value == 2) {
        // The paper kind measures the sheet itself: its spectrum (sample 0) is read back and
        // handed over as the substrate once the white base is "Paper".
        float paper[I1_SPECTRUM_SIZE] = {};
        if (I1_Result result = m_sdk.trigger(m_device))
            return static_cast<int16_t>(result);
        if (I1_Result result = m_sdk.getSpectrum(m_device, paper, 0))
            return static_cast<int16_t>(result);
        if (I1_Result result = SetOption("Colorimetric.WhiteBase", "Paper"))
            return static_cast<int16_t>(result);
        if (I1_Result result = m_sdk.setSubstrate(m_device, paper))
            return static_cast<int16_t>(result);
    } else {
        return -1;
    }
    // Reached only when every checked step worked; an earlier return leaves the previously
    // calibrated mode in place.
    m_calibratedMode = mode;
    return 0;
}

int16_t Ci1::MeasureSpot(int32_t mode, int16_t type, float color[4], int16_t* typeOut, int32_t)
{
    if (!m_sdkBound || (mode != 1 && mode != 2))
        return -1;
    int16_t ignored = -1;
    // Binding to a local when typeOut is null lets the steps below write and test the space
    // without a null check each time.
    int16_t& spaceOut = typeOut ? *typeOut : ignored;
    I1_Result result = I1_SUCCESS;
    if (mode == 1) {
        // Emission is always delivered as RGB here; the requested type matters only for
        // reflection.
        result = SetOption("MeasurementMode", "EmissionSpot");
        if (result == I1_SUCCESS) {
            spaceOut = 0;
            result = SetOption("ColorSpaceDescription.Type", "RGB");
        }
    } else {
        result = SetMeasurementMode(2);
        if (result == I1_SUCCESS)
            result = SetColorSpace(type, spaceOut);
    }
    if (result == I1_SUCCESS)
        result = SetIlluminantAndObserver();
    // Newer instruments are told which condition's result to hand out, and this has to precede the
    // trigger and the fetch.
    if (result == I1_SUCCESS && NewGeneration())
        result = SetOption("ResultIndexKey", Parameter(5) == 1 ? "M2" : "M0");
    if (result == I1_SUCCESS)
        result = m_sdk.trigger(m_device);
    float values[I1_TRISTIMULUS_SIZE] = {};
    if (result == I1_SUCCESS)
        result = m_sdk.getTriStimulus(m_device, values, 0);
    if (result != I1_SUCCESS)
        return static_cast<int16_t>(result);
    // Three floats are written; color[3] keeps the caller's value.
    if (color && Delivered(spaceOut))
        std::copy_n(values, 3, color);
    return 0;
}

int16_t Ci1::MeasureScan(int32_t mode, int16_t type, int32_t capacity, float* colors, int32_t* count,
                         int16_t* typeOut, void*)
{
    int32_t ignoredCount = 0;
    int32_t& delivered = count ? *count : ignoredCount;
    // Cleared before any return, so a failed scan reports no patches.
    delivered = 0;
    if (mode != 3 || !m_sdkBound)
        return -1;
    int16_t ignored = -1;
    int16_t& spaceOut = typeOut ? *typeOut : ignored;
    I1_Result result = SetMeasurementMode(3);
    if (result == I1_SUCCESS)
        result = SetColorSpace(type, spaceOut);
    if (result == I1_SUCCESS)
        result = SetIlluminantAndObserver();
    if (result != I1_SUCCESS)
        return static_cast<int16_t>(result);
    const bool m2 = Parameter(5) == 1;
    if (NewGeneration())
        SetOption("ResultIndexKey", m2 ? "M2" : "M0");
    result = SetOption("RecognitionKey", m2 && NewGeneration() ? "RecognitionPosition" : "RecognitionBasic");
    if (result == I1_SUCCESS)
        result = m_sdk.trigger(m_device);
    int32_t available = 0;
    if (result == I1_SUCCESS)
        result = m_sdk.availableSamples(m_device, &available);
    if (result != I1_SUCCESS)
        return static_cast<int16_t>(result);
    for (int32_t i = 0; i < capacity && i < available; ++i) {
        float values[I1_TRISTIMULUS_SIZE] = {};
        result = m_sdk.getTriStimulus(m_device, values, i);
        if (result == I1_SUCCESS && Delivered(spaceOut) && colors) {
            // Patches lie four floats apart and fill three: patch 2 goes to colors[8] to
            // colors[10], and colors[11] is untouched.
            std::copy_n(values, 3, colors + static_cast<size_t>(i) * 4);
            ++delivered;
        }
    }
    return static_cast<int16_t>(result);
}
