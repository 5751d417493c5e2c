// Property lists: the descriptions of an automation plug-in and of a hidden
// helper compiled into a module, read back through the module's resource
// lookup, and broken lists refused with a message naming module and property.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <bit>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/psapi/ModuleResources.h"
#include "platform/psapi/PSTypes.h"
#include "platform/psapi/PropertyList.h"

using namespace psapi;

namespace {

// Checks property lists from both ends: as resources inside a real shared library and as byte
// blocks built in the test. Tests on the fixture get the library loaded before their body and
// closed after it, and pointers from a resource lookup are valid just between those two points.
// The plain tests need no module; they serialize a list, damage or cut the bytes and look for a
// fragment of the expected message, so a refusal for the wrong reason fails too. One of them
// writes the layout out word by word, which explains the offsets used by the others.
class ModuleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a test.
        // RTLD_LOCAL keeps the module's symbols out of the global scope, so they are reached
        // through this handle.
        m_module = dlopen(TVRK_PSAPI_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_module, nullptr) << dlerror();
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed its assertion, and then there is no handle to
        // close.
        if (m_module != nullptr) {
            dlclose(m_module);
        }
    }

    // Finds a property list by its resource id and parses it. It uses EXPECT because a gtest
    // ASSERT cannot be used in a function that returns a value.
    PropertyList Load(int32_t id)
    {
        ResourceBytes pipl;
        EXPECT_TRUE(FindModuleResource(m_module, kResourceTypePropertyList, id, pipl));
        PropertyList list;
        std::string error;
        EXPECT_TRUE(PropertyList::Parse(pipl.data, pipl.size, "test.8bf", list, error)) << error;
        return list;
    }

    void* m_module = nullptr;
};

// The bytes both property lists carry under 'fici': the group 1, 1, 7, 0 seven times, 28 bytes in
// all.
std::vector<uint8_t> Fici()
{
    return std::vector<uint8_t>{1, 1, 7, 0, 1, 1, 7, 0, 1, 1, 7, 0, 1, 1,
                                7, 0, 1, 1, 7, 0, 1, 1, 7, 0, 1, 1, 7, 0};
}

} // namespace

TEST_F(ModuleFixture, AutomationPropertyListReadsBackEveryKey)
{
    PropertyList list;
    std::string error;
    ASSERT_TRUE(ReadModulePropertyList(m_module, "Cv_Kalidor.8li", list, error)) << error;

    std::vector<uint32_t> keys;
    for (const Property& p : list.Properties()) {
        EXPECT_EQ(p.vendor, kPropertyVendorHost);
        keys.push_back(p.key);
    }
    const std::vector<uint32_t> expected = {FourCC("kind"), FourCC("name"), FourCC("catg"), FourCC("vers"),
                                            FourCC("8664"), FourCC("enbl"), FourCC("hstm"), FourCC("fici")};
    // Comparing whole vectors fixes the order and the number of properties, so an extra, repeated
    // or moved key fails as well.
    EXPECT_EQ(keys, expected);

    uint32_t kind = 0;
    int32_t version = 0;
    std::string name, category, entry, enabled;
    Terminology term;
    ASSERT_TRUE(list.GetCode(FourCC("kind"), kind, error)) << error;
    ASSERT_TRUE(list.GetPascalString(FourCC("name"), name, error)) << error;
    ASSERT_TRUE(list.GetPascalString(FourCC("catg"), category, error)) << error;
    ASSERT_TRUE(list.GetInt32(FourCC("vers"), version, error)) << error;
    ASSERT_TRUE(list.GetCString(FourCC("8664"), entry, error)) << error;
    ASSERT_TRUE(list.GetCString(FourCC("enbl"), enabled, error)) << error;
    ASSERT_TRUE(list.GetTerminology(FourCC("hstm"), term, error)) << error;
    EXPECT_EQ(kind, FourCC("8LIZ"));
    EXPECT_EQ(name, "Cv Kalidor...");
    EXPECT_EQ(category, "Tvrk Separation");
    EXPECT_EQ(version, 0x00010000);
    EXPECT_EQ(entry, "AutoPluginMain");
    EXPECT_EQ(enabled, "true");
    EXPECT_EQ(term.version, 0);
    EXPECT_EQ(term.classID, FourCC("Tvrk"));
    EXPECT_EQ(term.eventID, FourCC("Kldr"));
    EXPECT_EQ(term.terminologyID, 16000);
    EXPECT_EQ(term.uniqueString, "Tvrk Cv Kalidor");
    const Property* fici = list.Find(FourCC("fici"));
    // Find returns a pointer that is null for an absent key, so this has to stop the test before
    // the data is read.
    ASSERT_NE(fici, nullptr);
    EXPECT_EQ(fici->data, Fici());
}

