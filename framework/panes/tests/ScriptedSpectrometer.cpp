/*
 * Plays the instrument for the dialog tests: the test queues answers beforehand, and a measuring
 * or calibrating call first records what it was asked, then takes the front answer from its queue.
 * Because the record comes first, a call that finds an empty queue is still counted. An empty
 * queue makes a reading fail with -1 but lets a calibration succeed with 0.
 */
#include "framework/panes/tests/ScriptedSpectrometer.h"

#include <algorithm>
#include <cstring>

namespace spectrotest {

ScriptedSpectrometer::ScriptedSpectrometer()
    : CStSpectrometer(false), m_previous(CStSpectrometer::GetCurrent())
{
    CStSpectrometer::SetCurrent(this);
}

ScriptedSpectrometer::~ScriptedSpectrometer()
{
    // Instances must end in the reverse order of their creation. Ending the older one first would
    // let the younger one later put back a pointer to a destroyed object.
    CStSpectrometer::SetCurrent(m_previous);
}

void ScriptedSpectrometer::GetErrorText(int16_t code, unsigned char* text)
{
    const auto found = messages.find(code);
    // The text is a length byte followed by the characters, with no terminator, so it is cut at
    // 255 to fit that byte. A code without a message gives length 0.
    const std::string message = found == messages.end() ? std::string() : found->second.substr(0, 255);
    text[0] = static_cast<unsigned char>(message.size());
    std::memcpy(text + 1, message.data(), message.size());
}

int32_t ScriptedSpectrometer::Poll()
{
    ++polls;
    if (buttonPresses <= 0)
        return 0;
    --buttonPresses;
    return 1;
}

bool ScriptedSpectrometer::IsCalibrated(int32_t mode, int32_t)
{
    return acceptedModes.count(mode) != 0;
}

int16_t ScriptedSpectrometer::Calibrate(int32_t mode, int32_t value, int32_t)
{
    calibrated.push_back({mode, value});
    if (calibrations.empty())
        return 0;
    const int16_t result = calibrations.front();
    calibrations.pop_front();
    return result;
}

int16_t ScriptedSpectrometer::MeasureSpot(int32_t, int16_t type, float color[4], int16_t* typeOut,
                                          int32_t option)
{
    spotTypes.push_back(type);
    spotOptions.push_back(option);
    if (spots.empty())
        return -1;
    const SpotAnswer answer = spots.front();
    spots.pop_front();
    if (answer.result == 0) {
        std::copy(answer.color.begin(), answer.color.end(), color);
        *typeOut = answer.space;
    }
    return answer.result;
}

int16_t ScriptedSpectrometer::MeasureScan(int32_t, int16_t, int32_t capacity, float* colors, int32_t* count,
                                          int16_t* typeOut, void* scanParameter)
{
    scanParameters.push_back(scanParameter);
    if (scans.empty())
        return -1;
    const ScanAnswer answer = scans.front();
    scans.pop_front();
    if (answer.result == 0) {
        // The count reported is what was copied: 12 scripted colours with a capacity of 10 give
        // 10. A failed answer leaves the outputs untouched.
        const auto n = std::min<int32_t>(capacity, static_cast<int32_t>(answer.colors.size()));
        for (int32_t i = 0; i < n; ++i)
            std::copy(answer.colors[size_t(i)].begin(), answer.colors[size_t(i)].end(), colors + i * 4);
        *count = n;
        *typeOut = answer.space;
    }
    return answer.result;
}

int32_t ScriptedSpectrometer::GetParameter(int32_t index, int32_t* value)
{
    if (index == 4) {
        if (!answersParameter4 || !value)
            return -1;
        *value = parameter4;
        return 0;
    }
    return CStSpectrometer::GetParameter(index, value);
}

} // namespace spectrotest
