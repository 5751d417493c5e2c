/*
 * Pins down how profile and proofing records are stored, both as flat binary blocks and as coded
 * entries in a data container. Values pass from the setters through Flatten to fixed byte offsets
 * and back through Unflatten, which picks the layout by the version in the first four bytes. The
 * container path writes the fields as text entries and reads back those it finds. Proofing records
 * differ in that setting or loading a name can turn it into an alias and update the colour space.
 */
#include "framework/cms/CProfileInfo.h"
#include "framework/cms/CProofingInfo.h"
#include "framework/cms/FourCharCode.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"

#include "platform/cmm/tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The caller must keep from + n within the vector, as nothing here checks it. The casts are there
// because iterator offsets are signed.
Bytes Range(const Bytes& b, size_t from, size_t n)
{
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
                 b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

// Tests the half-open range from "from" up to but not including "to", so neighbouring fields can
// be checked with shared bounds. An empty range counts as zero.
bool AllZero(const Bytes& b, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (b[i] != 0)
            return false;
    return true;
}

// Adds 16 bytes of 0xEE behind the block and checks the first of them, so a Flatten that writes
// more than GetFlatSize promises is noticed. The padding is cut off before the block is returned.
template <class Record> Bytes Flat(const Record& r)
{
    Bytes b(r.GetFlatSize() + 16, 0xEE);
    r.Flatten(b.data());
    EXPECT_EQ(b[r.GetFlatSize()], 0xEE) << "nothing written past the block";
    b.resize(r.GetFlatSize());
    return b;
}

TEST(ProfileRecords, AFreshProofingRecordsBlock)
{
    CProofingInfo p(nullptr);
    const Bytes b = Flat(p);
    // The layout adds up as 4 bytes of version, 256 of name, 16 of fields and 804 of zeros. The
    // offsets below rely on this size, so a mismatch ends the test.
    ASSERT_EQ(b.size(), 1080u);
    // The version is stored with its high byte first: these bytes read as 0x20000.
    EXPECT_EQ(Range(b, 0, 4), (Bytes{0, 2, 0, 0}));
    EXPECT_TRUE(AllZero(b, 4, 260)) << "empty name";
    EXPECT_EQ(Range(b, 260, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF})) << "intent -1";
    EXPECT_EQ(Range(b, 264, 4), (Bytes{0xFF, 0xFF, 0xFF, 0x00})) << "black point, paper, ink, show gamut";
    EXPECT_EQ(Range(b, 268, 2), (Bytes{0, 0})) << "gamut colour space";
    EXPECT_EQ(Range(b, 270, 4), (Bytes{0xFF, 0, 0, 0})) << "gamut colour";
    EXPECT_EQ(Range(b, 274, 2), (Bytes{0, 0})) << "active, preserve";
    EXPECT_TRUE(AllZero(b, 276, 1080));
    EXPECT_EQ(p.GetRecordType(), FourCharCode("Prfg"));
}

TEST(ProfileRecords, AFreshProfileRecordsBlockAndItsFields)
{
    CProfileInfo p(nullptr);
    Bytes b = Flat(p);
    // Eight bytes shorter than the proofing block: 4 + 256 + 8 + 804. The eight field bytes start
    // at offset 260 in both.
    ASSERT_EQ(b.size(), 1072u);
    EXPECT_EQ(Range(b, 0, 4), (Bytes{0, 2, 0, 0}));
    // Four bytes of intent (-1), two of colour space (0), one of black point compensation (-1) and
    // one of preserve colours (0).
    EXPECT_EQ(Range(b, 260, 8), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0}));
    EXPECT_TRUE(AllZero(b, 268, 1072));
    EXPECT_EQ(p.GetRecordType(), FourCharCode("Prfl"));

    // Just an address to hand over. The record gives back the same pointer and is not asked to use
    // what it points to.
    int owner = 0;
    CProfileInfo q(&owner);
    q.SetName("Coated FOGRA39");
    // Four different byte values, so a wrong byte order would show in the block as anything but 1,
    // 2, 3, 4.
    q.SetRenderingIntent(0x01020304);
    q.SetColorSpace(2);
    q.SetBlackPointCompensation(1);
    q.SetPreserveColors(1);
    b = Flat(q);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[4])), "Coated FOGRA39");
    EXPECT_EQ(Range(b, 260, 8), (Bytes{1, 2, 3, 4, 0, 2, 1, 1}));
    CProfileInfo r(nullptr);
    r.Unflatten(b.data());
    EXPECT_TRUE(r.Equals(q));
    EXPECT_EQ(q.GetOwner(), &owner);
    // The copy gets a null owner and still counts as equal, so ownership is not part of the
    // comparison.
    CProfileInfo copy(q, nullptr);
    EXPECT_TRUE(copy.IsEqual(q));
    copy.SetName("coated fogra39");
    EXPECT_FALSE(copy.IsEqual(q)) << "names compare with their case";
}

