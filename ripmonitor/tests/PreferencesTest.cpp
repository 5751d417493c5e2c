/*
 * Checks the preferences dialog together with the XML file behind it. The tests put a file in
 * place or leave it absent, build a dialog that shows its values, work the child widgets by object
 * name, and press Ok or Cancel. The outcome is then read back as raw bytes or through a fresh
 * QRmPreferences, where Load must come before ReadValues. A file has to be written before the
 * dialog is constructed, since the tests expect its values to be shown at once.
 */
#include "ripmonitor/tests/PrivateHome.h"

#include "ripmonitor/QPreferencesDlg.h"
#include "ripmonitor/QRmPreferences.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// A missing file and an empty one both give an empty array, so a comparison with non-empty text
// fails for either.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A short write counts as failure. The QFile destructor closes the file on return, so the bytes
// are there for the dialog to read.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The dialog with its folder chooser replaced by a fixed answer.
class ScriptedPreferencesDlg : public QPreferencesDlg
{
public:
    QString answer;
    int asked = 0;

protected:
    // Stands in for the modal chooser, which would block the test. An empty answer means the
    // chooser was dismissed.
    QString ChooseFolder() override
    {
        ++asked;
        return answer;
    }
};

class Preferences : public ::testing::Test
{
protected:
    // The path is worked out after the home member exists. The folder is not created here, which
    // lets a test leave it out to make saving fail.
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
        file = QRmPreferences::PreferencesFile();
    }

    // The folders start-up makes for the file.
    void MakeFolder() { ASSERT_TRUE(QDir().mkpath(file.absolutePath())); }

    // These lookups give null when no child has that object name and type, and the tests
    // dereference the result directly, so renaming a widget in the dialog means changing the name
    // here.
    static QSpinBox* Spin(QDialog& dlg, const char* name) { return dlg.findChild<QSpinBox*>(name); }
    static QCheckBox* Check(QDialog& dlg) { return dlg.findChild<QCheckBox*>("hotfolderCheckBox"); }
    static QLineEdit* Line(QDialog& dlg) { return dlg.findChild<QLineEdit*>("hotFolderlineEdit"); }
    static void Press(QDialog& dlg, QDialogButtonBox::StandardButton which)
    {
        // click() runs the connected slots before it returns, so the result and the saved file can
        // be checked on the next line without exec().
        dlg.findChild<QDialogButtonBox*>("buttonBox")->button(which)->click();
    }

    PrivateHome home;
    QFileInfo file;
};

TEST_F(Preferences, FileLivesUnderTheApplicationsFolderInHome)
{
    EXPECT_EQ(file.absoluteFilePath(), home.Home() + "/jovRipMonitor/Preferences/jovRipMonitor.xml");
}

TEST_F(Preferences, DialogDefaultsWithoutAFileAndOkWritesThem)
{
    MakeFolder();
    QPreferencesDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Preferences");
    EXPECT_EQ(Spin(dlg, "spin_cpu_ctrl")->value(), 2);
    EXPECT_EQ(Spin(dlg, "spin_memory_ctrl")->value(), 256);
    EXPECT_FALSE(Check(dlg)->isChecked());
    EXPECT_FALSE(Line(dlg)->isEnabled());
    EXPECT_EQ(Line(dlg)->text(), QDir::currentPath());

    Press(dlg, QDialogButtonBox::Ok);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Compared byte for byte, so element order, the one-space indent and the final newline are all
    // part of the expected format.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<Preferences>\n"
                                " <Cpu>2</Cpu>\n"
                                " <MaxMemory>256</MaxMemory>\n"
                                " <HotFolder>" +
                                QDir::currentPath().toUtf8() +
                                "</HotFolder>\n"
                                " <HotFolderActive>false</HotFolderActive>\n"
                                "</Preferences>\n";
    EXPECT_EQ(ReadAll(file.absoluteFilePath()), expected);
}

TEST_F(Preferences, SpinBoxRanges)
{
    QPreferencesDlg dlg;
    EXPECT_EQ(Spin(dlg, "spin_cpu_ctrl")->minimum(), 0);
    EXPECT_EQ(Spin(dlg, "spin_cpu_ctrl")->maximum(), 99);
    EXPECT_EQ(Spin(dlg, "spin_memory_ctrl")->minimum(), 0);
    EXPECT_EQ(Spin(dlg, "spin_memory_ctrl")->maximum(), 9999);
}

