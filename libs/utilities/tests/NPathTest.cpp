/*
 * Checks how a path is parsed, queried, edited in place, made relative and converted between
 * encodings, and where the special folders are found. Most tests are tables in which each row
 * builds its own NPath, makes one call and compares the resulting text, so rows can't affect each
 * other. The paths in those tables are handled purely as text; only the special folder test
 * creates files and changes the environment.
 */
#include "libs/utilities/NPath.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Gives the stored bytes without conversion, so an expected value has to be written in the
// encoding of the path being checked.
std::string Text(const NString& s)
{
    return s.GetStdString();
}

} // namespace

TEST(NPath, TextIsKeptUntilAPathOperationTouchesIt)
{
    NPath p("/data//x.txt");
    EXPECT_EQ(Text(p), "/data//x.txt");
    // The former file name becomes the last directory, and the doubled separator disappears
    // because the path is now built from its parts.
    p.MakeDirectory();
    EXPECT_EQ(Text(p), "/data/x.txt/");
    // Windows-style input is recognised by its backslashes and printed natively.
    NPath w("C:\\data\\x.txt");
    EXPECT_EQ(Text(w.GetFileName()), "x.txt");
    EXPECT_EQ(Text(w.GetDevice()), "C");
}

TEST(NPath, ComponentQueries)
{
    // Depth counts directories and leaves out the file name, so /a/b/archive.tar.gz has depth 2.
    // The extension starts after the last dot, and a trailing separator means that there is no
    // file name at all.
    struct Case
    {
        const char* path;
        const char* fileName;
        const char* baseName;
        const char* extension;
        int depth;
    } cases[] = {
        {"/a/b/archive.tar.gz", "archive.tar.gz", "archive.tar", "gz", 2},
        {"/a/README", "README", "README", "", 1},
        {"/a/b/", "", "", "", 2},
        {"rel/x.tif", "x.tif", "x", "tif", 1},
    };
    for (const auto& c : cases) {
        NPath p(c.path);
        EXPECT_EQ(Text(p.GetFileName()), c.fileName) << c.path;
        EXPECT_EQ(Text(p.GetBaseName()), c.baseName) << c.path;
        EXPECT_EQ(Text(p.GetExtension()), c.extension) << c.path;
        EXPECT_EQ(p.GetDepth(), c.depth) << c.path;
    }
    NPath p("/a/b/c.txt");
    EXPECT_EQ(Text(p.GetDirectory(0)), "a");
    EXPECT_EQ(Text(p[1]), "b");
    // An index equal to the depth gives the file name. The depth is 2 here, so the index 5 below
    // is out of range and throws.
    EXPECT_EQ(Text(p.GetDirectory(p.GetDepth())), "c.txt");
    EXPECT_THROW(p.GetDirectory(5), Poco::Exception);
    EXPECT_TRUE(p.IsAbsolute());
    EXPECT_TRUE(p.IsFile());
    // The trailing separator alone decides this; nothing is looked up on disk.
    EXPECT_FALSE(NPath("x/").IsFile());
    EXPECT_EQ(Text(p.GetParent()), "/a/b/");
}

TEST(NPath, ChangesInPlace)
{
    // Pushing and popping work on the directories and keep the file name: pushing c onto /a/b
    // gives /a/c/b, and popping /a/b/c gives /a/c. Append joins even a path with a leading slash,
    // whereas Resolve lets an absolute path replace the whole. An empty extension also removes the
    // dot.
    struct Case
    {
        const char* start;
        std::string (*change)(NPath&);
        const char* expected;
    } cases[] = {
        {"/a/b.txt", [](NPath& p) { return Text(p.SetExtension("")); }, "/a/b"},
        {"/a/b.txt", [](NPath& p) { return Text(p.SetExtension("tif")); }, "/a/b.tif"},
        {"/a/b.txt", [](NPath& p) { return Text(p.SetBaseName("c")); }, "/a/c.txt"},
        {"/a/b.txt", [](NPath& p) { return Text(p.SetFileName("z")); }, "/a/z"},
        {"/a/", [](NPath& p) { return Text(p.Append("/other/x/y.png")); }, "/a/other/x/y.png"},
        {"/a/b", [](NPath& p) { return Text(p.PushDirectory("c")); }, "/a/c/b"},
        {"/a/b/c", [](NPath& p) { return Text(p.PopDirectory()); }, "/a/c"},
        {"/a/b/c.txt", [](NPath& p) { return Text(p.MakeParent()); }, "/a/b/"},
        {"/a/b/", [](NPath& p) { return Text(p.MakeFile()); }, "/a/b"},
        {"/a/b/", [](NPath& p) { return Text(p.Resolve("c/d.txt")); }, "/a/b/c/d.txt"},
        {"/a/b/", [](NPath& p) { return Text(p.Resolve("/x/y")); }, "/x/y"},
        {"x/y", [](NPath& p) { return Text(p.MakeAbsolute("/base/")); }, "/base/x/y"},
        {"/a/b", [](NPath& p) { return Text(p.ParseDirectory("/q/r")); }, "/q/r/"},
        {"/a/b", [](NPath& p) { return Text(p.ConvertStyle(NPath::kStyleWindows)); }, "\\a\\b"},
    };
    for (const auto& c : cases) {
        NPath p(c.start);
        EXPECT_EQ(c.change(p), c.expected) << c.start << " -> " << c.expected;
    }
}

