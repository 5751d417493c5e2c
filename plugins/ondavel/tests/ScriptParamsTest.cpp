// The repeat plug-in's parameters through the host's action descriptors: the command
// form with parameter objects, the classic form of its terminology, and classic round
// trips (what a recorded action writes reads back to the same parameters).

#include "plugins/ondavel/OndavelScriptParams.h"
#include "plugins/repeatfamily/RepeatParameterObject.h"

#include "platform/host/Host.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// A key given at run time.
uint32_t Key(const char* text)
{
    // The first character lands in the highest byte, so "Drop" gives 0x44726F70. The casts to
    // uint8_t keep a character above 127 from spreading its sign over the other bytes. The text
    // must have at least four characters; further ones are ignored.
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
           uint32_t(uint8_t(text[2])) << 8 | uint8_t(text[3]);
}

// Gives each test its own host and the host's descriptor suite, and owns the descriptors made
// through Make. A test may therefore stop at a fatal check without freeing anything itself.
class ScriptParams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const void* suite = nullptr;
        // The suite is asked for by name and version through the basic suite. If that fails, the
        // fatal check keeps the test body from running with a null suite.
        ASSERT_EQ(host.BasicSuite()->AcquireSuite(kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion,
                                                  &suite),
                  0);
        s = static_cast<const PSActionDescriptorSuite5*>(suite);
    }
    void TearDown() override
    {
        // The host is a member and is destroyed only after TearDown, so the suite can still be
        // used here. After a failed SetUp the list is empty and the null suite isn't touched.
        for (PIActionDescriptor d : made)
            s->Free(d);
    }
    PIActionDescriptor Make()
    {
        PIActionDescriptor d = nullptr;
        EXPECT_EQ(s->Make(&d), 0);
        // Noted at once, so the descriptor is freed whatever the test does with it afterwards.
        made.push_back(d);
        return d;
    }
    std::string Text(PIActionDescriptor d, const char* key)
    {
        uint32_t length = 0;
        // A missing key gives a readable text instead of an empty one, so it can't be mistaken for
        // a key with an empty string.
        if (s->GetStringLength(d, Key(key), &length) != 0)
            return "(missing)";
        // The length does not count the terminating zero, so the buffer has one byte more, which
        // the resize below cuts off again.
        std::string text(length + 1, '\0');
        s->GetString(d, Key(key), text.data(), length + 1);
        text.resize(length);
        return text;
    }
    bool Has(PIActionDescriptor d, const char* key)
    {
        // Stays 0 if the call fails, so a failure reads as an absent key.
        uint8_t has = 0;
        s->HasKey(d, Key(key), &has);
        return has != 0;
    }
    uint32_t Count(PIActionDescriptor d)
    {
        uint32_t count = 0;
        s->GetCount(d, &count);
        return count;
    }

    tvrk::host::Host host;
    const PSActionDescriptorSuite5* s = nullptr;
    std::vector<PIActionDescriptor> made;
};

