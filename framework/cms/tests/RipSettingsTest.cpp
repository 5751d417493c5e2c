// The print-scheme record: constructor kinds, fixed-width texts at their limits,
// equality, copies, working paths, the output profile and the flattened form.
#include "framework/cms/CRipSettings.h"

#include "framework/cms/tests/SchemeTestSupport.h"
#include "platform/cmm/tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using schemetest::Folder;
using schemetest::Name;

// The position in the result is the option number, so one comparison covers the whole set. Because
// the length follows kOptionCount, a new option makes the kind table below fail until it is
// extended.
std::vector<bool> Options(const CRipSettings& settings)
{
    std::vector<bool> options;
    for (int i = 0; i < CRipSettings::kOptionCount; ++i)
        options.push_back(settings.GetOption(i));
    return options;
}

// A scheme with three CMYK inks and every text of the flattened form set (the
// other settings keep their defaults, which the flattened form does not carry).
void Fill(CRipSettings& settings)
{
    settings.SetProfileDescription(NString("Printer"));
    settings.SetProfileFile(NString("printer.icc"));
    settings.SetBaseConfig("HUE_PARAM_CMYK");
    settings.SetExtraParams("MAXINK=300;");
    InkTable table;
    // The table is a local variable without a start value, and the loop fills three entries of 32.
    // The layout test expects 0xFF in the fourth identifier and position, so the table has to be
    // emptied first.
    CRipSettings::EmptyInkTable(table, CRipSettings::kInkCMYK);
    const char* names[3][2] = {{"C", "Cyan"}, {"M", "Magenta"}, {"Y", "Yellow"}};
    for (int i = 0; i < 3; ++i) {
        // Identifiers 10, 11 and 12 differ from positions 0, 1 and 2, so a mix-up of the two
        // fields shows in the flattened bytes.
        table.ids[i] = static_cast<uint8_t>(10 + i);
        std::strcpy(table.shortNames[i], names[i][0]);
        std::strcpy(table.longNames[i], names[i][1]);
        // Each ink has 255 in its own channel and its index in the fourth byte. Ink 1 becomes 0,
        // 255, 0, 1. The fourth byte is what tells a four-byte colour comparison from a three-byte
        // one.
        table.colors[i][i] = 255;
        table.colors[i][3] = static_cast<uint8_t>(i);
        table.positions[i] = static_cast<uint8_t>(i);
    }
    table.count = 3;
    // The table ends with this function, so the settings have to hold their own copy of it.
    settings.SetInkSet(table);
}

} // namespace

TEST(RipSettingsTest, ConstructorKinds)
{
    // Kinds 0 and 1 bring a name and their own options. Other numbers, here 2 and -1, give a
    // nameless scheme with a common set. The kinds differ in options 0 to 2, while options 3 to 5
    // are on, off, on in each row.
    const struct
    {
        int kind;
        const char* name;
        std::vector<bool> options;
    } cases[] = {{0, "Local settings", {true, false, false, true, false, true}},
                 {1, "Presvia settings", {false, true, true, true, false, true}},
                 {2, "", {true, true, true, true, false, true}},
                 {-1, "", {true, true, true, true, false, true}}};
    for (const auto& c : cases) {
        const CRipSettings settings(c.kind, nullptr);
        EXPECT_EQ(Name(settings), c.name) << c.kind;
        EXPECT_EQ(Options(settings), c.options) << c.kind;
        EXPECT_EQ(settings.GetTypeCode(), 0x52705365u);
        EXPECT_EQ(settings.GetEngineVersion(), 1);
        char text[32] = {};
        ASSERT_TRUE(settings.GetOutputFormat(text, sizeof text));
        EXPECT_STREQ(text, "tif");
        ASSERT_TRUE(settings.GetOutputCompression(text, sizeof text));
        EXPECT_STREQ(text, "lzw");
        ASSERT_TRUE(settings.GetMultichannelSpace(text, sizeof text));
        EXPECT_STREQ(text, "MULTICHANNEL");
    }
}

