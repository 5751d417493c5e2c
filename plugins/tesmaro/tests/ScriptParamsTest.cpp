// The rapport plug-in's parameters through the host's action descriptors: the host form
// of its terminology with its round trip, the command form other plug-ins play, and the
// answer object built from a document's repeat.

#include "plugins/tesmaro/TesmaroScriptParams.h"

#include "framework/host/helpers/AutoRapport.h"
#include "libs/rapport/Repeat.h"
#include "platform/host/Host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Drives the parameter code on both sides: descriptors filled by hand go through
// ReadTesmaroDescriptor into a run state, and run states go through WriteTesmaroDescriptor into
// new descriptors. A "Cmd " key makes a descriptor the command form and its absence makes it the
// host form; the command left in the state then decides what the writer puts out. A request that
// is refused still reads with return code 0 and shows only in the state's result. The last two
// tests need no host: they pass plain structs to the functions that build the answer object and
// apply final size and resolutions.
uint32_t Key(const char* text)
{
    // The first character lands in the top byte, so "Drop" gives 0x44726F70. The cast to uint8_t
    // comes before the shift so that a character above 127 is not sign-extended over the other
    // bytes. Four characters are read whatever the text, which is why short codes are padded with
    // spaces, as in "OK  " and "Md  ".
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
           uint32_t(uint8_t(text[2])) << 8 | uint8_t(text[3]);
}

// Each test gets its own host and descriptor list, so no descriptor carries over from one test to
// the next. Descriptors come from Make or Command, which hand their release to TearDown.
class TesmaroParams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the suite cannot be acquired, the fatal assertion keeps the test body from running
        // with a null s. TearDown still runs then, but its list is empty and s is not used.
        const void* suite = nullptr;
        ASSERT_EQ(host.BasicSuite()->AcquireSuite(kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion,
                                                  &suite),
                  0);
        s = static_cast<const PSActionDescriptorSuite5*>(suite);
    }
    void TearDown() override
    {
        // Runs while the host member is still alive; the suite behind s belongs to that host, so
        // the descriptors have to go before it does.
        for (PIActionDescriptor d : made)
            s->Free(d);
    }
    // The handle is noted for TearDown, so a test must not free it itself or it would be freed
    // twice.
    PIActionDescriptor Make()
    {
        PIActionDescriptor d = nullptr;
        EXPECT_EQ(s->Make(&d), 0);
        made.push_back(d);
        return d;
    }
    // An absent key gives "(missing)" instead of an empty text, so a failed comparison tells a key
    // that was not written from one written empty.
    std::string Text(PIActionDescriptor d, const char* key)
    {
        uint32_t length = 0;
        if (s->GetStringLength(d, Key(key), &length) != 0)
            return "(missing)";
        // The length is taken without the terminating zero: the buffer has one byte more for
        // GetString to write it, and the resize afterwards cuts it off again.
        std::string text(length + 1, '\0');
        s->GetString(d, Key(key), text.data(), length + 1);
        text.resize(length);
        return text;
    }
    bool Has(PIActionDescriptor d, const char* key)
    {
        // Starts at 0 and the call's own error is not looked at, so a failed query counts as an
        // absent key.
        uint8_t has = 0;
        s->HasKey(d, Key(key), &has);
        return has != 0;
    }
    // Starts a command form descriptor: the enumerated "Cmd " value is what the reader goes by,
    // and the caller adds the objects the command needs.
    PIActionDescriptor Command(const char* command)
    {
        PIActionDescriptor d = Make();
        s->PutEnumerated(d, Key("Cmd "), Key("TCmd"), Key(command));
        return d;
    }

    tvrk::host::Host host;
    const PSActionDescriptorSuite5* s = nullptr;
    std::vector<PIActionDescriptor> made;
};

// Wraps properties as the command form carries them, as text under one string key. Empty
// properties still give "<object></object>", which is not the same input as the empty strings used
// in CommandForm.
std::string Object(const std::string& properties)
{
    return "<object>" + properties + "</object>";
}

