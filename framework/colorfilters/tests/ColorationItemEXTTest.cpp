// The item extension: bounded texts, texture paths against the base folder, units,
// scale and opacity, ink levels, copies and equality, and the registry's balance.

#include "framework/colorfilters/CColorationItemEXT.h"
#include "framework/colorfilters/tests/ColorationTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace colortest;

namespace {

// The Pascal name is gone once this returns, so the extension must hold its own copy. The result
// is built directly in the caller's variable, which means no extra copy disturbs the registry
// counts.
CColorationItemEXT MakeExtension(CNewDataController& allocator, const char* base = "/data/textures",
                                 const char* second = "")
{
    const std::string name = Pascal("Cyan");
    return CColorationItemEXT(&allocator, 3, Bytes(name), nullptr, NPath(base), NPath(second));
}

std::string ProfileName(const CColorationItemEXT& extension)
{
    // Large enough for the longest kept profile name, 64 bytes, and its terminator.
    char buffer[80];
    extension.GetProfileName(buffer, sizeof buffer);
    return buffer;
}

} // namespace

TEST(CColorationItemEXT, StartsWithItsInitialValues)
{
    CNewDataController allocator;
    const CColorationItemEXT extension = MakeExtension(allocator);
    unsigned char name[33];
    extension.GetName(name);
    EXPECT_EQ(FromPascal(name), "Cyan");
    EXPECT_EQ(extension.GetChannelNumber(), 3);
    EXPECT_EQ(extension.GetType(), 0x436C7869u); // 'Clxi'
    EXPECT_EQ(extension.GetOwnProfileFlag(), 0);
    EXPECT_EQ(ProfileName(extension), "");
    EXPECT_FALSE(extension.HasTexture());
    EXPECT_TRUE(extension.HasTextureBase());
    // Set to 0 so that the 3 read below, the unit for millimetres, must have been written by the
    // getter.
    int32_t unit = 0;
    EXPECT_EQ(extension.GetTextureWidth(&unit), 0.0);
    EXPECT_EQ(unit, 3);
    EXPECT_EQ(extension.GetTextureScale(), 1.0);
    EXPECT_EQ(extension.GetTextureOpacity(), 255);
    EXPECT_EQ(extension.GetRipFlag(), 0);
    EXPECT_EQ(extension.GetInkLevels()->count, 0);
    // Unused slots hold id 255 and level 0. All 32 are checked, although a count of 0 means none
    // of them is in use.
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(extension.GetInkLevels()->ids[i], 255);
        EXPECT_EQ(extension.GetInkLevels()->levels[i], 0);
    }
    EXPECT_EQ(extension.GetVersion(), 0x10000);
}

TEST(CColorationItemEXT, TextsAreBoundedByTheirFields)
{
    CNewDataController allocator;
    CColorationItemEXT extension = MakeExtension(allocator);
    // Profile names: 64 bytes kept, 65 leave the name empty; the own-profile flag is set
    // either way.
    const std::string name64(64, 'p');
    extension.SetProfileName(name64.c_str());
    EXPECT_EQ(ProfileName(extension), name64);
    // The first SetProfileName has already raised the flag. It is put back to 0 so that the last
    // check shows that the refused name raises it too.
    extension.SetOwnProfileFlag(0);
    extension.SetProfileName(std::string(65, 'p').c_str());
    EXPECT_EQ(ProfileName(extension), "");
    EXPECT_EQ(extension.GetOwnProfileFlag(), 1);

    // Channel names: cut to 32 bytes, never inside a UTF-8 character.
    struct Case
    {
        std::string given, kept;
    };
    const std::string e = "\xC3\xA9"; // two bytes
    // With 31 letters the two-byte character would end at byte 33, so it is dropped whole and 31
    // bytes stay. With 30 it ends exactly at byte 32 and is kept, and only the x is lost.
    const Case names[] = {{std::string(32, 'n'), std::string(32, 'n')},
                          {std::string(33, 'n'), std::string(32, 'n')},
                          {std::string(31, 'n') + e, std::string(31, 'n')},
                          {std::string(30, 'n') + e + "x", std::string(30, 'n') + e}};
    for (const Case& c : names) {
        const std::string pascal = Pascal(c.given);
        extension.SetName(Bytes(pascal));
        unsigned char out[33];
        extension.GetName(out);
        EXPECT_EQ(FromPascal(out), c.kept) << c.given;
    }

    // The free text: 255 bytes at most; GetText copies only into a buffer it fits.
    extension.SetText(std::string(300, 't').c_str());
    char text[300];
    // The 300 letters were cut to 255, which need 256 bytes with the terminator. A size of 255 is
    // therefore refused and 256 accepted; for the empty text further down, 1 is enough.
    EXPECT_FALSE(extension.GetText(text, 255));
    ASSERT_TRUE(extension.GetText(text, 256));
    EXPECT_EQ(std::string(text), std::string(255, 't'));
    extension.SetText(nullptr);
    ASSERT_TRUE(extension.GetText(text, 1));
    EXPECT_EQ(std::string(text), "");
}

