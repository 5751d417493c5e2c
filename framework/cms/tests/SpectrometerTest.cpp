// The instrument interface: the base's answers and parameters, and the free functions with
// and without a current instrument.
#include "framework/cms/CStSpectrometer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

TEST(Spectrometer, BaseAnswersNotAvailable)
{
    // With false the object does not become the current instrument, so the free functions do not
    // see it.
    CStSpectrometer s(false);
    EXPECT_EQ(s.GetInstrumentType(), 1);
    EXPECT_EQ(s.IsConnected(), 0);
    EXPECT_EQ(s.Poll(), 0);
    // The base says it can measure although each measurement below fails with -1. A caller
    // therefore has to check the result of the measurement as well.
    EXPECT_TRUE(s.CanMeasure());
    EXPECT_FALSE(s.IsCalibrated(2, 0));
    EXPECT_EQ(s.Calibrate(2, 1, 0), -1);
    float f[4] = {};
    uint8_t b[4] = {};
    // The start values 9 and 5 are unlike anything a measurement here would return, so finding
    // them afterwards proves that a failed call leaves its outputs alone.
    int16_t type = 9;
    int32_t count = 5;
    EXPECT_EQ(s.MeasureSpot(2, 3, f, &type, 0), -1);
    EXPECT_EQ(s.MeasureSpot8(2, 3, b, &type, 0), -1);
    EXPECT_EQ(s.MeasureScan(3, 3, 64, f, &count, &type, nullptr), -1);
    EXPECT_EQ(s.MeasureScan8(3, 3, 64, b, &count, &type, nullptr), -1);
    EXPECT_EQ(type, 9);
    EXPECT_EQ(count, 5);

    // The error text is only its length byte, 0.
    std::array<unsigned char, 8> text;
    // The text starts with a length byte, followed by the characters without a closing zero. An
    // empty text changes byte 0 alone, and the filler proves that for the rest.
    text.fill(0xAA);
    s.GetErrorText(12, text.data());
    EXPECT_EQ(text[0], 0);
    for (size_t i = 1; i < text.size(); ++i)
        EXPECT_EQ(text[i], 0xAA) << i;
    // A null buffer is accepted; the check is that the call returns.
    s.GetErrorText(12, nullptr);
}

TEST(Spectrometer, ParametersStartAsSettingsAndRefuseIndexesOutside0To15)
{
    CStSpectrometer s(false);
    // Five values are listed and the language sets the other eleven to 0.
    const int32_t initial[16] = {3, 0, 0, 9600, 1};
    for (int32_t i = 0; i < 16; ++i) {
        int32_t v = -7;
        ASSERT_EQ(s.GetParameter(i, &v), 0) << i;
        EXPECT_EQ(v, initial[i]) << i;
    }
    // The extreme values check that the range test itself does not overflow or wrap round to a
    // valid index.
    for (int32_t index : {16, -1, INT32_MIN, INT32_MAX}) {
        int32_t v = 42;
        EXPECT_EQ(s.GetParameter(index, &v), -1) << index;
        EXPECT_EQ(v, 42) << index;
        EXPECT_EQ(s.SetParameter(index, 5), -1) << index;
    }
    // Index 0 is valid, so the refusal comes from the null pointer.
    EXPECT_EQ(s.GetParameter(0, nullptr), -1);
    // The two ends of the range are written. A negative value is stored as it is, and index 14 is
    // read afterwards because it lies next to the changed 15.
    EXPECT_EQ(s.SetParameter(15, 77), 0);
    EXPECT_EQ(s.SetParameter(0, -4), 0);
    int32_t v = 0;
    s.GetParameter(15, &v);
    EXPECT_EQ(v, 77);
    s.GetParameter(0, &v);
    EXPECT_EQ(v, -4);
    s.GetParameter(14, &v);
    EXPECT_EQ(v, 0) << "neighbours untouched";
}

