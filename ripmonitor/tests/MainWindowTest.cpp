/*
 * Drives the monitor's window through its actions, slots and events, and checks the outcome in the
 * queue's model, in widgets found by object name, and in a log of library calls. The fixture
 * prepares a private home, the libraries and the log before a test calls Open. Preferences and a
 * saved queue must be written before that, because the window takes them up while it is
 * constructed. Tests that expect a modal box create a ModalAnswer first, since the call that shows
 * the box does not return until it is closed. Most log checks note the log's length first and look
 * at later lines alone.
 */
#include "ripmonitor/tests/ModalAnswer.h"
#include "ripmonitor/tests/PrivateHome.h"
#include "ripmonitor/tests/StandIn.h"

#include "ripmonitor/QNAboutDlg.h"
#include "ripmonitor/QNExplorerLauncher.h"
#include "ripmonitor/QNQueue.h"
#include "ripmonitor/QPreferencesDlg.h"
#include "ripmonitor/QPreviewThread.h"
#include "ripmonitor/QRipMonitorWorker.h"
#include "ripmonitor/QRmPreferences.h"
#include "ripmonitor/RipLibraries.h"
#include "ripmonitor/jovRipMonitorMainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QUrl>

namespace {

// A file that cannot be opened reads as empty, so asking for log lines before the first logged
// call gives an empty list and no failure.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The preferences dialog with its folder chooser answering a fixed folder.
class ScriptedPreferencesDlg : public QPreferencesDlg
{
public:
    ScriptedPreferencesDlg(QWidget* parent, QString folder)
        : QPreferencesDlg(parent), m_folder(std::move(folder))
    {
    }

protected:
    QString ChooseFolder() override { return m_folder; }

private:
    QString m_folder;
};

// Overrides the window's dialog factory, so the Preferences action runs its normal course but with
// a folder chooser that needs no user.
class TestWindow : public jovRipMonitorMainWindow
{
public:
    using jovRipMonitorMainWindow::jovRipMonitorMainWindow;
    // Read at the moment the dialog is created, so a test sets it before triggering the
    // Preferences action.
    QString chosenFolder;

protected:
    QPreferencesDlg* CreatePreferencesDialog() override
    {
        return new ScriptedPreferencesDlg(this, chosenFolder);
    }
};

// Records the explorer parameters instead of starting anything.
class FakeLauncher : public QNExplorerLauncher
{
public:
    // The list is the test's own, held by reference so that the test can read it after the
    // launcher has been handed over to the window. `found` is the fixed answer of Launch; false
    // plays a desktop without an explorer.
    explicit FakeLauncher(QStringList& parameters, bool found) : m_parameters(parameters), m_found(found) {}
    bool Launch(const QString& parameter) override
    {
        m_parameters << parameter;
        return m_found;
    }

private:
    QStringList& m_parameters;
    bool m_found;
};

class MainWindow : public ::testing::Test
{
protected:
    // A fatal failure in here makes the test framework skip the test body, so the tests can rely
    // on a valid home and bound libraries.
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
        ASSERT_TRUE(BindStandInEngine());
        QString error;
        // The binding is process-wide and outlasts a single test, so the utilities are bound only
        // when no earlier test has done it.
        ASSERT_TRUE(IsUtilitiesLoaded() || BindUtilities(error)) << error.toStdString();
        log = home.Scratch("calls.log");
        // Set before a window exists, because constructing one already makes hot-folder calls that
        // tests look for in the log.
        qputenv("JOVRE_STANDIN_LOG", QFile::encodeName(log));
        qputenv("JOVUT_STANDIN_POLL_MS", "40");
        jobs = home.Scratch("jobs");
        ASSERT_TRUE(QDir().mkpath(jobs));
    }

    void TearDown() override
    {
        // The window goes first, while the log is still set: its destruction pauses and disposes
        // of the hot folder, and those calls belong in this test's log.
        window.reset();
        qunsetenv("JOVRE_STANDIN_LOG");
        qunsetenv("JOVUT_STANDIN_POLL_MS");
    }

    // Showing the window matters for the checks: a child widget counts as visible only while its
    // window is shown.
    void Open(bool cleanStart)
    {
        // The new window is built before the assignment lets go of an old one. A test that opens
        // twice therefore resets `window` in between, so that two windows never share the one hot
        // folder.
        window = std::make_unique<TestWindow>(cleanStart);
        window->show();
    }

    // Goes through the program's own preferences class, so the tests need not know the file's
    // format. It has to run before Open to have an effect on the window.
    void WritePreferences(const QString& hotFolder, bool active)
    {
        const QFileInfo file = QRmPreferences::PreferencesFile();
        ASSERT_TRUE(QDir().mkpath(file.absolutePath()));
        QRmPreferences preferences;
        preferences.SetHotFolder(QDir(hotFolder));
        preferences.SetHotFolderActive(active);
        ASSERT_EQ(preferences.Save(file), 0);
    }

    // Uses a non-fatal check because the fatal ones work only in functions returning void. The
    // attributes go into the job file and steer the run, for example its number of steps and the
    // delay of each.
    QString Job(const QString& name, const QString& attributes = QString())
    {
        const QString path = QDir(jobs).filePath(name);
        EXPECT_TRUE(WriteJob(path, attributes));
        return path;
    }

