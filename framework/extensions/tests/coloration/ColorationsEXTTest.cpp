/*
 * Checks the colorations extension list as a byte record, as the owner of its elements and as a
 * bridge to framework colorations. The fixed-size record holds version, name, path and a zero
 * reserve but no elements; those travel as separate member streams, read into new members after
 * the record. CopyFrom takes extensions out of a CColorations set, and ApplyColorationExtensions
 * puts them back by coloration name. Names are length-prefixed: byte 0 is the count and the text
 * follows.
 */
#include "framework/colorfilters/CColoration.h"
#include "framework/colorfilters/CColorationItem.h"
#include "framework/colorfilters/CColorations.h"
#include "framework/extensions/CColorationsEXT.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Record(const CColorationsEXT& list)
{
    // The 16 spare bytes hold 0xEE, so a write just past the record changes the byte checked
    // below.
    std::vector<uint8_t> bytes(CColorationsEXT::kFlatSize + 16, 0xEE);
    int32_t size = 0;
    EXPECT_EQ(list.FlattenRecord(bytes.data(), &size), 0);
    EXPECT_EQ(size, CColorationsEXT::kFlatSize);
    EXPECT_EQ(bytes[CColorationsEXT::kFlatSize], 0xEE) << "nothing past the record";
    bytes.resize(CColorationsEXT::kFlatSize);
    return bytes;
}

std::vector<unsigned char> Pascal(const std::string& text)
{
    std::vector<unsigned char> p(text.size() + 1);
    p[0] = static_cast<unsigned char>(text.size());
    std::memcpy(p.data() + 1, text.data(), text.size());
    return p;
}

TEST(ColorationsEXT, RecordLaysOutVersionNamePathAndZeroReserve)
{
    CNewDataController memory;
    CColorationsEXT list(&memory, "/data/colorations");
    list.SetName(Pascal("Spring").data());
    const std::vector<uint8_t> bytes = Record(list);
    // The offsets follow from the field sizes: 4 version bytes with the high byte first
    // (0x00010000), 1 + 32 for the name from 4, 1 + 255 for the path from 37, then 768 zero bytes
    // from 293 up to 1061.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0, 1, 0, 0}));
    EXPECT_EQ(bytes[4], 6);
    EXPECT_EQ(std::string(bytes.begin() + 5, bytes.begin() + 11), "Spring");
    EXPECT_EQ(bytes[37], 17);
    EXPECT_EQ(std::string(bytes.begin() + 38, bytes.begin() + 55), "/data/colorations");
    for (size_t i = 293; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(list.GetType(), 0x436C7473u);
    EXPECT_EQ(list.GetFlatSize(), 1061);
}

TEST(ColorationsEXT, NamesAndPathsAreCutAtCharacterBoundaries)
{
    CNewDataController memory;
    // 254 ASCII bytes then a two-byte character: 255 would split it.
    const std::string path = "/" + std::string(253, 'p') + "\xC3\xA9" + "tail";
    CColorationsEXT list(&memory, path.c_str());
    list.SetName(Pascal(std::string(40, 'n')).data());
    // The name field holds 32 characters, so the 40 are cut, and a buffer for GetName needs 33
    // bytes with the length.
    unsigned char name[33];
    list.GetName(name);
    EXPECT_EQ(name[0], 32);
    const std::vector<uint8_t> bytes = Record(list);
    // The path field takes 255 text bytes. The 255th byte of this path is the first half of the
    // two-byte character, so the cut falls back to 254 and the field's last byte, at 292, stays 0.
    EXPECT_EQ(bytes[37], 254);
    EXPECT_EQ(bytes[37 + 255], 0);

    CColorationsEXT read(&memory, nullptr);
    int32_t size = 0;
    ASSERT_EQ(read.UnflattenRecord(bytes.data(), bytes.size(), &size), 0);
    EXPECT_EQ(size, 1061);
    EXPECT_EQ(read.GetPath().GetStdString(), path.substr(0, 254));
    read.GetName(name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name) + 1, name[0]), std::string(32, 'n'));
}