TEST_F(ScriptParams, CommandFormReadsTheObjects)
{
    struct Case
    {
        const char* what;
        std::map<std::string, std::string> objects;
        std::function<void(const OndavelParameters&)> check;
    };
    // Fields that a case doesn't mention are compared with a fresh set of parameters, so the test
    // need not repeat the default numbers.
    const OndavelParameters defaults;
    const Case cases[] = {
        {"Save with only preview sizes",
         {{"XPsz", "<object>" + XmlPropertyUnsigned(400, "PreviewSizeHorizontal_Pix") +
                       XmlPropertyUnsigned(300, "PreviewSizeVertical_Pix") + "</object>"}},
         [&](const OndavelParameters& p) {
             EXPECT_TRUE(p.previewSizeGiven);
             EXPECT_EQ(p.previewSizeHorizontal, 400);
             EXPECT_EQ(p.previewSizeVertical, 300);
             // An object sets the flag of its own group and no other, so a Save with preview sizes
             // alone leaves the rest of the parameters as they were.
             EXPECT_FALSE(p.dropGiven || p.finalSizeGiven || p.offsetGiven || p.distanceGiven ||
                          p.resolutionGiven);
             EXPECT_EQ(p.finalSizeHorizontal, defaults.finalSizeHorizontal);
         }},
        {"empty XRap and XFsz",
         {{"XRap", ""}, {"XFsz", ""}},
         [](const OndavelParameters& p) {
             // The two objects treat an empty text differently: XRap then counts as not given,
             // while XFsz counts as given, with a size of 3 in the unit kMeasurePercent.
             EXPECT_FALSE(p.dropGiven);
             EXPECT_TRUE(p.finalSizeGiven);
             EXPECT_EQ(p.finalSizeHorizontal, 3);
             EXPECT_EQ(p.finalSizeHorizontalUnit, kMeasurePercent);
         }},
        {"a bad object does not fail the run",
         {{"XRap", "<object><property"}, {"XOff", "not xml"}},
         [](const OndavelParameters& p) {
             // Broken text is not reported as an error. The drop counts as not given, but the
             // offset does count as given and stays at 0.
             EXPECT_FALSE(p.dropGiven);
             EXPECT_TRUE(p.offsetGiven);
             EXPECT_EQ(p.offsetHorizontal, 0);
         }},
        {"rapport and offsets",
         {{"XRap", "<object>" + XmlPropertyBool(true, "Horizontal") + XmlPropertyString("1/2", "Drop_Units") +
                       "</object>"},
          {"XOff", "<object>" + XmlPropertyString("1.5 pc", "OffsetVertical_Units") + "</object>"}},
         [](const OndavelParameters& p) {
             // A drop text with a slash is a fraction, so "1/2" sets the denominator 2. A length
             // text splits into number and unit: "1.5 pc" is 1.5 in picas.
             EXPECT_TRUE(p.dropGiven && p.horizontal && p.offsetGiven);
             EXPECT_EQ(p.dropDenominator, 2);
             EXPECT_EQ(p.offsetVertical, 1.5);
             EXPECT_EQ(p.offsetVerticalUnit, kMeasurePica);
         }},
    };
    for (const Case& c : cases) {
        PIActionDescriptor d = Make();
        // The 'Cmd ' key is what selects the command form. The classic tests below leave it out
        // and get kCommandClassic.
        s->PutEnumerated(d, FourCC("Cmd "), FourCC("TCmd"), kCommandSave);
        for (const auto& [key, text] : c.objects)
            s->PutString(d, Key(key.c_str()), text.c_str());
        // A new state for each case, so nothing read by one case can satisfy the checks of the
        // next.
        OndavelRunState state;
        ASSERT_EQ(ReadOndavelDescriptor(*s, d, state), 0) << c.what;
        EXPECT_EQ(state.command, kCommandSave);
        // The checks inside the case functions don't say which case they belong to; the trace adds
        // its name to their failures.
        SCOPED_TRACE(c.what);
        c.check(state.parameters);
    }
}

TEST_F(ScriptParams, CommandAnswers)
{
    OndavelRunState state;
    state.command = kCommandSave;
    // The object is put in only if makeRepeat is off by default. If that default changed, the
    // state would hold an empty text and the comparison below would fail.
    state.resultObject = OndavelParameters{}.makeRepeat ? "" : "<object></object>";
    PIActionDescriptor ok = Make();
    ASSERT_EQ(WriteOndavelDescriptor(*s, ok, state), 0);
    // Result and object, nothing else: the parameters are not echoed in an answer to a command.
    EXPECT_EQ(Count(ok), 2u);
    EXPECT_EQ(Text(ok, "XFph"), "<object></object>");
    DescriptorEnumTypeID type = 0;
    DescriptorEnumID value = 0;
    ASSERT_EQ(s->GetEnumerated(ok, FourCC("Rslt"), &type, &value), 0);
    EXPECT_EQ(type, FourCC("TRsl"));
    EXPECT_EQ(value, FourCC("OK  "));

    // With a nonzero result the answer still carries 'Rslt', but the object is held back although
    // the state has one.
    state.result = -128;
    PIActionDescriptor failed = Make();
    ASSERT_EQ(WriteOndavelDescriptor(*s, failed, state), 0);
    EXPECT_TRUE(Has(failed, "Rslt"));
    EXPECT_FALSE(Has(failed, "XFph"));

    // An unknown command answers 'Unkn' and puts nothing, read or written.
    PIActionDescriptor unknown = Make();
    s->PutEnumerated(unknown, FourCC("Cmd "), FourCC("TCmd"), FourCC("Frob"));
    s->PutString(unknown, FourCC("XRap"),
                 ("<object>" + XmlPropertyBool(true, "Horizontal") + "</object>").c_str());
    OndavelRunState read;
    // Reading itself succeeds; that the command is unknown is told only by the result in the
    // state, so a caller has to look at both.
    ASSERT_EQ(ReadOndavelDescriptor(*s, unknown, read), 0);
    EXPECT_EQ(read.result, kResultUnknownCommand);
    // The object in the descriptor is well formed and would switch this on, which shows that it
    // isn't read for an unknown command.
    EXPECT_FALSE(read.parameters.horizontal);
    PIActionDescriptor answer = Make();
    ASSERT_EQ(WriteOndavelDescriptor(*s, answer, read), 0);
    EXPECT_EQ(Count(answer), 0u);
}

