#pragma once
// The i1Pro driver: an X-Rite i1Pro measured through the vendor's i1 SDK (libi1Pro64.so,
// or the file named by TVRK_I1_LIBRARY), bound when the driver is made. Instrument kind 3.
// Emission spot (mode 1) delivers RGB; reflection spot (2) and scan (3) deliver Lab or
// XYZ. Instruments of hardware revision "E" and later measure M0 and M2 at once (the
// dual modes) and hand out the one parameter 5 asks for.

#include "platform/instruments/I1Sdk.h"
#include "plugins/colorations/instruments/InstrumentDriver.h"
#include "plugins/colorations/instruments/InstrumentLibrary.h"

#include <atomic>
#include <cstdint>
#include <string>

class Ci1 : public CInstrumentDriver
{
public:
    // Finds the first device, opens it and asks its hardware revision; the driver is
    // connected only when all of that worked.
    explicit Ci1(bool makeCurrent);
    // Closes the device and resets the SDK.
    ~Ci1() override;

    int32_t GetInstrumentType() override;
    int32_t IsConnected() override;
    // The SDK's last error: its text, then its number in brackets.
    void GetErrorText(int16_t code, unsigned char* text) override;
    // 1 once for each press of the instrument's button since the last call.
    int32_t Poll() override;
    bool CanMeasure() override;
    // Whether the last successful calibration was for mode (1, 2 or 3).
    bool IsCalibrated(int32_t mode, int32_t value) override;
    void ResetCalibration() override;
    // value is the calibration kind of the spot modes: 1 white reference, 2 paper.
    int16_t Calibrate(int32_t mode, int32_t value, int32_t option) override;
    int16_t MeasureSpot(int32_t mode, int16_t type, float color[4], int16_t* typeOut,
                        int32_t option) override;
    int16_t MeasureScan(int32_t mode, int16_t type, int32_t capacity, float* colors, int32_t* count,
                        int16_t* typeOut, void* scanParameter) override;

    // What the SDK's event handler hands over; may run on a thread of the SDK.
    void OnDeviceEvent(int32_t event);

private:
    struct Sdk
    {
        I1_GetDevicesProc getDevices = nullptr;
        I1_OpenDeviceProc openDevice = nullptr;
        I1_CloseDeviceProc closeDevice = nullptr;
        I1_RegisterDeviceEventHandlerProc registerHandler = nullptr;
        I1_SetOptionProc setOption = nullptr;
        I1_GetOptionProc getOption = nullptr;
        I1_SetGlobalOptionProc setGlobalOption = nullptr;
        I1_GetGlobalOptionProc getGlobalOption = nullptr;
        I1_CalibrateProc calibrate = nullptr;
        I1_TriggerMeasurementProc trigger = nullptr;
        I1_GetSpectrumProc getSpectrum = nullptr;
        I1_GetTriStimulusProc getTriStimulus = nullptr;
        I1_GetNumberOfAvailableSamplesProc availableSamples = nullptr;
        I1_SetSubstrateProc setSubstrate = nullptr;
    };

    bool NewGeneration() const { return m_revision > 'D'; }
    I1_Result SetOption(const char* key, const char* value);
    I1_Result SetMeasurementMode(int32_t mode);
    I1_Result SetColorSpace(int16_t space, int16_t& spaceOut);
    I1_Result SetIlluminantAndObserver();

    CInstrumentLibrary m_library;
    Sdk m_sdk;
    bool m_sdkBound = false;
    I1_DeviceHandle m_device = nullptr;
    std::atomic<int32_t> m_pendingEvent{0};
    char m_revision = 0;
    int32_t m_connected = 0;
    int32_t m_calibratedMode = 0;
};