TEST_F(ModuleFixture, HelperPropertyListReadsBackEveryKey)
{
    PropertyList list = Load(16001);
    std::string error, name, category, entry;
    uint32_t kind = 0;
    int32_t version = 0;
    Terminology term;
    ASSERT_TRUE(list.GetCode(FourCC("kind"), kind, error)) << error;
    ASSERT_TRUE(list.GetPascalString(FourCC("name"), name, error)) << error;
    ASSERT_TRUE(list.GetPascalString(FourCC("catg"), category, error)) << error;
    ASSERT_TRUE(list.GetInt32(FourCC("vers"), version, error)) << error;
    ASSERT_TRUE(list.GetCString(FourCC("8664"), entry, error)) << error;
    ASSERT_TRUE(list.GetTerminology(FourCC("hstm"), term, error)) << error;
    EXPECT_EQ(kind, FourCC("8BFM"));
    EXPECT_EQ(name, "Pixlane_8.5");
    EXPECT_EQ(category, "**Hidden**");
    EXPECT_EQ(version, 0x00040000);
    EXPECT_EQ(entry, "PluginMain");
    EXPECT_EQ(term.eventID, FourCC("ChPx"));
    EXPECT_EQ(term.uniqueString, "TvrkRdWrChannelPixels_UniqueString");
    const Property* ms32 = list.Find(FourCC("ms32"));
    ASSERT_NE(ms32, nullptr);
    // The copy below reads eight bytes, two 32-bit integers, so the size must be settled first.
    ASSERT_EQ(ms32->data.size(), 8u);
    int32_t largest[2];
    // Copying avoids reading integers through a byte pointer, which may be misaligned; the values
    // are in native byte order.
    std::memcpy(largest, ms32->data.data(), sizeof largest);
    EXPECT_EQ(largest[0], 300000);
    EXPECT_EQ(largest[1], 300000);
    const Property* fici = list.Find(FourCC("fici"));
    ASSERT_NE(fici, nullptr);
    EXPECT_EQ(fici->data, Fici());
}

TEST_F(ModuleFixture, ResourcesByIdAndNameAndThroughTheLoadedModule)
{
    ResourceBytes xrc;
    ASSERT_TRUE(FindModuleResource(m_module, kResourceTypeDialogs, 16000, xrc));
    std::ifstream in(std::string(TVRK_TEST_DATA) + "/Dialogs.xrc", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The reported size leaves out the closing zero, so it equals the file's length. It is
    // asserted first because the memcmp below reads that many bytes from the resource.
    ASSERT_EQ(xrc.size, file.size());
    EXPECT_EQ(std::memcmp(xrc.data, file.data(), file.size()), 0);
    EXPECT_EQ(static_cast<const char*>(xrc.data)[xrc.size], '\0'); // text resources end with a zero

    ResourceBytes odd;
    ASSERT_TRUE(FindModuleResourceByName(m_module, kResourceTypePicture, "odd_picture", odd));
    EXPECT_EQ(odd.size, 8u);
    EXPECT_FALSE(FindModuleResource(m_module, kResourceTypePicture, 0, odd)); // named, not numbered
    EXPECT_FALSE(FindModuleResource(m_module, kResourceTypeDialogs, 16001, odd));
    ASSERT_TRUE(FindModuleResource(m_module, "xrc", 16000, odd)); // types compare without regard to case
    // The same address, not just equal content: the lookup hands out a view into the loaded module
    // and makes no copy.
    EXPECT_EQ(odd.data, xrc.data);
    // A type must match over its full length; a prefix is not enough.
    EXPECT_FALSE(FindModuleResource(m_module, "xr", 16000, odd));
    EXPECT_EQ(dlsym(m_module, "tvrk_res_0"), nullptr); // only the lookup is exported

    std::vector<uint8_t> bytes;
    std::string error;
    // This lookup goes by path instead of handle and copies into a vector. It succeeds because the
    // fixture has the module loaded at this point.
    ASSERT_TRUE(CopyLoadedModuleResource(TVRK_PSAPI_TEST_MODULE, "XRC", 16000, bytes, error)) << error;
    EXPECT_EQ(bytes.size(), file.size());
    EXPECT_FALSE(CopyLoadedModuleResource(TVRK_PSAPI_TEST_MODULE, "XRC", 1, bytes, error));
    EXPECT_NE(error.find("no resource XRC 1"), std::string::npos) << error;
}

// A plain TEST, as no module is wanted. The message must tell an unloaded module apart from a
// loaded one that lacks the resource.
TEST(PropertyList, LoadedModuleLookupNeedsTheModuleLoaded)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(CopyLoadedModuleResource("/nonexistent/Cv_None.8li", "XRC", 16000, bytes, error));
    EXPECT_NE(error.find("is not loaded"), std::string::npos) << error;
}