TEST(Spectrometer, FreeFunctionsAnswerNeutrallyWithoutAnInstrument)
{
    // The answers below hold while no instrument is current, so one left over from another test
    // has to stop this one.
    ASSERT_EQ(CStSpectrometer::GetCurrent(), nullptr);
    std::array<unsigned char, 4> text{9, 'a', 'b', 'c'};
    // The base instrument would set the length byte to 0. Without an instrument the buffer is not
    // written at all, so a caller has to prepare it beforehand.
    StSpectrometerGetMessage(3, text.data());
    EXPECT_EQ(text, (std::array<unsigned char, 4>{9, 'a', 'b', 'c'})) << "buffer untouched";
    float f[4] = {1, 2, 3, 4};
    uint8_t b[4] = {1, 2, 3, 4};
    int16_t type = 6;
    int32_t count = 2, value = 11;
    EXPECT_EQ(StSpectrometerGetState(), 0);
    EXPECT_EQ(StSpectrometerPoll(), 0);
    // This is the opposite of the base's own answer, which is true. Without an instrument nothing
    // can measure.
    EXPECT_FALSE(StSpectrometerCanMeasure());
    EXPECT_FALSE(StSpectrometerIsCalibrated(2, 0));
    EXPECT_EQ(StSpectrometerCalibrate(2, 1, 0), -1);
    EXPECT_EQ(StSpectrometerMeasureSpot(2, 3, f, &type, 0), -1);
    EXPECT_EQ(StSpectrometerMeasureSpot8(2, 3, b, &type, 0), -1);
    EXPECT_EQ(StSpectrometerMeasureScan(3, 3, 64, f, &count, &type, nullptr), -1);
    EXPECT_EQ(StSpectrometerMeasureScan8(3, 3, 64, b, &count, &type, nullptr), -1);
    EXPECT_EQ(StSpectrometerGetParameter(4, &value), -1);
    EXPECT_EQ(StSpectrometerSetParameter(4, 2), -1);
    // These three return nothing, so the test can just show that they return without an
    // instrument.
    StSpectrometerResetCalibration();
    StSpectrometerStartPolling();
    StSpectrometerStopPolling();
    // The outputs are checked after the last call, so a write by any of the calls above would
    // show.
    EXPECT_EQ(value, 11);
    EXPECT_EQ(type, 6);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(b[0], 1);
}

// Answers each operation with a value of its own and records what it was given.
class TestInstrument : public CStSpectrometer
{
public:
    // Passing true makes the object the current instrument as soon as it is built.
    TestInstrument() : CStSpectrometer(true) {}

    // The comma operator records the call first and then yields the answer. The one-line overrides
    // below work the same way.
    int32_t IsConnected() override { return Note("IsConnected"), 1; }
    void GetErrorText(int16_t code, unsigned char* text) override
    {
        Note("GetErrorText " + std::to_string(code));
        // The length 2 is followed by two characters and no zero, the form that GetErrorText uses.
        text[0] = 2;
        text[1] = 'o';
        text[2] = 'k';
    }
    int32_t Poll() override { return Note("Poll"), 5; }
    // The answer is the reverse of the base's, as it is in IsCalibrated, so the test can tell that
    // the override was reached and not the base method.
    bool CanMeasure() override { return Note("CanMeasure"), false; }
    bool IsCalibrated(int32_t mode, int32_t value) override
    {
        return Note("IsCalibrated " + std::to_string(mode) + " " + std::to_string(value)), true;
    }
    void ResetCalibration() override { Note("ResetCalibration"); }
    int16_t Calibrate(int32_t mode, int32_t value, int32_t option) override
    {
        return Note("Calibrate " + std::to_string(mode) + " " + std::to_string(value) + " " +
                    std::to_string(option)),
               int16_t(108);
    }
    int16_t MeasureSpot(int32_t mode, int16_t type, float color[4], int16_t* typeOut, int32_t option) override
    {
        Note("MeasureSpot " + std::to_string(mode) + " " + std::to_string(type) + " " +
             std::to_string(option));
        // The colour and the type are written through the caller's pointers, so finding 50.5 and 3
        // there proves that the free function passes the pointers on.
        color[0] = 50.5f;
        *typeOut = 3;
        return 109;
    }
    int16_t MeasureSpot8(int32_t mode, int16_t type, uint8_t color[4], int16_t* typeOut,
                         int32_t option) override
    {
        Note("MeasureSpot8 " + std::to_string(mode) + " " + std::to_string(type) + " " +
             std::to_string(option));
        color[0] = 200;
        *typeOut = 0;
        return 110;
    }
    int16_t MeasureScan(int32_t mode, int16_t type, int32_t capacity, float* colors, int32_t* count,
                        int16_t* typeOut, void* parameter) override
    {
        Note("MeasureScan " + std::to_string(mode) + " " + std::to_string(type) + " " +
             std::to_string(capacity));
        // The pointer is kept apart from the call text, because an address differs from run to run
        // and could not be part of the expected list.
        m_parameter = parameter;
        // A colour takes four values, so index 4 is the first value of the second colour. The
        // count of 2 is in colours, and the caller's array must hold at least five values.
        colors[4] = 1.5f;
        *count = 2;
        *typeOut = 3;
        return 111;
    }
    int16_t MeasureScan8(int32_t mode, int16_t type, int32_t capacity, uint8_t* colors, int32_t* count,
                         int16_t* typeOut, void* parameter) override
    {
        Note("MeasureScan8 " + std::to_string(mode) + " " + std::to_string(type) + " " +
             std::to_string(capacity));
        m_parameter = parameter;
        colors[4] = 9;
        *count = 2;
        *typeOut = 0;
        return 112;
    }
    int32_t GetParameter(int32_t index, int32_t* value) override
    {
        Note("GetParameter " + std::to_string(index));
        // The base does the real storing, and its 0 is turned into 113. The test can then check
        // both the forwarded answer and the value that was set.
        return CStSpectrometer::GetParameter(index, value) == 0 ? 113 : -1;
    }
    int32_t SetParameter(int32_t index, int32_t value) override
    {
        Note("SetParameter " + std::to_string(index) + " " + std::to_string(value));
        return CStSpectrometer::SetParameter(index, value) == 0 ? 114 : -1;
    }
    void Open() override { Note("Open"); }
    void Close() override { Note("Close"); }