TEST(RipSettingsTest, FixedWidthTextsAtTheirLimits)
{
    using Setter = bool (CRipSettings::*)(const char*);
    using Getter = bool (CRipSettings::*)(char*, size_t) const;
    // The limit counts characters without the closing zero, so a limit of 15 stands for a field of
    // 16 bytes. Pointers to the setter and getter let one loop test the three fields by the same
    // rule.
    const struct
    {
        const char* what;
        Setter set;
        Getter get;
        size_t limit;
        const char* initial;
    } fields[] = {
        {"format", &CRipSettings::SetOutputFormat, &CRipSettings::GetOutputFormat, 15, "tif"},
        {"compression", &CRipSettings::SetOutputCompression, &CRipSettings::GetOutputCompression, 15, "lzw"},
        {"multichannel", &CRipSettings::SetMultichannelSpace, &CRipSettings::GetMultichannelSpace, 31,
         "MULTICHANNEL"}};
    for (const auto& f : fields) {
        CRipSettings settings(NString("s"), nullptr);
        char out[64] = {};
        // A text one character too long is refused as a whole and not cut. This differs from the
        // flattened form, which shortens long texts to fit their fields.
        EXPECT_FALSE((settings.*f.set)(std::string(f.limit + 1, 'x').c_str())) << f.what;
        ASSERT_TRUE((settings.*f.get)(out, sizeof out));
        EXPECT_STREQ(out, f.initial) << f.what << ": a refusal keeps the old value";
        const std::string longest(f.limit, 'y');
        EXPECT_TRUE((settings.*f.set)(longest.c_str())) << f.what;
        // A buffer one byte short of the text and its zero is refused and untouched.
        std::memset(out, '#', sizeof out);
        EXPECT_FALSE((settings.*f.get)(out, f.limit));
        EXPECT_EQ(out[0], '#');
        EXPECT_TRUE((settings.*f.get)(out, f.limit + 1));
        EXPECT_EQ(std::string(out), longest);
    }
    CRipSettings settings(NString("s"), nullptr);
    // Valid options run from 0 to 5. GetOption answers false outside that range, which looks the
    // same as an option that is off. SetOption's answer tells whether the index was accepted, so
    // it is true even when false is stored.
    EXPECT_FALSE(settings.SetOption(6, true));
    EXPECT_FALSE(settings.SetOption(-1, true));
    EXPECT_FALSE(settings.GetOption(6));
    EXPECT_TRUE(settings.SetOption(5, false));
    EXPECT_FALSE(settings.GetOption(5));
}

TEST(RipSettingsTest, EngineTextsWithTheirMark)
{
    CRipSettings settings(NString("s"), nullptr);
    settings.SetBaseConfig("HUE");
    settings.SetExtraParams("\xC3\xA9"); // one character, two bytes
    char out[16];
    // The filler shows that a refused call wrote nothing, not even the mark.
    std::memset(out, '#', sizeof out);
    EXPECT_FALSE(settings.GetBaseConfig(out, 6)); // mark 3 + text 3 + zero 1 = 7
    EXPECT_EQ(out[0], '#');
    ASSERT_TRUE(settings.GetBaseConfig(out, 7));
    // The text was set without a mark, and the getter with a character buffer puts one in front.
    // The getter that fills an NString and the flattened field both give this text without a mark.
    EXPECT_EQ(std::string(out), "\xEF\xBB\xBFHUE");
    // Sizes count bytes and not characters: mark 3, text 2 and zero 1 make 6, so a buffer of 5 is
    // refused.
    EXPECT_FALSE(settings.GetExtraParams(out, 5));
    ASSERT_TRUE(settings.GetExtraParams(out, 6));
    EXPECT_EQ(std::string(out), "\xEF\xBB\xBF\xC3\xA9");
}

