// Profile records: keys and defaults, the word tables, resolution order, refreshing
// from the open profile, comparison and the checksum feed.
#include <gtest/gtest.h>

#include "libs/color/ColorSpaces.h"
#include "libs/color/NProfile.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/color/tests/ProfileOwner.h"
#include "libs/utilities/NChecksum.h"

using colortest::CapturingHandler;
using colortest::CMMBalanced;
using colortest::Parse;
using colortest::PathOf;
using colortest::ProfileOwner;
using colortest::Text;

namespace {

class ProfileRecord : public CMMBalanced
{
};

// Returns a marker for a key the record does not have, so that the tests can tell an absent key
// from one stored with empty text.
std::string Attr(const NColorBaseXML& record, const std::string& key)
{
    NString value("<missing>");
    if (!record.GetString(key, value))
        return "<missing>";
    return value.GetStdString();
}

// Gives the profile's bytes in the form in which a record carries an embedded profile, as Base64
// text inside the element.
std::string Base64Of(const char* alias)
{
    const std::vector<unsigned char> bytes = colortest::ProfileBytes(alias);
    NString text;
    text.EncodeBase64(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return text.GetStdString();
}

} // namespace

// Covers the record without any profile lookup by name: the defaults it writes, then each word
// table in both directions where there are two.
TEST_F(ProfileRecord, DefaultsAndWordTables)
{
    NProfile record;
    EXPECT_EQ(record.GetTagName(), "ProfileInfo");
    // The defaults are written out even though nothing was set, while the name keys are left out.
    EXPECT_EQ(record.GetXML().ToString(0),
              "<ProfileInfo BlackPoint=\"D\" Intent=\"Default\" PreserveColors=\"N\" Space=\"RGB\"/>");
    EXPECT_EQ(record.GetSpace(), kSpaceRGB);
    EXPECT_EQ(record.GetIntent(), -1);
    EXPECT_EQ(record.GetBlackPoint(), -1);
    EXPECT_FALSE(record.GetPreserveColors());

    struct Intent
    {
        const char* word;
        int code;
    };
    // Each word goes through the static parser and through a stored record, and both must agree.
    // Case is ignored but the whole word must match: "relative" gives 2, "Relative colorimetric"
    // gives -2. Note that -1 is the word Default, and -2 is the answer for an unknown word.
    for (const Intent& i : {Intent{"Perceptual", 0},
                            {"saturation", 1},
                            {"relative", 2},
                            {"ABSOLUTE", 3},
                            {"Matching", 4},
                            {"Default", -1},
                            {"NoConversion", -2},
                            {"Relative colorimetric", -2},
                            {"", -2}}) {
        EXPECT_EQ(NProfile::IntentFromString(i.word), i.code) << i.word;
        record.SetCString("Intent", i.word);
        EXPECT_EQ(record.GetIntent(), i.code) << i.word;
    }
    EXPECT_EQ(NProfile::IntentToString(2), "Relative");
    EXPECT_EQ(NProfile::IntentToString(9), "");
    // A code without a word is stored as empty text, which then reads back as -2. SetBlackPoint
    // below behaves differently and leaves the old value in place.
    record.SetIntent(9);
    EXPECT_EQ(Attr(record, "Intent"), "");

    struct Black
    {
        const char* word;
        int get, fromString;
    };
    // The two readers differ on unknown words: for "x" the record answers -1, as for D, while the
    // static parser answers 0, as for N.
    for (const Black& b : {Black{"Y", 1, 1}, {"N", 0, 0}, {"D", -1, -1}, {"x", -1, 0}, {"", -1, 0}}) {
        record.SetCString("BlackPoint", b.word);
        EXPECT_EQ(record.GetBlackPoint(), b.get) << b.word;
        EXPECT_EQ(NProfile::BlackPointFromString(b.word), b.fromString) << b.word;
    }
    EXPECT_EQ(NProfile::BlackPointToString(1), "Y");
    EXPECT_EQ(NProfile::BlackPointToString(2), "");
    record.SetBlackPoint(0);
    EXPECT_EQ(Attr(record, "BlackPoint"), "N");
    // 7 has no word, so the N stored just before must survive.
    record.SetBlackPoint(7);
    EXPECT_EQ(Attr(record, "BlackPoint"), "N");
    record.SetPreserveColors(true);
    EXPECT_TRUE(record.GetPreserveColors());

    struct Space
    {
        const char* word;
        int space;
    };
    // Space words ignore case. In both NCHA rows the code is the channel count plus 5, so NCHA5
    // gives 10 and ncha12 gives 17. Words outside the table give -1, including RGB16, which merely
    // begins with a known word.
    for (const Space& s : {Space{"gray", 2},
                           {"RGB", 1},
                           {"cmyk", 4},
                           {"LAB", 3},
                           {"NCHA5", 10},
                           {"ncha12", 17},
                           {"XYZ", 7},
                           {"HSB", -1},
                           {"RGB16", -1}}) {
        record.SetCString("Space", s.word);
        EXPECT_EQ(record.GetSpace(), s.space) << s.word;
    }
    // The name is replaced in place, and the match ignores case.
    NString generic("generic sRGB profile");
    NProfile::MapGenericName(generic);
    EXPECT_EQ(generic.GetStdString(), "@sRGB");
    for (const char* name :
         {"Generic CMYK Profile", "Generic Lab Profile", "Generic Gray Profile", "Other"}) {
        NString n(name);
        NProfile::MapGenericName(n);
        EXPECT_NE(n.GetStdString(), std::string(name) == "Other" ? "x" : name);
    }
}

// A record that has only a space takes the working profile for it, from the owner first and then
// from the library.
TEST_F(ProfileRecord, SpaceOnlyRecordFallsBackToTheWorkingProfile)
{
    ProfileOwner owner; // knows no working profile
    NProfile record(Parse("<ProfileInfo Space=\"CMYK\"/>"), 0, &owner);
    // The question is asked while the record is being constructed, and the owner's null sends it
    // on to the library.
    EXPECT_EQ(owner.workingQuestions, 1);
    // After the library's answer the name keys exist but are empty. When the owner answers, as
    // further down, ProfileName is not written at all.
    EXPECT_EQ(Attr(record, "ProfileName"), "");
    EXPECT_EQ(Attr(record, "Alias"), "");
    EXPECT_EQ(Attr(record, "Name"), "<missing>");
    EXPECT_EQ(PathOf(record.GetHandle(false)), "@EuroscaleCoated");
    NString name;
    // The name comes from the open profile here, since the stored ProfileName is empty.
    record.GetProfileName(name);
    EXPECT_EQ(name.GetStdString(), "Euroscale Coated v2 (stand-in)");

    // An owner with a working profile answers first, and the record keeps its names empty.
    ProfileOwner rich;
    // The map takes over the reference returned by the load, and the owner's destructor closes it.
    // No separate close belongs in the test.
    rich.working[kSpaceRGB] = jovCMM_LoadProfileFromFile("@ProPhotoRGB");
    NProfile fromOwner(Parse("<ProfileInfo Space=\"RGB\"/>"), 0, &rich);
    EXPECT_EQ(PathOf(fromOwner.GetHandle(false)), "@ProPhotoRGB");
    EXPECT_EQ(Attr(fromOwner, "ProfileName"), "<missing>");
}

TEST_F(ProfileRecord, NameResolvesAndIsRefreshed)
{
    // Name only serves as input. Once the profile is open, the key is gone, ProfileName holds the
    // profile's own name, Alias holds its path, and Space follows the profile instead of the
    // default RGB.
    NProfile record(Parse("<ProfileInfo Name=\"@GRAY\"/>"), 0, nullptr);
    EXPECT_EQ(Attr(record, "Name"), "<missing>");
    EXPECT_EQ(Attr(record, "ProfileName"), "Generic Gray Profile");
    EXPECT_EQ(Attr(record, "Alias"), "@GRAY");
    EXPECT_EQ(record.GetSpace(), kSpaceGray);

    // A stored generic name is resolved as stored (the library knows it too).
    NProfile generic(Parse("<ProfileInfo ProfileName=\"Generic sRGB Profile\"/>"), 0, nullptr);
    EXPECT_EQ(PathOf(generic.GetHandle(false)), "@sRGB");
    NProfile mapped(NString("Generic sRGB Profile"), 0, nullptr);
    EXPECT_EQ(PathOf(mapped.GetHandle(false)), "@sRGB");
    // The generic name passed in does not stay: it is overwritten with the name found in the
    // opened profile.
    EXPECT_EQ(Attr(mapped, "ProfileName"), "sRGB IEC61966-2.1");
}

TEST_F(ProfileRecord, ResolveOrder)
{
    // Installed before the records are built, so that a report made by a constructor would be
    // caught too.
    CapturingHandler handler;
    ProfileOwner owner;
    owner.listed.push_back(jovCMM_LoadProfileFromFile("@ProPhotoRGB"));
    // This checksum goes into the next two records. In the first, the embedded gray data has to
    // win over it; in the second, it is what leads to the profile.
    const uint32_t proPhoto = jovCMM_ChecksumProfile(owner.listed[0]);

    // Embedded data wins even over a profile name that is not installed.
    NProfile embedded(Parse("<ProfileInfo ProfileName=\"Not Installed\" Alias=\"mine.icc\" Checksum=\"" +
                            UIntToString(proPhoto) + "\">" + Base64Of("@GRAY") + "</ProfileInfo>"),
                      0, &owner);
    // A profile opened from embedded bytes has no file, so its path is the record's Alias. The
    // gray space below confirms that the bytes were used and not the checksum.
    EXPECT_EQ(PathOf(embedded.GetHandle(false)), "mine.icc");
    EXPECT_EQ(embedded.GetSpace(), kSpaceGray);
    // Zero questions shows that the owner is not even asked while embedded data can be opened.
    EXPECT_EQ(owner.checksumQuestions, 0);

    // Then the owner by checksum.
    NProfile listed(
        Parse("<ProfileInfo ProfileName=\"Not Installed\" Checksum=\"" + UIntToString(proPhoto) + "\"/>"), 0,
        &owner);
    EXPECT_EQ(owner.checksumQuestions, 1);
    EXPECT_EQ(PathOf(listed.GetHandle(false)), "@ProPhotoRGB");

    // A name nothing finds: quiet, the record stays named; asking for the handle reports.
    NProfile missing(Parse("<ProfileInfo ProfileName=\"Not Installed\" Alias=\"/x/missing.icc\"/>"), 0,
                     nullptr);
    EXPECT_TRUE(handler.messages.empty());
    EXPECT_EQ(Attr(missing, "ProfileName"), "Not Installed");
    // The constructor's failed search was quiet, but this call searches again and reports. The
    // message quotes the Alias as the path, in preference to the profile name.
    EXPECT_EQ(missing.GetHandle(false), nullptr);
    ASSERT_EQ(handler.messages.size(), 1u);
    EXPECT_EQ(handler.messages[0], "Profile '/x/missing.icc' not found");
    // Bad embedded text does not crash: the record is simply unresolved.
    NProfile garbage(Parse("<ProfileInfo ProfileName=\"@sRGB\">!!!notbase64</ProfileInfo>"), 0, nullptr);
    (void)garbage.GetChecksum();
}

// When the file cannot be opened, the path is not kept. The record is left with empty names and
// the default space RGB, so it resolves like a record that has only a space: the owner's RGB
// profile first, the library's @sRGB without an owner.
TEST_F(ProfileRecord, FileConstructorThatFailsStaysUnnamedRGB)
{
    ProfileOwner owner;
    owner.working[kSpaceRGB] = jovCMM_LoadProfileFromFile("@ProPhotoRGB");
    NProfile record(NPath("/no/such/profile.icc"), 0, &owner);
    EXPECT_EQ(Attr(record, "ProfileName"), "");
    EXPECT_EQ(Attr(record, "Alias"), "");
    EXPECT_EQ(PathOf(record.GetHandle(false)), "@ProPhotoRGB");
    NProfile alone(NPath("/no/such/profile.icc"), 0, nullptr);
    EXPECT_EQ(PathOf(alone.GetHandle(false)), "@sRGB");
}

TEST_F(ProfileRecord, SetSpaceResetsAndResolvesAgain)
{
    NProfile record(NString("@GRAY"), 0, nullptr);
    EXPECT_EQ(record.GetSpace(), kSpaceGray);
    EXPECT_TRUE(record.SetSpace(5)); // HSL has no word: the record resolves by its name again
    // The word comes from the gray profile, which is opened again by name and refreshes the key.
    EXPECT_EQ(Attr(record, "Space"), "GRAY");
    // With no name to go by, the new space alone picks the profile, and the four channels are
    // those of CMYK.
    NProfile empty(0, nullptr);
    EXPECT_TRUE(empty.SetSpace(kSpaceCMYK));
    EXPECT_EQ(Attr(empty, "Space"), "CMYK");
    EXPECT_EQ(PathOf(empty.GetHandle(false)), "@EuroscaleCoated");
    EXPECT_EQ(empty.GetChannelCount(), 4);
}

// The two records spell the same settings differently: Name against ProfileName, other letter
// case, other checksums, and an Intent that is stated in one and left to its default in the other.
TEST_F(ProfileRecord, EqualsIgnoresChecksumAndCase)
{
    NProfile a(Parse("<ProfileInfo ProfileName=\"X\" Alias=\"a.icc\" Checksum=\"1\"/>"), 0, nullptr);
    NProfile b(Parse("<ProfileInfo Name=\"x\" Alias=\"A.ICC\" Checksum=\"2\" Intent=\"default\"/>"), 0,
               nullptr);
    EXPECT_TRUE(a.Equals(b));
    // The other record has the default N here, so one changed setting is enough to make them
    // differ.
    b.SetCString("PreserveColors", "yes");
    EXPECT_TRUE(a.Differs(b));
    // Same name, but no Alias: a key missing on one side counts as a difference when the other
    // side has text in it.
    NProfile c(Parse("<ProfileInfo ProfileName=\"X\"/>"), 0, nullptr);
    EXPECT_FALSE(a.Equals(c));
}

TEST_F(ProfileRecord, ChecksumWrittenUnsignedAndFedSigned)
{
    // The 7 is the options value. It is no key of the record, yet it takes part in the checksum
    // feed below.
    NProfile record(NString("@sRGB"), 7, nullptr);
    ProfileHandle h = record.GetHandle(false);
    const uint32_t checksum = jovCMM_ChecksumProfile(h);
    EXPECT_EQ(record.GetChecksum(), checksum);
    // The key holds the checksum as unsigned decimal text, while the feed below uses the signed
    // form of the same 32 bits. A checksum of 0xFFFFFFFF would be stored as 4294967295 and fed as
    // -1.
    EXPECT_EQ(Attr(record, "Checksum"), UIntToString(checksum));
    NChecksum fed;
    record.UpdateChecksum(fed);
    NChecksum expect;
    // The order is part of the result: black point, intent, preserve colours, space, options,
    // profile checksum. The profile name and alias are not fed.
    for (const std::string& text :
         {std::string("D"), std::string("Default"), std::string("N"), std::string("RGB"), std::string("7"),
          IntToString(static_cast<int32_t>(checksum))})
        expect.Update(text);
    EXPECT_EQ(fed.GetValue(), expect.GetValue());
    CapturingHandler handler;
    NProfile none(Parse("<ProfileInfo ProfileName=\"Nope\"/>"), 0, nullptr);
    // Without a profile the answer is 0, and that 0 is not stored, so the record does not come to
    // claim a checksum.
    EXPECT_EQ(none.GetChecksum(), 0u);
    EXPECT_EQ(Attr(none, "Checksum"), "<missing>");
}

// Copies made by constructor, by assignment and under a new tag must keep the settings and the
// profile, and must remain usable as records of their own.
TEST_F(ProfileRecord, CopiesAndRetagging)
{
    NProfile record(NString("@CIELAB"), 3, nullptr);
    NProfile copy(record);
    EXPECT_TRUE(copy.Equals(record));
    EXPECT_EQ(copy.GetOptions(), 3);
    // The handles are compared by profile and not by pointer; 0 means equal.
    EXPECT_EQ(jovCMM_CompareProfiles(copy.GetHandle(false), record.GetHandle(false)), 0);
    NProfile retagged(record, "Profile", nullptr);
    EXPECT_EQ(retagged.GetTagName(), "Profile");
    EXPECT_EQ(Attr(retagged, "ProfileName"), "Generic Lab Profile");
    // Setting a key must work under the new tag as well, and must not turn the root name back to
    // ProfileInfo.
    EXPECT_TRUE(retagged.SetCString("Intent", "Relative"));
    EXPECT_EQ(retagged.GetXML().GetRootName(), "Profile");
    NProfile assigned;
    assigned = record;
    EXPECT_TRUE(assigned.Equals(record));
    // A record of another tag built from a handle stays writable.
    ProfileHandle gray = jovCMM_LoadProfileFromFile("@GRAY");
    NProfile working(gray, 0, "Profile", nullptr);
    // Closed at once on purpose: the record has to hold its own reference, or the space read at
    // the end would have no profile behind it.
    jovCMM_CloseProfile(&gray);
    EXPECT_FALSE(working.IsEmpty());
    EXPECT_TRUE(working.SetCString("Intent", "Perceptual"));
    EXPECT_EQ(working.GetSpace(), kSpaceGray);
}