TEST(ProfileRecords, OlderAndUnknownBlockVersions)
{
    // Version 0x10000: a 64-byte name, the fields after it in the same order.
    Bytes v1(4 + 64 + 8 + 804, 0);
    // Turns the first four bytes into 0, 1, 0, 0, which is version 0x10000.
    v1[1] = 1;
    // Copies the 20 characters without a terminator. The zero-filled block supplies it.
    std::memcpy(&v1[4], "Generic Gray Profile", 20);
    // Read in order: intent 2, colour space 4, black point -1, preserve 1. They start at offset
    // 68, after 4 bytes of version and a 64-byte name.
    const unsigned char fields[] = {0, 0, 0, 2, 0, 4, 0xFF, 1};
    std::memcpy(&v1[68], fields, sizeof fields);
    CProfileInfo p(nullptr);
    p.Unflatten(v1.data());
    NString name;
    p.GetName(name);
    EXPECT_EQ(name.GetStdString(), "Generic Gray Profile");
    EXPECT_EQ(p.GetRenderingIntent(), 2);
    EXPECT_EQ(p.GetColorSpace(), 4);
    EXPECT_EQ(p.GetBlackPointCompensation(), -1);
    EXPECT_EQ(p.GetPreserveColors(), 1);
    // The record keeps the version of the block it was read from, although its fields now match
    // the newer layout.
    EXPECT_EQ(p.GetVersion(), 0x10000u);

    CProofingInfo q(nullptr);
    // Read in order: intent 3, black point 1, paper 0, ink -1, show gamut 1, gamut space 2, colour
    // 9 8 7 6, active 1, preserve 1. There is no colour space among them, so it has to come from
    // the name.
    const unsigned char proofFields[] = {0, 0, 0, 3, 1, 0, 0xFF, 1, 0, 2, 9, 8, 7, 6, 1, 1};
    std::memcpy(&v1[68], proofFields, sizeof proofFields);
    q.Unflatten(v1.data());
    q.GetName(name);
    EXPECT_EQ(name.GetStdString(), "@GRAY");
    EXPECT_EQ(q.GetColorSpace(), 4) << "derived from the name";
    EXPECT_EQ(q.GetRenderingIntent(), 3);
    EXPECT_EQ(q.GetWhitePaper(), 0);
    EXPECT_EQ(q.GetBlackInk(), -1);
    EXPECT_EQ(q.GetGamutColorSpace(), 2);
    EXPECT_EQ(Bytes(q.GetGamutColorBytes(), q.GetGamutColorBytes() + 4), (Bytes{9, 8, 7, 6}));
    EXPECT_EQ(q.GetActive(), 1);

    // Version 0x30000: nothing but the version changes.
    Bytes v3 = Flat(CProfileInfo(nullptr));
    // Makes the version 0x30000. The block also carries the name "Other" and intent -1, so taking
    // over either one would break the equality with "Kept" and intent 1.
    v3[1] = 3;
    std::memcpy(&v3[4], "Other", 5);
    CProfileInfo before(nullptr);
    before.SetName("Kept");
    before.SetRenderingIntent(1);
    CProfileInfo r(before, nullptr);
    r.Unflatten(v3.data());
    // Equality holds although the two versions now differ, so the version is not compared.
    EXPECT_TRUE(r.Equals(before));
    EXPECT_EQ(r.GetVersion(), 0x30000u);
}