TEST(RipSettingsTest, EqualityIgnoresIdentityAndComparesColoursByTheirSpace)
{
    CRipSettings a(NString("A"), nullptr);
    CRipSettings b(NString("B"), nullptr);
    Fill(a);
    Fill(b);
    // Working paths, the note, the source file and the scheme's name take no part in equality. The
    // profile description does, but "Printer" and "PRINTER" count as equal.
    b.AddWorkingPath(NString("$Out"), NString("/tmp"), 5, false);
    b.SetNote(NString("a note"));
    b.SetSourceFile(NString("/elsewhere.xml"));
    b.SetProfileDescription(NString("PRINTER"));
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(a == b);

    // Colour bytes compared by the table's code: 4 for CMYK, 1 for grey, 3 up to 6,
    // none above 6.
    const struct
    {
        // Code 0x102 is above 6, yet its fourth byte still counts. Its low byte is 2, the CMYK
        // code, so the comparison goes by that byte.
        int16_t code;
        // This is the index of the changed byte within one ink's colour. With RGB, byte 2 is
        // compared and byte 3 is not, so the same change matters in one row and not in the next.
        int byte;
        bool equal;
    } cases[] = {{CRipSettings::kInkCMYK, 3, false},
                 {CRipSettings::kInkRGB, 3, true},
                 {CRipSettings::kInkRGB, 2, false},
                 {CRipSettings::kInkGray, 1, true},
                 {CRipSettings::kInkGray, 0, false},
                 {6, 2, false},
                 {6, 3, true},
                 {7, 0, true},
                 {0x102, 3, false}};
    for (const auto& c : cases) {
        CRipSettings left(NString("L"), nullptr);
        CRipSettings right(NString("R"), nullptr);
        Fill(left);
        Fill(right);
        // Both sides get the same code, so the colour byte changed below is the one difference
        // between them.
        left.GetInkSetPtr()->kind = c.code;
        right.GetInkSetPtr()->kind = c.code;
        // Ink 1 is among the three used inks. XOR with a value other than zero is sure to change
        // the byte: with CMYK and byte 3, 0x01 becomes 0x54.
        right.GetInkSetPtr()->colors[1][c.byte] ^= 0x55;
        EXPECT_EQ(left.IsEqual(right), c.equal) << "code " << c.code << " byte " << c.byte;
    }

    CRipSettings other(NString("O"), nullptr);
    Fill(other);
    other.GetInkSetPtr()->positions[2] = 9;
    EXPECT_FALSE(a.IsEqual(other));
    // Filling again puts position 2 back from 9 to 2. Without this the next check would fail
    // equality because of the position and prove nothing about the option.
    Fill(other);
    other.SetOption(CRipSettings::kLogColoFiles, true);
    EXPECT_FALSE(a.IsEqual(other));
}

TEST(RipSettingsTest, CopyKeepsTheIdentityAndRetainsTheProfile)
{
    CRipSettings source(NString("Source"), nullptr);
    Fill(source);
    // A name starting with "@" opens a profile without a file, so this scheme needs no source
    // path. The name has to be set before loading, because the load reads it.
    source.SetProfileFile(NString("@sRGB"));
    ASSERT_EQ(source.LoadOutputProfile(), 0);
    ASSERT_NE(source.GetOutputProfile(), nullptr);
    source.AddWorkingPath(NString("$A"), NString("/a"), 3, true);
    source.SetNote(NString("source note"));

    CRipSettings target(NString("Target"), nullptr);
    target.SetSourceFile(NString("/target.xml"));
    target.SetNote(NString("target note"));
    // The target takes over the settings and working paths but keeps its own name, source file and
    // note.
    target.Assign(source);
    EXPECT_EQ(Name(target), "Target");
    NString text;
    target.GetSourceFile(text);
    EXPECT_EQ(text.GetStdString(), "/target.xml");
    target.GetNote(text);
    EXPECT_EQ(text.GetStdString(), "target note");
    // Both schemes point to the same open profile; the copy does not open it again.
    EXPECT_EQ(target.GetOutputProfile(), source.GetOutputProfile());
    EXPECT_TRUE(target.IsEqual(source));
    EXPECT_EQ(target.GetWorkingPathCount(), 1);
    // Copying a scheme onto itself must not clear the path list before reading from it.
    target.Assign(target);
    EXPECT_EQ(target.GetWorkingPathCount(), 1);

    // The template constructor reads a scheme on top of another one's settings.
    const CRipSettings fromTemplate(NString("New"), source, nullptr);
    EXPECT_EQ(Name(fromTemplate), "New");
    EXPECT_TRUE(fromTemplate.IsEqual(source));
    // Closing gives up the source's hold on the shared profile. The target still has its own, so
    // its pointer stays set.
    source.CloseProfile();
    EXPECT_EQ(source.GetOutputProfile(), nullptr);
    EXPECT_NE(target.GetOutputProfile(), nullptr);
}