// The good list has 92 bytes: 8 for version and count, then three properties with a 16-byte header
// each. 'kind' has 4 data bytes and ends at 28, 'name' has 14 padded to 16 and ends at 60, '8664'
// has 15 padded to 16 and ends at 92.
TEST(PropertyList, TruncatedAndMalformedListsAreRefused)
{
    PropertyList good;
    good.AddCode(FourCC("kind"), FourCC("8LIZ"));
    good.AddPascalString(FourCC("name"), "Cv Kalidor...");
    good.AddCString(FourCC("8664"), "AutoPluginMain");
    const std::vector<uint8_t> bytes = good.Serialize();

    PropertyList list;
    std::string error;
    ASSERT_TRUE(PropertyList::Parse(bytes.data(), bytes.size(), "Cv_Kalidor.8li", list, error)) << error;

    // Every cut is refused, and the message names the module.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        EXPECT_FALSE(PropertyList::Parse(bytes.data(), cut, "Cv_Kalidor.8li", list, error)) << cut;
        EXPECT_NE(error.find("module Cv_Kalidor.8li"), std::string::npos) << error;
    }
    // A cut inside the name's data names that property.
    EXPECT_FALSE(PropertyList::Parse(bytes.data(), 8 + 20 + 16 + 4, "Cv_Kalidor.8li", list, error));
    EXPECT_NE(error.find("property 2 of 3 ('name'): length 14 runs past the end"), std::string::npos)
        << error;

    // Overwrites one 32-bit word of the good bytes at offset; message is a fragment the error must
    // contain.
    struct Patch
    {
        const char* what;
        size_t offset;
        int32_t value;
        const char* message;
    };
    // Offset 8 + 12 is the length of 'kind', behind its vendor, key and id. With count 2 the 32
    // bytes of '8664' are left over; with count 4 a fourth header would start at 92, the very end.
    // The length 0x7FFFFFF0 added to the data offset 24 exceeds the largest signed 32-bit value,
    // so a bounds check done with such a sum would overflow.
    const Patch patches[] = {
        {"version", 0, 1, "version 1"},
        {"count", 4, -1, "negative property count"},
        {"count too small", 4, 2, "bytes after the last of 2 properties"},
        {"count too large", 4, 4, "property 4 of 4: header runs past"},
        {"negative length", 8 + 12, -4, "'kind'): negative length"},
        {"length too long", 8 + 12, 0x7FFFFFF0, "'kind'): length 2147483632 runs past"},
    };
    for (const Patch& p : patches) {
        std::vector<uint8_t> broken = bytes;
        std::memcpy(broken.data() + p.offset, &p.value, sizeof p.value);
        EXPECT_FALSE(PropertyList::Parse(broken.data(), broken.size(), "Cv_Kalidor.8li", list, error))
            << p.what;
        EXPECT_NE(error.find(p.message), std::string::npos) << p.what << ": " << error;
    }

    // Typed reads refuse values their data cannot hold.
    PropertyList values;
    // AddBytes stores raw data under keys that normally hold typed values. The name claims 5
    // characters but has 2, the C string has no zero, the integer has 2 of its 4 bytes, and 4
    // bytes cannot hold a terminology's two codes.
    values.AddBytes(FourCC("name"), {5, 'a', 'b'});
    values.AddBytes(FourCC("8664"), {'a', 'b'});
    values.AddBytes(FourCC("vers"), {1, 0});
    values.AddBytes(FourCC("hstm"), {0, 0, 0, 0});
    std::string text;
    int32_t number = 0;
    Terminology term;
    EXPECT_FALSE(values.GetPascalString(FourCC("name"), text, error));
    EXPECT_NE(error.find("'name': Pascal string runs past its data"), std::string::npos) << error;
    EXPECT_FALSE(values.GetCString(FourCC("8664"), text, error));
    EXPECT_NE(error.find("without terminator"), std::string::npos) << error;
    EXPECT_FALSE(values.GetInt32(FourCC("vers"), number, error));
    EXPECT_FALSE(values.GetTerminology(FourCC("hstm"), term, error));
    // An absent key is an error with its own message, not a zero value.
    EXPECT_FALSE(values.GetInt32(FourCC("none"), number, error));
    EXPECT_NE(error.find("'none': missing"), std::string::npos) << error;
}