TEST(ProfileRecords, NamesAreBoundedByTheirFields)
{
    CProfileInfo p(nullptr);
    // 300 characters exceed the 256-byte field. 255 of them fit, at offsets 4 to 258, and offset
    // 259 holds the terminator.
    p.SetName(std::string(300, 'n').c_str());
    const Bytes b = Flat(p);
    EXPECT_EQ(b[4 + 255], 0) << "cut to 255 bytes and terminated";
    EXPECT_EQ(b[4 + 254], 'n');

    // A foreign block whose name field has no terminator: the name stops at the field.
    Bytes foreign = b;
    // Overwrites the whole field, offsets 4 to 259, including its terminator. The next field at
    // 260 stays intact.
    std::memset(&foreign[4], 'x', 256);
    CProfileInfo q(nullptr);
    q.Unflatten(foreign.data());
    NString name;
    q.GetName(name);
    EXPECT_EQ(name.GetStdString(), std::string(256, 'x'));
    EXPECT_EQ(q.GetRenderingIntent(), -1) << "the fields after the name are where they belong";

    // GetName into a buffer just as long as the name: no room for the terminator.
    p.SetName("ABCD");
    // Filled with 'z' so that the terminator written to the first byte can be told from an
    // untouched buffer. A name that does not fit gives an empty string, not a shortened one.
    char exact[4] = {'z', 'z', 'z', 'z'};
    p.GetName(exact, sizeof exact);
    EXPECT_EQ(exact[0], '\0');
    char room[5];
    // Four characters plus the terminator need five bytes, the smallest size that returns the
    // name.
    p.GetName(room, sizeof room);
    EXPECT_STREQ(room, "ABCD");
    // A null buffer must be ignored even when the size claims there is room. Returning from the
    // call is the whole test.
    p.GetName(nullptr, 10);
}

TEST(ProfileRecords, ProofingNamesBecomeAliasesWithTheirSpace)
{
    CProofingInfo p(nullptr);
    // Setting the name opens the profile and stores its alias instead, and takes the colour space
    // from it: "@GRAY" with space 4.
    p.SetName("Generic Gray Profile");
    NString name;
    p.GetName(name);
    EXPECT_EQ(name.GetStdString(), "@GRAY");
    EXPECT_EQ(p.GetColorSpace(), 4);
    p.SetName("Generic Lab Profile");
    EXPECT_EQ(p.GetColorSpace(), 3);
    p.SetName("No Such Profile 987");
    EXPECT_EQ(p.GetColorSpace(), 3) << "a profile that cannot be opened keeps the space";
    // -1 is ignored by the setter, so the space taken from the Lab profile survives.
    p.SetColorSpace(-1);
    EXPECT_EQ(p.GetColorSpace(), 3);
    // An empty name is stored as empty and does not turn into an alias.
    p.SetName("");
    p.GetName(name);
    EXPECT_TRUE(name.IsEmpty());
}

