/*
 * Exercises small records that are backed by XML elements: proofing settings, Chromux
 * configurations and job settings. A case typically parses a short element, reads it through typed
 * getters, and then compares records by equality, by CRC-32 checksum or by the text they write.
 * The proofing cases run on the CMMBalanced fixture, the others on none. Records are built anew
 * inside each test, so the tests need no order among themselves.
 */
#include "libs/color/NChromuxCfg.h"
#include "libs/color/NJobSettings.h"
#include "libs/color/NProofing.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/utilities/NChecksum.h"

using colortest::Parse;
using colortest::Text;

namespace {

// Starts a new CRC-32 for each call, so two results can be compared directly; UpdateChecksum alone
// would go on from an earlier sum.
uint32_t Sum(const NColorBaseXML& record)
{
    NChecksum sum(NChecksum::kCRC32);
    record.UpdateChecksum(sum);
    return sum.GetValue();
}

} // namespace

using ProofingTest = colortest::CMMBalanced;

TEST_F(ProofingTest, DefaultsAndAccessors)
{
    NProofing proof;
    EXPECT_FALSE(proof.IsActive());
    EXPECT_EQ(proof.GetBlackInk(), 1);
    EXPECT_EQ(proof.GetWhitePaper(), 1);
    EXPECT_FALSE(proof.GetShowGamut());
    // Filled with 9 to show which bytes the getter writes: an RGB color sets three, so color[3] is
    // still 9 afterwards.
    uint8_t color[4] = {9, 9, 9, 9};
    int16_t mode = -1;
    EXPECT_TRUE(proof.GetGamutColor(color, mode));
    EXPECT_EQ(mode, NProofing::kGamutRGB);
    EXPECT_EQ(color[0], 255);
    EXPECT_EQ(color[1], 0);
    EXPECT_EQ(color[3], 9);
    EXPECT_EQ(proof.GetXML().GetRootName(), "ProofingInfo");

    // Both -1 and 2 read back as 255, while 0 and 1 read back as themselves.
    proof.SetBlackInk(-1);
    EXPECT_EQ(proof.GetBlackInk(), 255);
    proof.SetBlackInk(2);
    EXPECT_EQ(proof.GetBlackInk(), 255);
    proof.SetWhitePaper(0);
    EXPECT_EQ(proof.GetWhitePaper(), 0);

    // With CMYK all four bytes are stored and read, so callers must always pass room for four.
    const uint8_t cmyk[4] = {1, 2, 3, 4};
    proof.SetGamutColor(cmyk, NProofing::kGamutCMYK);
    EXPECT_TRUE(proof.GetGamutColor(color, mode));
    EXPECT_EQ(mode, NProofing::kGamutCMYK);
    EXPECT_EQ(color[3], 4);
    proof.SetGamutColor(cmyk, 7); // writes nothing
    EXPECT_TRUE(proof.GetGamutColor(color, mode));
    EXPECT_EQ(mode, NProofing::kGamutCMYK);

    // More than four values: only four are read.
    NProofing many(Parse("<ProofingInfo GammutColor=\"1,2,3,4,5,6\" GammutSpace=\"lab\"/>"), 0, nullptr);
    uint8_t four[4] = {};
    EXPECT_TRUE(many.GetGamutColor(four, mode));
    EXPECT_EQ(mode, NProofing::kGamutLab);
    EXPECT_EQ(four[3], 4);
    // A space name that is not recognized makes the getter return false.
    NProofing hsb(Parse("<ProofingInfo GammutSpace=\"HSB\"/>"), 0, nullptr);
    EXPECT_FALSE(hsb.GetGamutColor(four, mode));
}

TEST_F(ProofingTest, Equality)
{
    // Equality is looser than the getter: "yes" does not make the record active, yet it equals the
    // one with "Y".
    NProofing yes(Parse("<ProofingInfo Active=\"yes\" BlackInk=\"y\"/>"), 0, nullptr);
    NProofing y(Parse("<ProofingInfo Active=\"Y\" BlackInk=\"Y\"/>"), 0, nullptr);
    EXPECT_FALSE(yes.IsActive());
    EXPECT_TRUE(y.IsActive());
    EXPECT_TRUE(yes.IsEqual(y));
    // The spaces after the commas are enough to make this record differ from a default one, both
    // in equality and in checksum.
    NProofing spaced(Parse("<ProofingInfo GammutColor=\"255, 0, 0\"/>"), 0, nullptr);
    EXPECT_TRUE(spaced.IsNotEqual(NProofing()));
    EXPECT_NE(Sum(spaced), Sum(NProofing()));
}

TEST(NChromuxCfg, VersionsSpacesAndChecksums)
{
    NChromuxCfg one(Parse(
        "<Chromux InputColorspace=\"cmyk16\" BaseConfig=\"HUE_PARAM_CMYK\" ExtraParams=\"MAXINK=300;\"/>"));
    // No Version attribute means version 1.
    EXPECT_EQ(one.GetVersion(), 1);
    EXPECT_EQ(one.GetInputColorspace(), 4);
    EXPECT_EQ(NChromuxCfg().GetInputColorspace(), 1);
    // An unknown color space gives 0xFFFF, whereas a missing one gives 1, so the two cases stay
    // apart.
    EXPECT_EQ(NChromuxCfg(Parse("<Chromux InputColorspace=\"Munsell\"/>")).GetInputColorspace(), 0xFFFF);

    const uint32_t base = Sum(one);
    NChromuxCfg withVariables(one);
    // In a version 1 record Variables does not enter the checksum, but ExtraParams does: changing
    // MAXINK from 300 to 280 alters the sum.
    withVariables.SetCString("Variables", "vars.txt");
    EXPECT_EQ(Sum(withVariables), base);
    withVariables.SetCString("ExtraParams", "MAXINK=280;");
    EXPECT_NE(Sum(withVariables), base);

    // Stating the default version equals leaving it out, so equality goes by the effective value.
    NChromuxCfg explicitOne(one);
    explicitOne.SetCString("Version", "1");
    EXPECT_TRUE(explicitOne.IsEqual(one));
    // In version 2 the differing BaseConfig is ignored when Configuration and Variables agree.
    NChromuxCfg a(
        Parse("<Chromux Version=\"2\" Configuration=\"c.cfg\" Variables=\"v.txt\" BaseConfig=\"A\"/>"));
    NChromuxCfg b(
        Parse("<Chromux Version=\"2\" Configuration=\"c.cfg\" Variables=\"v.txt\" BaseConfig=\"B\"/>"));
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(a.IsNotEqual(one));
}