TEST(ColorationsEXT, UnflattenReplacesOrKeepsTheElementsByVersion)
{
    CNewDataController memory;
    CColorationsEXT source(&memory, "/a");
    source.SetName(Pascal("A").data());
    std::vector<uint8_t> bytes = Record(source);

    // The version decides how much is read. With version byte 1 the full 1061 bytes are needed,
    // and success empties the list. With version byte 2 just the 4 version bytes are consumed and
    // elements and path stay, so status 0 alone does not mean that the record was taken over.
    struct Case
    {
        const char* what;
        size_t length;
        uint8_t versionByte; // byte 1 of the version
        int16_t status;
        int32_t consumed;
        int32_t elementsAfter;
    };
    const Case cases[] = {
        {"current record", 1061, 1, 0, 1061, 0},
        {"current record in a longer buffer", 1061 + 3, 1, 0, 1061, 0},
        {"short record", 1060, 1, -1, 0, 2},
        {"version only", 3, 1, -1, 0, 2},
        {"another version", 4, 2, 0, 4, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> input = bytes;
        // input keeps at least the full record; the short cases are short by the length passed,
        // not by the buffer. The longer case gets three zero bytes behind the record.
        input.resize(std::max(c.length, input.size()), 0);
        input[1] = c.versionByte;
        CColorationsEXT list(&memory, "/b");
        ASSERT_NE(list.NewColoration(0, nullptr), nullptr);
        ASSERT_NE(list.NewColoration(2, "Coated"), nullptr);
        // The start value -5 makes sure that the 0 expected on failure was written by the call.
        int32_t size = -5;
        EXPECT_EQ(list.UnflattenRecord(input.data(), c.length, &size), c.status) << c.what;
        EXPECT_EQ(size, c.consumed) << c.what;
        EXPECT_EQ(list.GetCount(), c.elementsAfter) << c.what;
        EXPECT_EQ(list.GetVersion(), c.versionByte == 2 ? 0x20000 : 0x10000) << c.what;
        EXPECT_EQ(list.GetPath().GetStdString(), c.status == 0 && c.versionByte == 1 ? "/a" : "/b") << c.what;
    }
    CColorationsEXT list(&memory, nullptr);
    bytes.push_back(0);
    // ReadSetStream wants the exact size: 1062 bytes fail here, while UnflattenRecord above
    // accepted 1064 and consumed 1061.
    EXPECT_EQ(list.ReadSetStream(bytes.data(), int32_t(bytes.size())), -1)
        << "a stored stream of another size";
    EXPECT_EQ(list.ReadSetStream(bytes.data(), 1061), 0);
}

TEST(ColorationsEXT, ElementsAreOwnedAndAFailedAppendLeavesNothing)
{
    CNewDataController memory;
    CColorationsEXT list(&memory, "/folder");
    CColorationEXT* first = list.NewColoration(2, "Coated");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFolderPath().GetStdString(), "/folder/") << "the element keeps it as a folder";
    unsigned char name[33] = {4, 'B', 'l', 'u', 'e'};
    first->SetName(name);
    CColorationEXT* copy = list.AddCopy(*first);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsEqual(*first));
    EXPECT_EQ(list.GetCount(), 2);

    // A locked list refuses to grow: both calls give null and the count stays 2.
    list.Lock();
    EXPECT_EQ(list.NewColoration(0, nullptr), nullptr);
    EXPECT_EQ(list.AddCopy(*first), nullptr);
    list.Unlock();
    EXPECT_EQ(list.GetCount(), 2);

    CColorationsEXT other(&memory, nullptr);
    CColorationEXT* stranger = other.NewColoration(0, nullptr);
    // Delete leaves the list alone when the element belongs to another one. Once first is deleted
    // its pointer must not be used again, and copy moves up to index 0.
    list.Delete(stranger);
    EXPECT_EQ(list.GetCount(), 2);
    list.Delete(first);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0), copy);
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
}

