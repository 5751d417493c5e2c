#pragma once
// The SpectroPad driver: a Barbieri SpectroPad measured through the vendor's library
// (libSpeclib64.so, or the file named by TVRK_SPECLIB_LIBRARY), bound when the driver is
// made. Instrument kind 7. Spot readings are the lines the instrument prints on its own
// (auto-print, polled); a scan is a measurement job loaded from a target-definition file
// the driver writes into a private folder of its own, which is also the library's working
// folder and goes away with the driver. Readings are Lab.

#include "libs/utilities/NString.h"
#include "platform/instruments/SpectroPadLibrary.h"
#include "plugins/colorations/instruments/InstrumentDriver.h"
#include "plugins/colorations/instruments/InstrumentLibrary.h"

#include <cstdint>
#include <string>

// What a scan measures: the number of patches of the strip and a patch's width in
// millimetres.
struct SpectroPadScan
{
    int32_t patches = 0;
    float patchWidth = 0.0f;
};

class CSpectroPad : public CInstrumentDriver
{
public:
    // Longest line the instrument prints; a longer one is dropped whole.
    static constexpr size_t kMaxLine = 4096;
    // Longest library message kept for GetErrorText.
    static constexpr size_t kMaxMessage = 2047;
    // The target-definition file's name inside the driver's folder.
    static constexpr const char* kTargetFile = "TmpSpectroPAD.tdef";

    // Opens the instrument; the driver is connected when it answers.
    explicit CSpectroPad(bool makeCurrent);
    // Homes the instrument's screen, closes it and removes the driver's folder.
    ~CSpectroPad() override;

    int32_t GetInstrumentType() override;
    int32_t IsConnected() override;
    // The library's pending message (or why there is no instrument), which is then emptied.
    void GetErrorText(int16_t code, unsigned char* text) override;
    // 1 when a whole line was received since the last call.
    int32_t Poll() override;
    bool CanMeasure() override;
    // Mode 2 sets the instrument up for spot readings, mode 3 for a scan job.
    bool IsCalibrated(int32_t mode, int32_t value) override;
    void ResetCalibration() override;
    // Confirms the instrument's settings: 0, or -1 when it refuses them.
    int16_t Calibrate(int32_t mode, int32_t value, int32_t option) override;
    // L, a and b of the last line received.
    int16_t MeasureSpot(int32_t mode, int16_t type, float color[4], int16_t* typeOut,
                        int32_t option) override;
    // Runs a job over the strip scanParameter (a SpectroPadScan) describes.
    int16_t MeasureScan(int32_t mode, int16_t type, int32_t capacity, float* colors, int32_t* count,
                        int16_t* typeOut, void* scanParameter) override;

    // The driver's private folder (empty when it could not be made).
    const std::string& GetFolder() const { return m_folder; }

private:
    struct Library
    {
        Speclib_SetWorkingFolderProc setWorkingFolder = nullptr;
        Speclib_OpenProc open = nullptr;
        Speclib_CloseProc close = nullptr;
        Speclib_SendCommandProc send = nullptr;
        Speclib_ConfirmSettingsProc confirm = nullptr;
        Speclib_ReadCharProc readChar = nullptr;
        Speclib_SetAbortProcProc setAbortProc = nullptr;
        Speclib_SetIdleProcProc setIdleProc = nullptr;
        Speclib_SetMessageProcProc setMessageProc = nullptr;
        Speclib_GetErrorStateProc errorState = nullptr;
        Speclib_SetAbortFlagProc setAbortFlag = nullptr;
        Speclib_LoadTargetProc loadTarget = nullptr;
        Speclib_RunJobProc runJob = nullptr;
        Speclib_ReleaseJobProc releaseJob = nullptr;
    };
    class Procedures;

    void Send(const std::string& command);
    // 0 set up, 1 refused by the instrument, -3 an illuminant it does not have.
    int16_t SetUpSpot();
    // 0 loaded (state 3), -2 no description, -3 an illuminant it does not have, 1 the
    // file could not be written or loaded.
    int16_t DefineTarget(const SpectroPadScan* scan);
    int16_t ReadLine(float color[4]);

    CInstrumentLibrary m_library;
    Library m_lib;
    bool m_bound = false;
    std::string m_folder;
    int32_t m_connected = 0;
    int32_t m_state = 0;
    NString m_line{NString::kEncodingLatin1};
};

// The library's illuminant code for parameter 0, or -1 for B and D75, which it lacks.
int32_t SpectroPadIlluminant(int32_t parameter);
// The target-definition file for a strip of patches of the given width.
std::string SpectroPadTargetDefinition(int32_t patches, float patchWidth);
