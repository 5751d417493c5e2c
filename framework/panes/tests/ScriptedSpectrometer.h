// A spectrophotometer for tests, installed as the module's current instrument while it
// lives: its state, whether it takes readings on request, the measuring modes it
// accepts, parameter 4, the answers of its calibrations, spot and strip readings (queued,
// taken one per call), its error messages and a pending press of its button, which the
// next Poll reports. It records what it was asked.
#pragma once

#include "framework/cms/CStSpectrometer.h"

#include <array>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace spectrotest {

struct SpotAnswer
{
    int16_t result = 0;
    std::array<float, 4> color{};
    int16_t space = 3;
};

struct ScanAnswer
{
    int16_t result = 0;
    std::vector<std::array<float, 4>> colors; // the count read is their number
    int16_t space = 3;
};

class ScriptedSpectrometer : public CStSpectrometer
{
public:
    // Becomes the current instrument; the previous one comes back when it ends.
    ScriptedSpectrometer();
    ~ScriptedSpectrometer() override;

    int32_t IsConnected() override { return state; }
    void GetErrorText(int16_t code, unsigned char* text) override;
    int32_t Poll() override;
    bool CanMeasure() override { return canTrigger; }
    bool IsCalibrated(int32_t mode, int32_t value) override;
    int16_t Calibrate(int32_t mode, int32_t value, int32_t option) override;
    int16_t MeasureSpot(int32_t mode, int16_t type, float color[4], int16_t* typeOut,
                        int32_t option) override;
    int16_t MeasureScan(int32_t mode, int16_t type, int32_t capacity, float* colors, int32_t* count,
                        int16_t* typeOut, void* scanParameter) override;
    int32_t GetParameter(int32_t index, int32_t* value) override;
    void Open() override { ++opens; }
    void Close() override { ++closes; }

    // The script.
    int32_t state = 1;
    bool canTrigger = true;
    std::set<int32_t> acceptedModes{1, 2, 3};
    bool answersParameter4 = true;
    int32_t parameter4 = 1;
    int32_t buttonPresses = 0;        // Polls that report the button
    std::deque<int16_t> calibrations; // answers of Calibrate (0 when none is left)
    std::deque<SpotAnswer> spots;     // -1 when none is left
    std::deque<ScanAnswer> scans;     // -1 when none is left
    std::map<int16_t, std::string> messages;

    // What it was asked.
    std::vector<std::array<int32_t, 2>> calibrated; // mode, white base
    std::vector<int16_t> spotTypes;                 // the requested colour types
    std::vector<int32_t> spotOptions;
    std::vector<void*> scanParameters;
    int32_t polls = 0;
    int32_t opens = 0;
    int32_t closes = 0;

private:
    CStSpectrometer* m_previous;
};

} // namespace spectrotest