TEST(CColorationItemEXT, TexturePathsAgainstTheBaseFolder)
{
    CNewDataController allocator;
    CColorationItemEXT withBase = MakeExtension(allocator, "/data/textures");
    withBase.StoreTexturePath(NPath("linen/weave.tif"));
    EXPECT_TRUE(withBase.IsTextureRelative());
    EXPECT_EQ(withBase.GetAbsoluteTexturePath().GetUtf8(), "/data/textures/linen/weave.tif");
    NString text("given");
    withBase.GetTexturePath(text, true);
    EXPECT_EQ(text.GetUtf8(), "linen/weave.tif");
    withBase.GetTexturePath(text, false);
    EXPECT_EQ(text.GetUtf8(), "/data/textures/linen/weave.tif");

    // Made relative when asked and a base folder is there.
    withBase.SetTexturePath(NPath("/data/textures/silk/twill.tif"), true);
    EXPECT_EQ(withBase.CopyTexturePath().GetUtf8(), "silk/twill.tif");
    // Without the request the path is stored absolute. Asking for the relative form afterwards
    // still works, because the getter strips the base folder from its answer.
    withBase.SetTexturePath(NPath("/data/textures/silk/twill.tif"), false);
    EXPECT_FALSE(withBase.IsTextureRelative());
    withBase.GetTexturePath(text, true);
    EXPECT_EQ(text.GetUtf8(), "silk/twill.tif");

    CColorationItemEXT noBase = MakeExtension(allocator, "");
    EXPECT_FALSE(noBase.HasTextureBase());
    // With no base folder a relative path has nothing to be joined to, so the absolute form is the
    // same text.
    noBase.SetTexturePath(NPath("linen/weave.tif"), true);
    EXPECT_EQ(noBase.GetAbsoluteTexturePath().GetUtf8(), "linen/weave.tif");
    noBase.SetTexturePath(NPath("/abs/weave.tif"), true);
    // A fresh marker, since the text still holds an earlier result. It shows that the getter wrote
    // nothing, and not that it wrote an empty path.
    text = NString("given");
    noBase.GetTexturePath(text, true); // absolute without a base: text left as given
    EXPECT_EQ(text.GetUtf8(), "given");
    noBase.GetTexturePath(text, false);
    EXPECT_EQ(text.GetUtf8(), "/abs/weave.tif");
}

TEST(CColorationItemEXT, TextureSizeScaleAndOpacity)
{
    CNewDataController allocator;
    CColorationItemEXT extension = MakeExtension(allocator);
    extension.SetTextureOpacity(200);
    EXPECT_EQ(extension.GetTextureOpacity(), 200);
    EXPECT_EQ(extension.GetTextureTransparency(), 55);
    // A scale of 0 is not stored; it reads back as 1.0.
    extension.SetTextureScale(0.0);
    EXPECT_EQ(extension.GetTextureScale(), 1.0);
    extension.SetTextureScale(0.5);
    EXPECT_EQ(extension.GetTextureScale(), 0.5);
    extension.SetTextureWidth(2.0, 2);   // inches
    extension.SetTextureHeight(25.4, 3); // millimetres
    // Inches times resolution: 2 x 150 = 300. The height is 25.4 mm, which is one inch, so it
    // gives 150.
    EXPECT_EQ(extension.GetTextureWidthPixels(150.0, 0.0), 300);
    EXPECT_EQ(extension.GetTextureHeightPixels(150.0, 0.0), 150);
}