TEST_F(ScriptParams, ClassicReading)
{
    struct Case
    {
        const char* what;
        std::function<void(PIActionDescriptor)> put;
        std::function<void(const OndavelParameters&)> check;
    };
    const auto text = [&](const char* key, const char* value) {
        // The inner function is called long after the outer one has returned, so it copies both
        // pointers instead of referring to the outer parameters. They point to string literals,
        // which last for the whole program.
        return [=, this](PIActionDescriptor d) { s->PutString(d, Key(key), value); };
    };
    const Case cases[] = {
        {"fraction", text("Drop", "1/2"),
         [](const OndavelParameters& p) {
             // Numerator and denominator are kept apart, not divided. A denominator of 0 marks a
             // drop that is a length, with its unit in dropUnit.
             EXPECT_TRUE(p.dropGiven);
             EXPECT_EQ(p.dropValue, 1);
             EXPECT_EQ(p.dropDenominator, 2);
         }},
        {"distance", text("Drop", "2.5 cm"),
         [](const OndavelParameters& p) {
             EXPECT_EQ(p.dropValue, 2.5);
             EXPECT_EQ(p.dropDenominator, 0);
             EXPECT_EQ(p.dropUnit, kMeasureCentimetre);
         }},
        {"zero denominator is a measurement", text("Drop", "3/0"),
         [](const OndavelParameters& p) { EXPECT_EQ(p.dropDenominator, 0); }},
        {"parts that are no integers keep the defaults", text("Drop", "x/y"),
         [](const OndavelParameters& p) {
             // The drop still counts as given, with the default 1/1, so bad parts are not the same
             // as an absent key.
             EXPECT_TRUE(p.dropGiven);
             EXPECT_EQ(p.dropValue, 1);
             EXPECT_EQ(p.dropDenominator, 1);
         }},
        {"minimum rapport hides the final lengths",
         [&](PIActionDescriptor d) {
             // Both lengths are put in centimetres to show that they are ignored: the size stays 3
             // and the origin's unit stays the pixel. The final group nevertheless counts as
             // given.
             s->PutBoolean(d, FourCC("MnRp"), 1);
             s->PutString(d, FourCC("RWdt"), "5 cm");
             s->PutString(d, FourCC("ROrH"), "1 cm");
         },
         [](const OndavelParameters& p) {
             EXPECT_TRUE(p.minimumRapport && p.finalSizeGiven);
             EXPECT_EQ(p.finalSizeHorizontal, 3);
             EXPECT_EQ(p.finalOriginHorizontalUnit, kMeasurePixel);
         }},
        {"colour spaces by name, any case", text("RDCs", "cmyk"),
         [](const OndavelParameters& p) {
             // One key of the distance group is enough to set distanceGiven.
             EXPECT_EQ(p.distanceColorSpace, 2);
             EXPECT_TRUE(p.distanceGiven);
         }},
        {"unknown colour space name", text("RDCs", "Pantone"),
         [](const OndavelParameters& p) { EXPECT_EQ(p.distanceColorSpace, 0); }},
        {"colour values: four at most", text("RDCv", "1,2,3,4,5,6"),
         [](const OndavelParameters& p) {
             // The fifth and sixth values are dropped without an error, as the colour has room for
             // four bytes.
             EXPECT_EQ(p.distanceColor, (std::array<uint8_t, 4>{1, 2, 3, 4}));
         }},
        {"resolutions", text("PrRp", "12.50 %"),
         [](const OndavelParameters& p) {
             // The percent sign and the blank are skipped. The resolution that is not in the
             // descriptor stays at 100, though the group now counts as given.
             EXPECT_TRUE(p.resolutionGiven);
             EXPECT_EQ(p.previewResolution, 12.5);
             EXPECT_EQ(p.repeatResolution, 100);
         }},
    };
    for (const Case& c : cases) {
        PIActionDescriptor d = Make();
        c.put(d);
        OndavelRunState state;
        ASSERT_EQ(ReadOndavelDescriptor(*s, d, state), 0) << c.what;
        // No case puts a 'Cmd ' key, and that alone makes it the classic form.
        EXPECT_EQ(state.command, kCommandClassic);
        SCOPED_TRACE(c.what);
        c.check(state.parameters);
    }
}

TEST_F(ScriptParams, ColourValueThatIsNoIntegerFailsTheRun)
{
    // The shell turns the exception into the code of an unmapped error; nothing is kept.
    PIActionDescriptor d = Make();
    // Stricter than the other texts: an unknown colour space name or a drop of "x/y" falls back to
    // a default, while one bad number in this list throws.
    s->PutString(d, FourCC("RDCv"), "12,abc,3");
    OndavelRunState state;
    EXPECT_ANY_THROW(ReadOndavelDescriptor(*s, d, state));
}