// The layout written out by hand (native byte order: this machine's, little-endian):
// each property's data is padded with zeros to a multiple of four.
TEST(PropertyList, DataIsPaddedToFourBytes)
{
    static_assert(std::endian::native == std::endian::little);
    std::vector<uint8_t> expected;
    // Appends a 32-bit value with its lowest byte first, matching the native order asserted above.
    auto word = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            expected.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    PropertyList list;
    word(0); // version
    word(5); // count
    const std::vector<std::vector<uint8_t>> data = {{}, {1}, {1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4, 5}};
    // Padding for data of 0, 1, 3, 4 and 5 bytes: what is missing to the next multiple of four,
    // and nothing when the size is already a multiple or zero.
    const size_t pads[] = {0, 3, 1, 0, 3};
    for (size_t i = 0; i < data.size(); ++i) {
        // The last character sits in the lowest byte of the code, so adding i gives the keys
        // 'k000' to 'k004'.
        const uint32_t key = FourCC("k000") + static_cast<uint32_t>(i);
        list.AddBytes(key, data[i]);
        word(FourCC("8BIM"));
        word(key);
        word(0); // id
        // The length field holds the size without padding, so a reader has to round it up to find
        // the next property.
        word(static_cast<uint32_t>(data[i].size()));
        expected.insert(expected.end(), data[i].begin(), data[i].end());
        expected.insert(expected.end(), pads[i], 0);
    }
    EXPECT_EQ(list.Serialize(), expected);

    PropertyList back;
    std::string error;
    ASSERT_TRUE(PropertyList::Parse(expected.data(), expected.size(), "pads.8bf", back, error)) << error;
    ASSERT_EQ(back.Properties().size(), data.size());
    for (size_t i = 0; i < data.size(); ++i)
        EXPECT_EQ(back.Properties()[i].data, data[i]) << i;

    // The last property without its padding, and with one byte too many.
    EXPECT_FALSE(PropertyList::Parse(expected.data(), expected.size() - 1, "pads.8bf", back, error));
    EXPECT_NE(error.find("property 5 of 5 ('k004'): length 5 runs past the end"), std::string::npos) << error;
    // Restores nothing but adds a byte to the full list, so even a trailing zero is refused.
    expected.push_back(0);
    EXPECT_FALSE(PropertyList::Parse(expected.data(), expected.size(), "pads.8bf", back, error));
    EXPECT_NE(error.find("1 bytes after the last of 5 properties"), std::string::npos) << error;
}

TEST(PropertyList, DescriptionErrorsNameTheProperty)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // The cases go from a missing array through a missing or short value to numbers out of range:
    // 256 does not fit a byte and 70000 does not fit 16 bits. The last text breaks off, so it
    // fails as JSON before there is a property to name.
    const Case cases[] = {
        {R"({"props": []})", "\"properties\" array missing"},
        {R"({"properties": [{"key": "kind"}]})", "property 1: 'kind': no value"},
        {R"({"properties": [{"key": "kind", "code": "8LI"}]})", "four characters"},
        {R"({"properties": [{"key": "vers", "int32": 1}, {"key": "fici", "bytes": [1, 256]}]})",
         "property 2: 'fici' \"bytes\" out of range"},
        {R"({"properties": [{"key": "hstm", "terminology": {"class": "Tvrk", "event": "Kldr", "id": 70000,)"
         R"( "version": 0, "unique": "x"}}]})",
         "'hstm' terminology: id out of range"},
        {R"({"properties": [)", "property list description"},
    };
    for (const Case& c : cases) {
        PropertyList list;
        std::string error;
        EXPECT_FALSE(PropertyListFromJson(c.text, list, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
        // In the case with 'vers' and 'fici' the first property is valid and the second is not;
        // the list must still come back empty, not half filled.
        EXPECT_TRUE(list.Properties().empty());
    }
}