TEST(CColorationItemEXT, EqualityIgnoresOwnerAndSecondFolder)
{
    CNewDataController allocator;
    CColorationItemEXT a = MakeExtension(allocator, "/base", "/second-a");
    CColorationItemEXT b = MakeExtension(allocator, "/base", "/second-b");
    b.SetOwner(reinterpret_cast<CColorationEXT*>(&allocator));
    EXPECT_TRUE(a.IsEqual(b));
    CColorationItemEXT otherBase = MakeExtension(allocator, "/elsewhere");
    EXPECT_FALSE(a.IsEqual(otherBase));

    // Ink levels count only with the RIP flag, and only below the count.
    TInkLevelBlock levels{};
    levels.count = 2;
    levels.ids[0] = 1, levels.levels[0] = 100;
    levels.ids[1] = 2, levels.levels[1] = 50;
    // Slot 5 lies beyond the count of 2. It is given different values in a and b later, and they
    // must still compare equal.
    levels.ids[5] = 9;
    a.SetInkLevels(levels);
    // a now has ink levels and b has none, but with both RIP flags off the levels are left out of
    // the comparison.
    EXPECT_TRUE(a.IsEqual(b));
    a.SetRipFlag(1);
    b.SetRipFlag(1);
    EXPECT_FALSE(a.IsEqual(b));
    levels.ids[5] = 7;
    b.SetInkLevels(levels);
    EXPECT_TRUE(a.IsEqual(b));

    // Every compared field breaks equality.
    auto changed = [&](auto change) {
        CColorationItemEXT copy(a, nullptr);
        EXPECT_TRUE(copy.IsEqual(a));
        change(copy);
        return !copy.IsEqual(a);
    };
    EXPECT_TRUE(changed([](CColorationItemEXT& e) { e.SetChannelNumber(4); }));
    EXPECT_TRUE(changed([](CColorationItemEXT& e) { e.SetProfileName("x"); }));
    EXPECT_TRUE(changed([](CColorationItemEXT& e) { e.StoreTexturePath(NPath("t.tif")); }));
    EXPECT_TRUE(changed([](CColorationItemEXT& e) { e.SetTextureMode(2); }));
    EXPECT_TRUE(changed([](CColorationItemEXT& e) { e.SetTextureHeight(0.0, 1); }));
    EXPECT_TRUE(changed([](CColorationItemEXT& e) { e.SetTextureScale(2.0); }));
    EXPECT_TRUE(changed([](CColorationItemEXT& e) { e.SetTextureOpacity(1); }));
    EXPECT_TRUE(changed([](CColorationItemEXT& e) { e.GetInkLevels()->levels[1] = 51; }));
    EXPECT_TRUE(changed([](CColorationItemEXT& e) { e.SetText("note"); }));
}

TEST(CColorationItemEXT, RegistryStaysBalanced)
{
    CNewDataController allocator;
    {
        // Without a registry nothing is registered, and nothing is released later.
        CColorationItemEXT quiet = MakeExtension(allocator);
        quiet.SetTexturePath(NPath("a.tif"), false);
        // Constructing the registry is what puts it in use; it is passed to nobody. The path above
        // was set before that, so the extension must remember that it registered nothing and make
        // no release call.
        CountingRegistry registry;
        quiet.ReleaseTexture();
        EXPECT_EQ(registry.m_calls, 0);
    }
    // Declared outside the inner block so that it outlives the extensions and sees the releases
    // their destructors make.
    CountingRegistry registry;
    {
        CColorationItemEXT extension = MakeExtension(allocator);
        extension.SetTexturePath(NPath("a.tif"), false);
        // Paths are counted under their absolute form, even when they were given relative to the
        // base folder. The same holds for b below, which is stored relative.
        EXPECT_EQ(registry.Count("/data/textures/a.tif"), 1);
        extension.SetTexturePath(NPath("/data/textures/b.tif"), true); // replaces a
        EXPECT_EQ(registry.Count("/data/textures/a.tif"), 0);
        EXPECT_EQ(registry.Count("/data/textures/b.tif"), 1);
        {
            CColorationItemEXT copy(extension, nullptr);
            EXPECT_EQ(registry.Count("/data/textures/b.tif"), 2);
            CColorationItemEXT other = MakeExtension(allocator, "/elsewhere");
            other.SetTexturePath(NPath("c.tif"), false);
            copy = other; // drops b, takes c
            EXPECT_EQ(registry.Count("/data/textures/b.tif"), 1);
            // Two holders, other and the copy. Both end with this block, so the count then falls
            // from 2 to 0.
            EXPECT_EQ(registry.Count("/elsewhere/c.tif"), 2);
        }
        EXPECT_EQ(registry.Count("/elsewhere/c.tif"), 0);
        extension.ReleaseTexture();
        EXPECT_FALSE(extension.HasTexture());
        EXPECT_TRUE(registry.Balanced());
        extension.ReleaseTexture(); // nothing left to release
        extension.SetTexturePath(NPath("d.tif"), false);
        extension.Clear();
        EXPECT_TRUE(registry.Balanced());
        // Left set on purpose of the final check: the destructor has to release this one.
        extension.SetTexturePath(NPath("e.tif"), false);
    }
    EXPECT_TRUE(registry.Balanced());
}