TEST(RipSettingsTest, WorkingPaths)
{
    CRipSettings settings(NString("s"), nullptr);
    settings.AddWorkingPath(NString("$A"), NString("/first"), 3, false);
    settings.AddWorkingPath(NString("$B"), NString("/b"), 10, true);
    // A variable that is already present is appended again and not replaced, so the count reaches
    // 3.
    settings.AddWorkingPath(NString("$A"), NString("/second"), 4, true);
    NString variable;
    NString location;
    EXPECT_EQ(settings.GetWorkingPath(2, &variable, &location), 1);
    EXPECT_EQ(location.GetStdString(), "/second");
    // Index 3 equals the count and is the first one outside. The answer is 0 there and for
    // negative indexes. Both outputs may be null when the question is just whether an entry
    // exists.
    EXPECT_EQ(settings.GetWorkingPath(3, &variable, &location), 0);
    EXPECT_EQ(settings.GetWorkingPath(-1, nullptr, nullptr), 0);
    EXPECT_EQ(settings.GetWorkingPath(0, nullptr, nullptr), 1);
    int32_t timeout = 0;
    bool create = true;
    // The first of two equal variables wins: "/first" with 3 and false, not "/second" with 4 and
    // true. The create flag starts as true, so reading false proves that it was written.
    ASSERT_TRUE(settings.FindWorkingPath(NString("$A"), &location, &timeout, &create));
    EXPECT_EQ(location.GetStdString(), "/first");
    EXPECT_EQ(timeout, 3);
    EXPECT_FALSE(create);
    // Variable names are matched with case, unlike scheme names.
    EXPECT_FALSE(settings.FindWorkingPath(NString("$a"), nullptr, nullptr, nullptr));
    // Init keeps the working paths.
    settings.Init(NString("again"), nullptr);
    EXPECT_EQ(settings.GetWorkingPathCount(), 3);
}

TEST(RipSettingsTest, OutputProfileBesideTheSchemeFile)
{
    const std::string folder = cmmtest::TempRoot() + "/rip-profile";
    std::filesystem::create_directories(folder + "/profiles");
    cmmtest::WriteFile(folder + "/profiles/printer.icc", cmmtest::ProfileBytes("srgb", "Rip Printer"));
    // A relative profile name is looked up from the folder of the scheme file.
    // "profiles/printer.icc" with ".../rip-profile/scheme.xml" gives
    // ".../rip-profile/profiles/printer.icc". A backslash works as a separator too. The test does
    // not write scheme.xml, because just its path is needed.
    const struct
    {
        const char* file;
        const char* source;
        int result;
    } cases[] = {{"", "", 0},
                 {"@sRGB", "", 0},
                 {"profiles/printer.icc", "/rip-profile/scheme.xml", 0},
                 {"profiles\\printer.icc", "/rip-profile/scheme.xml", 0},
                 {"profiles/missing.icc", "/rip-profile/scheme.xml", -43}};
    for (const auto& c : cases) {
        CRipSettings settings(NString("s"), nullptr);
        settings.SetProfileFile(NString(c.file));
        // An empty source stays empty. Putting the root in front of it would turn "no scheme file"
        // into a real path.
        const std::string source = *c.source != '\0' ? cmmtest::TempRoot() + c.source : std::string();
        settings.SetSourceFile(NString(source));
        EXPECT_EQ(settings.LoadOutputProfile(), c.result) << c.file;
        // An empty profile name counts as success but leaves no profile. Callers therefore have to
        // test the pointer as well as the result.
        EXPECT_EQ(settings.GetOutputProfile() != nullptr, c.result == 0 && *c.file != '\0') << c.file;
    }
}

