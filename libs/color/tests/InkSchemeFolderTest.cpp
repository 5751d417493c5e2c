// The ink-scheme folder over tests/data/schemes: which files load, lookups by name,
// reloading, an empty path and a folder link that leads back into the walk.
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/tests/ColorTestSupport.h"

#include <filesystem>
#include <set>
#include <string>

namespace {

const std::string kSchemes = std::string(TVRK_TEST_DATA) + "/schemes";

std::string Value(const NColorBaseXML& record, const char* key)
{
    NString out;
    return record.GetString(key, out) ? out.GetStdString() : std::string("<none>");
}

std::multiset<std::string> Names(const NInkSchemeFolder& folder)
{
    std::multiset<std::string> names;
    for (const auto& scheme : folder)
        names.insert(Value(*scheme, "Name"));
    return names;
}

} // namespace

TEST(InkSchemeFolderTest, LoadsEveryPrintSchemeFileBelowTheFolder)
{
    colortest::CapturingHandler quiet;
    NInkSchemeFolder folder{NString(kSchemes)};
    // Capital and small "xml" at any depth; not the text file, the broken file or the
    // document of another kind.
    EXPECT_EQ(Names(folder), (std::multiset<std::string>{"Alpha", "Beta", "Gamma", "Same", "same"}));
    EXPECT_EQ(folder.GetPath().GetStdString(), kSchemes);
    EXPECT_EQ(folder.FindByName(NString("ALPHA"))->GetInkCount(), 1);
    EXPECT_EQ(Value(*folder.FindByName(NString("gamma")), "Description"), "two folders down");
    EXPECT_EQ(folder.FindByName(NString("Delta")), nullptr);

    // Of two equal names (without regard to case) the one loaded first is found.
    const NInkScheme* first = nullptr;
    for (int i = 0; i < folder.GetCount() && first == nullptr; ++i)
        if (Value(*folder.GetAt(i), "Name") == "Same" || Value(*folder.GetAt(i), "Name") == "same")
            first = folder.GetAt(i);
    EXPECT_EQ(folder.FindByName(NString("SAME")), first);

    EXPECT_EQ(folder.GetAt(folder.GetCount()), nullptr);
    EXPECT_EQ(folder.GetAt(-1), nullptr);
    EXPECT_FALSE(folder.GetCopyAt(folder.GetCount()).HasRecord());
    EXPECT_EQ(Value(folder.GetCopyAt(0), "Name"), Value(*folder.GetAt(0), "Name"));
}

TEST(InkSchemeFolderTest, AddedSchemesComeAfterAndAReloadDropsThem)
{
    colortest::CapturingHandler quiet;
    NInkSchemeFolder folder{NString(kSchemes)};
    const int loaded = folder.GetCount();
    auto* added = new NInkScheme();
    added->SetCString("Name", "Beta");
    added->SetCString("Description", "added");
    folder.Add(added);
    folder.Add(nullptr);
    EXPECT_EQ(folder.GetCount(), loaded + 1);
    // The folder's own "Beta" stands before the added one.
    EXPECT_EQ(Value(*folder.FindByName(NString("beta")), "Description"), "small extension");

    folder.Load(NString(kSchemes));
    EXPECT_EQ(folder.GetCount(), loaded);

    folder.Clear();
    EXPECT_EQ(folder.GetCount(), 0);
    EXPECT_EQ(folder.GetPath().GetStdString(), kSchemes);

    folder.Load(NString(""));
    EXPECT_EQ(folder.GetCount(), 0);
    EXPECT_TRUE(folder.GetPath().IsEmpty());
    folder.Load(NString(kSchemes + "/no-such-folder"));
    EXPECT_EQ(folder.GetCount(), 0);

    NInkSchemeFolder empty;
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_TRUE(empty.GetPath().IsEmpty());
}

TEST(InkSchemeFolderTest, AFolderLinkBackIntoTheWalkIsNotFollowedAgain)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(colortest::TempRoot()) / "scheme-loop";
    fs::remove_all(root);
    fs::create_directories(root / "inner");
    fs::copy_file(kSchemes + "/beta.xml", root / "inner" / "beta.xml");
    fs::create_directory_symlink(root, root / "inner" / "back-to-root");
    fs::create_directory_symlink(root / "inner", root / "inner-again");
    colortest::CapturingHandler quiet;
    NInkSchemeFolder folder{NString(root.string())};
    EXPECT_EQ(folder.GetCount(), 1);
    fs::remove_all(root);
}