TEST(NJobSettings, ProcessingOptions)
{
    // RunEngine appears twice, so three elements make two entries.
    NProcessingOptions options(Parse(
        "<ProcessingOptions><RunEngine>yes</RunEngine><CopySource>no</CopySource><RunEngine>no</RunEngine>"
        "</ProcessingOptions>"));
    ASSERT_EQ(options.GetDictionary().GetCount(), 2u);
    NString key;
    NString value;
    options.GetDictionary().GetAt(0, key, value);
    EXPECT_EQ(key.GetStdString(), "RunEngine");
    EXPECT_EQ(value.GetStdString(), "no"); // first position, last text
    bool flag = true;
    // Keys are found without regard to case.
    EXPECT_TRUE(options.GetBool(NString("copysource"), flag));
    EXPECT_FALSE(flag);
    // Set to true again so that a missing key can be seen to leave the caller's value alone.
    flag = true;
    EXPECT_FALSE(options.GetBool(NString("ExportPreview"), flag));
    EXPECT_TRUE(flag);
    // GetBool runs before flag is read, because && evaluates from left to right, so the value
    // tested is the new one.
    for (const char* word : {"Y", "YES", "True", "1"}) {
        options.SetString(NString("Test"), NString(word));
        EXPECT_TRUE(options.GetBool(NString("Test"), flag) && flag) << word;
    }
    // An empty value counts as present and false: the call still returns true.
    for (const char* word : {"no", "0", ""}) {
        options.SetString(NString("Test"), NString(word));
        EXPECT_TRUE(options.GetBool(NString("Test"), flag) && !flag) << word;
    }
    // A key that cannot be an element name is refused.
    for (const char* bad : {"", "1st", "a b", "x<y", "-dash"})
        EXPECT_FALSE(options.SetString(NString(bad), NString("v"))) << bad;
    // A dot, a hyphen and digits are allowed after the first character.
    EXPECT_TRUE(options.SetBool(NString("Keep.it-1"), true));
    const NProcessingOptions back(options.GetXML());
    EXPECT_TRUE(back == options);

    const std::string empty = Text(NProcessingOptions().GetXML());
    EXPECT_NE(empty.find("<ProcessingOptions/>"), std::string::npos) << empty;
}

TEST(NJobSettings, WorkingPathsAndSettings)
{
    // The comparison is one-sided: an attribute that only the right operand has is ignored, one
    // that only the left has counts. The order of the operands therefore matters.
    NWPath plain(Parse("<Path var=\"$Remote\" URL=\"/srv/in\"/>"));
    NWPath created(Parse("<Path var=\"$Remote\" URL=\"/srv/in\" create=\"Y\"/>"));
    EXPECT_TRUE(plain == created);
    EXPECT_FALSE(created == plain);

    // The foreign element is not counted as a path, but it is kept when the record is written.
    NWorkingPaths paths(
        Parse("<WorkingPaths><Path var=\"$A\" URL=\"a\"/><Other/><Path var=\"$B\"/></WorkingPaths>"));
    EXPECT_EQ(paths.GetCount(), 2);
    EXPECT_NE(paths.FindByVar(NString("$a")), nullptr);
    EXPECT_NE(Text(paths.GetXML()).find("<Other/>"), std::string::npos);
    EXPECT_EQ(NWorkingPaths().GetXML().CountElements(), 0u);
    // An index past the end gives a path that compares equal to an empty one.
    EXPECT_TRUE(paths.GetCopyAt(9) == NWPath());

    NJobSettings settings(
        Parse("<JobSettings Kept=\"1\"><ProcessingOptions><RunEngine>yes</RunEngine>"
              "</ProcessingOptions><WorkingPaths><Path var=\"$A\" URL=\"a\"/></WorkingPaths>"
              "</JobSettings>"));
    EXPECT_TRUE(settings.HasOwnElement());
    EXPECT_FALSE(settings.IsEmpty());
    EXPECT_EQ(settings.GetWorkingPaths().GetCount(), 1);
    // Copies carry the parts.
    NJobSettings copy(settings);
    EXPECT_TRUE(copy == settings);
    NJobSettings assigned;
    assigned = settings;
    EXPECT_TRUE(assigned == settings);
    // Equal records must also give equal checksums.
    EXPECT_EQ(Sum(assigned), Sum(settings));
    const std::string written = Text(settings.GetXML());
    // An attribute the record does not know survives the way from parsing to writing.
    EXPECT_NE(written.find("Kept=\"1\""), std::string::npos) << written;

    // Parts that hold nothing are left out altogether and not written as empty elements.
    const std::string none = Text(NJobSettings().GetXML());
    EXPECT_EQ(none.find("ProcessingOptions"), std::string::npos) << none;
    EXPECT_EQ(none.find("WorkingPaths"), std::string::npos) << none;
    EXPECT_TRUE(NJobSettings().IsEmpty());
}