    // The newline that ends the last line would otherwise add an empty entry. With "a\nb\n" the
    // list has two lines, and its size, 2, is the index of the next line to be logged.
    QStringList LogLines() const { return QString::fromUtf8(ReadAll(log)).split('\n', Qt::SkipEmptyParts); }
    // The hot-folder calls of the log from line `from` on, as "function active" words.
    QStringList HotFolderCalls(int from) const
    {
        // Keeps the order of the calls and leaves out lines of other functions, so a test can
        // compare the whole sequence at once. From a create line the text between folder=" and the
        // next quote is taken: folder="/h/hot" becomes "create /h/hot".
        QStringList calls;
        const QStringList lines = LogLines();
        for (int i = from; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            if (line.startsWith("jovUT_ActivateHotFolder"))
                calls << (line.contains("active=1") ? "activate 1" : "activate 0");
            else if (line.startsWith("jovUT_DisposeHotFolder"))
                calls << "dispose";
            else if (line.startsWith("jovUT_CreateHotFolder"))
                calls << "create " + line.section("folder=\"", 1).section('"', 0, 0);
        }
        return calls;
    }

    QStandardItemModel* Model() const { return window->GetQueue()->GetModel(); }
    QString Cell(int row, int column) const
    {
        // The model returns null for a cell that was never filled; it reads as an empty string
        // here, the same as a cell with empty text.
        const QStandardItem* item = Model()->item(row, column);
        return item ? item->data(Qt::DisplayRole).toString() : QString();
    }
    // The lookups go by object name. A widget or action renamed in the form gives null here, and
    // the tests use the result without checking it.
    QTreeView* Tree() const { return window->findChild<QTreeView*>("queue_tree_ctrl"); }
    QAction* Action(const char* name) const { return window->findChild<QAction*>(name); }
    QString StatusText() const { return window->findChild<QLabel*>("queue_status_ctrl")->text(); }

    // Writes the state straight into the model without the queue's doing, so tests use it on an
    // inactive queue, where no run changes the cell again.
    void SetState(int row, const QString& state) { Model()->item(row, QNQueue::ColumnState)->setText(state); }
    void Select(std::initializer_list<int> rows, int current)
    {
        // One change of the selection, as a click makes it.
        QItemSelectionModel* selection = Tree()->selectionModel();
        // NoUpdate moves the current row without touching the selection, so the window sees one
        // selection change, with the current row already in place.
        selection->setCurrentIndex(Model()->index(current, QNQueue::ColumnState),
                                   QItemSelectionModel::NoUpdate);
        QItemSelection rowsToSelect;
        for (int row : rows)
            rowsToSelect.select(Model()->index(row, 0), Model()->index(row, 0));
        // The ranges cover just column 0; the Rows flag widens them to whole rows, and
        // ClearAndSelect drops the former selection in the same step.
        selection->select(rowsToSelect, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // Runs the event loop while it waits, so signals queued by the worker and preview threads are
    // delivered. The time is an upper limit: the wait ends as soon as the condition holds, and
    // false means that it never did.
    static bool WaitFor(const std::function<bool()>& condition, int ms = 20000)
    {
        return QTest::qWaitFor(condition, ms);
    }

    PrivateHome home;
    QString log;
    QString jobs;
    // Declared last, so it is destroyed before the home and paths it works in, even if TearDown
    // did not reset it.
    std::unique_ptr<TestWindow> window;
};

} // namespace

TEST_F(MainWindow, ConstructionAfterACleanStartRunsTheQueue)
{
    Open(true);
    EXPECT_TRUE(window->GetQueue()->IsActive());
    // Start and Stop mirror the queue's state: exactly one of them is enabled.
    EXPECT_FALSE(Action("actionStart")->isEnabled());
    EXPECT_TRUE(Action("actionStop")->isEnabled());
    EXPECT_EQ(StatusText(), "Queue is active");
    EXPECT_EQ(window->objectName(), "jovRipMonitorMainWindowClass");
    EXPECT_TRUE(window->acceptDrops());
    EXPECT_FALSE(window->findChild<QProgressBar*>("rip_progress_ctrl")->isVisible());
    QTreeView* tree = Tree();
    // This list and the next cover columns 0 to 10 once each, so a column moved from hidden to
    // shown must change both.
    for (int column : {0, 2, 6, 7, 8, 9, 10})
        EXPECT_TRUE(tree->isColumnHidden(column)) << column;
    for (int column : {1, 3, 4, 5})
        EXPECT_FALSE(tree->isColumnHidden(column)) << column;
    EXPECT_EQ(tree->columnWidth(3), 280);
    // No preferences file: the hot folder is the current folder and stays paused.
    EXPECT_EQ(HotFolderCalls(0), QStringList({"create " + QDir::currentPath(), "activate 0"}));
}

TEST_F(MainWindow, ConstructionAfterACrashListsTheJobsAndWaits)
{
    const QString done = Job("done.xml");
    const QString next = Job("next.xml");
    // The queue file is written by hand, so this test also pins the format that a start must be
    // able to read. One finished and one waiting job show that neither kind is dropped.
    QFile queueFile(QNQueue::QueueFilePath());
    ASSERT_TRUE(queueFile.open(QIODevice::WriteOnly));
    queueFile.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Queue>\n<Job Id = \"4\">\n<JobFileName>" +
                    done.toUtf8() +
                    "</JobFileName>\n<Status>Completed</Status>\n</Job>\n<Job Id = \"5\">\n"
                    "<JobFileName>" +
                    next.toUtf8() + "</JobFileName>\n<Status>Waiting</Status>\n</Job>\n</Queue>\n");
    queueFile.close();

