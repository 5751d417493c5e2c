// Profile references: the three states, opening at most once, retained handles, the
// owner's answer before the library's, and comparison.
#include <gtest/gtest.h>

#include "libs/color/ColorSpaces.h"
#include "libs/color/NPromisedProfile.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/color/tests/ProfileOwner.h"

using colortest::CapturingHandler;
using colortest::CMMBalanced;
using colortest::Parse;
using colortest::PathOf;
using colortest::ProfileOwner;
using colortest::Text;

namespace {

class PromisedProfile : public CMMBalanced
{
};

} // namespace

// Without a name or path the space decides. The owner is asked for its working profile first, and
// the library is asked when there is no owner or the owner has none.
TEST_F(PromisedProfile, UnnamedAsksTheOwnerThenTheLibrary)
{
    NPromisedProfile none;
    EXPECT_TRUE(none.IsUnresolved());
    // 0xFFFF is the space of a reference for which none has been set.
    EXPECT_EQ(none.GetSpace(), 0xFFFF);
    // Space none: the library has no working profile; the next call asks again.
    EXPECT_EQ(none.GetHandle(false), nullptr);
    EXPECT_TRUE(none.IsUnresolved());

    ProfileOwner owner;
    owner.working[kSpaceRGB] = jovCMM_LoadProfileFromFile("@ProPhotoRGB");
    NPromisedProfile rgb(&owner);
    rgb.SetSpace(kSpaceRGB);
    ProfileHandle h = rgb.GetHandle(false);
    EXPECT_EQ(PathOf(h), "@ProPhotoRGB");
    // The second call returns the handle already held, which is why the owner has counted only one
    // question.
    EXPECT_EQ(rgb.GetHandle(false), h);
    EXPECT_EQ(owner.workingQuestions, 1);

    // This owner knows a working profile for RGB only, so for CMYK its null passes the question on
    // to the library.
    NPromisedProfile cmyk(&owner);
    cmyk.SetSpace(kSpaceCMYK);
    EXPECT_EQ(PathOf(cmyk.GetHandle(false)), "@EuroscaleCoated");
    EXPECT_EQ(cmyk.GetSpace(), kSpaceCMYK);
}

TEST_F(PromisedProfile, NamedOpensOnceAndHandsOutReferences)
{
    NPromisedProfile named(NString("@GRAY"), NPath(), nullptr);
    EXPECT_TRUE(named.IsUnresolved());
    NString name;
    // Before the profile is opened, the name is the text that was given; afterwards it is read
    // from the profile.
    named.GetName(name);
    EXPECT_EQ(name.GetStdString(), "@GRAY");
    // With true the caller gets a reference of its own and must close it, even though both calls
    // return the same handle. With false, as elsewhere in these tests, the handle is only borrowed
    // and must not be closed.
    ProfileHandle a = named.GetHandle(true);
    ProfileHandle b = named.GetHandle(true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(named.IsUnresolved());
    named.GetName(name);
    EXPECT_EQ(name.GetStdString(), "Generic Gray Profile");
    NString path;
    named.GetPath(path);
    EXPECT_EQ(path.GetStdString(), "@GRAY");
    EXPECT_EQ(named.GetSpace(), kSpaceGray);
    jovCMM_CloseProfile(&a);
    jovCMM_CloseProfile(&b);

    // A missing path with a good name opens by name.
    NPromisedProfile byName(NString("@sRGB"), NPath("/no/such/file.icc"), nullptr);
    EXPECT_EQ(PathOf(byName.GetHandle(false)), "@sRGB");
}

// A failure is not remembered. The reference stays unresolved and each request searches and
// reports again, hence two messages for two calls.
TEST_F(PromisedProfile, MissingProfileIsReportedEachTime)
{
    CapturingHandler handler;
    NPromisedProfile missing(NString("No Such Profile"), NPath("/no/such/file.icc"), nullptr);
    EXPECT_EQ(missing.GetHandle(true), nullptr);
    EXPECT_EQ(missing.GetHandle(false), nullptr);
    ASSERT_EQ(handler.messages.size(), 2u);
    EXPECT_EQ(handler.messages[0], "Profile '/no/such/file.icc' not found");
    EXPECT_TRUE(missing.IsUnresolved());
    // Load answers -1 on failure and 0 on success. With an empty path the message falls back to
    // the name.
    EXPECT_EQ(missing.Load(NString("Nope"), NPath()), -1);
    EXPECT_EQ(handler.messages.back(), "Profile 'Nope' not found");
    EXPECT_EQ(missing.Load(NString("@CIELAB"), NPath()), 0);
    EXPECT_FALSE(missing.IsUnresolved());
}

// Each reference takes its own hold on the handle, so the test still owns srgb and closes it after
// the inner block has destroyed them.
TEST_F(PromisedProfile, HandlesAreRetainedNotAdopted)
{
    ProfileHandle srgb = jovCMM_LoadProfileFromFile("@sRGB");
    {
        NPromisedProfile a(srgb, nullptr);
        NPromisedProfile b(nullptr);
        b.SetHandle(srgb);
        // Old and new handle are the same here. Closing the old one before retaining the new one
        // could end a profile whose last reference is the one held.
        b.SetHandle(b.GetHandle(false)); // the held handle itself
        NPromisedProfile c(a, nullptr);
        EXPECT_TRUE(c.Equals(a));
        // Gives up only c's own reference and leaves it without a profile, which the Assign below
        // depends on.
        c.ReplaceHandle(nullptr);
        EXPECT_TRUE(c.IsUnresolved());
        // Assigning from a reference without a handle closes the own one.
        b.Assign(c);
        EXPECT_TRUE(b.IsUnresolved());
        // A new name makes the open profile out of date, so it is dropped and the reference goes
        // back to waiting.
        a.SetNameAndPath(NString("x"), NPath("y"));
        EXPECT_TRUE(a.IsUnresolved());
    }
    jovCMM_CloseProfile(&srgb);
}

// Letter case matters here, unlike in profile records, where "X" and "x" are equal.
TEST_F(PromisedProfile, EqualsComparesNamesByteForByte)
{
    NPromisedProfile a(NString("Profile"), NPath("p.icc"), nullptr);
    NPromisedProfile b(NString("profile"), NPath("p.icc"), nullptr);
    NPromisedProfile c(NString("Profile"), NPath("p.icc"), nullptr);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_TRUE(a.Differs(b));
    EXPECT_TRUE(a.Equals(c));
    // The space takes part in the comparison even when name and path agree.
    c.SetSpace(kSpaceRGB);
    EXPECT_FALSE(a.Equals(c));
    // A resolved reference against an unresolved one compares by fields.
    NPromisedProfile resolved(NString("@sRGB"), NPath(), nullptr);
    resolved.GetHandle(false);
    NPromisedProfile empty;
    // Once the profile is open, the name it was requested by no longer counts: the reference
    // equals one that was never named.
    EXPECT_TRUE(resolved.Equals(empty));
    NPromisedProfile other(NString("@sRGB"), NPath(), nullptr);
    other.GetHandle(false);
    // With a handle on both sides, two separately opened @sRGB references are equal, while @gray
    // below is not.
    EXPECT_TRUE(resolved.Equals(other));
    NPromisedProfile gray(NString("@GRAY"), NPath(), nullptr);
    gray.GetHandle(false);
    EXPECT_FALSE(resolved.Equals(gray));
}
