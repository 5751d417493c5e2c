/*
 * Checks how a program is found from an environment list: the list becomes a map with upper-case
 * names, its PATH is split at semicolons, and the parts are tried in order for the program. The
 * lookup tests use real files, made in a scratch folder or in /tmp.
 */
#include "ripmonitor/tests/PrivateHome.h"

#include "ripmonitor/ProgramLookup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace {

bool Touch(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

} // namespace

TEST(ProgramLookup, EnvironmentFromListUpperCasesNamesAndKeepsTheLastEntry)
{
    // Names are cut at the first equals sign, so X keeps "a=b" and "=value" gets an empty name; an
    // entry without one is dropped.
    const EnvironmentMap env = EnvironmentFromList(
        {"Path=C:\\a;C:\\b", "noequals", "home=/h", "HOME=/other", "EMPTY=", "X=a=b", "=value"});
    EXPECT_EQ(env.value("PATH"), "C:\\a;C:\\b");
    EXPECT_EQ(env.value("HOME"), "/other");
    EXPECT_TRUE(env.contains("EMPTY"));
    EXPECT_EQ(env.value("X"), "a=b");
    EXPECT_FALSE(env.contains("NOEQUALS"));
    EXPECT_EQ(env.value(""), "value");
    EXPECT_FALSE(env.contains("Path"));
}

TEST(ProgramLookup, SearchPathListSplitsAtSemicolonsKeepingEmptyParts)
{
    EXPECT_EQ(SearchPathList(EnvironmentFromList({"PATH=a;;b;"})), QStringList({"a", "", "b", ""}));
    // With no PATH the text to split is empty, which still gives one empty part.
    EXPECT_EQ(SearchPathList(EnvironmentMap()), QStringList({""}));
    // A Linux PATH is one entry to this lookup.
    EXPECT_EQ(SearchPathList(EnvironmentFromList({"PATH=/usr/bin:/bin"})), QStringList({"/usr/bin:/bin"}));
}

TEST(ProgramLookup, FindProgramInPath)
{
    PrivateHome home;
    ASSERT_TRUE(home.IsValid());
    const QString first = home.Scratch("first");
    const QString second = home.Scratch("second");
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(QDir().mkpath(second));
    ASSERT_TRUE(Touch(second + "/explorer.exe"));
    ASSERT_TRUE(Touch(second + "/tool.EXE.exe"));
    // A decoy in the earlier folder: taken as it stands, "tool.EXE" would be found here before the
    // tool.EXE.exe in second.
    ASSERT_TRUE(Touch(first + "/tool.EXE"));
    const QString explorer = QDir(second).absoluteFilePath("explorer.exe");

    struct Case
    {
        QString path;
        QString program;
        QString expected;
    };
    const Case cases[] = {
        {first + ";" + second, "explorer", explorer},
        {first + ";" + second, "explorer.exe", explorer},
        {first + ";;" + second, "explorer", explorer},
        {first, "explorer", ""},
        // Upper-case EXE is no ending: ".exe" is appended.
        {first + ";" + second, "tool.EXE", QDir(second).absoluteFilePath("tool.EXE.exe")},
        {first + ";" + second, "", ""},
        // An absolute path of an existing file is taken as given, also without ".exe".
        {"", first + "/tool.EXE", first + "/tool.EXE"},
        {"", first + "/missing", ""},
    };
    // The variable is given as "Path", so the cases also rely on names being upper-cased.
    for (const Case& c : cases)
        EXPECT_EQ(FindProgramInPath(EnvironmentFromList({"Path=" + c.path}), c.program), c.expected)
            << c.path.toStdString() << " / " << c.program.toStdString();
}

TEST(ProgramLookup, EmptyPathPartMakesARootCandidate)
{
    // For an empty part the candidate is "/" followed by the name.
    QTemporaryFile file(QStringLiteral("/tmp/lookup-XXXXXX.exe"));
    ASSERT_TRUE(file.open());
    const QString name = file.fileName().mid(1); // "tmp/lookup-....exe"
    // chopped(4) takes off ".exe", so the lookup has to build "/" + "tmp/lookup-..." + ".exe" from
    // an empty part to reach the file.
    EXPECT_EQ(FindProgramInPath(EnvironmentFromList({"PATH=;"}), name.chopped(4)), file.fileName());
    EXPECT_EQ(FindProgramInPath(EnvironmentFromList({"PATH=/nowhere"}), name.chopped(4)), "");
}