    // Calls are kept in order, so one comparison at the end covers number, order and arguments.
    void Note(const std::string& call) { m_calls.push_back(call); }
    std::vector<std::string> m_calls;
    void* m_parameter = nullptr;
};

TEST(Spectrometer, FreeFunctionsForwardToTheCurrentInstrument)
{
    {
        // The inner block ends the instrument before the checks after it, which look at what
        // remains current.
        TestInstrument s;
        ASSERT_EQ(CStSpectrometer::GetCurrent(), &s);
        unsigned char text[8] = {};
        float f[8] = {};
        uint8_t b[8] = {};
        int16_t type = -1;
        int32_t count = 0, value = 0;
        int marker = 0;
        // Some free functions have other names than the methods behind them: GetState asks
        // IsConnected, GetMessage asks GetErrorText, and starting and stopping the polling call
        // Open and Close.
        EXPECT_EQ(StSpectrometerGetState(), 1);
        StSpectrometerGetMessage(-7, text);
        // The length byte gives the end of the text, since no closing zero can be relied on.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "ok");
        EXPECT_EQ(StSpectrometerPoll(), 5);
        EXPECT_FALSE(StSpectrometerCanMeasure());
        EXPECT_TRUE(StSpectrometerIsCalibrated(2, 1));
        StSpectrometerResetCalibration();
        // Three different arguments are passed, so two swapped ones would show in the recorded
        // call.
        EXPECT_EQ(StSpectrometerCalibrate(1, 2, 3), 108);
        EXPECT_EQ(StSpectrometerMeasureSpot(2, 3, f, &type, 4), 109);
        EXPECT_EQ(f[0], 50.5f);
        EXPECT_EQ(type, 3);
        EXPECT_EQ(StSpectrometerMeasureSpot8(2, 0, b, &type, 5), 110);
        EXPECT_EQ(b[0], 200);
        EXPECT_EQ(type, 0);
        // Capacity 2 counts colours and not values; with four values each, two colours fill the
        // eight-element array exactly.
        EXPECT_EQ(StSpectrometerMeasureScan(3, 3, 2, f, &count, &type, &marker), 111);
        EXPECT_EQ(s.m_parameter, &marker);
        EXPECT_EQ(f[4], 1.5f);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(StSpectrometerMeasureScan8(3, 0, 2, b, &count, &type, nullptr), 112);
        EXPECT_EQ(b[4], 9);
        // The null passed to the second scan replaces the marker from the first, which shows that
        // the pointer is forwarded on this path too.
        EXPECT_EQ(s.m_parameter, nullptr);
        EXPECT_EQ(StSpectrometerSetParameter(4, 2), 114);
        EXPECT_EQ(StSpectrometerGetParameter(4, &value), 113);
        EXPECT_EQ(value, 2);
        StSpectrometerStartPolling();
        StSpectrometerStopPolling();
        // The list has one entry for each free function called above, so an additional or missing
        // call makes the comparison fail.
        const std::vector<std::string> expected = {"IsConnected",
                                                   "GetErrorText -7",
                                                   "Poll",
                                                   "CanMeasure",
                                                   "IsCalibrated 2 1",
                                                   "ResetCalibration",
                                                   "Calibrate 1 2 3",
                                                   "MeasureSpot 2 3 4",
                                                   "MeasureSpot8 2 0 5",
                                                   "MeasureScan 3 3 2",
                                                   "MeasureScan8 3 0 2",
                                                   "SetParameter 4 2",
                                                   "GetParameter 4",
                                                   "Open",
                                                   "Close"};
        EXPECT_EQ(s.m_calls, expected);
    }
    EXPECT_EQ(CStSpectrometer::GetCurrent(), nullptr) << "an ended instrument is forgotten";
    CStSpectrometer quiet(false);
    EXPECT_EQ(CStSpectrometer::GetCurrent(), nullptr) << "built without the flag";
}

} // namespace