    Open(false);
    EXPECT_FALSE(window->GetQueue()->IsActive());
    EXPECT_TRUE(Action("actionStart")->isEnabled());
    EXPECT_FALSE(Action("actionStop")->isEnabled());
    EXPECT_EQ(StatusText(), "Queue is inactive");
    ASSERT_EQ(Model()->rowCount(), 2);
    // Row 0 is current after loading, by way of column 1, since column 0 is hidden.
    EXPECT_EQ(Tree()->currentIndex(), Model()->index(0, 1));

    // trigger() runs the connected slot before it returns, so the new state can be checked without
    // waiting.
    Action("actionStart")->trigger();
    EXPECT_TRUE(window->GetQueue()->IsActive());
    EXPECT_EQ(StatusText(), "Queue is active");
    Action("actionStop")->trigger();
    EXPECT_FALSE(window->GetQueue()->IsActive());
    EXPECT_TRUE(Action("actionStart")->isEnabled());
}

TEST_F(MainWindow, PreferencesWithOnlyTheSwitchChangedActivateTheSameHotFolder)
{
    const QString hot = home.Scratch("hot");
    ASSERT_TRUE(QDir().mkpath(hot));
    WritePreferences(hot, false);
    Open(false);
    // Taken after Open, so the calls made during construction are not counted.
    const int from = LogLines().size();

    // Must exist before the trigger, which returns only when the modal dialog has been closed.
    ModalAnswer answer([](QWidget* modal) {
        modal->findChild<QCheckBox*>("hotfolderCheckBox")->setChecked(true);
        modal->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    Action("actionPreferences")->trigger();
    EXPECT_EQ(answer.Count(), 1);
    // The hot folder is paused while the dialog is open and activated afterwards. No dispose or
    // create appears, because the folder stayed the same.
    EXPECT_EQ(HotFolderCalls(from), QStringList({"activate 0", "activate 1"}));
    EXPECT_TRUE(window->Preferences().IsHotFolderActive());
}

TEST_F(MainWindow, PreferencesWithANewFolderReplaceTheHotFolder)
{
    const QString hot = home.Scratch("hot");
    const QString other = home.Scratch("other");
    ASSERT_TRUE(QDir().mkpath(hot));
    ASSERT_TRUE(QDir().mkpath(other));
    WritePreferences(hot, true);
    Open(false);
    window->chosenFolder = other;
    const int from = LogLines().size();

    ModalAnswer answer([](QWidget* modal) {
        modal->findChild<QPushButton*>("hotFolderPushButton")->click();
        modal->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    Action("actionPreferences")->trigger();
    // The old hot folder is paused and disposed of before the new one is created, so two never
    // exist together. The new one begins to work with the last call.
    EXPECT_EQ(HotFolderCalls(from), QStringList({"activate 0", "dispose", "create " + other, "activate 1"}));
}

TEST_F(MainWindow, PreferencesCancelledRestoreTheSwitch)
{
    const QString hot = home.Scratch("hot");
    ASSERT_TRUE(QDir().mkpath(hot));
    WritePreferences(hot, true);
    Open(false);
    const int from = LogLines().size();
    ModalAnswer answer([](QWidget* modal) {
        // The box is unchecked before Cancel, so the closing "activate 1" can come only from the
        // stored switch and not from what the dialog last showed.
        modal->findChild<QCheckBox*>("hotfolderCheckBox")->setChecked(false);
        modal->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    Action("actionPreferences")->trigger();
    EXPECT_EQ(HotFolderCalls(from), QStringList({"activate 0", "activate 1"}));
}

TEST_F(MainWindow, DroppedUrlsAreQueuedByTheirSuffix)
{
    Open(false);
    QMimeData data;
    // Six URLs make two rows. The suffixes XML and xjb are taken while Xml is not, so the match is
    // neither strictly lower case nor free of letter case.
    data.setUrls({QUrl::fromLocalFile(jobs + "/a.XML"), QUrl::fromLocalFile(jobs + "/b.Xml"),
                  QUrl::fromLocalFile(jobs + "/c.txt"), QUrl::fromLocalFile(jobs + "/d.xjb"),
                  QUrl::fromLocalFile(jobs + "/noext"),
                  // A link from a web page has no file here: no nameless job.
                  QUrl("https://example.com/jobs/e.xml")});
    // The drag is accepted as a whole even though most of its URLs will not become jobs; the
    // choice is made at the drop.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());

    // sendEvent delivers the drop before it returns, so the rows are already there. The count is
    // fatal because the following lines read both of them.
    ASSERT_EQ(Model()->rowCount(), 2);
    EXPECT_EQ(Cell(0, QNQueue::ColumnFileName), jobs + "/a.XML");
    EXPECT_EQ(Cell(0, QNQueue::ColumnName), "a.XML");
    EXPECT_EQ(Cell(0, QNQueue::ColumnState), "Waiting");
    EXPECT_EQ(Cell(1, QNQueue::ColumnFileName), jobs + "/d.xjb");
}

TEST_F(MainWindow, AFileInTheHotFolderBecomesARow)
{
    const QString hot = home.Scratch("hot");
    ASSERT_TRUE(QDir().mkpath(hot));
    WritePreferences(hot, true);
    Open(false);
    // Written after the window has opened, so the files arrive in a hot folder that is already
    // active. Just the first name has a suffix that is taken here.
    ASSERT_TRUE(WriteJob(hot + "/dropped.xml"));
    ASSERT_TRUE(WriteJob(hot + "/notes.txt"));
    ASSERT_TRUE(WriteJob(hot + "/other.Xml"));
    // The row appears late: the callback runs on the library's own thread and posts the job to the
    // window, which adds it once this thread's event loop runs.
    ASSERT_TRUE(WaitFor([&] { return Model()->rowCount() >= 1; }, 10000));
    // The other files were reported in the same polls; give stray rows a chance to show.
    QTest::qWait(300);
    ASSERT_EQ(Model()->rowCount(), 1);
    EXPECT_EQ(Cell(0, QNQueue::ColumnFileName), hot + "/dropped.xml");
    EXPECT_TRUE(Cell(0, QNQueue::ColumnOutput).isEmpty());
}

TEST_F(MainWindow, HotFolderCallbackWithoutAWindowRefuses)
{
    // The user pointer names the window to post to. When it is null, the callback has to return 1
    // without following it.
    EXPECT_EQ(jovRipMonitorMainWindow::HotFolderCallback("/hot/a.xml", nullptr, nullptr), 1);
}

TEST_F(MainWindow, MessageGrammar)
{
    struct Case
    {
        QString message;
        bool printForm;
        QString job, settings, output, flags;
    };
    // In "a.xml|-o|-p|s.xml" the option -o takes the next word, "-p", as the output file. That
    // word is then examined itself, is found to be an option and takes "s.xml" as the settings.
    // The print form needs the blank after the word: "/print |x" has it, while "/printer.xml" is
    // an ordinary job name.
    const Case cases[] = {
        {"/j/a.xml|-p|/s.xml|-o|/o.tif|-f|d", false, "/j/a.xml", "/s.xml", "/o.tif", "d"},
        {"/j/a.xml", false, "/j/a.xml", "", "", ""},
        {"", false, "", "", "", ""},
        // The value word is looked at as an option too; a later option replaces an earlier one.
        {"a.xml|-o|-p|s.xml", false, "a.xml", "s.xml", "-p", ""},
        {"a.xml|-f|x|-f|y", false, "a.xml", "", "", "y"},
        // Options are exact; the first word is the job even when it looks like an option.
        {"a.xml|-P|s.xml|-O|o.tif", false, "a.xml", "", "", ""},
        {"-p|s.xml", false, "-p", "", "", ""},
        // "-cpu" adds nothing to the job; its value word is still looked at.
        {"a.xml|-cpu|8|-f|d", false, "a.xml", "", "", "d"},
        {"a.xml|-cpu|-o|o.tif", false, "a.xml", "", "o.tif", ""},
        // An option as the last word has no value.
        {"a.xml|-o", false, "a.xml", "", "", ""},
        {"a.xml||-f||", false, "a.xml", "", "", ""},
        {"/PRINT a.xml|-f|d", true, "a.xml", "", "", "d"},
        {"/print |x", true, "", "", "", ""},
        {"/printer.xml", false, "/printer.xml", "", "", ""},
    };
    for (const Case& c : cases) {
        // The parser is static, so the whole table runs without opening a window.
        const auto parsed = jovRipMonitorMainWindow::ParseMessage(c.message);
        // Appended to each check, since the line number alone would not tell which row of the
        // table failed.
        const std::string where = c.message.toStdString();
        EXPECT_EQ(parsed.printForm, c.printForm) << where;
        EXPECT_EQ(parsed.jobFile, c.job) << where;
        EXPECT_EQ(parsed.settingsFile, c.settings) << where;
        EXPECT_EQ(parsed.outputFile, c.output) << where;
        EXPECT_EQ(parsed.flags, c.flags) << where;
    }
}

TEST_F(MainWindow, MessagesQueueOnlyReadableJobsOutsidePrintForm)
{
    Open(false);
    const QString job = Job("plan.xml");
    const QString locked = Job("locked.xml");
    // Takes away all permissions, which gives a file that exists but cannot be opened.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // Found out by trying, because a user who can read the file regardless gets a second row, and
    // the expected count below depends on it.
    const bool canReadLocked = QFile(locked).open(QIODevice::ReadOnly); // root reads everything

    // No box is expected. Should one appear, it is answered and counted, so the test fails instead
    // of hanging.
    ModalAnswer noBox(ModalAnswer::Press(QMessageBox::Ok));
    // Of the five messages the first is complete and must fill its row's cells. The missing file,
    // the print form and the empty message must add nothing, and they must do so silently.
    window->OnHandleMessage(job + "|-p|/s/set.xml|-o|/o/out.tif|-f|d");
    window->OnHandleMessage(jobs + "/missing.xml");
    window->OnHandleMessage("/Print " + job);
    window->OnHandleMessage(QString());
    window->OnHandleMessage(locked);
    // Gives a box that is shown late the chance to be counted.
    QTest::qWait(50);
    EXPECT_EQ(noBox.Count(), 0);

    ASSERT_EQ(Model()->rowCount(), canReadLocked ? 2 : 1);
    EXPECT_EQ(Cell(0, QNQueue::ColumnFileName), job);
    EXPECT_EQ(Cell(0, QNQueue::ColumnRipSettings), "/s/set.xml");
    EXPECT_EQ(Cell(0, QNQueue::ColumnOutput), "/o/out.tif");
    EXPECT_EQ(Cell(0, QNQueue::ColumnFlags), "d");
}

TEST_F(MainWindow, ContextMenuMarks)
{
    using Marks = jovRipMonitorMainWindow::ContextMenuMarks;
    struct Case
    {
        QStringList selected;
        QString current;
        Marks marks; // delete enabled, cancel offered, restart offered
    };
    // Several rows do not simply add up. One Cancelled row enables Delete and offers Restart, but
    // two of them offer Restart with Delete disabled. Cancelled with Error still offers Restart,
    // Waiting with Cancelled offers nothing, and two Error rows enable Delete. With exactly one
    // row the current state decides, so a selected Waiting with a current Running gives Cancel.
    const Case cases[] = {
        {{"Running"}, "Running", {false, true, false}},
        {{"Completed"}, "Completed", {true, false, false}},
        {{"invalid"}, "invalid", {true, false, false}},
        {{"Waiting"}, "WAITING", {true, false, false}},
        {{"Error"}, "Error", {true, false, false}},
        {{"Cancelled"}, "Cancelled", {true, false, true}},
        {{"Other"}, "Other", {false, false, false}},
        // One row: the current row's state counts.
        {{"Waiting"}, "Running", {false, true, false}},
        {{"Cancelled", "Cancelled"}, "Cancelled", {false, false, true}},
        {{"Error", "error"}, "Running", {true, false, false}},
        {{"Running", "Running"}, "Waiting", {false, true, false}},
        {{"Running", "Waiting"}, "Running", {false, false, false}},
        {{"Cancelled", "Error"}, "Error", {false, false, true}},
        {{"Waiting", "Cancelled"}, "Waiting", {false, false, false}},
        {{}, "Waiting", {false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(jovRipMonitorMainWindow::MarksForStates(c.selected, c.current) == c.marks)
            << c.selected.join(",").toStdString() << " / " << c.current.toStdString();
}

TEST_F(MainWindow, ContextMenuOfTheSelection)
{
    // The queue stays inactive, so the jobs do not start and the states set by hand remain.
    Open(false);
    for (const char* name : {"a.xml", "b.xml", "c.xml"})
        window->OnAddJob(jobs + "/" + name, QString(), QString(), QString());
    SetState(0, "Cancelled");
    SetState(1, "Cancelled");
    SetState(2, "Running");

    // Builds a fresh menu from the present selection at each call and deletes it at the end, as
    // the caller has to. Entries become text, with "-" for a separator and a mark on disabled
    // ones, so a whole menu is compared in one line.
    const auto menuOf = [&] {
        std::unique_ptr<QMenu> menu(window->BuildContextMenu(window->SelectionMarks()));
        EXPECT_EQ(menu->parent(), Tree());
        QStringList items;
        for (QAction* action : menu->actions())
            items << (action->isSeparator() ? "-"
                                            : action->text() + (action->isEnabled() ? "" : " (disabled)"));
        return items;
    };
    Select({0}, 0);
    EXPECT_EQ(menuOf(), QStringList({"Open folder", "-", "Delete", "Restart"}));
    Select({0, 1}, 1);
    EXPECT_EQ(menuOf(), QStringList({"Open folder", "-", "Delete (disabled)", "Restart"}));
    Select({2}, 2);
    EXPECT_EQ(menuOf(), QStringList({"Open folder", "-", "Delete (disabled)", "Cancel"}));
    // Row 1 is now Waiting and row 2 still Running; the mixture offers neither Cancel nor Restart,
    // and Delete stays visible but disabled.
    SetState(1, "Waiting");
    Select({1, 2}, 2);
    EXPECT_EQ(menuOf(), QStringList({"Open folder", "-", "Delete (disabled)"}));

    // The menu's Restart reaches the queue with the list's selection.
    SetState(0, "Cancelled");
    Select({0}, 0);
    std::unique_ptr<QMenu> menu(window->BuildContextMenu(window->SelectionMarks()));
    // Index 3 is Restart: "Open folder" is 0, the separator 1 and Delete 2. A new entry further up
    // would shift it.
    menu->actions().at(3)->trigger();
    EXPECT_EQ(Cell(0, QNQueue::ColumnState), "Waiting");
}

TEST_F(MainWindow, DoubleClickShowsTheMessageOfAFailedJobOnly)
{
    Open(false);
    window->OnAddJob(jobs + "/a.xml", QString(), QString(), QString());
    window->OnAddJob(jobs + "/b.xml", QString(), QString(), QString());
    window->OnAddJob(jobs + "/c.xml", QString(), QString(), QString());
    SetState(0, "Error");
    Model()->item(0, QNQueue::ColumnMessage)->setText("engine said no");
    SetState(1, "Completed");
    SetState(2, "error"); // letter case is ignored; the message is empty

    ModalAnswer answer(ModalAnswer::Press(QMessageBox::Ok));
    // Emits the view's signal directly, so the test depends on neither mouse positions nor the
    // layout.
    emit Tree()->doubleClicked(Model()->index(1, 3));
    // Checked before the failed jobs are tried, as the count would no longer tell which row had
    // shown a box.
    EXPECT_EQ(answer.Count(), 0);
    emit Tree()->doubleClicked(Model()->index(0, 3));
    emit Tree()->doubleClicked(Model()->index(2, 3));
    // Fatal, because the next lines index into the list.
    ASSERT_EQ(answer.boxes.size(), 2);
    // A recorded box is its icon number, title, text and additional text joined by bars. Here the
    // job's message is the text and the last part is empty.
    EXPECT_EQ(answer.boxes.at(0),
              QString("%1|jovRipMonitor|engine said no|").arg(int(QMessageBox::Critical)));
    EXPECT_EQ(answer.boxes.at(1), QString("%1|jovRipMonitor||").arg(int(QMessageBox::Critical)));
}

TEST_F(MainWindow, OpenFolderSelectsTheFileUnlessItsBaseNameHasABlank)
{
    Open(false);
    QStringList parameters;
    window->SetExplorerLauncher(std::make_unique<FakeLauncher>(parameters, true));
    // The base name ends at the first dot. "plan a.final.xml" has the base name "plan a" with a
    // blank, so just the folder is passed; "plan.final a.xml" has "plan", so the file is selected
    // although a blank follows later.
    window->OnAddJob(jobs + "/plan a.final.xml", QString(), QString(), QString());
    window->OnAddJob(jobs + "/plan.final a.xml", QString(), QString(), QString());
    window->OnAddJob(jobs, QString(), QString(), QString()); // a folder

    ModalAnswer noBox(ModalAnswer::Press(QMessageBox::Ok));
    Select({0, 1}, 1); // the top-most selected row counts
    window->OnRevealInFinder();
    Select({1}, 1);
    window->OnRevealInFinder();
    Select({2}, 2);
    window->OnRevealInFinder();
    // With no row selected nothing may be launched: the four calls leave three parameters.
    Tree()->selectionModel()->clearSelection();
    window->OnRevealInFinder();
    EXPECT_EQ(parameters, QStringList({jobs, "/select," + jobs + "/plan.final a.xml", jobs}));
    EXPECT_EQ(noBox.Count(), 0);
}

TEST_F(MainWindow, OpenFolderWithoutAnExplorerWarns)
{
    Open(false);
    QStringList parameters;
    // The launcher answers false, and the window has to turn that into one warning for the user.
    window->SetExplorerLauncher(std::make_unique<FakeLauncher>(parameters, false));
    window->OnAddJob(jobs + "/a.xml", QString(), QString(), QString());
    Select({0}, 0);
    ModalAnswer answer(ModalAnswer::Press(QMessageBox::Ok));
    window->OnRevealInFinder();
    ASSERT_EQ(answer.boxes.size(), 1);
    EXPECT_EQ(answer.boxes.at(0),
              QString("%1|Launching Windows Explorer failed|Could not find explorer.exe in path to "
                      "launch Windows Explorer.|")
                  .arg(int(QMessageBox::Warning)));
}

TEST_F(MainWindow, SelectingAWaitingJobShowsItsPreview)
{
    Open(false);
    const QString job = Job("plate.xml");
    window->OnAddJob(job, QString(), QString(), QString());
    window->OnAddJob(Job("second.xml"), QString(), QString(), QString());
    QLabel* picture = window->findChild<QLabel*>("queue_picture_ctrl");

    // With two rows selected there is no single job to preview. The label then holds a picture
    // that it scales to its own size, and the scaling flag is what tells this picture from a real
    // preview.
    Select({0, 1}, 1);
    ASSERT_TRUE(!picture->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(picture->hasScaledContents());

    Select({0}, 0);
    // The preview lies beside the job file and is named after it: plate.xml gives
    // plate_128x128.jpg.
    const QString preview = jobs + "/plate_128x128.jpg";
    // The preview is made on another thread, so both its path in the row and its picture have to
    // be waited for.
    ASSERT_TRUE(WaitFor([&] { return Cell(0, QNQueue::ColumnPreview) == preview; }));
    ASSERT_TRUE(WaitFor([&] { return !picture->pixmap(Qt::ReturnByValue).isNull(); }));
    EXPECT_EQ(picture->pixmap(Qt::ReturnByValue).size(), QSize(128, 128));
    EXPECT_FALSE(picture->hasScaledContents());

    // Shown again from the Preview column, without asking the engine.
    const int before = LogLines().size();
    Select({1}, 1);
    Select({0}, 0);
    // Checked without a wait: the stored file is shown directly from the selection change.
    EXPECT_EQ(picture->pixmap(Qt::ReturnByValue).size(), QSize(128, 128));
    QTest::qWait(100);
    // Selecting row 1 on the way may ask for a preview of that job, so just calls that name the
    // plate's file count as a repeat.
    for (const QString& line : LogLines().mid(before))
        EXPECT_FALSE(line.startsWith("jovRE_PreviewToDiskEx") && line.contains("plate_128x128"))
            << line.toStdString();
}

TEST_F(MainWindow, PreviewRequestWhileThePreviewThreadIsBusyIsDropped)
{
    Open(false);
    window->OnAddJob(Job("slow.xml", "outputName=\"slow.tif\""), QString(), QString(), QString());
    window->OnAddJob(Job("quick.xml"), QString(), QString(), QString());
    QPreviewThread* thread = window->GetQueue()->GetPreviewThread();
    QSignalSpy finished(thread, &QPreviewThread::previewFinished);

    bool askedWhileRunning = false;
    // Set up before row 0 is selected, because the lambda has to run while the thread that this
    // selection starts is busy. It selects row 1 from there and notes whether the thread was
    // really running.
    RunWhileStarting(thread, [&] {
        Select({1}, 1);
        askedWhileRunning = thread->isRunning();
    });
    Select({0}, 0);
    ASSERT_TRUE(WaitFor([&] { return finished.count() >= 1 && !thread->isRunning(); }));
    // Without this check the test could pass although the second request never met a busy thread.
    EXPECT_TRUE(askedWhileRunning);
    QTest::qWait(200); // a request kept for later would start now
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(thread->isRunning());
    EXPECT_TRUE(Cell(1, QNQueue::ColumnPreview).isEmpty());
    EXPECT_EQ(Cell(0, QNQueue::ColumnPreview), jobs + "/slow_128x128.jpg");
}

TEST_F(MainWindow, RunShowsTheJobNameAndCloseAsksWhileItRuns)
{
    Open(true);
    // A thousand steps of 10 ms make the run last about ten seconds, long enough for both close
    // attempts to meet a running job.
    const QString job = Job("plan.final.xml", "pages=\"1\" stepsPerPage=\"1000\" stepDelayMs=\"10\"");
    window->OnAddJob(job, QString(), QString(), QString());
    QRipMonitorWorker* worker = window->GetQueue()->GetWorker();
    QLabel* current = window->findChild<QLabel*>("current_job_label_ctrl");
    ASSERT_TRUE(WaitFor([&] { return worker->isRunning() && current->isVisible(); }, 10000));
    // The label drops just the last suffix, so "plan.final.xml" is shown as "plan.final".
    EXPECT_EQ(current->text(), "plan.final");
    ASSERT_TRUE(WaitFor([&] { return window->findChild<QProgressBar*>("rip_progress_ctrl")->isVisible(); }));

    // Cancel: the close is refused and the queue runs on, also after it was stopped.
    Action("actionStop")->trigger();
    {
        ModalAnswer answer(ModalAnswer::Press(QMessageBox::Cancel));
        // close() returns false when the window's close handler refuses the event.
        EXPECT_FALSE(window->close());
        ASSERT_EQ(answer.boxes.size(), 1);
        EXPECT_EQ(
            answer.boxes.at(0),
            QString("%1||Exit?|All your jobs in process will be cancelled.").arg(int(QMessageBox::Question)));
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->GetQueue()->IsActive());
    EXPECT_FALSE(Action("actionStart")->isEnabled());
    EXPECT_TRUE(worker->isRunning());

    // OK: the run is aborted and the window closes once it has ended.
    const int before = LogLines().size();
    {
        ModalAnswer answer(ModalAnswer::Press(QMessageBox::Ok));
        // The close waits for the aborted run inside the handler, so the worker can be checked
        // immediately afterwards.
        EXPECT_TRUE(window->close());
        EXPECT_EQ(answer.Count(), 1);
    }
    EXPECT_FALSE(worker->isRunning());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->GetQueue()->IsActive());
    EXPECT_TRUE(LogLines().mid(before).join('\n').contains("jovRE_Abort"));
    // A run aborted through the user's OK ends as Error, unlike one ended by StopWithoutAsking,
    // which is marked Cancelled.
    EXPECT_EQ(Cell(0, QNQueue::ColumnState), "Error");
    EXPECT_EQ(current->text(), "Closing pending jobs...");

    // The window is destroyed before the file is read, so the check sees what the next start would
    // find.
    window.reset();
    const QByteArray saved = ReadAll(QNQueue::QueueFilePath());
    EXPECT_TRUE(saved.contains("<Status>Error</Status>")) << saved.toStdString();
}

// A stop from outside asks nothing, also when the user's question is already shown:
// the running job ends cancelled with the reason, and the window closes.
TEST_F(MainWindow, StopWithoutAskingCancelsTheRunAndTheCloseAsksNothing)
{
    // The first round stops the run before closing. The second closes first and lets the stop
    // arrive while the question is on the screen.
    for (const bool questionShown : {false, true}) {
        SCOPED_TRACE(questionShown);
        Open(true);
        // Ten thousand steps of 20 ms take about 200 seconds, far beyond the 20-second limits
        // here, so the run cannot end by itself and hide a stop that failed.
        window->OnAddJob(Job("long.xml", "stepsPerPage=\"10000\" stepDelayMs=\"20\""), QString(), QString(),
                         QString());
        QRipMonitorWorker* worker = window->GetQueue()->GetWorker();
        // Both conditions are needed: the thread can already be running before the row shows it.
        ASSERT_TRUE(
            WaitFor([&] { return worker->isRunning() && Cell(0, QNQueue::ColumnState) == "Running"; }));

        bool stopped = false;
        // In the second round this is called from within the question's own event loop, nested in
        // window->close(). The result is therefore stored in `stopped` and checked after the close
        // has returned.
        ModalAnswer answer([&](QWidget* modal) {
            // The stop arrives while the question waits; nobody answers it.
            stopped = window->StopWithoutAsking("stopped from outside", 20000);
            modal->close();
        });
        if (!questionShown) {
            stopped = window->StopWithoutAsking("stopped from outside", 20000);
            EXPECT_FALSE(worker->isRunning());
        }
        // In the second round the question is closed without an answer, and the close must succeed
        // all the same because the stop has already been carried out.
        EXPECT_TRUE(window->close());
        EXPECT_TRUE(stopped);
        EXPECT_EQ(answer.Count(), questionShown ? 1 : 0);
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->GetQueue()->IsActive());
        EXPECT_EQ(Cell(0, QNQueue::ColumnState), "Cancelled");
        EXPECT_EQ(Cell(0, QNQueue::ColumnMessage), "stopped from outside");
        // A filled end time shows that the end of the run was taken in, not merely that the row
        // was marked.
        EXPECT_FALSE(Cell(0, QNQueue::ColumnEnd).isEmpty());
        const QByteArray saved = ReadAll(QNQueue::QueueFilePath());
        EXPECT_TRUE(saved.contains("<Status>Cancelled</Status>")) << saved.toStdString();
        EXPECT_TRUE(saved.contains("<Message>stopped from outside</Message>")) << saved.toStdString();
        // The old window and the saved queue are removed, so the next round starts empty and its
        // job is row 0 again.
        window.reset();
        QFile::remove(QNQueue::QueueFilePath());
    }
}

// An engine slow to abort is waited for only as long as asked; the job is marked
// cancelled and the queue saved at once.
TEST_F(MainWindow, StopWithoutAskingWaitsForASlowAbortOnlyAsLongAsAsked)
{
    Open(true);
    window->OnAddJob(Job("slow.xml", "stepsPerPage=\"10000\" stepDelayMs=\"20\" abortDelayMs=\"2000\""),
                     QString(), QString(), QString());
    QRipMonitorWorker* worker = window->GetQueue()->GetWorker();
    ASSERT_TRUE(WaitFor([&] { return worker->isRunning() && Cell(0, QNQueue::ColumnState) == "Running"; }));
    // With a wait of 0 ms and an abort that takes about two seconds, the run is still going on
    // when the call returns, hence false.
    EXPECT_FALSE(window->StopWithoutAsking("stopped from outside", 0));
    EXPECT_EQ(Cell(0, QNQueue::ColumnState), "Cancelled");
    // Read while the engine is still aborting: the mark must be on disk by now, because the
    // process may end before the run does.
    EXPECT_TRUE(ReadAll(QNQueue::QueueFilePath()).contains("<Status>Cancelled</Status>"));
    // The run ends by itself once the engine gives it back, and stays cancelled.
    ASSERT_TRUE(WaitFor([&] { return !worker->isRunning(); }));
    // The thread can have finished before its end has been delivered to the window, so the end
    // time is waited for separately.
    ASSERT_TRUE(WaitFor([&] { return !Cell(0, QNQueue::ColumnEnd).isEmpty(); }));
    // The late end of the run brings its own result, which must not overwrite the mark or the
    // reason.
    EXPECT_EQ(Cell(0, QNQueue::ColumnState), "Cancelled");
    EXPECT_EQ(Cell(0, QNQueue::ColumnMessage), "stopped from outside");
}

TEST_F(MainWindow, CloseWithoutARunAsksNothing)
{
    Open(true);
    // Cancel would refuse the close, so a question shown by mistake would fail both of the next
    // two checks.
    ModalAnswer answer(ModalAnswer::Press(QMessageBox::Cancel));
    EXPECT_TRUE(window->close());
    EXPECT_EQ(answer.Count(), 0);
    EXPECT_FALSE(window->GetQueue()->IsActive());
    EXPECT_TRUE(Action("actionStart")->isEnabled());
}

TEST_F(MainWindow, DestructionDisposesOfTheHotFolder)
{
    Open(false);
    ASSERT_NE(jovRipMonitorMainWindow::HotFolder(), nullptr);
    const int from = LogLines().size();
    window.reset();
    EXPECT_EQ(jovRipMonitorMainWindow::HotFolder(), nullptr);
    // Pausing comes before disposing, the same order as when the preferences replace the folder.
    EXPECT_EQ(HotFolderCalls(from), QStringList({"activate 0", "dispose"}));
}

TEST_F(MainWindow, AboutBoxShowsBothVersions)
{
    Open(false);
    EXPECT_EQ(QNAboutDlg::ProgramVersion(), "v01.02.03");
    ModalAnswer answer([](QWidget* modal) {
        EXPECT_EQ(modal->findChild<QLabel*>("label_jovRipMonitor_Version")->text(), "v01.02.03");
        // The window puts a "v" in front of the text that the engine's version function returns.
        EXPECT_EQ(modal->findChild<QLabel*>("label_jovRipEngine_Version")->text(), "v1.0.0 (Linux stand-in)");
        EXPECT_FALSE(modal->findChild<QLabel*>("logo_ctrl")->pixmap(Qt::ReturnByValue).isNull());
        modal->findChild<QPushButton*>("close_button_ctrl")->click();
    });
    Action("actionAbout")->trigger();
    // The checks inside the lambda run only if the dialog appears; the count proves that they did.
    EXPECT_EQ(answer.Count(), 1);
}
