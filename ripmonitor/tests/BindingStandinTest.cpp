// The binding against the stand-in libraries, which the build puts in this test
// program's folder, as it puts them beside the monitor.
#include "ripmonitor/RipLibraries.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <vector>

namespace {

// Asks the dynamic loader which shared object contains the address and returns that object's
// folder with symbolic links resolved. A null pointer, or an address in no loaded object, gives an
// empty string. The canonical form matters because the result is compared with the program folder
// in the same form; a build folder reached through a link would otherwise look like a different
// place.
QString FolderOfFunction(const void* function)
{
    Dl_info info{};
    if (!function || dladdr(function, &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
}

// Proves more than a successful bind: a library of the same name picked up from elsewhere on the
// loader's path would bind as well, but its functions would lie in another folder.
TEST(BindingStandins, BothLoadFromTheProgramFolderWithEveryFunction)
{
    QString error;
    // Fatal checks, because the rest of the test calls through the tables that these two bindings
    // fill.
    ASSERT_TRUE(BindRipEngine(error)) << error.toStdString();
    ASSERT_TRUE(BindUtilities(error)) << error.toStdString();
    EXPECT_TRUE(IsRipEngineLoaded());
    EXPECT_TRUE(IsUtilitiesLoaded());

    const QString programFolder = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    EXPECT_EQ(FolderOfFunction(reinterpret_cast<const void*>(RipEngine().jovRE_CreateJob)), programFolder);
    EXPECT_EQ(FolderOfFunction(reinterpret_cast<const void*>(Utilities().jovUT_CreateHotFolder)),
              programFolder);

    const RipEngineFunctions& re = RipEngine();
    // The list is written by hand, so a function added to the engine's table is checked here only
    // once it is added to the list too. The same holds for the utilities list below.
    const std::vector<const void*> engine = {
        reinterpret_cast<const void*>(re.jovRE_InitLibraryWithCache),
        reinterpret_cast<const void*>(re.jovRE_SetActiveThreads),
        reinterpret_cast<const void*>(re.jovRE_CreateJob),
        reinterpret_cast<const void*>(re.jovRE_SetProgressCB),
        reinterpret_cast<const void*>(re.jovRE_SetPageProgressCB),
        reinterpret_cast<const void*>(re.jovRE_ExportToDisk),
        reinterpret_cast<const void*>(re.jovRE_CloseJob),
        reinterpret_cast<const void*>(re.jovRE_Abort),
        reinterpret_cast<const void*>(re.jovRE_GetJobOutputFileName),
        reinterpret_cast<const void*>(re.jovRE_GetJobFormat),
        reinterpret_cast<const void*>(re.jovRE_PreviewToDiskEx),
        reinterpret_cast<const void*>(re.jovRE_DoneLibrary),
        reinterpret_cast<const void*>(re.jovRE_VersionLibrary),
        reinterpret_cast<const void*>(re.jovRE_InitLibrary),
        reinterpret_cast<const void*>(re.jovRE_GetImageInfo),
        reinterpret_cast<const void*>(re.jovRE_GetIsSupportedWriteEncoder),
        reinterpret_cast<const void*>(re.jovRE_GetJobInfo)};
    // The loop uses a non-fatal check, so one run reports all missing entries and not just the
    // first.
    for (const void* function : engine)
        EXPECT_NE(function, nullptr);
    const UtilitiesFunctions& ut = Utilities();
    for (const void* function : {reinterpret_cast<const void*>(ut.jovUT_CreateHotFolder),
                                 reinterpret_cast<const void*>(ut.jovUT_ActivateHotFolder),
                                 reinterpret_cast<const void*>(ut.jovUT_DisposeHotFolder),
                                 reinterpret_cast<const void*>(ut.jovUT_DeleteFileFromHotFolder),
                                 reinterpret_cast<const void*>(ut.jovUT_CreateLog),
                                 reinterpret_cast<const void*>(ut.jovUT_LogMessage),
                                 reinterpret_cast<const void*>(ut.jovUT_DeleteLog)})
        EXPECT_NE(function, nullptr);
    // A real call through the table: a non-null pointer alone would not show that the entry leads
    // to the right function.
    EXPECT_STREQ(re.jovRE_VersionLibrary(), "1.0.0 (Linux stand-in)");

    // A refused library leaves the binding in place.
    EXPECT_FALSE(BindRipEngineLibrary(QStringLiteral("jovRipEngineIncomplete"), error));
    EXPECT_TRUE(IsRipEngineLoaded());
    EXPECT_EQ(RipEngine().jovRE_CreateJob, re.jovRE_CreateJob);
}

TEST(BindingStandins, NonAsciiPathsCrossTheBoundaryBothWays)
{
    QString error;
    ASSERT_TRUE(BindRipEngine(error)) << error.toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The escapes are the UTF-8 bytes of two letters outside ASCII. A hex escape runs on until the
    // first character that is not a hex digit, so a following letter from a to f would be
    // swallowed by it.
    const QString jobPath = folder.filePath(QString::fromUtf8("Mu\xC3\x9F\xC3\x9C.xml"));
    QFile job(jobPath);
    ASSERT_TRUE(job.open(QIODevice::WriteOnly));
    job.write(
        "<Job outputEncoding=\"utf16le\" outputName=\"Pl\xC3\xA4tte.tif\" outputFolder=\"/d/\xC3\x9F\"/>");
    // Closing writes the buffered bytes to disk before the engine is given the path.
    job.close();

    // Kept in a variable because constData() points into the array and two calls use it. The
    // temporary made for the empty settings path lasts just until the end of its own call.
    const QByteArray encoded = ToEnginePath(jobPath);
    EXPECT_EQ(RipEngine().jovRE_GetJobFormat(encoded.constData()), 0);
    void* handle = RipEngine().jovRE_CreateJob(encoded.constData(), ToEnginePath(QString()).constData(), 0, 0,
                                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(handle, nullptr);
    // The buffers belong to the caller and start as empty strings. The job names no extension, so
    // that text is expected to be empty.
    char name[512] = "", outFolder[512] = "", extension[32] = "";
    EXPECT_EQ(RipEngine().jovRE_GetJobOutputFileName(handle, name, outFolder, extension), 0);
    EXPECT_EQ(FromEngineText(name, sizeof name), QString::fromUtf8("Pl\xC3\xA4tte.tif"));
    EXPECT_EQ(FromEngineText(outFolder, sizeof outFolder), QString::fromUtf8("/d/\xC3\x9F"));
    EXPECT_EQ(FromEngineText(extension, sizeof extension), QString());
    // The handle's address is passed, so that closing can also clear the caller's pointer.
    EXPECT_EQ(RipEngine().jovRE_CloseJob(&handle), 0);
    EXPECT_EQ(handle, nullptr);
}

// The order counts: the engine's own shutdown is called through the table, whose entry for
// jovRE_CreateJob is null after the release.
TEST(BindingStandins, ReleaseEmptiesTheEngineTable)
{
    QString error;
    ASSERT_TRUE(BindRipEngine(error)) << error.toStdString();
    RipEngine().jovRE_DoneLibrary();
    ReleaseRipEngine();
    EXPECT_FALSE(IsRipEngineLoaded());
    EXPECT_EQ(RipEngine().jovRE_CreateJob, nullptr);
    // Binding again shows that a release is not final, and it leaves the engine bound for other
    // tests in this process.
    ASSERT_TRUE(BindRipEngine(error)) << error.toStdString();
    EXPECT_TRUE(IsRipEngineLoaded());
}

} // namespace