TEST(NPath, MakeRelativeTo)
{
    // Shared leading directories are dropped, and each directory left in the base becomes one
    // "..". For /proj/img/tile.tif against /proj/data/ the shared part is proj, data turns into
    // "..", and img/tile.tif follows. Equal directories give empty text.
    struct Case
    {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"/proj/img/tile.tif", "/proj/data/", "../img/tile.tif"},
        {"/proj/img/tile.tif", "/proj/data/list.xml", "../img/tile.tif"}, // a base file counts as its folder
        {"/a/b/", "/a/b/", ""},
        {"/a/b/x.txt", "/a/b/", "x.txt"},
        {"/a/b/c/d.txt", "/a/", "b/c/d.txt"},
        {"C:\\img\\t.tif", "D:\\img\\", "C:\\img\\t.tif"}, // another drive: unchanged
        {"c:\\img\\t.tif", "C:\\img\\", "c:\\img\\t.tif"}, // devices compare exactly
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(NPath(c.path).MakeRelativeTo(c.base)), c.expected) << c.path << " vs " << c.base;
}

TEST(NPath, StripMatchingTail)
{
    // The directories data and img end both paths, so they are removed and /root/proj/ is left.
    EXPECT_EQ(Text(NPath("/root/proj/data/img/").StripMatchingTail("/other/data/img/")), "/root/proj/");
    // Each ".." removes one directory, here img and data, and the file name goes too.
    EXPECT_EQ(Text(NPath("/root/proj/data/img/x.tif").StripMatchingTail("../../")), "/root/proj/");
    EXPECT_EQ(Text(NPath("/a/b/").StripMatchingTail("/c/d/")), "/a/b/");
}

TEST(NPath, HasValidFileName)
{
    // The query also repairs: it returns false and replaces each refused character with an
    // underscore in the path itself. Calling it a second time would therefore see the changed
    // name.
    NPath bad("/out/a:b?.tif");
    EXPECT_FALSE(bad.HasValidFileName());
    EXPECT_EQ(Text(bad), "/out/a_b_.tif");
    NPath good("/out/ab.tif");
    EXPECT_TRUE(good.HasValidFileName());
    EXPECT_EQ(Text(good), "/out/ab.tif");
    NPath bang("/out/wow!.tif");
    EXPECT_FALSE(bang.HasValidFileName());
    EXPECT_EQ(Text(bang), "/out/wow_.tif");
}

TEST(NPath, ResultEncodings)
{
    NPath latin(std::string("/data/"), NString::kEncodingLatin1);
    // Joining keeps both texts intact by moving the result to UTF-8. Setting an extension, below,
    // works the other way round and keeps the encoding of the path.
    latin.Append(NString(std::string("caf\xC3\xA9.txt"), NString::kEncodingUTF8));
    EXPECT_EQ(latin.GetEncoding(), NString::kEncodingUTF8); // the larger code wins
    EXPECT_EQ(Text(latin), "/data/caf\xC3\xA9.txt");

    NPath latinFile(std::string("/data/x.txt"), NString::kEncodingLatin1);
    latinFile.SetExtension(NString(std::string("\xC3\xA9"), NString::kEncodingUTF8));
    EXPECT_EQ(latinFile.GetEncoding(), NString::kEncodingLatin1); // converted into this path's encoding
    // The two UTF-8 bytes C3 A9 have become the single Latin-1 byte E9.
    EXPECT_EQ(Text(latinFile), "/data/x.\xE9");

    // Comparison is sensitive to case, and a trailing separator makes a different path.
    EXPECT_FALSE(NPath("/A/").Equals(NPath("/a/")));
    EXPECT_FALSE(NPath("/a").Equals(NPath("/a/")));
}

TEST(NPath, FolderAndNameConstructor)
{
    // A separator is added only if the folder lacks one, and the name may bring its own
    // subfolders.
    EXPECT_EQ(Text(NPath(NString("/tmp/x"), "y.txt")), "/tmp/x/y.txt");
    EXPECT_EQ(Text(NPath(NString("/tmp/x/"), "sub/y.txt")), "/tmp/x/sub/y.txt");
}

TEST(NPath, SpecialFoldersFollowXdg)
{
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("npath-home-" + std::to_string(getpid()));
    std::filesystem::create_directories(home / "cfg");
    {
        // Only the desktop is listed in this file, so the documents folder has to fall back to
        // Documents under HOME. The file is closed before the first query so that its text is on
        // disk.
        FILE* f = std::fopen((home / "cfg" / "user-dirs.dirs").c_str(), "w");
        std::fputs("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", f);
        std::fclose(f);
    }
    // These values stay set for the rest of the process, so a test added after this one must set
    // its own.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "cfg").c_str(), 1);
    EXPECT_EQ(Text(NPath::GetAppDataFolder()), (home / "cfg").string() + "/");
    EXPECT_EQ(Text(NPath::GetPreferencesFolder()), Text(NPath::GetAppDataFolder()));
    EXPECT_EQ(Text(NPath::GetDesktopFolder()), (home / "Schreibtisch").string() + "/");
    EXPECT_EQ(Text(NPath::GetDocumentsFolder()), (home / "Documents").string() + "/");
    EXPECT_EQ(NPath::GetSeparator(), '/');
    EXPECT_EQ(NPath::GetPathListSeparator(), ':');
    std::filesystem::remove_all(home);
}