// Follows out-of-range and oddly written input through a full round trip. The root name is
// arbitrary, element names and TRUE match in any letter case, and the unknown element is skipped.
// MaxMemory 12000 exceeds the spin box maximum of 9999, so 9999 is shown and then saved.
TEST_F(Preferences, FileValuesAreShownClampedAndSavedAsShown)
{
    MakeFolder();
    const QString folder = home.Scratch("hot");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteAll(file.absoluteFilePath(), "<?xml version=\"1.0\"?>\n<anything><cpu>7</cpu>"
                                                  "<MAXMEMORY>12000</MAXMEMORY><Other>x</Other><HotFolder>" +
                                                      folder.toUtf8() +
                                                      "</HotFolder><HotFolderActive>TRUE</HotFolderActive>"
                                                      "</anything>"));
    QPreferencesDlg dlg;
    EXPECT_EQ(Spin(dlg, "spin_cpu_ctrl")->value(), 7);
    EXPECT_EQ(Spin(dlg, "spin_memory_ctrl")->value(), 9999);
    EXPECT_TRUE(Check(dlg)->isChecked());
    EXPECT_TRUE(Line(dlg)->isEnabled());
    EXPECT_EQ(Line(dlg)->text(), folder);

    // Unticking the box disables the folder line but does not discard the folder, which is still
    // saved below.
    Check(dlg)->setChecked(false);
    EXPECT_FALSE(Line(dlg)->isEnabled());
    Press(dlg, QDialogButtonBox::Ok);

    QRmPreferences saved;
    ASSERT_EQ(saved.Load(file), 0);
    ASSERT_EQ(saved.ReadValues(), 0);
    EXPECT_EQ(saved.GetCpu(), 7);
    EXPECT_EQ(saved.GetMaxMemory(), 9999);
    EXPECT_FALSE(saved.IsHotFolderActive());
    EXPECT_EQ(saved.GetHotFolder().absolutePath(), folder);
}

TEST_F(Preferences, TypedFolderTextIsIgnoredChosenFolderIsSaved)
{
    MakeFolder();
    const QString chosen = home.Scratch("chosen");
    ASSERT_TRUE(QDir().mkpath(chosen));
    ScriptedPreferencesDlg dlg;
    // The box is ticked first because the line is disabled while it is unticked, and a disabled
    // line takes no key presses.
    Check(dlg)->setChecked(true);

    dlg.answer = chosen;
    dlg.findChild<QPushButton*>("hotFolderPushButton")->click();
    EXPECT_EQ(dlg.asked, 1);
    EXPECT_EQ(Line(dlg)->text(), chosen);

    dlg.answer.clear(); // the user closes the chooser: nothing changes
    dlg.findChild<QPushButton*>("hotFolderPushButton")->click();
    EXPECT_EQ(Line(dlg)->text(), chosen);

    // The line now shows text that differs from the chosen folder, so the saved value reveals
    // which of the two the dialog uses.
    Line(dlg)->clear();
    QTest::keyClicks(Line(dlg), "/typed/by/hand");
    EXPECT_EQ(Line(dlg)->text(), "/typed/by/hand");
    Press(dlg, QDialogButtonBox::Ok);

    QRmPreferences saved;
    ASSERT_EQ(saved.Load(file), 0);
    ASSERT_EQ(saved.ReadValues(), 0);
    EXPECT_EQ(saved.GetHotFolder().absolutePath(), chosen);
    EXPECT_TRUE(saved.IsHotFolderActive());
}

TEST_F(Preferences, CancelSavesNothing)
{
    MakeFolder();
    QPreferencesDlg dlg;
    Spin(dlg, "spin_cpu_ctrl")->setValue(9);
    Press(dlg, QDialogButtonBox::Cancel);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // With no file beforehand, its absence proves that Cancel wrote nothing, not even the
    // defaults.
    EXPECT_FALSE(QFileInfo::exists(file.absoluteFilePath()));
}

TEST_F(Preferences, FailedSaveStillClosesAsAccepted)
{
    // No Preferences folder: the file cannot be written.
    QPreferencesDlg dlg;
    // Shown first so that the later visibility check means something: a dialog never shown would
    // be invisible anyway.
    dlg.show();
    Press(dlg, QDialogButtonBox::Ok);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(QFileInfo::exists(file.absoluteFilePath()));
}

TEST_F(Preferences, ReadingRules)
{
    MakeFolder();
    QRmPreferences prefs;
    // Must run before the loop below writes the file. After the failed Load the same object has no
    // document, so ReadValues fails too.
    EXPECT_EQ(prefs.Load(file), -1) << "no file";
    EXPECT_EQ(prefs.ReadValues(), -1) << "empty document";

    struct Case
    {
        const char* name;
        QByteArray text;
        int load, read, cpu, memory;
        bool active;
    };
    // Reading stops with -1 at a comment but keeps earlier values: in the second case Cpu is
    // already 5, while MaxMemory 9 is never reached and stays 0. Text that is no number gives 0
    // without an error, and "yes" does not count as true.
    const Case cases[] = {
        {"comment first", "<P><!-- c --><Cpu>5</Cpu></P>", 0, -1, 0, 0, false},
        {"comment later keeps what was read", "<P><Cpu>5</Cpu><!-- c --><MaxMemory>9</MaxMemory></P>", 0, -1,
         5, 0, false},
        {"no children", "<P/>", 0, -1, 0, 0, false},
        {"no number reads 0",
         "<P><Cpu>many</Cpu><MaxMemory>64</MaxMemory><HotFolderActive>yes</HotFolderActive></P>", 0, 0, 0, 64,
         false},
        {"not xml", "<P><Cpu>", -1, -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteAll(file.absoluteFilePath(), c.text));
        // A new object for each case keeps values read in one case from showing up in the next.
        QRmPreferences p;
        EXPECT_EQ(p.Load(file), c.load);
        EXPECT_EQ(p.ReadValues(), c.read);
        EXPECT_EQ(p.GetCpu(), c.cpu);
        EXPECT_EQ(p.GetMaxMemory(), c.memory);
        EXPECT_EQ(p.IsHotFolderActive(), c.active);
    }
}

} // namespace
