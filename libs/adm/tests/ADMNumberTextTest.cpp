/*
 * Checks how numbers become text and text becomes numbers, first through the free function
 * FormatNumberText with an explicit separator, then through a suite object whose ValueToString and
 * StringToValue work under the current LC_NUMERIC. One test switches the numeric locale of the
 * whole process and puts the former one back at its end, since other tests here expect a decimal
 * point. The suite tests sit on the assertion fixture, so a toolkit assertion raised on the way
 * fails them as well.
 */
#include "libs/adm/tests/ADMTestSupport.h"

#include "libs/adm/ADMNumberText.h"
#include "libs/adm/jovADMBasicSuite4.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Switches LC_NUMERIC to a locale with a decimal comma: an installed one, or
// one compiled from the system's locale sources into a temporary folder.
bool UseDecimalCommaLocale()
{
    // setlocale returns null and leaves the locale as it was when a name is not installed, so the
    // names can simply be tried in turn.
    const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "es_ES.UTF-8"};
    for (const char* name : candidates)
        if (std::setlocale(LC_NUMERIC, name))
            return true;
    // The compiled locale is removed when the test process ends.
    struct Folder
    {
        std::string path;
        ~Folder()
        {
            std::error_code ec;
            if (!path.empty())
                std::filesystem::remove_all(path, ec);
        }
    };
    // Static, so the path outlives this call and a second call skips the build.
    static Folder folder;
    if (folder.path.empty()) {
        // mkdtemp replaces the six X in place, so this has to be a writable array.
        char pattern[] = "/tmp/admlocaleXXXXXX";
        if (!mkdtemp(pattern))
            return false;
        folder.path = pattern;
        // The compiled folder must bear the locale's own name, because setlocale looks for that
        // name below LOCPATH.
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder.path + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return false;
    }
    // Set just around the one setlocale call: the loaded locale stays in force, while later
    // lookups use the system's folders again.
    setenv("LOCPATH", folder.path.c_str(), 1);
    const bool ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    return ok;
}

struct FormatCase
{
    double value;
    // Digits after the separator; -1 stands for six significant digits, with an exponent for large
    // values.
    int precision;
    // When false, zeros at the end of the fraction go, and the separator too if nothing follows
    // it.
    bool keepZeros;
    const char* separator;
    const char* expected;
};

TEST(NumberText, FormatsWithSeparatorAndTrimsZeros)
{
    // 0.5 at precision 0 lies exactly between 0 and 1 and is rounded to the even digit, "0".
    const FormatCase cases[] = {
        {3, 2, false, ".", "3"},
        {3, 2, true, ".", "3.00"},
        {2.5, 2, false, ".", "2.5"},
        {2.5, 1, false, ",", "2,5"},
        {2.5, 3, true, ",", "2,500"},
        {100, 0, false, ".", "100"}, // no separator: zeros of the integer stay
        {-0.25, 3, false, ".", "-0.25"},
        {1.0 / 3.0, -1, false, ".", "0.333333"},
        {1234567.0, -1, false, ".", "1.23457e+06"},
        {1.5e10, -1, false, ".", "1.5e+10"}, // the exponent keeps its zeros
        {0.5, 0, false, ".", "0"},
        {2.5, 2, false, "\xD9\xAB",
         "2\xD9\xAB"
         "5"}, // a separator of several bytes
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatNumberText(c.value, c.precision, c.keepZeros, wxString::FromUTF8(c.separator))
                      .utf8_string(),
                  c.expected)
            << c.value << " precision " << c.precision;
}

class NumberTextSuiteTest : public admtest::AssertionFixture
{
protected:
    jovADMBasicSuite4 suite;
};

TEST_F(NumberTextSuiteTest, ValueToStringUnderTheCLocale)
{
    char buffer[16];
    suite.ValueToString(3.0f, buffer, sizeof(buffer), ADMUnits{}, 2, 0);
    EXPECT_STREQ(buffer, "3");
    suite.ValueToString(3.0f, buffer, sizeof(buffer), ADMUnits{}, 2, 0, 1);
    EXPECT_STREQ(buffer, "3.00");
    suite.ValueToString(2.5f, buffer, sizeof(buffer), ADMUnits{}, 1, 0);
    EXPECT_STREQ(buffer, "2.5");
}

TEST_F(NumberTextSuiteTest, TinyBuffersAreCut)
{
    char buffer[8];
    // The fill shows which bytes a call has touched.
    std::memset(buffer, 'Z', sizeof(buffer));
    // A length of 1 has room for the terminating zero alone; length 3 below keeps two characters
    // of "12.75", and length 0 writes nothing.
    suite.ValueToString(12.75f, buffer, 1, ADMUnits{}, 2, 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'Z');
    suite.ValueToString(12.75f, buffer, 3, ADMUnits{}, 2, 0);
    EXPECT_STREQ(buffer, "12");
    std::memset(buffer, 'Z', sizeof(buffer));
    suite.ValueToString(12.75f, buffer, 0, ADMUnits{}, 2, 0);
    EXPECT_EQ(buffer[0], 'Z');
}

TEST_F(NumberTextSuiteTest, ValueToStringUnderADecimalCommaLocale)
{
    // Copied into a string, because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!UseDecimalCommaLocale())
        GTEST_SKIP() << "no locale with a decimal comma, and none could be built";
    char buffer[16];
    suite.ValueToString(2.5f, buffer, sizeof(buffer), ADMUnits{}, 1, 0);
    EXPECT_STREQ(buffer, "2,5");
    float value = 0;
    EXPECT_EQ(suite.StringToValue("1,5", &value, ADMUnits{}), 1);
    EXPECT_FLOAT_EQ(value, 1.5f);
    // A '.' together with a ',' is refused even where '.' groups thousands.
    EXPECT_EQ(suite.StringToValue("1.000,5", &value, ADMUnits{}), 0);
    suite.ValueToString(3.0f, buffer, sizeof(buffer), ADMUnits{}, 2, 0, 1);
    EXPECT_STREQ(buffer, "3,00");
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST_F(NumberTextSuiteTest, StringToValue)
{
    struct Case
    {
        const char* text;
        int accepted;
        float value;
    };
    const Case cases[] =
        {
            {"1,5", 1, 1.5f},     {"1.5", 1, 1.5f}, {"", 1, 0.0f},        {"-", 1, 0.0f},
            {"-2.25", 1, -2.25f}, {"abc", 0, 0.0f}, {"1.000,5", 0, 0.0f}, {"12x", 0, 0.0f},
            {"1,000", 1, 1.0f}, // ',' is a decimal point here, never a thousands separator
        };
    for (const Case& c : cases) {
        // The odd start value proves that the result is written on refusal too: "abc" returns 0
        // and turns 99 into 0.
        float value = 99.0f;
        EXPECT_EQ(suite.StringToValue(c.text, &value, ADMUnits{}), c.accepted) << c.text;
        EXPECT_FLOAT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(suite.StringToValue(nullptr, nullptr, ADMUnits{}), 1);
}

} // namespace
