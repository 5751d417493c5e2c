// The repeat description's free functions: scaling, fractions, and reading the XMP
// "textile:" metadata through the XMP toolkit.
#include "framework/host/helpers/RepeatInfo.h"
#include "libs/rapport/RepeatRecords.h"
#include "libs/utilities/NException.h"

#include <gtest/gtest.h>

#include <exempi/xmp.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Every packet of these tests names the same namespace, so that the toolkit's process-wide
// prefix table holds one URI whatever the order the tests run in.
const std::string kTextile = "http://ns.tvrk.test/textile/1.0/";

std::string Packet(const std::string& properties, const std::string& prefix = "textile",
                   const std::string& doctype = "")
{
    return doctype +
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
           "xmlns:" +
           prefix + "=\"" + kTextile + "\">" + properties + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

std::string Struct(const std::string& name, const std::string& offset, const std::string& type,
                   const std::string& prefix = "textile")
{
    const std::string p = prefix + ":";
    return "<" + p + name + " rdf:parseType=\"Resource\"><" + p + "BrickOffset>" + offset + "</" + p +
           "BrickOffset><" + p + "TileType>" + type + "</" + p + "TileType></" + p + name + ">";
}

VRapport Reset()
{
    VRapport r{};
    rapport::ResetVRapport(&r, 640, 480, 300000);
    return r;
}

TEST(ScaleRepeatInfo, ScalesEachDirectionRoundingHalfAwayFromZero)
{
    VRapport r = Reset();
    r.tileRight = 400;
    r.tileBottom = 300;
    r.offsetNum = 100;
    r.offsetDen = 0; // a pixel offset, shifting rows sideways
    r.tileType = 1;
    r.originH = 3;      // 7.5
    r.secondRight = -3; // -7.5
    r.extentH = 1;      // 2.5
    r.originV = 7;      // vertical fields keep their values: the height stays 300
    r.secondTop = 32;   // the values at 32 and 36 are never scaled
    r.secondLeft = 36;
    ScaleRepeatInfo(&r, 1000, 300);
    EXPECT_EQ(r.offsetNum, 250);
    EXPECT_EQ(r.originH, 8);
    EXPECT_EQ(r.secondRight, -8);
    EXPECT_EQ(r.extentH, 3);
    EXPECT_EQ(r.originV, 7);
    EXPECT_EQ(r.secondTop, 32);
    EXPECT_EQ(r.secondLeft, 36);
    EXPECT_EQ(r.tileTop, 0);
    EXPECT_EQ(r.tileLeft, 0);
    EXPECT_EQ(r.tileBottom, 300);
    EXPECT_EQ(r.tileRight, 1000);

    // Drop by column: a pixel offset follows the height.
    VRapport drop = Reset();
    drop.offsetNum = 10;
    drop.offsetDen = 0;
    drop.tileType = 0;
    ScaleRepeatInfo(&drop, 640, 720);
    EXPECT_EQ(drop.offsetNum, 15);

    // An empty tile gives no ratio: the record stays as it is.
    VRapport empty = Reset();
    empty.tileRight = empty.tileLeft;
    empty.originH = 5;
    const VRapport before = empty;
    ScaleRepeatInfo(&empty, 1000, 1000);
    EXPECT_EQ(std::memcmp(&empty, &before, sizeof empty), 0);
}

TEST(ParseFraction, ReadsLeadingIntegersOnBothSides)
{
    struct Case
    {
        const char* text;
        bool raises;
        bool result;
        int32_t numerator, denominator;
    };
    const Case cases[] = {
        {"3/4", false, true, 3, 4},
        {" 2/ 5", false, true, 2, 5},
        {"0/3", false, false, 0, 3},
        {"-1/2abc", false, true, -1, 2},
        {"12", false, false, 77, 88}, // no slash: outputs unchanged
        {"/", true, false, 77, 88},
        {"a/2", true, false, 77, 88},
        {"1/x", true, false, 77, 88},
        {"2147483648/1", true, false, 77, 88},
        {"2147483647/-2147483648", false, true, 2147483647, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        int32_t n = 77, d = 88;
        if (c.raises) {
            EXPECT_THROW(ParseFraction(c.text, &n, &d), NException) << c.text;
        } else {
            EXPECT_EQ(ParseFraction(c.text, &n, &d), c.result) << c.text;
        }
        EXPECT_EQ(n, c.numerator) << c.text;
        EXPECT_EQ(d, c.denominator) << c.text;
    }
}

TEST(ReadRepeatInfoFromXMP, ReadsCodesAndTexts)
{
    ASSERT_TRUE(xmp_init());
    // The toolkit knows the namespace under another prefix and "textile:" not at all: the
    // reader finds the URI in the packet's own declaration. (When an earlier test in this
    // process registered "textile:" for the same URI, the toolkit answers it directly.)
    _XmpString* registered = xmp_string_new();
    xmp_register_namespace(kTextile.c_str(), "tx", registered);
    xmp_string_free(registered);

    struct Case
    {
        const char* what;
        std::string packet;
        bool found;
        int32_t numerator, denominator;
        uint8_t type;
    };
    const Case cases[] = {
        {"code 1 and type 1", Packet(Struct("PatternProp", "1", "1")), true, 1, 4, 1},
        {"code 9 and type 2", Packet(Struct("PatternProp", "9", "2")), true, 4, 5, 0},
        {"code 0 keeps 1/1 and counts", Packet(Struct("PatternProp", "0", "1")), true, 1, 1, 1},
        {"code 12 keeps 1/1 and counts", Packet(Struct("PatternProp", "12", "2")), true, 1, 1, 0},
        {"texts: a fraction and a type in lower case do not count",
         Packet(Struct("PatternPropRIP", "1/2", "brickbyrow")), false, 1, 2, 1},
        {"texts: drop by column", Packet(Struct("PatternPropRIP", "1/2", "DropByColumn")), false, 1, 2, 0},
        {"texts: 0/3 is kept but not found", Packet(Struct("PatternPropRIP", "0/3", "BrickByRow")), false, 0,
         3, 1},
        {"a denominator that is not a number ends the reading",
         Packet(Struct("PatternPropRIP", "1/x", "DropByColumn")), false, 1, 1, 1},
        {"an integer code wins over the texts",
         Packet(Struct("PatternProp", "3", "1") + Struct("PatternPropRIP", "1/5", "DropByColumn")), true, 1,
         2, 1},
        {"no textile namespace", Packet(""), false, 1, 1, 1},
        {"not XMP", "<a>", false, 1, 1, 1},
    };
    for (const Case& c : cases) {
        VRapport r{};
        EXPECT_EQ(ReadRepeatInfoFromXMP(c.packet.data(), c.packet.size(), &r, 640, 480, 300000, false),
                  c.found)
            << c.what;
        EXPECT_EQ(r.offsetNum, c.numerator) << c.what;
        EXPECT_EQ(r.offsetDen, c.denominator) << c.what;
        EXPECT_EQ(r.tileType, c.type) << c.what;
        EXPECT_EQ(r.tileRight, 640) << c.what << ": the record was reset";
        EXPECT_EQ(r.extentV, 1440) << c.what;
    }
    xmp_terminate();
}

TEST(ReadRepeatInfoFromXMP, LoadsNoExternalEntity)
{
    const std::string secret = ::testing::TempDir() + "tvrk_xmp_entity.txt";
    std::ofstream(secret) << "9";
    const std::string doctype = "<!DOCTYPE x:xmpmeta [<!ENTITY code SYSTEM \"file://" + secret + "\">]>";
    const std::string packet = Packet(Struct("PatternProp", "&code;", "1"), "textile", doctype);
    VRapport r{};
    EXPECT_FALSE(ReadRepeatInfoFromXMP(packet.data(), packet.size(), &r, 640, 480, 300000, true));
    EXPECT_NE(r.offsetDen, 5) << "the entity's text (code 9, 4/5) was read";
    std::remove(secret.c_str());
}

} // namespace
