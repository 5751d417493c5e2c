// The repeat parameter object: the byte-exact forms the writers emit, the full object's
// key order and measurement rule, and what the reader makes of objects from outside.

#include "plugins/repeatfamily/RepeatParameterObject.h"

#include "framework/host/helpers/AutoRapport.h"
#include "libs/utilities/Boundary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Pins the object's text format from both sides: the writers byte for byte, the reader by the
// fields it leaves in OndavelParameters. Most tests walk a table of cases and name the failing one
// in the message. The full-object tests start from the repeat that Rapport() builds and look into
// the written text with Keys and Value, plain string searches that do not depend on the reader
// being tested. Reader tests start from fresh parameters, so an untouched field shows its default.
// The last test joins both sides by reading back what the writer produced.
TEST(PropertyWriters, ByteExactForms)
{
    struct Case
    {
        std::string written;
        const char* expected;
    };
    // The unsigned case shows -5 as 2^32 - 5 = 4294967291. In the control character case, 0x01,
    // the stray byte 0xBD and the three bytes of U+FFFF each turn into one U+FFFD (EF BF BD),
    // while the tab stays. The literals there are split because b and c are hex digits and would
    // otherwise be taken into the escape before them. Result -128 has bytes that are not
    // printable, so it is written as a number, as is 0.
    const Case cases[] = {
        {XmlPropertyBool(true, "Horizontal"), R"(<property id = "Horizontal" ><true/></property>)"},
        {XmlPropertyBool(false, "SetOrigin"), R"(<property id = "SetOrigin" ><false/></property>)"},
        {XmlPropertyUnsigned(300, "RapportSizeRight_Pix"),
         R"(<property id = "RapportSizeRight_Pix" ><number>300</number></property>)"},
        {XmlPropertyUnsigned(static_cast<uint32_t>(-5), "OffsetHorizontal_Pix"),
         R"(<property id = "OffsetHorizontal_Pix" ><number>4294967291</number></property>)"},
        {XmlPropertyNumber(0.5, "Factor"), R"(<property id = "Factor" ><number>0.5</number></property>)"},
        {XmlPropertyString("a&b<c>\"d\"", "ExportPath"),
         R"(<property id = "ExportPath" ><string>a&amp;b&lt;c&gt;&quot;d&quot;</string></property>)"},
        {XmlPropertyString("x", "a\"b"), R"(<property id = "a&quot;b" ><string>x</string></property>)"},
        {XmlPropertyString("a\x01"
                           "b\xBD"
                           "c\xEF\xBF\xBF"
                           "\td",
                           "S"),
         "<property id = \"S\" ><string>a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"
         "c\xEF\xBF\xBD\td</string></property>"},
        {WriteRepeatResultObject(int32_t(FourCC("OK  "))),
         R"(<object><property id = "Result" ><string>OK  </string></property></object>)"},
        {WriteRepeatResultObject(-128),
         R"(<object><property id = "Result" ><string>-128</string></property></object>)"},
        {WriteRepeatResultObject(0),
         R"(<object><property id = "Result" ><string>0</string></property></object>)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.written, c.expected);
}

TEST(MeasurementRule, UnitsAndWords)
{
    // At 300 ppi, 300 pixels are one inch, so the same length reads 25.40 mm, 2.54 cm, 72.00 pt or
    // 6.00 pc. Repeats divide by the repeat size: 500 / 200 = 2.50. Pixels are cut toward zero, so
    // -12.7 gives -12 where rounding would give -13. Units without a word fall back to pixels.
    struct Case
    {
        double pixels;
        int32_t unit;
        const char* expected;
    };
    // 300 ppi, a repeat of 200 pixels.
    const Case cases[] = {
        {300, kMeasurePixel, "300 px"},
        {-12.7, kMeasureNoUnit, "-12 px"},
        {300, kMeasureInch, "1.00 in"},
        {300, kMeasureMillimetre, "25.40 mm"},
        {300, kMeasureCentimetre, "2.54 cm"},
        {300, kMeasurePoint, "72.00 pt"},
        {300, kMeasurePica, "6.00 pc"}, // a pica is 12 points
        {500, kMeasureRepeat, "2.50 rep"},
        {400, kMeasurePercent, "2.00 rep"}, // the dialog's repeats entry
        {300, kMeasureTwelveInches, "300 px"},
        {300, kMeasureUnknownWord, "300 px"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeasurementText(c.pixels, c.unit, 200, 300), c.expected) << c.unit;
}

// The repeat shared by the full-object tests. The extents are the far edges of the final area, not
// its size: 620 - 20 = 600 wide and 460 - 10 = 450 high, which is three tiles of 200 by 150 each
// way. Repetitions and origins differ between the two directions, so a writer that swaps them is
// noticed.
VRapport Rapport()
{
    VRapport r{};
    r.tileType = 0;
    r.offsetNum = 1;
    r.offsetDen = 4;
    r.extraByte1 = 128;
    r.extraByte2 = 0;
    r.tileTop = 0, r.tileLeft = 0, r.tileBottom = 150, r.tileRight = 200;
    r.secondTop = 3, r.secondLeft = 2; // repetitions vertical, horizontal
    r.secondBottom = 10, r.secondRight = 20, r.extentV = 460, r.extentH = 620; // final area
    r.originV = 7, r.originH = -5;
    return r;
}

// Collects the ids in the order they stand in the text. It matches the writer's exact blanks, so a
// property written with other spacing is not found and the order check fails.
std::vector<std::string> Keys(const std::string& object)
{
    std::vector<std::string> keys;
    const std::string start = "<property id = \"";
    for (size_t at = object.find(start); at != std::string::npos; at = object.find(start, at + 1)) {
        const size_t from = at + start.size();
        keys.push_back(object.substr(from, object.find("\" >", from) - from));
    }
    return keys;
}

// Returns the raw markup between the property's tags, element included, so a test also sees
// whether a value was written as a number or a string. The text "(missing)" cannot be mistaken for
// a value, since values start with a tag.
std::string Value(const std::string& object, const std::string& key)
{
    const std::string start = "<property id = \"" + key + "\" >";
    const size_t at = object.find(start);
    if (at == std::string::npos)
        return "(missing)";
    const size_t end = object.find("</property>", at);
    return object.substr(at + start.size(), end - at - start.size());
}

TEST(FullObject, KeyOrderAndValues)
{
    const VRapport r = Rapport();
    OndavelParameters p;
    tvrk::framework::AutoRapport automatic{};
    automatic.flag = 1;
    // Four bytes take in the terminating zero after "8.5".
    std::memcpy(automatic.text2, "8.5", 4);
    RepeatObjectSource s;
    s.rapport = &r;
    s.autoRapport = &automatic;
    s.parameters = &p;
    s.width = 200, s.height = 150, s.resolution = 300;
    s.detected = true, s.factor = 0.25, s.exportPath = "/tmp/a&b.png";
    s.result = int32_t(FourCC("OK  "));
    const std::string object = WriteRepeatParameterObject(s);

    const std::vector<std::string> order = {"Horizontal",
                                            "Drop_Units",
                                            "RapportDetection",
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
                                            "Factor",
                                            "ExportPath",
                                            "Result"};
    EXPECT_EQ(Keys(object), order);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix: nothing may stand before the root, and the first property follows it directly.
    EXPECT_EQ(object.rfind("<object><property id = \"Horizontal\" ><false/></property>", 0), 0u);
    EXPECT_EQ(object.substr(object.size() - 9), "</object>");
    EXPECT_EQ(object.find('\n'), std::string::npos);

    // The same origin of -5 appears in two forms: as its unsigned reading 4294967291 under the
    // _Pix key and with its sign as "-5 px" under the _Units key. Likewise the _Pix keys of the
    // final size carry edges (20 and 460), while the _Units key carries the width, 620 - 20 = 600.
    const std::pair<const char*, const char*> values[] = {
        {"Drop_Units", "<string>1/4</string>"},
        {"RapportDetection", "<true/>"},
        {"MostrarLinies", "<true/>"},
        {"MostrarRepeticions", "<false/>"},
        {"RepeticionsHorizontal", "<number>2</number>"},
        {"FinalSizeLeft_Pix", "<number>20</number>"},
        {"FinalSizeBottom_Pix", "<number>460</number>"},
        {"OffsetHorizontal_Pix", "<number>4294967291</number>"},
        {"RapportSizeHorizontal_Units", "<string>200 px</string>"},
        {"FinalSizeHorizontal_Units", "<string>600 px</string>"},
        {"FinalOriginVertical_Units", "<string>10 px</string>"},
        {"OffsetHorizontal_Units", "<string>-5 px</string>"},
        {"OffsetEnable", "<true/>"},
        {"AutoRapport_Active", "<true/>"},
        {"Factor", "<number>0.25</number>"},
        {"ExportPath", "<string>/tmp/a&amp;b.png</string>"},
        {"Result", "<string>OK  </string>"},
    };
    for (const auto& [key, value] : values)
        EXPECT_EQ(Value(object, key), value) << key;

    // Without the preview fields (the rapport plug-in's answer).
    s.withoutPreview = true;
    const std::string rapport = WriteRepeatParameterObject(s);
    for (const char* key : {"RapportDetection", "Factor", "ExportPath"})
        EXPECT_EQ(Value(rapport, key), "(missing)") << key;
    // The count shows that nothing else went missing: 31 keys less the three preview ones leave
    // 28.
    EXPECT_EQ(Keys(rapport).size(), order.size() - 3);
}

TEST(FullObject, FinalSizeForms)
{
    VRapport r = Rapport();
    OndavelParameters p;
    RepeatObjectSource s;
    s.rapport = &r;
    s.parameters = &p;
    s.width = 200, s.height = 150, s.resolution = 72;
    // The cases build on each other. Each set function changes r and p by reference and the next
    // case inherits the result, so they cannot be reordered or run alone. The second case, for
    // example, turns only the tile type and relies on the minimum rapport switched on by the
    // first.
    struct Case
    {
        const char* what;
        std::function<void()> set;
        const char* origin[2];
        const char* size[2];
    };
    // With a minimum rapport the size is counted in repeats from the drop: 1/4 needs four tiles in
    // one direction and one in the other, and the tile type decides which. In units, 20 px at 72
    // ppi are 20 points, and 20 / 12 gives 1.67 pc. The sizes divide by their own side, 600 / 200
    // and 450 / 150, both 3.00. The last case leaves those units set, yet pixels are written
    // because no final size is given.
    const Case cases[] = {
        {"minimum rapport, vertical 1/4",
         [&] { p.finalSizeGiven = true, p.minimumRapport = true; },
         {"0 px", "0 px"},
         {"4 r", "1 r"}},
        {"minimum rapport, horizontal 1/4", [&] { r.tileType = 1; }, {"0 px", "0 px"}, {"1 r", "4 r"}},
        {"given in units: repeats by width and height, picas at 72 ppi",
         [&] {
             r.tileType = 0, p.minimumRapport = false;
             p.finalOriginHorizontalUnit = kMeasurePica, p.finalOriginVerticalUnit = kMeasurePoint;
             p.finalSizeHorizontalUnit = kMeasureRepeat, p.finalSizeVerticalUnit = kMeasurePercent;
         },
         {"1.67 pc", "10.00 pt"},
         {"3.00 rep", "3.00 rep"}},
        {"not given: pixels", [&] { p.finalSizeGiven = false; }, {"20 px", "10 px"}, {"600 px", "450 px"}},
    };
    for (const Case& c : cases) {
        c.set();
        const std::string object = WriteRepeatParameterObject(s);
        EXPECT_EQ(Value(object, "FinalOriginHorizontal_Units"),
                  "<string>" + std::string(c.origin[0]) + "</string>")
            << c.what;
        EXPECT_EQ(Value(object, "FinalOriginVertical_Units"),
                  "<string>" + std::string(c.origin[1]) + "</string>")
            << c.what;
        EXPECT_EQ(Value(object, "FinalSizeHorizontal_Units"),
                  "<string>" + std::string(c.size[0]) + "</string>")
            << c.what;
        EXPECT_EQ(Value(object, "FinalSizeVertical_Units"), "<string>" + std::string(c.size[1]) + "</string>")
            << c.what;
    }
    // A pixel drop in the parameters' unit, against the width of a horizontal repeat.
    r.offsetDen = 0, r.offsetNum = 100, r.tileType = 1, p.dropUnit = kMeasureRepeat;
    EXPECT_EQ(Value(WriteRepeatParameterObject(s), "Drop_Units"), "<string>0.50 rep</string>");
    // An automatic repeat of another version is not active.
    tvrk::framework::AutoRapport automatic{};
    // The flag is set just as in the active case of the key order test, so the version text alone
    // makes the difference here.
    automatic.flag = 1;
    std::memcpy(automatic.text2, "8.4", 4);
    s.autoRapport = &automatic;
    EXPECT_EQ(Value(WriteRepeatParameterObject(s), "AutoRapport_Active"), "<false/>");
}

std::string Object(const std::string& properties)
{
    return "<object>" + properties + "</object>";
}

TEST(ParameterObjectReader, Keys)
{
    struct Case
    {
        const char* what;
        RepeatObjectKind kind;
        std::string text;
        // Gets the record after the read. The checks inside carry no message of their own; the
        // trace set in the loop names the case.
        std::function<void(const OndavelParameters&)> check;
    };
    const Case cases[] = {
        {"fraction keeps the unit", RepeatObjectKind::kRapport,
         Object(XmlPropertyString("1/3", "Drop_Units")),
         [](const OndavelParameters& p) {
             EXPECT_EQ(p.dropValue, 1);
             EXPECT_EQ(p.dropDenominator, 3);
             // The text names no unit, so this is the value the fresh record started with.
             EXPECT_EQ(p.dropUnit, kMeasurePixel);
         }},
        {"unit length", RepeatObjectKind::kRapport, Object(XmlPropertyString("25.5 mm", "Drop_Units")),
         [](const OndavelParameters& p) {
             EXPECT_EQ(p.dropValue, 25.5);
             // The zero denominator is what tells a length from a fraction later on.
             EXPECT_EQ(p.dropDenominator, 0);
             EXPECT_EQ(p.dropUnit, kMeasureMillimetre);
         }},
        {"bare number", RepeatObjectKind::kRapport, Object(XmlPropertyString("40", "Drop_Units")),
         [](const OndavelParameters& p) {
             EXPECT_EQ(p.dropValue, 40);
             EXPECT_EQ(p.dropDenominator, 0);
             // Unlike a fraction, a bare number does replace the unit, with the code for none.
             EXPECT_EQ(p.dropUnit, kMeasureNoUnit);
         }},
        {"case of ids, attribute and element names", RepeatObjectKind::kRapport,
         R"(<OBJECT><Property ID = "horizontal" ><TRUE/></Property><property id="setorigin"><True/></property></OBJECT>)",
         [](const OndavelParameters& p) {
             EXPECT_TRUE(p.horizontal);
             EXPECT_TRUE(p.setOrigin);
         }},
        {"true then false", RepeatObjectKind::kRapport,
         R"(<object><property id = "SetOrigin" ><true/><false/></property></object>)",
         [](const OndavelParameters& p) { EXPECT_FALSE(p.setOrigin); }},
        {"later properties win", RepeatObjectKind::kOffset,
         Object(XmlPropertyString("3 cm", "OffsetHorizontal_Units") +
                XmlPropertyString("2 in", "OffsetHorizontal_Units")),
         [](const OndavelParameters& p) {
             // The second property replaces number and unit together; a mix such as 2 cm would
             // mean that only half of it was taken over.
             EXPECT_EQ(p.offsetHorizontal, 2);
             EXPECT_EQ(p.offsetHorizontalUnit, kMeasureInch);
         }},
        {"unknown word, unreadable number", RepeatObjectKind::kFinalSize,
         Object(XmlPropertyString("2 furlongs", "FinalSizeVertical_Units") +
                XmlPropertyString("abc", "FinalOriginHorizontal_Units")),
         [](const OndavelParameters& p) {
             // An unknown word gets a unit code of its own instead of spoiling the read, and a
             // text without a number counts as 0.
             EXPECT_EQ(p.finalSizeVerticalUnit, kMeasureUnknownWord);
             EXPECT_EQ(p.finalOriginHorizontal, 0);
         }},
        {"pica length", RepeatObjectKind::kFinalSize,
         Object(XmlPropertyString("1.5 pc", "FinalSizeHorizontal_Units")),
         [](const OndavelParameters& p) {
             EXPECT_EQ(p.finalSizeHorizontal, 1.5);
             EXPECT_EQ(p.finalSizeHorizontalUnit, kMeasurePica);
         }},
        {"automatic rapport switch, other kinds' keys skipped", RepeatObjectKind::kAutoRapport,
         Object(XmlPropertyBool(true, "AutoRapport_Active") + XmlPropertyBool(true, "SetOrigin")),
         [](const OndavelParameters& p) {
             EXPECT_TRUE(p.autoRapportActive);
             EXPECT_FALSE(p.setOrigin);
         }},
        {"preview sizes as numbers and strings", RepeatObjectKind::kPreviewSize,
         Object(XmlPropertyUnsigned(400, "PreviewSizeHorizontal_Pix") +
                XmlPropertyString("300 px", "PreviewSizeVertical_Pix")),
         [](const OndavelParameters& p) {
             EXPECT_EQ(p.previewSizeHorizontal, 400);
             EXPECT_EQ(p.previewSizeVertical, 300);
         }},
        {"keys of another object, no id, no value, wrong element, text between", RepeatObjectKind::kRapport,
         R"(<object>x<property id = "FinalSizeHorizontal_Units" ><string>9 px</string></property>)"
         R"(<property><true/></property><property id="Horizontal"></property>)"
         R"(<value id="Horizontal"><true/></value><property id="Horizontal"><item><true/></item></property></object>)",
         [](const OndavelParameters& p) {
             // The <true/> elements here sit in a property without an id, under an element that is
             // not a property, or one level too deep inside <item>, so none may reach the field.
             EXPECT_FALSE(p.horizontal);
             // 3 is the default. The 9 px in the text belongs to the final size object, which a
             // read of the rapport kind skips.
             EXPECT_EQ(p.finalSizeHorizontal, 3);
         }},
        {"root other than object", RepeatObjectKind::kRapport,
         R"(<list><property id="Horizontal"><true/></property></list>)",
         [](const OndavelParameters& p) { EXPECT_FALSE(p.horizontal); }},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, because the reader changes only the fields it finds and
        // values would otherwise carry over.
        OndavelParameters p;
        // True means that the text was readable XML, not that a key was found: the case with the
        // root <list> also returns true.
        EXPECT_TRUE(ReadRepeatParameterObject(c.text, c.kind, p)) << c.what;
        SCOPED_TRACE(c.what);
        c.check(p);
    }
}

TEST(ParameterObjectReader, RefusedTextsLeaveTheDefaults)
{
    // A record the parser refuses is told once with the parser's reason; an empty or
    // oversized one is refused before it is read.
    struct Case
    {
        std::string text;
        const char* reason; // a part of the told reason, or null when nothing is told
    };
    // The third text holds a complete property before it breaks off, so it would show a reader
    // that stores values before the parse has succeeded. The last one is well-formed, but its
    // 65536 blanks and 17 characters of tags exceed the limit, so its length alone refuses it.
    const Case cases[] = {
        {"", nullptr},
        {"not xml", "Syntax error"},
        {"<object><property id=\"Horizontal\"><true/></property>", "No element found"},
        {"<object>" + std::string(kMaxParameterObjectBytes, ' ') + "</object>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        std::vector<std::string> heard;
        OndavelParameters p;
        p.horizontal = false;
        {
            // The listener lives only in this block, so heard collects what is told during this
            // one read. heard is declared outside because it is examined after the listener is
            // gone.
            const tvrk::BoundaryListener listener([&](const std::string& text) { heard.push_back(text); });
            EXPECT_FALSE(ReadRepeatParameterObject(c.text, RepeatObjectKind::kRapport, p));
        }
        EXPECT_FALSE(p.horizontal);
        if (!c.reason) {
            EXPECT_TRUE(heard.empty());
            continue;
        }
        // Has to stop the test on a mismatch, since the lines below index the first entry.
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].rfind("ReadRepeatParameterObject: ", 0), 0u) << heard[0];
        EXPECT_NE(heard[0].find(c.reason), std::string::npos) << heard[0];
    }
}

TEST(ParameterObjectReader, ExternalEntitiesAreNotLoaded)
{
    // The block closes the stream, so the text is on disk before the parser could look for it.
    const auto file = std::filesystem::temp_directory_path() / "tvrk-repeat-entity.txt";
    {
        std::ofstream out(file);
        out << "secret 7 cm";
    }
    const std::string text =
        "<!DOCTYPE object [<!ENTITY e SYSTEM \"file://" + file.string() +
        "\">]><object><property id=\"OffsetHorizontal_Units\"><string>&e;</string></property></object>";
    OndavelParameters p;
    ReadRepeatParameterObject(text, RepeatObjectKind::kOffset, p);
    EXPECT_EQ(p.offsetHorizontal, 0);
    // The unit is the telling check. Number parsing may give 0 for a text that starts with a word
    // even if the file had been loaded, but its ending would then have brought in centimetres.
    EXPECT_NE(p.offsetHorizontalUnit, kMeasureCentimetre);
    std::filesystem::remove(file);
}

TEST(ParameterObjectReader, RoundTripOfTheFullObject)
{
    VRapport r = Rapport();
    OndavelParameters written;
    written.finalSizeGiven = written.offsetGiven = true;
    written.finalSizeHorizontalUnit = kMeasureCentimetre;
    written.offsetHorizontalUnit = kMeasureMillimetre;
    RepeatObjectSource s;
    s.rapport = &r;
    s.parameters = &written;
    // At 254 ppi a centimetre is exactly 100 pixels and a millimetre 10, so 600 px and -5 px
    // become 6.00 cm and -0.50 mm. Two decimals lose nothing here, which lets the checks below
    // compare for equality.
    s.width = 200, s.height = 150, s.resolution = 254;
    // The ampersand has to be escaped by the writer, or the parser would refuse the whole object.
    s.exportPath = "a & b";
    const std::string object = WriteRepeatParameterObject(s);

    // One record takes three reads of the same text; each kind picks out its own keys and leaves
    // what the earlier reads stored.
    OndavelParameters read;
    for (RepeatObjectKind kind :
         {RepeatObjectKind::kRapport, RepeatObjectKind::kFinalSize, RepeatObjectKind::kOffset})
        ASSERT_TRUE(ReadRepeatParameterObject(object, kind, read));
    EXPECT_FALSE(read.horizontal);
    EXPECT_EQ(read.dropValue, 1);
    EXPECT_EQ(read.dropDenominator, 4);
    EXPECT_EQ(read.finalSizeHorizontal, 6); // 600 px at 254 ppi
    EXPECT_EQ(read.finalSizeHorizontalUnit, kMeasureCentimetre);
    EXPECT_EQ(read.finalOriginVertical, 10);
    EXPECT_EQ(read.offsetHorizontal, -0.5);
    EXPECT_EQ(read.offsetHorizontalUnit, kMeasureMillimetre);
}

} // namespace
