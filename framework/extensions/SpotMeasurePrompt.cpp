/*
 * Asks the user through alert boxes how to measure a colour, drives the spectrophotometer
 * accordingly and returns the result in the caller's colour mode. PromptMeasureColor runs the
 * sequence: set the measuring mode, offer a calibration if that fails, ask for one or three
 * readings, measure, convert. PromptMeasureColorBytes wraps it for callers that hold bytes. The
 * question and button texts sit in one process-wide object, so SetSpotMeasureTexts has to run
 * before a prompt for its words to appear there.
 */
#include "framework/extensions/SpotMeasurePrompt.h"

#include "framework/cms/CStSpectrometer.h"
#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorConversion.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "platform/base/Utf.h"
#include "platform/psapi/PSSuites.h"

#include <string>

namespace {

constexpr int16_t kCancelled = -9999;
constexpr int16_t kNotConverted = -9998;

// The answers of a three-button question by the slot of its text: the first text's
// button, the second's, the third's (the Cancel slot, also a box closed without a
// button).
constexpr int32_t kFirst = 1;
constexpr int32_t kSecond = 0;

void ShowWatch(const PSUIHooksSuite1* suite)
{
    if (suite != nullptr && suite->SetCursor != nullptr)
        suite->SetCursor("Photoshop Cursor Watch");
}

SpotMeasureTexts& Texts()
{
    // Built on the first call with the header's default texts and kept until the program ends, so
    // references handed out earlier stay valid and show later changes.
    static SpotMeasureTexts texts;
    return texts;
}

std::string Held(const std::string& text, size_t capacity)
{
    return text.substr(0, tvrk::base::Utf::Utf8Cut(text, capacity - 1));
}

// The answer slot of a question whose Cancel stands third: 1 first, 0 second, 2
// cancelled, anything else -1.
int32_t Ask(jovADMBasicSuite4& alerts, const std::string& question, const std::string& first,
            const std::string& second)
{
    alerts.SetAlertButtonText(first.c_str(), second.c_str(), Texts().cancel.c_str());
    return static_cast<int32_t>(alerts.QuestionAlert(question.c_str(), nullptr));
}

} // namespace

const SpotMeasureTexts& GetSpotMeasureTexts()
{
    return Texts();
}

void SetSpotMeasureTexts(const SpotMeasureTexts& texts)
{
    SpotMeasureTexts& held = Texts();
    held.absolute = Held(texts.absolute, kSpotMeasureButtonBytes);
    held.surface = Held(texts.surface, kSpotMeasureButtonBytes);
    held.simple = Held(texts.simple, kSpotMeasureButtonBytes);
    held.triple = Held(texts.triple, kSpotMeasureButtonBytes);
    held.whiteReference = Held(texts.whiteReference, kSpotMeasureQuestionBytes);
    held.measureColor = Held(texts.measureColor, kSpotMeasureQuestionBytes);
    held.cancel = Held(texts.cancel, kSpotMeasureButtonBytes);
}

int16_t PromptMeasureColor(const PSUIHooksSuite1* suite, float color[4], int16_t mode)
{
    jovADMBasicSuite4 alerts;
    const SpotMeasureTexts& texts = Texts();
    const int16_t type = GetSpectrometerMeasuringMode();
    if (!StSpectrometerSetMode(type, 0)) {
        const int32_t answer = Ask(alerts, texts.whiteReference, texts.absolute, texts.surface);
        if (answer == 2)
            return kCancelled;
        if (answer == kFirst || answer == kSecond) {
            ShowWatch(suite);
            // The first button calibrates with 1, the second with 2. The beep comes before the
            // status check, so it sounds after a failed calibration too, which then ends the
            // prompt before any reading.
            const int16_t status = StSpectrometerCalibrate(type, answer == kFirst ? 1 : 2, 0);
            alerts.Beep();
            if (status != 0)
                return status;
        }
    }
    const int32_t answer = Ask(alerts, texts.measureColor, texts.simple, texts.triple);
    if (answer == 2)
        return kCancelled;
    int16_t status = 0;
    int16_t measured = 0;
    if (answer == kFirst) {
        ShowWatch(suite);
        status = StSpectrometerMeasureSpot(type, mode, color, &measured, 0);
        alerts.Beep();
    } else if (answer == kSecond) {
        ShowWatch(suite);
        // Readings add up here and reach color only after all three succeed, so a series that
        // fails midway leaves the caller's values as they were. Channel readings of 50, 53 and 56
        // sum to 159 and give 53.
        float sum[4] = {};
        for (int n = 1; n <= 3 && status == 0; ++n) {
            const std::string progress = texts.measureColor + " : " + std::to_string(n) + "-3";
            alerts.MessageAlert(progress.c_str(), nullptr);
            float reading[4] = {};
            status = StSpectrometerMeasureSpot(type, mode, reading, &measured, 0);
            for (int c = 0; c < 4; ++c)
                sum[c] += reading[c];
        }
        alerts.Beep();
        if (status == 0)
            for (int c = 0; c < 4; ++c)
                color[c] = sum[c] / 3.0f;
    }
    if (status != 0)
        return status;
    // measured holds the mode the reading came in; the values are converted in place only when it
    // differs from the mode asked for.
    if (measured != mode) {
        ColorConversionArgs args(measured, mode);
        args.m_intent = -1;
        args.m_blackPoint = -1;
        if (!StConvertColorFloat(color, args))
            return kNotConverted;
    }
    return 0;
}

int16_t PromptMeasureColorBytes(const PSUIHooksSuite1* suite, uint8_t color[4], int16_t mode)
{
    // The floats go to a local first, so the caller's four bytes stay untouched unless the status
    // is 0.
    float measured[4] = {};
    const int16_t status = PromptMeasureColor(suite, measured, mode);
    if (status == 0)
        ColorFloatToBytes(measured, color, mode);
    return status;
}