// ---- the flattened form ---------------------------------------------------------

namespace {

std::vector<unsigned char> Flat(const CRipSettings& settings)
{
    // Sixteen extra bytes behind the reported size act as a guard: Flatten must leave them at
    // 0xCC.
    std::vector<unsigned char> bytes(settings.GetFlatSize() + 16, 0xCC);
    unsigned char* cursor = bytes.data();
    // Flatten moves the cursor past what it wrote, so the distance from the start has to equal the
    // reported size.
    EXPECT_EQ(settings.Flatten(&cursor), 0);
    EXPECT_EQ(static_cast<size_t>(cursor - bytes.data()), settings.GetFlatSize());
    // Nothing past the reported size.
    for (size_t i = settings.GetFlatSize(); i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], 0xCC) << i;
    // The guard is cut off, so that two results can be compared directly.
    bytes.resize(settings.GetFlatSize());
    return bytes;
}

// The length is passed along, so zeros inside the range are kept. The range is not checked here;
// offset plus size has to stay within the bytes.
std::string Field(const std::vector<unsigned char>& bytes, size_t offset, size_t size)
{
    return std::string(reinterpret_cast<const char*>(bytes.data()) + offset, size);
}

} // namespace

TEST(RipSettingsTest, FlattenedFormLayout)
{
    CRipSettings settings(NString("Name \xC3\xA9"), nullptr);
    Fill(settings);
    const std::vector<unsigned char> bytes = Flat(settings);
    // The parts add up: version 4, three texts of 336, two of 256, the ink table of 2372 and a
    // tail of 1068 make 4964. Inside the ink table come 4 bytes of count and code, 32 identifiers,
    // 32 short names of 4, 32 long names of 64, 32 colours of 4 and 32 positions.
    ASSERT_EQ(bytes.size(), 4964u);
    const struct
    {
        size_t offset;
        // Each expected text is built with an explicit length. Without it the string would end at
        // the first zero byte, and the version would compare as empty.
        std::string expected;
    } fields[] = {
        {0, std::string("\x00\x01\x00\x00", 4)},                           // version, big-endian
        {4, std::string("\xEF\xBB\xBFName \xC3\xA9\0", 11)},               // name with its mark
        {4 + 336, std::string("\xEF\xBB\xBFPrinter\0", 11)},               // profile description
        {4 + 672, std::string("\xEF\xBB\xBFprinter.icc\0", 15)},           // profile file
        {1012, std::string("HUE_PARAM_CMYK\0", 15)},                       // base configuration
        {1268, std::string("MAXINK=300;\0", 12)},                          // extra parameters
        {1524, std::string("\x03\x00\x02\x00", 4)},                        // count and code, little-endian
        {1528, std::string("\x0A\x0B\x0C\xFF", 4)},                        // identifiers
        {1524 + 36, std::string("C\0\0\0M\0\0\0Y\0\0\0", 12)},             // short names
        {1524 + 164, std::string("Cyan\0", 5)},                            // long names
        {1524 + 2212, std::string("\xFF\x00\x00\x00\x00\xFF\x00\x01", 8)}, // colours
        {1524 + 2340, std::string("\x00\x01\x02\xFF", 4)},                 // engine positions
    };
    for (const auto& f : fields)
        EXPECT_EQ(Field(bytes, f.offset, f.expected.size()), f.expected) << "offset " << f.offset;
    // Each field is zero after its text, and the tail is zero.
    EXPECT_EQ(Field(bytes, 4 + 11, 336 - 11), std::string(336 - 11, '\0'));
    EXPECT_EQ(Field(bytes, 3896, 1068), std::string(1068, '\0'));

    CRipSettings back(NString("other"), nullptr);
    // The vector is const, so Unflatten may only read through the cursor; writing there would be
    // undefined behaviour.
    unsigned char* cursor = const_cast<unsigned char*>(bytes.data());
    EXPECT_EQ(back.Unflatten(&cursor), 0);
    EXPECT_EQ(static_cast<size_t>(cursor - bytes.data()), bytes.size());
    EXPECT_EQ(back.GetFormatVersion(), 0x00010000);
    EXPECT_EQ(Name(back), "Name \xC3\xA9");
    EXPECT_TRUE(back.IsEqual(settings));
    // Flattening again covers what equality leaves out, such as the name.
    EXPECT_EQ(Flat(back), bytes);
}