TEST_F(ScriptParams, ClassicWritingAndRoundTrips)
{
    // Numbers are written with three decimals. The unit kMeasurePercent is written as "rep", and a
    // value without a unit gets no suffix or trailing blank.
    EXPECT_EQ(ClassicMeasurementText(12, kMeasurePixel), "12.000 px");
    EXPECT_EQ(ClassicMeasurementText(3, kMeasurePercent), "3.000 rep");
    EXPECT_EQ(ClassicMeasurementText(2, kMeasureNoUnit), "2.000");
    EXPECT_EQ(ClassicMeasurementText(1.5, kMeasurePica), "1.500 pc");

    OndavelRunState state;
    // Refers into the state, so changes made through p, here and at the end of the test, are what
    // the next write sees.
    OndavelParameters& p = state.parameters;
    // Denominator 0 makes the drop a length, so the writer puts "12.000 px" and not a fraction.
    p.dropGiven = true, p.horizontal = true, p.dropValue = 12, p.dropDenominator = 0;
    p.finalSizeGiven = true, p.finalSizeHorizontal = 2, p.finalOriginVertical = 1.5;
    p.finalOriginVerticalUnit = kMeasurePica;
    p.resolutionGiven = true, p.repeatResolution = 50;
    p.distanceGiven = true, p.distanceHorizontal = 4, p.distanceHorizontalUnit = kMeasureMillimetre;
    p.distanceRelative = false, p.distanceDirection = FourCC("DrLU"), p.distanceMethod = FourCC("Mltp");
    // Four values because colour space 2 is written as CMYK; the number of bytes written follows
    // the colour space, as the grey case at the end shows.
    p.distanceColorSpace = 2, p.distanceColor = {10, 20, 30, 40};
    p.makeRepeat = true;
    PIActionDescriptor d = Make();
    ASSERT_EQ(WriteOndavelDescriptor(*s, d, state), 0);
    EXPECT_EQ(Text(d, "Drop"), "12.000 px");
    EXPECT_EQ(Text(d, "RWdt"), "2.000 rep");
    EXPECT_EQ(Text(d, "ROrV"), "1.500 pc");
    // Resolutions have two decimals and a percent sign, unlike the three decimals of the lengths.
    EXPECT_EQ(Text(d, "RaRp"), "50.00 %");
    EXPECT_EQ(Text(d, "RDCv"), "10,20,30,40");
    EXPECT_EQ(Text(d, "RDCs"), "CMYK");
    // The key is left out when the flag is off, not written as false, so reading takes its absence
    // as off.
    EXPECT_FALSE(Has(d, "MnRp"));

    OndavelRunState back;
    ASSERT_EQ(ReadOndavelDescriptor(*s, d, back), 0);
    const OndavelParameters& r = back.parameters;
    EXPECT_TRUE(r.dropGiven && r.horizontal && r.finalSizeGiven && r.resolutionGiven && r.distanceGiven &&
                r.makeRepeat);
    // The text "12.000 px" comes back as number, denominator 0 and unit, so no part of a length is
    // lost on the way.
    EXPECT_EQ(r.dropValue, 12);
    EXPECT_EQ(r.dropDenominator, 0);
    EXPECT_EQ(r.dropUnit, kMeasurePixel);
    EXPECT_EQ(r.finalOriginVertical, 1.5);
    EXPECT_EQ(r.finalOriginVerticalUnit, kMeasurePica);
    EXPECT_EQ(r.distanceHorizontal, 4);
    EXPECT_EQ(r.distanceHorizontalUnit, kMeasureMillimetre);
    EXPECT_FALSE(r.distanceRelative);
    EXPECT_EQ(r.distanceDirection, FourCC("DrLU"));
    EXPECT_EQ(r.distanceColor, p.distanceColor);
    EXPECT_EQ(r.distanceColorSpace, 2);
    // Written again, the same descriptor.
    PIActionDescriptor again = Make();
    ASSERT_EQ(WriteOndavelDescriptor(*s, again, back), 0);
    uint8_t equal = 0;
    // Compares the whole descriptors, which also covers the keys not read one by one above.
    ASSERT_EQ(s->IsEqual(d, again, &equal), 0);
    EXPECT_TRUE(equal);

    // With the minimum rapport only 'MnRp' of the final group; grey writes one colour byte.
    p.minimumRapport = true, p.distanceColorSpace = 4;
    PIActionDescriptor minimum = Make();
    ASSERT_EQ(WriteOndavelDescriptor(*s, minimum, state), 0);
    EXPECT_TRUE(Has(minimum, "MnRp"));
    for (const char* key : {"ROrH", "ROrV", "RWdt", "RHgt"})
        EXPECT_FALSE(Has(minimum, key)) << key;
    // Of 10, 20, 30, 40 only the first is written, though the array still holds all four.
    EXPECT_EQ(Text(minimum, "RDCv"), "10");
    EXPECT_EQ(Text(minimum, "RDCs"), "K");
}

} // namespace