TEST(ProfileRecords, ProofingEqualityAndTheThreeByteGamutCopy)
{
    CProofingInfo source(nullptr);
    source.SetGamutColorSpace(2);
    CNewDataController controller;
    CDataContainer c(&controller);
    // Eight hex digits give four bytes, 0A 0B 0C 0D. The container is used because SetGamutColor
    // is handed three bytes, which leaves the fourth out of reach.
    c.AddRecord(FourCharCode("sGCl"), 0, "GammutColor", "0A0B0C0D", 8);
    source.LoadFromContainer(c);
    // The test depends on a fourth byte that a three-byte copy would lose, so it stops if that
    // byte was not loaded.
    ASSERT_EQ(source.GetGamutColorBytes()[3], 0x0D);

    CProofingInfo copy(source, nullptr);
    EXPECT_FALSE(copy.Equals(source)) << "the copy takes three bytes, CMYK compares four";
    source.SetGamutColorSpace(0);
    copy.SetGamutColorSpace(0);
    EXPECT_TRUE(copy.Equals(source)) << "RGB compares three";
    source.SetGamutColorSpace(4);
    copy.SetGamutColorSpace(4);
    // Shares just the first byte, 0x0A, with the source. The other two differ, so equality shows
    // that gray looks no further.
    const uint8_t other[3] = {0x0A, 0x77, 0x77};
    copy.SetGamutColor(other);
    EXPECT_TRUE(copy.Equals(source)) << "gray compares one";
    source.SetGamutColorSpace(7);
    copy.SetGamutColorSpace(7);
    EXPECT_FALSE(source.Equals(source)) << "a gamut colour space above 6 is never equal";
    copy.SetGamutColorSpace(4);
    source.SetGamutColorSpace(4);
    copy.SetActive(1);
    EXPECT_TRUE(copy.Equals(source)) << "active is not compared";
}

TEST(ProfileRecords, ContainerEntries)
{
    CNewDataController controller;
    CProofingInfo p(nullptr);
    p.SetName("Generic Gray Profile");
    p.SetRenderingIntent(3);
    p.SetWhitePaper(0);
    p.SetShowGamut(1);
    const uint8_t gamut[3] = {0x12, 0xAB, 0x00};
    // Sets three bytes. The fourth keeps its initial 0, which is why the entry below reads
    // 12AB0000.
    p.SetGamutColor(gamut);
    CDataContainer c(&controller);
    p.SaveToContainer(c);
    EXPECT_EQ(c.CountAllRecords(), 11);
    // The length goes in as the buffer size and comes back as the record's size, so the returned
    // string covers exactly the stored bytes, terminator included.
    auto entry = [&](const char(&code)[5]) {
        char bytes[300];
        uint32_t length = sizeof bytes;
        EXPECT_EQ(c.GetRecordData(FourCharCode(code), 0, 1, bytes, &length), 0) << code;
        return std::string(bytes, length);
    };
    // Text and numbers are stored with their terminating zero. The explicit length is needed
    // because building the string from the literal alone would stop at that zero.
    EXPECT_EQ(entry("sNme"), std::string("@GRAY\0", 6));
    EXPECT_EQ(entry("sBPt"), std::string("-1\0", 3));
    EXPECT_EQ(entry("sWhP"), std::string("0\0", 2));
    EXPECT_EQ(entry("sRdI"), std::string("3\0", 2));
    EXPECT_EQ(entry("sGSw"), std::string("1\0", 2));
    // The colour is the exception: eight hex digits with no terminator after them.
    EXPECT_EQ(entry("sGCl"), "12AB0000");
    EXPECT_EQ(entry("sCSp"), std::string("4\0", 2));

    CProofingInfo q(nullptr);
    q.LoadFromContainer(c);
    EXPECT_TRUE(q.Equals(p));

    // Missing entries leave their fields; a lone entry sets its own.
    CDataContainer one(&controller);
    // The length 2 covers "-7" and no terminator, so the reader has to take the end from the
    // record's length.
    one.AddRecord(FourCharCode("pRdI"), 0, "RenderingIntent", "-7", 2);
    CProfileInfo r(nullptr);
    r.SetColorSpace(3);
    r.LoadFromContainer(one);
    EXPECT_EQ(r.GetRenderingIntent(), -7) << "read without a terminator";
    EXPECT_EQ(r.GetColorSpace(), 3);

    CDataContainer saved(&controller);
    r.SetName("X");
    // 5 is neither 0 nor 1. After a save and a load it comes back as 1, while a signed number such
    // as the intent -7 survives unchanged.
    r.SetPreserveColors(5);
    r.SaveToContainer(saved);
    CProfileInfo s(nullptr);
    s.LoadFromContainer(saved);
    EXPECT_EQ(s.GetPreserveColors(), 1) << "a flag comes back as 0 or 1";
    EXPECT_EQ(s.GetRenderingIntent(), -7);
}

} // namespace