TEST_F(TesmaroParams, HostFormReads)
{
    // One reading: put fills a fresh descriptor, check looks at the parameters it produced. put is
    // handed the suite because its lambdas capture nothing and cannot reach the fixture's s.
    struct Case
    {
        const char* what;
        std::function<void(const PSActionDescriptorSuite5&, PIActionDescriptor)> put;
        std::function<void(const OndavelParameters&)> check;
    };
    const Case cases[] = {
        {"ratio drop and mode",
         [](const PSActionDescriptorSuite5& s, PIActionDescriptor d) {
             // A text with a slash is a ratio: "1/3" is split into value 1 and denominator 3, with
             // no unit involved.
             s.PutString(d, Key("Drop"), "1/3");
             s.PutEnumerated(d, Key("Md  "), Key("RpMd"), Key("Hrzn"));
         },
         [](const OndavelParameters& p) {
             EXPECT_TRUE(p.dropGiven);
             EXPECT_TRUE(p.horizontal);
             EXPECT_EQ(p.dropValue, 1);
             EXPECT_EQ(p.dropDenominator, 3);
         }},
        {"unit drop, and a ratio over zero read as a length",
         [](const PSActionDescriptorSuite5& s, PIActionDescriptor d) { s.PutString(d, Key("Drop"), "2/0"); },
         [](const OndavelParameters& p) {
             // Denominator 0 is how the parameters say that the drop is a length and not a ratio,
             // so "2/0" falls on that side, with no unit recognised.
             EXPECT_EQ(p.dropDenominator, 0);
             EXPECT_EQ(p.dropUnit, kMeasureNoUnit);
         }},
        {"millimetre drop",
         [](const PSActionDescriptorSuite5& s, PIActionDescriptor d) {
             // A decimal comma is read like a point: "12,5 mm" becomes 12.5 with the millimetre
             // unit.
             s.PutString(d, Key("Drop"), "12,5 mm");
         },
         [](const OndavelParameters& p) {
             EXPECT_EQ(p.dropDenominator, 0);
             EXPECT_EQ(p.dropValue, 12.5);
             EXPECT_EQ(p.dropUnit, kMeasureMillimetre);
         }},
        {"offsets and origin",
         [](const PSActionDescriptorSuite5& s, PIActionDescriptor d) {
             s.PutString(d, Key("OfsH"), "3 in");
             s.PutString(d, Key("OfsV"), "-7 px");
             s.PutBoolean(d, Key("StOr"), 1);
         },
         [](const OndavelParameters& p) {
             EXPECT_TRUE(p.offsetGiven);
             EXPECT_EQ(p.offsetHorizontal, 3);
             EXPECT_EQ(p.offsetHorizontalUnit, kMeasureInch);
             EXPECT_EQ(p.offsetVertical, -7);
             EXPECT_TRUE(p.setOrigin);
             // Has force because the loop sets dropGiven to true before reading: it is false here
             // only if the reader resets the parameters first.
             EXPECT_FALSE(p.dropGiven);
         }},
        {"minimum rapport hides the final size",
         [](const PSActionDescriptorSuite5& s, PIActionDescriptor d) {
             s.PutBoolean(d, Key("MnRp"), 1);
             s.PutString(d, Key("RWdt"), "7 px");
             s.PutString(d, Key("RHgt"), "8 px");
         },
         [](const OndavelParameters& p) {
             EXPECT_TRUE(p.finalSizeGiven);
             EXPECT_TRUE(p.minimumRapport);
             // 3 with kMeasurePercent is what the parameters hold when no size has been read, so
             // the 7 px and 8 px in the descriptor were passed over.
             EXPECT_EQ(p.finalSizeHorizontal, 3);
             EXPECT_EQ(p.finalSizeVerticalUnit, kMeasurePercent);
         }},
        {"final size without minimum rapport",
         [](const PSActionDescriptorSuite5& s, PIActionDescriptor d) {
             // The key is present but false: its value, not its presence, decides whether the
             // sizes are read.
             s.PutBoolean(d, Key("MnRp"), 0);
             s.PutString(d, Key("RWdt"), "7 px");
         },
         [](const OndavelParameters& p) {
             EXPECT_TRUE(p.finalSizeGiven);
             EXPECT_EQ(p.finalSizeHorizontal, 7);
             EXPECT_EQ(p.finalSizeHorizontalUnit, kMeasurePixel);
         }},
        {"resolutions ignore their unit",
         [](const PSActionDescriptorSuite5& s, PIActionDescriptor d) {
             s.PutString(d, Key("RaRp"), "50.00 %");
             s.PutString(d, Key("PrRp"), "10 mm");
         },
         [](const OndavelParameters& p) {
             EXPECT_TRUE(p.resolutionGiven);
             // Only the number counts for the two resolutions, so "10 mm" gives 10 just as "50.00
             // %" gives 50.
             EXPECT_EQ(p.repeatResolution, 50);
             EXPECT_EQ(p.previewResolution, 10);
         }},
        {"a text longer than the key takes is cut, not overrun",
         [](const PSActionDescriptorSuite5& s, PIActionDescriptor d) {
             s.PutString(d, Key("OfsH"), (std::string(300, '1') + " mm").c_str());
         },
         [](const OndavelParameters& p) {
             EXPECT_TRUE(p.offsetGiven);
             // The " mm" stands behind 300 digits and is lost with the cut, so no unit is left to
             // recognise. The value itself is not checked.
             EXPECT_EQ(p.offsetHorizontalUnit, kMeasureNoUnit);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PIActionDescriptor d = Make();
        c.put(*s, d);
        TesmaroRunState state;
        state.parameters.dropGiven = true; // a previous run's state goes
        // The fields below are looked at only after a successful read; a fatal failure here ends
        // the whole test, not just this case.
        ASSERT_EQ(ReadTesmaroDescriptor(*s, d, state), 0);
        EXPECT_EQ(state.command, kTesmaroHostForm);
        EXPECT_EQ(state.result, kTesmaroOK);
        c.check(state.parameters);
    }
}

TEST_F(TesmaroParams, HostFormRoundTrip)
{
    // Leaves out some keys of each group on purpose, so that the written descriptor shows which
    // defaults the writer fills in.
    PIActionDescriptor given = Make();
    s->PutString(given, Key("Drop"), "2/5");
    s->PutEnumerated(given, Key("Md  "), Key("RpMd"), Key("Vrtc"));
    s->PutString(given, Key("OfsH"), "1.5 cm");
    s->PutString(given, Key("OfsV"), "3 rep");
    s->PutBoolean(given, Key("StOr"), 1);
    s->PutString(given, Key("RWdt"), "4 rep");
    s->PutString(given, Key("RaRp"), "80 %");
    TesmaroRunState state;
    ASSERT_EQ(ReadTesmaroDescriptor(*s, given, state), 0);
    PIActionDescriptor written = Make();
    ASSERT_EQ(WriteTesmaroDescriptor(*s, written, state), 0);
    EXPECT_EQ(Text(written, "Drop"), "2/5");
    // Lengths are written with three decimals and percentages with two, whatever the given text
    // looked like: "1.5 cm" comes back as "1.500 cm", "80 %" as "80.00 %".
    EXPECT_EQ(Text(written, "OfsH"), "1.500 cm");
    EXPECT_EQ(Text(written, "OfsV"), "3.000 rep");
    // Neither this origin nor RHgt below was given. RWdt alone marks the final size as given, and
    // then the group's other values are written from their defaults.
    EXPECT_EQ(Text(written, "ROrH"), "0.000 px");
    EXPECT_EQ(Text(written, "RWdt"), "4.000 rep");
    EXPECT_EQ(Text(written, "RHgt"), "3.000 rep");
    EXPECT_EQ(Text(written, "RaRp"), "80.00 %");
    // Follows the same rule for the resolutions: RaRp was given, so PrRp is written too, with its
    // default of 25.
    EXPECT_EQ(Text(written, "PrRp"), "25.00 %");
    uint8_t origin = 0;
    EXPECT_EQ(s->GetBoolean(written, Key("StOr"), &origin), 0);
    EXPECT_EQ(origin, 1);
    EXPECT_FALSE(Has(written, "MnRp"));

    // The writer's text has to be readable by the reader, or a recorded action could not be
    // replayed. 1.5 has an exact binary form, so the exact comparison holds after the trip through
    // "1.500 cm".
    TesmaroRunState again;
    ASSERT_EQ(ReadTesmaroDescriptor(*s, written, again), 0);
    EXPECT_EQ(again.parameters.offsetHorizontal, 1.5);
    EXPECT_EQ(again.parameters.offsetVerticalUnit, kMeasureRepeat);
    EXPECT_EQ(again.parameters.dropDenominator, 5);

    // A unit drop with its mode, and the minimum rapport in place of the four sizes.
    TesmaroRunState unit;
    unit.parameters.dropGiven = true;
    unit.parameters.horizontal = true;
    // Zero selects the length form, so value and unit are written as "2.000 mm" and not as a
    // ratio.
    unit.parameters.dropDenominator = 0;
    unit.parameters.dropValue = 2;
    unit.parameters.dropUnit = kMeasureMillimetre;
    unit.parameters.finalSizeGiven = unit.parameters.minimumRapport = true;
    PIActionDescriptor second = Make();
    ASSERT_EQ(WriteTesmaroDescriptor(*s, second, unit), 0);
    EXPECT_EQ(Text(second, "Drop"), "2.000 mm");
    DescriptorEnumTypeID type = 0;
    DescriptorEnumID mode = 0;
    EXPECT_EQ(s->GetEnumerated(second, Key("Md  "), &type, &mode), 0);
    EXPECT_EQ(mode, Key("Hrzn"));
    EXPECT_TRUE(Has(second, "MnRp"));
    EXPECT_FALSE(Has(second, "RWdt"));
    // offsetGiven was left at its default in this state, and a group that is not given writes none
    // of its keys.
    EXPECT_FALSE(Has(second, "OfsH"));
}

TEST_F(TesmaroParams, CommandForm)
{
    const std::string drop =
        Object(XmlPropertyString("2 mm", "Drop_Units") + XmlPropertyBool(true, "Horizontal"));
    // Names only the horizontal offset; that is enough for the move command to count its offsets
    // as given.
    const std::string offset = Object(XmlPropertyString("5 px", "OffsetHorizontal_Units"));
    struct Case
    {
        const char* what;
        const char* command;
        // Key and text pairs put into the descriptor as they stand, so a case can also pass an
        // empty or broken object.
        std::vector<std::pair<const char*, std::string>> objects;
        int32_t result;
        std::function<void(const OndavelParameters&)> check;
    };
    const Case cases[] = {
        {"read with a millimetre drop",
         "Read",
         {{"XRap", drop}},
         kTesmaroOK,
         [](const OndavelParameters& p) {
             EXPECT_TRUE(p.dropGiven);
             EXPECT_EQ(p.dropUnit, kMeasureMillimetre);
             EXPECT_FALSE(p.offsetGiven);
         }},
        {"read with empty objects still names them given",
         "Read",
         {{"XFsz", ""}, {"XOff", ""}},
         kTesmaroOK,
         [](const OndavelParameters& p) {
             // The given flags follow from the key being there, not from what its text holds: both
             // texts are empty and both flags are set.
             EXPECT_TRUE(p.finalSizeGiven);
             EXPECT_TRUE(p.offsetGiven);
             EXPECT_FALSE(p.dropGiven);
         }},
        {"a drop object that does not parse",
         "Read",
         {{"XRap", "<object><prop"}},
         kTesmaroOK,
         [](const OndavelParameters& p) {
             EXPECT_TRUE(p.dropGiven);
             // The broken text yields no values, so the drop keeps its default of 1, while the key
             // alone still marks it as given and the result stays OK.
             EXPECT_EQ(p.dropValue, 1);
         }},
        {"move with everything",
         "RpNO",
         {{"XRap", drop}, {"XOff", offset}, {"XARp", Object(XmlPropertyBool(true, "AutoRapport_Active"))}},
         kTesmaroOK,
         [](const OndavelParameters& p) {
             EXPECT_TRUE(p.offsetGiven);
             EXPECT_EQ(p.offsetHorizontal, 5);
             EXPECT_TRUE(p.autoRapportActive);
             EXPECT_TRUE(p.horizontal);
         }},
        {"move without its offsets",
         "RpNO",
         {{"XRap", drop}},
         kTesmaroNoRapport,
         [](const OndavelParameters& p) { EXPECT_FALSE(p.offsetGiven); }},
        {"move outside without its drop",
         "RpYO",
         {{"XOff", offset}},
         kTesmaroNoRapport,
         [](const OndavelParameters& p) {
             EXPECT_FALSE(p.dropGiven);
             // The offset object was in the descriptor with 5 px, yet the value stays 0: a move
             // outside that lacks its drop is refused without taking over its offsets.
             EXPECT_EQ(p.offsetHorizontal, 0);
         }},
        {"automatic rapport command",
         "RpAt",
         {{"XRap", drop}},
         kTesmaroUnknown,
         [](const OndavelParameters& p) { EXPECT_FALSE(p.dropGiven); }},
        {"unknown command", "Frob", {}, kTesmaroUnknown, [](const OndavelParameters&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PIActionDescriptor d = Command(c.command);
        for (const auto& [key, text] : c.objects)
            s->PutString(d, Key(key), text.c_str());
        TesmaroRunState state;
        ASSERT_EQ(ReadTesmaroDescriptor(*s, d, state), 0);
        // The command is kept even when it is refused or unknown, because the writer later chooses
        // the form of its answer by it.
        EXPECT_EQ(state.command, Key(c.command));
        EXPECT_EQ(state.result, c.result);
        c.check(state.parameters);
    }
}

TEST_F(TesmaroParams, CommandFormAnswer)
{
    // One state serves all three answers in turn, so what an earlier step set, such as the result
    // object, is still there in the later ones.
    TesmaroRunState state;
    state.command = kTesmaroRead;
    state.resultObject = "<object></object>";
    PIActionDescriptor ok = Make();
    ASSERT_EQ(WriteTesmaroDescriptor(*s, ok, state), 0);
    DescriptorEnumTypeID type = 0;
    DescriptorEnumID result = 0;
    EXPECT_EQ(s->GetEnumerated(ok, Key("Rslt"), &type, &result), 0);
    EXPECT_EQ(type, Key("TRsl"));
    EXPECT_EQ(result, Key("OK  "));
    EXPECT_EQ(Text(ok, "XRap"), "<object></object>");

    state.command = kTesmaroMoveOutside;
    state.result = kTesmaroNoRapport;
    PIActionDescriptor refused = Make();
    ASSERT_EQ(WriteTesmaroDescriptor(*s, refused, state), 0);
    EXPECT_EQ(s->GetEnumerated(refused, Key("Rslt"), &type, &result), 0);
    EXPECT_EQ(result, Key("NoRr"));
    // resultObject is still filled from the first answer, so this shows that the writer holds the
    // object back when the result is not OK.
    EXPECT_FALSE(Has(refused, "XRap"));

    state.command = Key("Frob");
    PIActionDescriptor nothing = Make();
    ASSERT_EQ(WriteTesmaroDescriptor(*s, nothing, state), 0);
    // Starts at a value other than 0, so a GetCount that fails without writing cannot pass for an
    // empty descriptor.
    uint32_t count = 9;
    s->GetCount(nothing, &count);
    EXPECT_EQ(count, 0u);
}

// The answer's keys in their order, and the units a request named.
TEST(TesmaroAnswer, Object)
{
    VRapport repeat{};
    repeat.tileType = 1;
    repeat.offsetNum = 30; // pixels: a unit drop
    repeat.offsetDen = 0;
    repeat.tileRight = 300;
    repeat.tileBottom = 200;
    repeat.originH = 10;
    repeat.originV = 0;
    repeat.secondRight = 0;
    repeat.secondBottom = 0;
    repeat.extentH = 900;
    repeat.extentV = 400;
    tvrk::framework::AutoRapport autoRapport{};
    autoRapport.flag = 1;
    // Four bytes take the terminating zero along with the three characters.
    std::memcpy(autoRapport.text2, "8.5", 4);
    TesmaroObjectSource source;
    // The source only points at repeat and autoRapport, so both have to live until the object has
    // been built.
    source.repeat = &repeat;
    source.autoRapport = &autoRapport;
    source.width = 300;
    source.height = 200;
    source.resolution = 254; // 10 pixels a millimetre
    TesmaroRunState state;
    state.command = kTesmaroRead;
    state.parameters.dropGiven = true;
    state.parameters.dropUnit = kMeasureMillimetre;
    state.parameters.finalSizeGiven = state.parameters.offsetGiven = true;
    state.parameters.finalSizeHorizontalUnit = kMeasurePercent; // the dialog's repeats
    state.parameters.finalSizeVerticalUnit = 4;                 // no conversion: pixels
    state.parameters.offsetHorizontalUnit = kMeasureRepeat;

    // The expected texts follow from the numbers above: drop 30 / 10 = 3.00 mm, final width 900 /
    // 300 = 3.00 repeats, horizontal offset 10 / 300 = 0.03 repeats. The final height has a unit
    // without conversion and stays 400 px, written without decimals.
    const std::string object = BuildTesmaroResultObject(source, state);
    const char* const order[] = {"Horizontal",
                                 "Drop_Units",
                                 "MostrarLinies",
                                 "MostrarRepeticions",
                                 "RapportSizeLeft_Pix",
                                 "RapportSizeTop_Pix",
                                 "RapportSizeRight_Pix",
                                 "RapportSizeBottom_Pix",
                                 "RepeticionsHorizontal",
                                 "RepeticionsVertical",
                                 "FinalSizeLeft_Pix",
                                 "FinalSizeTop_Pix",
                                 "FinalSizeRight_Pix",
                                 "FinalSizeBottom_Pix",
                                 "OffsetHorizontal_Pix",
                                 "OffsetVertical_Pix",
                                 "RapportSizeHorizontal_Units",
                                 "RapportSizeVertical_Units",
                                 "FinalOriginHorizontal_Units",
                                 "FinalOriginVertical_Units",
                                 "FinalSizeHorizontal_Units",
                                 "FinalSizeVertical_Units",
                                 "OffsetHorizontal_Units",
                                 "OffsetVertical_Units",
                                 "OffsetEnable",
                                 "AutoRapport_Active",
                                 "AutoRapport_Enable",
                                 "Result"};
    // Each search begins where the previous name was found, so a name that comes too early in the
    // object is missed and fails the test. The quotes around the name keep it from matching inside
    // a longer one.
    size_t at = 0;
    for (const char* id : order) {
        const size_t next = object.find(std::string("\"") + id + "\"", at);
        ASSERT_NE(next, std::string::npos) << id << " in " << object;
        at = next;
    }
    // Searched without quotes, unlike the names above, so a longer property name or a value
    // containing one of these words would fail as well.
    for (const char* absent : {"RapportDetection", "Factor", "ExportPath"})
        EXPECT_EQ(object.find(absent), std::string::npos) << absent;
    EXPECT_NE(object.find(XmlPropertyString("3.00 mm", "Drop_Units")), std::string::npos) << object;
    EXPECT_NE(object.find(XmlPropertyString("3.00 rep", "FinalSizeHorizontal_Units")), std::string::npos)
        << object;
    EXPECT_NE(object.find(XmlPropertyString("400 px", "FinalSizeVertical_Units")), std::string::npos)
        << object;
    EXPECT_NE(object.find(XmlPropertyString("0.03 rep", "OffsetHorizontal_Units")), std::string::npos)
        << object;
    EXPECT_NE(object.find(XmlPropertyBool(true, "AutoRapport_Active")), std::string::npos);
    EXPECT_NE(object.find(XmlPropertyString("OK  ", "Result")), std::string::npos);
}

// The final size on a 300 x 200 document at 254 pixels per inch (10 a millimetre),
// whose final area starts as 10,20 .. 310,220.
TEST(TesmaroApply, FinalSize)
{
    // minimum is passed to ApplyScriptFinalSize as its own argument and is not set in the
    // parameters; drop, denominator and horizontal go into the repeat, where the minimum rapport
    // is worked out from them.
    struct Case
    {
        const char* what;
        std::function<void(OndavelParameters&)> set;
        bool minimum;
        int32_t drop, denominator, horizontal;
        int32_t left, top, right, bottom;
    };
    const Case cases[] = {
        {"pixels and repeats",
         [](OndavelParameters& p) {
             // The right and bottom edges are origin plus size: 5 + 2 x 300 = 605 across. Down,
             // the origin 1.5 without a unit counts as pixels and ends as 1, and half of 200 added
             // to it gives 101.
             p.finalOriginHorizontal = 5, p.finalOriginHorizontalUnit = kMeasurePixel;
             p.finalOriginVertical = 1.5, p.finalOriginVerticalUnit = kMeasureNoUnit;
             p.finalSizeHorizontal = 2, p.finalSizeHorizontalUnit = kMeasureRepeat;
             p.finalSizeVertical = 0.5, p.finalSizeVerticalUnit = kMeasureRepeat;
         },
         false, 0, 0, 0, 5, 1, 605, 101},
        {"millimetres",
         [](OndavelParameters& p) {
             // Ten pixels a millimetre: the left edge is 10 and the right edge 10 + 30 = 40. Pixel
             // values go in unchanged, so the bottom is 0 + 4.
             p.finalOriginHorizontal = 1, p.finalOriginHorizontalUnit = kMeasureMillimetre;
             p.finalOriginVertical = 0, p.finalOriginVerticalUnit = kMeasurePixel;
             p.finalSizeHorizontal = 3, p.finalSizeHorizontalUnit = kMeasureMillimetre;
             p.finalSizeVertical = 4, p.finalSizeVerticalUnit = kMeasurePixel;
         },
         false, 0, 0, 0, 10, 0, 40, 4},
        {"an origin with the dialog's repeats keeps the old size",
         [](OndavelParameters& p) {
             p.finalOriginHorizontal = 50, p.finalOriginHorizontalUnit = kMeasurePixel;
             p.finalOriginVertical = 60, p.finalOriginVerticalUnit = kMeasurePixel;
             // Neither of these units sets a size, so the area is only moved: its old 300 x 200
             // from the new origin 50,60 ends at 350,260.
             p.finalSizeHorizontalUnit = kMeasurePercent;
             p.finalSizeVerticalUnit = 4;
         },
         false, 0, 0, 0, 50, 60, 350, 260},
        {"minimum rapport of a vertical 1/3 drop", [](OndavelParameters&) {}, true, 1, 3, 0, 0, 0, 900, 200},
        {"minimum rapport of a horizontal 2/3 drop", [](OndavelParameters&) {}, true, 2, 3, 1, 0, 0, 300,
         1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OndavelParameters p;
        c.set(p);
        VRapport r{};
        r.offsetNum = c.drop;
        r.offsetDen = c.denominator;
        r.tileType = c.horizontal;
        // The starting area has an origin other than 0, so the minimum rapport cases also show
        // that the origin is put back to 0,0. For the vertical 1/3 drop the width becomes 3 x 300
        // = 900 and the height stays one tile; with tileType 1 it is the height that grows.
        r.secondRight = 10, r.secondBottom = 20, r.extentH = 310, r.extentV = 220;
        ApplyScriptFinalSize(p, c.minimum, 300, 200, 254, r);
        EXPECT_EQ(r.secondRight, c.left);
        EXPECT_EQ(r.secondBottom, c.top);
        EXPECT_EQ(r.extentH, c.right);
        EXPECT_EQ(r.extentV, c.bottom);
    }

    // The resolutions are percentages of the document's own: 50 % of 300 goes to length1 as 150,
    // and 25 % to length2 as 75.
    OndavelParameters p;
    p.repeatResolution = 50;
    p.previewResolution = 25;
    Repeat display{};
    ApplyScriptResolutions(p, 300, display);
    EXPECT_EQ(display.length1, 150);
    EXPECT_EQ(display.length2, 75);
}

} // namespace
