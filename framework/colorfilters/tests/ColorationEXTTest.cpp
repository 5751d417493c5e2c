// The coloration extension: defaults, the list of item extensions, bounded names, copies
// and equality, and the RIP ink set found through the process-wide folder.

#include "framework/cms/CProfileInfo.h"
#include "framework/cms/CProofingInfo.h"
#include "framework/cms/CStRipSettingsList.h"
#include "framework/colorfilters/CColorationEXT.h"
#include "framework/colorfilters/tests/ColorationTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace colortest;

// An extension starts with the profile given to its constructor, while intents and the options
// that follow them start at -1 or 255 until they are set.
TEST(CColorationEXT, NewExtensionDefaults)
{
    CNewDataController allocator;
    CColorationEXT extension(&allocator, nullptr, 2, "Coated", NPath("/colorations"), NPath("/more"));
    EXPECT_EQ(extension.GetType(), 0x436C786Fu); // 'Clxo'
    EXPECT_EQ(extension.GetProfileColorSpace(), 2);
    char name[80];
    extension.GetProfileName(name, sizeof name);
    EXPECT_EQ(std::string(name), "Coated");
    EXPECT_EQ(extension.GetRenderingIntent(), -1);
    // The cast makes a stored -1 and a stored 255 compare alike, whether the getter's type is
    // signed or not.
    EXPECT_EQ(static_cast<uint8_t>(extension.GetBlackPointCompensation()), 255);
    EXPECT_EQ(extension.GetPreserveColors(), 0);
    EXPECT_EQ(extension.GetProofRenderingIntent(), -1);
    EXPECT_EQ(static_cast<uint8_t>(extension.GetProofBlackPointCompensation()), 255);
    EXPECT_EQ(static_cast<uint8_t>(extension.GetProofBlackInk()), 255);
    EXPECT_EQ(static_cast<uint8_t>(extension.GetProofWhitePaper()), 255);
    EXPECT_EQ(extension.GetCount(), 0);
    EXPECT_EQ(extension.GetRipFlag(), 0);
    // The path was given without a trailing separator and comes back with one.
    EXPECT_EQ(extension.GetFolderPath().GetUtf8(), "/colorations/");
    EXPECT_EQ(extension.GetVersion(), 0x10000);

    // After the colour space and name come preserve colours, rendering intent and black point
    // compensation. The values 1, 2 and 0 differ, so swapped arguments would be noticed below.
    extension.SetProfile(0, "sRGB", 1, 2, 0);
    extension.GetProfileName(name, sizeof name);
    EXPECT_EQ(std::string(name), "sRGB");
    EXPECT_EQ(extension.GetProfileColorSpace(), 0);
    EXPECT_EQ(extension.GetPreserveColors(), 1);
    EXPECT_EQ(extension.GetRenderingIntent(), 2);
    EXPECT_EQ(extension.GetBlackPointCompensation(), 0);
}

// AddItem with null makes an empty item that takes over the extension's two folders. With a source
// it makes a copy, so adding one source twice gives two separate items. Both kinds have the
// extension as their owner.
TEST(CColorationEXT, ItemExtensionsAreOwnedInListOrder)
{
    CNewDataController allocator;
    CColorationEXT extension(&allocator, nullptr, 0, "", NPath("/colorations"), NPath("/more"));
    CColorationItemEXT* fresh = extension.AddItem(nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetChannelNumber(), 0);
    // Names are length-prefixed: one length byte and up to 32 characters need 33 bytes, and a
    // first byte of 0 means an empty name.
    unsigned char name[33];
    fresh->GetName(name);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(fresh->GetBaseFolderPath().GetUtf8(), "/colorations/");
    EXPECT_EQ(fresh->GetSecondBaseFolderPath().GetUtf8(), "/more/");
    EXPECT_EQ(fresh->GetOwner(), &extension);

    const std::string cyan = Pascal("Cyan");
    CColorationItemEXT source(&allocator, 5, Bytes(cyan), nullptr, NPath(), NPath());
    CColorationItemEXT* first = extension.AddItem(&source);
    CColorationItemEXT* second = extension.AddItem(&source);
    ASSERT_NE(first, second);
    EXPECT_TRUE(first->IsEqual(source));
    EXPECT_EQ(first->GetOwner(), &extension);
    // Two items have channel 5, and the search returns the earlier one. Once that is deleted, the
    // same search finds the second.
    EXPECT_EQ(extension.FindItemByChannel(5), first);
    EXPECT_EQ(extension.FindItemByChannel(9), nullptr);
    extension.DeleteItem(first);
    EXPECT_EQ(extension.FindItemByChannel(5), second);
    // The source has the same content as the second item, so deletion has to go by address. The
    // count of 2 is the fresh item and the second copy.
    extension.DeleteItem(&source); // not in the list: left alone
    EXPECT_EQ(extension.GetCount(), 2);
    extension.DeleteAllItems();
    EXPECT_EQ(extension.GetCount(), 0);
}