TEST(RipSettingsTest, LongTextsAreCutToTheirFieldsAtCharacterBoundaries)
{
    std::string name;
    while (name.size() < 400)
        name += "\xC3\xA9"; // two-byte characters: the cut never splits one
    CRipSettings settings{NString(name, NString::kEncodingUTF8), nullptr};
    // The setter accepts 300 characters, and the cut happens when the scheme is flattened. The
    // field has 256 bytes and carries no mark, so 255 characters and the zero remain.
    settings.SetBaseConfig(std::string(300, 'b').c_str());
    const std::vector<unsigned char> bytes = Flat(settings);
    CRipSettings back(NString(""), nullptr);
    unsigned char* cursor = const_cast<unsigned char*>(bytes.data());
    back.Unflatten(&cursor);
    // 332 bytes are 166 whole two-byte characters, so the cut at the field's end falls between two
    // of them.
    EXPECT_EQ(Name(back), name.substr(0, 332)); // 336 less the mark and the zero
    NString base;
    back.GetBaseConfig(base);
    EXPECT_EQ(base.GetStdString(), std::string(255, 'b'));
}

TEST(RipSettingsTest, HostileFlattenedBytesAreReadWithinTheirFields)
{
    // Apart from 0x00, each fill leaves the texts without a closing zero. The two bytes of the ink
    // count become -1 for 0xFF and 16705 for 'A' when read as a signed number, both outside 0 to
    // 32. A run of 0x80 is also not valid UTF-8.
    const unsigned char fills[] = {0x00, 0xFF, 'A', 0x80};
    for (unsigned char fill : fills) {
        std::vector<unsigned char> bytes(4964, fill);
        CRipSettings settings(NString("s"), nullptr);
        unsigned char* cursor = bytes.data();
        // Bad content is not an error. The call answers 0 and moves past the full size, so
        // whatever follows in the buffer can still be found.
        EXPECT_EQ(settings.Unflatten(&cursor), 0);
        EXPECT_EQ(static_cast<size_t>(cursor - bytes.data()), bytes.size());
        InkTable table;
        settings.GetInkSet(table);
        EXPECT_GE(table.count, 0) << int(fill);
        EXPECT_LE(table.count, 32) << int(fill);
        EXPECT_LE(Name(settings).size(), 332u) << int(fill);
        // All 32 entries are checked, not just those within the count, since later code may walk
        // the whole table. Each name needs its zero inside its own field of 4 or 64 bytes.
        for (int i = 0; i < 32; ++i) {
            EXPECT_LT(std::strlen(table.shortNames[i]), 4u);
            EXPECT_LT(std::strlen(table.longNames[i]), 64u);
        }
        // What was read can be compared, and written and read again unchanged (a
        // field without a zero used to lose its end at the save).
        EXPECT_TRUE(settings.IsEqual(settings));
        // The first read may shorten texts and limit the count. From then on the form has to be
        // stable: writing, reading and writing again gives the same bytes.
        std::vector<unsigned char> flat = Flat(settings);
        CRipSettings again(NString("again"), nullptr);
        cursor = flat.data();
        again.Unflatten(&cursor);
        EXPECT_TRUE(again.IsEqual(settings)) << int(fill);
        EXPECT_EQ(Flat(again), flat) << int(fill);
    }
}