// The way the resources helper stores the set: the record, then each member's stream;
// reading gives a new member per stream.
TEST(ColorationsEXT, SetTravelsAsRecordAndMemberStreams)
{
    CNewDataController memory;
    CColorationsEXT list(&memory, "/x");
    list.SetName(Pascal("Set").data());
    for (const char* n : {"\x03One", "\x03Two"}) {
        CColorationEXT* element = list.NewColoration(0, nullptr);
        element->SetName(reinterpret_cast<const unsigned char*>(n));
        element->AddItem(nullptr);
    }
    const CResourceMemberSet& set = list;
    std::vector<uint8_t> own(size_t(set.GetSetStreamSize()));
    ASSERT_EQ(set.WriteSetStream(own.data()), 0);
    std::vector<std::vector<uint8_t>> members;
    for (int32_t i = 0; i < set.CountMembers(); ++i) {
        const CList* member = set.GetMember(i);
        members.emplace_back(size_t(member->GetFlattenedSize()));
        ASSERT_EQ(member->Flatten(static_cast<void*>(members.back().data())), 0);
    }

    CColorationsEXT read(&memory, nullptr);
    CResourceMemberSet& target = read;
    ASSERT_EQ(target.ReadSetStream(own.data(), int32_t(own.size())), 0);
    for (const auto& bytes : members) {
        // NewMember adds an element to the set for the stream to fill, so the order of the streams
        // sets the order of the elements.
        CList* member = target.NewMember();
        int32_t consumed = 0;
        ASSERT_EQ(member->Unflatten(bytes.data(), int32_t(bytes.size()), &consumed), 0);
        EXPECT_EQ(consumed, int32_t(bytes.size()));
    }
    ASSERT_EQ(read.GetCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_TRUE(read.GetAt(i)->IsEqual(*list.GetAt(i))) << i;
    EXPECT_EQ(read.GetPath().GetStdString(), "/x");

    CList* member = target.NewMember();
    int32_t consumed = 0;
    EXPECT_EQ(member->Unflatten(members[0].data(), 100, &consumed), -1) << "a cut member stream";
    EXPECT_EQ(consumed, 0);
}

} // namespace

namespace {

TEST(ColorationsEXT, ExtensionsAreCopiedFromAndAppliedToColorations)
{
    CNewDataController memory;
    CColorations colorations(&memory, NPath());
    // The literals are split because A and B are hex digits: "\x01A" in one piece would be the
    // single character 0x1A instead of a length and a name.
    for (const char* name : {"\x01"
                             "A",
                             "\x01"
                             "B"}) {
        CColoration* coloration = colorations.NewColoration(0, "");
        coloration->SetName(reinterpret_cast<const unsigned char*>(name));
        // The extra channel comes first, so channel 0 is item 1 and channel 1 is item 2 in the
        // checks below.
        for (int16_t channel : {-2, 0, 1})
            coloration->AddItem(nullptr)->SetChannelNumber(channel);
    }
    CColorationsEXT list(&memory, nullptr);
    list.NewColoration(0, nullptr);
    // CopyFrom replaces what the list held: the element added before is gone, and two remain, one
    // per coloration in the same order.
    list.CopyFrom(colorations);
    ASSERT_EQ(list.GetCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        unsigned char name[33];
        list.GetAt(i)->GetName(name);
        EXPECT_EQ(name[1], i == 0 ? 'A' : 'B');
        EXPECT_EQ(list.GetAt(i)->GetCount(), 3);
    }

    // A's extension gets a new label and a profile for channel 1; an unknown name is
    // applied to nothing.
    CColorationEXT* a = list.GetAt(0);
    a->SetLabel("changed");
    a->FindItemByChannel(1)->SetProfileName("Coated");
    const unsigned char other[] = {1, 'Z'};
    list.GetAt(1)->SetName(other);
    ApplyColorationExtensions(colorations, list);

    char label[40] = {};
    ASSERT_TRUE(colorations.GetColorationAt(0)->GetExtension()->GetLabel(label, sizeof label));
    EXPECT_STREQ(label, "changed");
    char profile[80] = {};
    colorations.GetColorationAt(0)->GetItemAt(2)->GetExtension()->GetProfileName(profile, sizeof profile);
    EXPECT_STREQ(profile, "Coated");
    // Channel 0 was given no profile, so the empty string shows that the profile went to its own
    // channel and did not spread to this item.
    colorations.GetColorationAt(0)->GetItemAt(1)->GetExtension()->GetProfileName(profile, sizeof profile);
    EXPECT_STREQ(profile, "");
    unsigned char name[33];
    colorations.GetColorationAt(1)->GetName(name);
    EXPECT_EQ(name[1], 'B') << "B has no extension of its name";
}

} // namespace