// The three setters treat excess length differently. SetLabel returns the length it was given and
// SetRipSettingName returns false, both keeping the old text, while SetName cuts the name to 32
// characters.
TEST(CColorationEXT, LabelAndRipNameLimits)
{
    CNewDataController allocator;
    CColorationEXT extension(&allocator, nullptr, 0, "", NPath(), NPath());
    char buffer[80];
    // A label of the full 32 bytes keeps its terminator.
    EXPECT_EQ(extension.SetLabel(std::string(32, 'L').c_str()), 0);
    // The size passed must include the terminator, so 32 characters need 33 bytes and a cleared
    // label still needs 1.
    EXPECT_FALSE(extension.GetLabel(buffer, 32));
    ASSERT_TRUE(extension.GetLabel(buffer, 33));
    EXPECT_EQ(std::string(buffer), std::string(32, 'L'));
    EXPECT_EQ(extension.SetLabel(std::string(33, 'M').c_str()), 33);
    ASSERT_TRUE(extension.GetLabel(buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), std::string(32, 'L'));
    extension.ClearLabel();
    ASSERT_TRUE(extension.GetLabel(buffer, 1));
    EXPECT_EQ(std::string(buffer), "");

    // The limit is 63 characters, which with the terminator fill 64 bytes. The refused name of 64
    // leaves the run of R in place, as the read below confirms.
    EXPECT_TRUE(extension.SetRipSettingName(std::string(63, 'R').c_str()));
    EXPECT_FALSE(extension.SetRipSettingName(std::string(64, 'S').c_str()));
    EXPECT_FALSE(extension.GetRipSettingName(buffer, 63));
    ASSERT_TRUE(extension.GetRipSettingName(buffer, 64));
    EXPECT_EQ(std::string(buffer), std::string(63, 'R'));
    EXPECT_TRUE(extension.ClearRipSettingName());
    ASSERT_TRUE(extension.GetRipSettingName(buffer, 1));

    const std::string longName = Pascal(std::string(40, 'n'));
    extension.SetName(Bytes(longName));
    unsigned char name[33];
    extension.GetName(name);
    EXPECT_EQ(FromPascal(name), std::string(32, 'n'));
}

// Equality is tested from both sides: a copy must be equal, and a change to one field of a copy
// must make it unequal.
TEST(CColorationEXT, CopiesAreEqualAndDeepAndEveryFieldCounts)
{
    CNewDataController allocator;
    CColorationEXT extension(&allocator, nullptr, 3, "Lab", NPath("/a"), NPath("/b"));
    const std::string name = Pascal("Spring");
    extension.SetName(Bytes(name));
    extension.SetLabel("label");
    extension.SetRipFlag(1);
    extension.SetRipSettingName("Generic RGB Inkset");
    extension.AddItem(nullptr)->SetText("one");
    extension.AddItem(nullptr)->SetChannelNumber(2);

    CColorationEXT copy(extension, nullptr);
    EXPECT_TRUE(copy.IsEqual(extension));
    ASSERT_EQ(copy.GetCount(), 2);
    // The items must be new objects owned by the copy. Shared items would let a change to one
    // extension show in the other.
    EXPECT_NE(copy.GetItemAt(0), extension.GetItemAt(0));
    EXPECT_EQ(copy.GetItemAt(0)->GetOwner(), &copy);

    // Each call starts from a fresh copy, so exactly one change separates the two extensions and a
    // field left out of IsEqual is caught by its own line.
    auto changed = [&](auto change) {
        CColorationEXT other(extension, nullptr);
        change(other);
        return !other.IsEqual(extension);
    };
    EXPECT_TRUE(changed([](CColorationEXT& e) { e.SetLabel("other"); }));
    EXPECT_TRUE(changed([](CColorationEXT& e) { e.SetRipFlag(0); }));
    EXPECT_TRUE(changed([](CColorationEXT& e) { e.SetRipSettingName("x"); }));
    EXPECT_TRUE(changed([](CColorationEXT& e) { e.SetRenderingIntent(1); }));
    EXPECT_TRUE(changed([](CColorationEXT& e) { e.SetShowGamut(1); }));
    EXPECT_TRUE(changed([](CColorationEXT& e) { e.GetItemAt(1)->SetChannelNumber(7); }));
    EXPECT_TRUE(changed([](CColorationEXT& e) { e.DeleteItem(e.GetItemAt(0)); }));
    // Null is accepted as a name and no longer equals Spring.
    EXPECT_TRUE(changed([](CColorationEXT& e) { e.SetName(nullptr); }));

    // Assignment replaces the item extensions.
    CColorationEXT target(&allocator, nullptr, 0, "", NPath(), NPath());
    // The target holds three items and the source two, so the result is equal only if the old
    // items are gone and not merely added to.
    target.AddItem(nullptr);
    target.AddItem(nullptr);
    target.AddItem(nullptr);
    target = extension;
    EXPECT_TRUE(target.IsEqual(extension));
}

// An ink set is found only when the flag is set, a name is stored, that name belongs to a setting
// and a settings folder exists. The steps clear these hurdles one after another, so the order of
// the setter calls matters.
TEST(CColorationEXT, RipInkSetOfTheNamedSetting)
{
    CNewDataController allocator;
    CColorationEXT extension(&allocator, nullptr, 0, "", NPath(), NPath());
    {
        // The list lives only in this block, so the folder check at the end runs after it has been
        // destroyed.
        CStRipSettingsList list;
        // The four reasons for none: flag clear, no name, no such setting, no folder.
        extension.SetRipSettingName("generic rgb inkset");
        EXPECT_FALSE(extension.GetRipInkSet().has_value());
        extension.SetRipFlag(1);
        extension.ClearRipSettingName();
        EXPECT_FALSE(extension.GetRipInkSet().has_value());
        extension.SetRipSettingName("No Such Setting");
        EXPECT_FALSE(extension.GetRipInkSet().has_value());

        // The name in lower case finds the built-in RGB setting, whose table then serves as the
        // reference for the count, ids and colours.
        extension.SetRipSettingName("generic rgb inkset");
        const std::optional<TRipInkSet> set = extension.GetRipInkSet();
        ASSERT_TRUE(set.has_value());
        const InkTable* table = GetBuiltInRipSettings(kBuiltInRGB)->GetInkSetPtr();
        EXPECT_EQ(set->count, table->count);
        EXPECT_EQ(set->noColors, 0);
        EXPECT_EQ(set->ids, table->ids);
        EXPECT_EQ(std::string(set->names[0], 1), "C");
        EXPECT_EQ(set->colors[1][0], table->colors[1][0]);

        // A table whose colour-space word is -1 carries no colours.
        InkTable noColors = *table;
        noColors.kind = InkSchemeTable::kKindUnknown;
        CRipSettings* builtIn = GetBuiltInRipSettings(kBuiltInRGB);
        // The built-in setting is shared by the whole process. Its table is copied before
        // SetInkSet replaces it and put back afterwards, or later tests would find a set without
        // colours.
        const InkTable saved = *table;
        builtIn->SetInkSet(noColors);
        EXPECT_NE(extension.GetRipInkSet()->noColors, 0);
        builtIn->SetInkSet(saved);
    }
    // Another list in the process may still provide a folder, so the last reason is checked only
    // when there is none.
    if (GetRipSettingsFolder() == nullptr) {
        EXPECT_FALSE(extension.GetRipInkSet().has_value());
    }
}
