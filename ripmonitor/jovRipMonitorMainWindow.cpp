/*
 * Shows the job queue in a tree and turns user actions and outside input into queue work. Jobs
 * from the hot folder, a message, the file dialog or a drop pass through OnAddJob, which gives the
 * queue a filled item; menu commands go to the queue as signals carrying the tree's selection
 * model. The queue's own signals drive the labels and the progress bar. The text in the queue
 * model's state column decides which commands, message box and picture a row gets.
 * HotFolderCallback runs on another thread and only posts its job; a close stops the queue first
 * and waits for a confirmed abort to end.
 */
#include "ripmonitor/jovRipMonitorMainWindow.h"

#include "ripmonitor/QNAboutDlg.h"
#include "ripmonitor/QNExplorerLauncher.h"
#include "ripmonitor/QNQueue.h"
#include "ripmonitor/QNQueueItem.h"
#include "ripmonitor/QPreferencesDlg.h"
#include "ripmonitor/QPreviewThread.h"
#include "ripmonitor/QRipMonitorWorker.h"
#include "ripmonitor/QRmPreferences.h"
#include "ripmonitor/RipLibraries.h"
#include "ui_jovRipMonitorMainWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMutexLocker>
#include <QPixmap>
#include <QStandardItemModel>
#include <QUrl>

#include <algorithm>
#include <atomic>

// Resources of a static library are registered by hand; outside any namespace.
static void InitRipMonitorResources()
{
    // Without this call the linker may leave the resource data out of the program, and its ":/"
    // paths would then find nothing.
    Q_INIT_RESOURCE(jovRipMonitor);
}

namespace {

// One hot folder per process. Created, activated and disposed on the GUI thread only.
std::atomic<void*> g_hotFolder{nullptr};

// These texts are matched against the state column of the queue's model. A state written there in
// other words matches no branch below, so its row gets no menu command, message box or picture.
const QString kRunning = QStringLiteral("Running");
const QString kCompleted = QStringLiteral("Completed");
const QString kInvalid = QStringLiteral("Invalid");
const QString kWaiting = QStringLiteral("Waiting");
const QString kError = QStringLiteral("Error");
const QString kCancelled = QStringLiteral("Cancelled");

bool SameState(const QString& state, const QString& text)
{
    return state.compare(text, Qt::CaseInsensitive) == 0;
}

// False for an empty state with the lists used here, so a missing cell, which CellText returns as
// an empty string, counts as none of the states.
bool IsOneOf(const QString& state, std::initializer_list<QString> texts)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return SameState(state, t); });
}

// Job files are taken by these suffixes only, letter case as listed.
bool IsJobSuffix(const QString& suffix)
{
    return suffix == QLatin1String("xml") || suffix == QLatin1String("XML") ||
           suffix == QLatin1String("xjb") || suffix == QLatin1String("XJB");
}

// The text after the last dot of the file name; empty without a dot.
QString SuffixOf(const QString& path)
{
    return QFileInfo(path).suffix();
}

} // namespace

// The order of the steps matters. The preferences are read before the hot folder is made from
// them, the queue exists before the hot folder can report a job for it, and the connections stand
// before LoadQueue and SetQueueActive so that signals sent from there reach the window.
jovRipMonitorMainWindow::jovRipMonitorMainWindow(bool cleanStart, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::jovRipMonitorMainWindowClass>()),
      m_preferences(new QRmPreferences(this)), m_launcher(std::make_unique<QNExplorerLauncher>())
{
    InitRipMonitorResources();

    // 1. The preferences.
    if (m_preferences->Load(QRmPreferences::PreferencesFile()) == 0)
        m_preferences->ReadValues();

    // 2. The form.
    m_ui->setupUi(this); // names the window after the form unless it has a name
    m_ui->centralWidget->setLayout(m_ui->mainLayout);
    setAcceptDrops(true);
    // The bar is visible only while the worker thread runs: its started and finished signals,
    // connected below, show and hide it.
    m_ui->rip_progress_ctrl->hide();

    // 3. The queue.
    m_queue = new QNQueue;
    // The view makes its selection model in setModel, so the selectionChanged connection below
    // needs this first. A later setModel would leave that connection on the old selection model.
    m_ui->queue_tree_ctrl->setModel(m_queue->GetModel());

    // 4. The hot folder.
    CreateHotFolder();
    ActivateHotFolder(m_preferences->IsHotFolderActive());

    // 5. Columns.
    QTreeView* tree = m_ui->queue_tree_ctrl;
    // Hidden columns still carry data: CellText reads the job file, the settings, the message and
    // the preview name from them.
    for (int column :
         {QNQueue::ColumnId, QNQueue::ColumnFileName, QNQueue::ColumnOutput, QNQueue::ColumnFlags,
          QNQueue::ColumnRipSettings, QNQueue::ColumnMessage, QNQueue::ColumnPreview})
        tree->hideColumn(column);
    tree->setColumnWidth(QNQueue::ColumnState, 100);
    tree->setColumnWidth(QNQueue::ColumnName, 280);
    tree->setColumnWidth(QNQueue::ColumnStart, 120);
    tree->setColumnWidth(QNQueue::ColumnEnd, 120);
    tree->setFont(QFont(QStringLiteral("MS Shell Dlg 2"), 9));

    // 6. Connections.
    connect(m_queue, SIGNAL(progressChanged(int)), m_ui->rip_progress_ctrl, SLOT(setValue(int)));
    connect(m_queue, &QNQueue::progressEnd, this, &jovRipMonitorMainWindow::OnConversionDone);
    connect(m_queue, &QNQueue::pageChanged, this, &jovRipMonitorMainWindow::OnCurrentPageChanged);
    connect(m_queue, &QNQueue::startJob, this, &jovRipMonitorMainWindow::OnStartJob);
    connect(m_queue, &QNQueue::endJob, this, &jovRipMonitorMainWindow::OnEndJob);
    connect(m_queue, &QNQueue::statusChanged, this, &jovRipMonitorMainWindow::OnQueueStatusChanged);
    // QThread emits started from the new thread. The window lives on the GUI thread, so Qt queues
    // the call and OnShowProgress may touch widgets.
    connect(m_queue->GetWorker(), &QThread::started, this, &jovRipMonitorMainWindow::OnShowProgress);
    connect(m_queue->GetWorker(), &QThread::finished, this, &jovRipMonitorMainWindow::OnHideProgress);
    connect(this, &jovRipMonitorMainWindow::kill, m_queue, &QNQueue::OnKill);
    connect(this, &jovRipMonitorMainWindow::remove, m_queue, &QNQueue::OnRemove);
    connect(this, &jovRipMonitorMainWindow::restart, m_queue, &QNQueue::OnRestart);
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &jovRipMonitorMainWindow::treeSelectionChanged);
    // closeEvent emits this and accepts the event right after, so OnExitApp must have run, with
    // its text painted, by the time the emit returns.
    connect(this, &jovRipMonitorMainWindow::exitApp, this, &jovRipMonitorMainWindow::OnExitApp,
            Qt::DirectConnection);

    // 7. The queue file.
    m_queue->LoadQueue();

    // 8. The queue runs at once only after an orderly end of the previous instance.
    SetQueueActive(cleanStart);

    // 9.
    tree->setCurrentIndex(m_queue->GetModel()->index(0, QNQueue::ColumnState));
}

// The form goes last because signals of a stopping queue lead to slots that write to its widgets.
// The hot folder must be disposed before the window is gone, since it holds this window as its
// user pointer.
jovRipMonitorMainWindow::~jovRipMonitorMainWindow()
{
    if (m_queue) {
        m_queue->Stop();
        delete m_queue; // saves the queue file and waits for its threads
        m_queue = nullptr;
    }
    DisposeHotFolder(true);
    m_ui.reset();
}

// Takes ownership. A null launcher is ignored and the present one kept, so OnRevealInFinder can
// call m_launcher without a check.
void jovRipMonitorMainWindow::SetExplorerLauncher(std::unique_ptr<QNExplorerLauncher> launcher)
{
    if (launcher)
        m_launcher = std::move(launcher);
}

// Null when no hot folder was made or the last one has been disposed of.
void* jovRipMonitorMainWindow::HotFolder()
{
    return g_hotFolder.load();
}

// The new handle overwrites the stored one without disposing of it, so an existing hot folder must
// go through DisposeHotFolder first. When the library lacks the function, the handle stays as it
// was and the window works without a hot folder.
void jovRipMonitorMainWindow::CreateHotFolder()
{
    if (!Utilities().jovUT_CreateHotFolder)
        return;
    // An empty preference names the current folder.
    const QString folder = m_preferences->GetHotFolder().absolutePath();
    // The bytes need a named owner: constData points into this array and must stay valid during
    // the call.
    const QByteArray path = ToUtilitiesText(folder);
    g_hotFolder = Utilities().jovUT_CreateHotFolder(path.constData(), 2000, 0, 1,
                                                    &jovRipMonitorMainWindow::HotFolderCallback, this);
}

void jovRipMonitorMainWindow::ActivateHotFolder(bool active)
{
    void* hotFolder = g_hotFolder.load();
    if (hotFolder && Utilities().jovUT_ActivateHotFolder)
        Utilities().jovUT_ActivateHotFolder(hotFolder, active ? 1 : 0);
}

// Pass false only when the hot folder is already paused, as in the preferences dialog's handler.
void jovRipMonitorMainWindow::DisposeHotFolder(bool pauseFirst)
{
    // Taking the handle and clearing it in one step means a second call finds null and cannot
    // dispose of the same hot folder twice.
    void* hotFolder = g_hotFolder.exchange(nullptr);
    if (!hotFolder)
        return;
    if (pauseFirst && Utilities().jovUT_ActivateHotFolder)
        Utilities().jovUT_ActivateHotFolder(hotFolder, 0);
    if (Utilities().jovUT_DisposeHotFolder)
        Utilities().jovUT_DisposeHotFolder(hotFolder);
}

// The user pointer is the window given in CreateHotFolder. Only a missing one returns 1; a null
// path or a file with another suffix is passed over with 0.
int jovRipMonitorMainWindow::HotFolderCallback(const char* path, void* /*reserved*/, void* user)
{
    if (!user)
        return 1;
    if (!path)
        return 0;
    const QString file = QString::fromUtf8(path);
    // invokeMethod looks up OnAddJob by name and argument types at run time: renaming it or
    // changing its parameters still compiles but loses these jobs. The arguments are copied into
    // the posted event, so they outlive the caller's path.
    if (IsJobSuffix(SuffixOf(file))) {
        // This runs on the watcher's thread: the job is added on the GUI thread.
        // The call must not wait for the GUI thread, which may itself be waiting
        // in a pause or disposal of this hot folder.
        QMetaObject::invokeMethod(static_cast<jovRipMonitorMainWindow*>(user), "OnAddJob",
                                  Qt::QueuedConnection, Q_ARG(QString, file), Q_ARG(QString, QString()),
                                  Q_ARG(QString, QString()), Q_ARG(QString, QString()));
    }
    return 0;
}

// Keeps the queue and the two actions in step: exactly one of Start and Stop is enabled
// afterwards. Calling the queue's Start or Stop directly would leave the actions showing the old
// state.
void jovRipMonitorMainWindow::SetQueueActive(bool active)
{
    if (active)
        m_queue->Start();
    else
        m_queue->Stop();
    m_ui->actionStart->setEnabled(!active);
    m_ui->actionStop->setEnabled(active);
}

// --- Slots of the window ---------------------------------------------------------

void jovRipMonitorMainWindow::on_actionStart_triggered()
{
    // setupUi binds slots named on_object_signal to the form's objects, which is why the
    // constructor has no connect for them. A renamed slot loses its signal without a compile
    // error.
    SetQueueActive(true);
}

void jovRipMonitorMainWindow::on_actionStop_triggered()
{
    SetQueueActive(false);
}

// The caller owns the dialog and deletes it after use; left to the parent, one dialog per opening
// would pile up until the window ends.
QPreferencesDlg* jovRipMonitorMainWindow::CreatePreferencesDialog()
{
    return new QPreferencesDlg(this);
}

// The hot folder is paused while the dialog is open. Cancelling puts it back as it was; accepting
// reads the preferences again, makes a new hot folder if the path changed, and activates it as the
// new preferences say.
void jovRipMonitorMainWindow::on_actionPreferences_triggered()
{
    // Both old values are taken before the reload below overwrites m_preferences; the comparison
    // and the cancel branch depend on them.
    const bool wasActive = m_preferences->IsHotFolderActive();
    const QString oldFolder = m_preferences->GetHotFolder().absolutePath();
    ActivateHotFolder(false);

    std::unique_ptr<QPreferencesDlg> dialog(CreatePreferencesDialog());
    if (dialog->exec() == QDialog::Accepted) {
        // Read back what the dialog saved; when that fails the hot folder stays paused.
        if (m_preferences->Load(QRmPreferences::PreferencesFile()) == 0) {
            m_preferences->ReadValues();
            // Letter case counts: going from "C:/Jobs" to "C:/jobs" is a change and makes the hot
            // folder anew.
            if (m_preferences->GetHotFolder().absolutePath().compare(oldFolder, Qt::CaseSensitive) != 0) {
                DisposeHotFolder(false); // paused above
                CreateHotFolder();
            }
            ActivateHotFolder(m_preferences->IsHotFolderActive());
        }
    } else {
        ActivateHotFolder(wasActive);
    }
}

void jovRipMonitorMainWindow::on_actionAbout_triggered()
{
    QNAboutDlg about(this);
    about.exec();
}

// A status other than 0 or 1 leaves the text as it is.
void jovRipMonitorMainWindow::OnQueueStatusChanged(int status)
{
    if (status == 0)
        m_ui->queue_status_ctrl->setText(tr("Queue is inactive"));
    else if (status == 1)
        m_ui->queue_status_ctrl->setText(tr("Queue is active"));
}

void jovRipMonitorMainWindow::OnShowProgress()
{
    m_ui->rip_progress_ctrl->show();
}

void jovRipMonitorMainWindow::OnHideProgress()
{
    m_ui->rip_progress_ctrl->hide();
}

void jovRipMonitorMainWindow::OnConversionDone(int /*code*/)
{
    // Clears the old value so that the next job does not open with it; hiding the bar is left to
    // the worker's finished signal.
    m_ui->rip_progress_ctrl->reset();
}

void jovRipMonitorMainWindow::OnStartJob(QString ticket)
{
    // Only the last suffix is cut and the folder dropped: "C:/jobs/a.b.xml" shows as "a.b".
    m_ui->current_job_label_ctrl->setText(QFileInfo(ticket).completeBaseName());
    m_ui->current_job_label_ctrl->show();
}

void jovRipMonitorMainWindow::OnEndJob()
{
    m_ui->current_job_label_ctrl->setText(QStringLiteral(" "));
    m_ui->current_job_label_ctrl->hide();
}

void jovRipMonitorMainWindow::OnExitApp()
{
    m_ui->rip_progress_ctrl->hide();
    // repaint draws at once. A plain update would wait for the event loop, which does not get its
    // turn while the close is still running.
    m_ui->rip_progress_ctrl->repaint();
    m_ui->current_job_label_ctrl->setText(QString());
    m_ui->current_job_label_ctrl->setText(tr("Closing pending jobs..."));
    m_ui->current_job_label_ctrl->repaint();
    close(); // inside a close under way this returns at once and that close goes on
}

void jovRipMonitorMainWindow::OnCurrentPageChanged(int, int) {}
void jovRipMonitorMainWindow::OnConversionCancelled() {}
void jovRipMonitorMainWindow::OnExitAppTimerOut() {}
void jovRipMonitorMainWindow::on_queue_tree_ctrl_clicked(const QModelIndex&) {}
void jovRipMonitorMainWindow::on_queue_tree_ctrl_activated(const QModelIndex&) {}
void jovRipMonitorMainWindow::on_queue_tree_ctrl_entered(const QModelIndex&) {}

// True when the worker ended within waitMs, false when it is still running and the caller must
// decide what to do. The queue is stopped before the cancel so that it does not go on to the next
// job once the running one ends.
bool jovRipMonitorMainWindow::StopWithoutAsking(const QString& reason, int waitMs)
{
    // Set before anything else, so that a closeEvent already waiting in its question, or one still
    // to come, goes through without asking.
    m_stoppedWithoutAsking = true;
    SetQueueActive(false);
    m_queue->CancelRunningJob(reason);
    // A negative value would turn into a huge unsigned one: -1 becomes the largest unsigned long,
    // which QThread takes as a wait without limit. Clamped to 0, the call only asks whether the
    // thread has ended.
    const bool ended = m_queue->GetWorker()->wait(static_cast<unsigned long>(std::max(0, waitMs)));
    // The run's start and end are on their way to the queue as queued calls; take
    // them in now, so that the queue file keeps the job's end.
    QCoreApplication::sendPostedEvents(m_queue, QEvent::MetaCall);
    // Saved even when the worker has not ended, because the process may then finish without the
    // destructor, which otherwise saves the queue.
    m_queue->SaveQueue();
    return ended;
}

// The queue is stopped before the question, so no further job starts while the box is open. A
// close with no run under way is accepted at once; otherwise the user's answer, or a stop from
// outside, decides.
void jovRipMonitorMainWindow::closeEvent(QCloseEvent* event)
{
    SetQueueActive(false);

    QRipMonitorWorker* worker = m_queue->GetWorker();
    if (!worker->isRunning() || m_stoppedWithoutAsking) {
        emit exitApp();
        event->accept();
        return;
    }

    QMessageBox box(this);
    box.setIcon(QMessageBox::Question);
    box.setText(tr("Exit?"));
    box.setInformativeText(tr("All your jobs in process will be cancelled."));
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    const bool confirmed = box.exec() == QMessageBox::Ok;
    // The box runs its own event loop, so StopWithoutAsking can run inside exec. This test comes
    // before the answer: a Cancel would otherwise refuse the close and start the queue again.
    if (m_stoppedWithoutAsking) {
        // A stop from outside came while the question was shown and did the stopping.
        emit exitApp();
        event->accept();
        return;
    }
    if (!confirmed) {
        event->ignore();
        SetQueueActive(true);
        return;
    }

    // The wait has no overall limit, and the GUI thread handles no events during it. The worker
    // must therefore be able to end without a blocking call to the GUI thread, or both would hang
    // here.
    m_queue->AbortJob();
    while (!worker->wait(1000)) {
    }
    // The end of the aborted run is on its way to the queue as a queued call; take
    // it in now, so that the queue file keeps the state the queue gives the job
    // and not "Running".
    QCoreApplication::sendPostedEvents(m_queue, QEvent::MetaCall);
    emit exitApp();
    event->accept();
}

// --- Job intake --------------------------------------------------------------

void jovRipMonitorMainWindow::OnAddJob(QString jobFilename, QString settingsFileName, QString outputFileName,
                                       QString jobFlags)
{
    // The item is local and AddItem gets its address, so the pointer is valid only during that
    // call. Empty settings or output names stay empty, and the flags are passed on as given since
    // they are not a path.
    try {
        QNQueueItem item;
        item.JobFileName = QDir::toNativeSeparators(jobFilename);
        item.RipSettingsFileName = QDir::toNativeSeparators(settingsFileName);
        item.OutputFileName = QDir::toNativeSeparators(outputFileName);
        item.Flags = jobFlags;
        item.Name = QFileInfo(item.JobFileName).fileName();
        m_queue->AddItem(&item);
    } catch (...) { // A job that cannot be added is not shown; the caller has nothing to tell the user.
    }
}

// Splits a message without touching the window or the disk. "a.xml|-p|s.xml|-o|out.tif" gives job
// file "a.xml", settings "s.xml" and output "out.tif". When an option comes twice, the later value
// wins.
jovRipMonitorMainWindow::JobMessage jovRipMonitorMainWindow::ParseMessage(const QString& message)
{
    JobMessage result;
    QString text = message;
    // The prefix is matched in any letter case and is 7 characters long with its space, so "/PRINT
    // a.xml" leaves "a.xml".
    if (text.toLower().startsWith(QLatin1String("/print "))) {
        result.printForm = true;
        text = text.mid(7);
    }
    // Empty words keep their place: in "a.xml|-p||-o|b" the settings file is empty and the output
    // "b". If they were dropped, "-p" would take "-o" as its value.
    const QStringList words = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    result.jobFile = words.value(0);
    // Every word after the first may be an option; its value word is looked at too.
    // An option that is the last word has no value and is ignored.
    for (int i = 1; i + 1 < words.size(); ++i) {
        const QString& word = words.at(i);
        if (word == QLatin1String("-p"))
            result.settingsFile = words.at(i + 1);
        else if (word == QLatin1String("-o"))
            result.outputFile = words.at(i + 1);
        else if (word == QLatin1String("-f"))
            result.flags = words.at(i + 1);
        // "-cpu" and its value belong to start-up.
    }
    return result;
}

// A job file that is not named or cannot be opened for reading drops the message without telling
// the user. A "/print " message goes through the same check but queues nothing.
void jovRipMonitorMainWindow::OnHandleMessage(const QString& message)
{
    const JobMessage job = ParseMessage(message);
    if (!job.printForm && message.isEmpty())
        return;
    QFile file(job.jobFile);
    if (job.jobFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    // Opening only proved that the file can be read; it is closed first so that this handle is not
    // held while the job is queued.
    file.close();
    if (!job.printForm)
        OnAddJob(job.jobFile, job.settingsFile, job.outputFile, job.flags);
}

QStringList jovRipMonitorMainWindow::ChooseJobFiles()
{
    return QFileDialog::getOpenFileNames(this, tr("Open"), QStringLiteral("."), tr("Images(*.xml *.xjb)"));
}

void jovRipMonitorMainWindow::on_actionOpen_triggered()
{
    // A cancelled dialog gives an empty list and nothing is added. The suffix is not checked here:
    // the dialog's filter is the only limit.
    for (const QString& path : ChooseJobFiles())
        OnAddJob(path, QString(), QString(), QString());
}

void jovRipMonitorMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag is welcomed; the choice by file type is made in dropEvent.
    event->acceptProposedAction();
}

void jovRipMonitorMainWindow::dropEvent(QDropEvent* event)
{
    if (const QMimeData* data = event->mimeData()) {
        // Each URL is judged on its own: dropping "a.xml" together with "b.pdf" queues the first
        // and skips the second.
        for (const QUrl& url : data->urls()) {
            // A URL that names no file here (a link from a web page) has no local
            // path and would queue a job without a file.
            if (!url.isLocalFile() || !IsJobSuffix(SuffixOf(url.path())))
                continue;
            OnAddJob(QDir::toNativeSeparators(url.toLocalFile()), QString(), QString(), QString());
        }
    }
    event->acceptProposedAction();
}

// --- The list's commands -----------------------------------------------------

QString jovRipMonitorMainWindow::CellText(int row, int column) const
{
    // The model returns null for a row or column outside it and for a cell never filled; both read
    // as empty text, so callers need no range check.
    const QStandardItem* cell = m_queue->GetModel()->item(row, column);
    return cell ? cell->data(Qt::DisplayRole).toString() : QString();
}

// Returns each selected row once, in ascending order, so the first entry is the topmost row. A row
// can occur in several ranges when its columns are selected separately, hence the duplicate test.
QList<int> jovRipMonitorMainWindow::SelectedRows() const
{
    QList<int> rows;
    const QItemSelectionModel* selection = m_ui->queue_tree_ctrl->selectionModel();
    if (!selection)
        return rows;
    for (const QItemSelectionRange& range : selection->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (!rows.contains(row))
                rows.append(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Decides the menu from texts alone, without reading the view. Two "Cancelled" rows give Restart
// with Delete disabled; one gives both. An empty selection gives the default marks.
jovRipMonitorMainWindow::ContextMenuMarks
jovRipMonitorMainWindow::MarksForStates(const QStringList& selectedStates, const QString& currentState)
{
    ContextMenuMarks marks;
    if (selectedStates.isEmpty())
        return marks;
    const bool single = selectedStates.size() == 1;
    // A single row is judged by the current row's state passed in, several by the first in the
    // list; the others are then compared with that one.
    const QString state = single ? currentState : selectedStates.first();
    if (SameState(state, kRunning)) {
        marks.cancelOffered = true;
    } else if (IsOneOf(state, {kCompleted, kInvalid, kWaiting, kError})) {
        marks.deleteEnabled = true;
    } else if (SameState(state, kCancelled)) {
        // One cancelled job may be deleted; several only restarted.
        marks.deleteEnabled = single;
        marks.restartOffered = true;
    }
    if (!single) {
        // "Completed" with "Error" shows why this is needed: the first alone would enable Delete,
        // but the states differ, so it is taken back.
        const bool mixed = std::any_of(selectedStates.begin(), selectedStates.end(),
                                       [&](const QString& s) { return !SameState(s, state); });
        if (mixed) {
            marks.deleteEnabled = false;
            marks.cancelOffered = false;
        }
    }
    return marks;
}

// The states are listed from top to bottom, so for several rows the topmost one sets the marks.
// Without a current row the state is empty, and a single selection gets no command.
jovRipMonitorMainWindow::ContextMenuMarks jovRipMonitorMainWindow::SelectionMarks() const
{
    QStringList states;
    for (int row : SelectedRows())
        states << CellText(row, QNQueue::ColumnState);
    const QModelIndex current = m_ui->queue_tree_ctrl->currentIndex();
    return MarksForStates(states,
                          current.isValid() ? CellText(current.row(), QNQueue::ColumnState) : QString());
}

// The caller owns the menu. Delete is always listed and merely greyed out, while Restart and
// Cancel appear only when their marks are set.
QMenu* jovRipMonitorMainWindow::BuildContextMenu(const ContextMenuMarks& marks)
{
    auto* menu = new QMenu(m_ui->queue_tree_ctrl);
    menu->addAction(QStringLiteral("Open folder"), this, &jovRipMonitorMainWindow::OnRevealInFinder);
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Delete"), this, &jovRipMonitorMainWindow::OnDeleteJob);
    remove->setEnabled(marks.deleteEnabled);
    if (marks.restartOffered)
        menu->addAction(QStringLiteral("Restart"), this, &jovRipMonitorMainWindow::OnRestartJob);
    if (marks.cancelOffered)
        menu->addAction(QStringLiteral("Cancel"), this, &jovRipMonitorMainWindow::OnCancelJob);
    return menu;
}

void jovRipMonitorMainWindow::on_queue_tree_ctrl_customContextMenuRequested(const QPoint& pos)
{
    QTreeView* tree = m_ui->queue_tree_ctrl;
    if (!tree->selectionModel() || !tree->selectionModel()->hasSelection())
        return;
    // Deleted when the handler returns; otherwise the tree, as parent, would collect one menu per
    // request.
    std::unique_ptr<QMenu> menu(BuildContextMenu(SelectionMarks()));
    menu->exec(tree->mapToGlobal(pos));
}

void jovRipMonitorMainWindow::OnCancelJob()
{
    emit kill(m_ui->queue_tree_ctrl->selectionModel());
}

void jovRipMonitorMainWindow::OnDeleteJob()
{
    // The receiver gets the live selection model, not a list of rows: rows removed from the model
    // leave the selection while it is being worked through.
    emit remove(m_ui->queue_tree_ctrl->selectionModel());
}

void jovRipMonitorMainWindow::OnRestartJob()
{
    emit restart(m_ui->queue_tree_ctrl->selectionModel());
}

// Builds the argument for Explorer. On Windows "C:/jobs/a.xml" becomes "/select,C:\jobs\a.xml",
// which marks the file in its folder.
QString jovRipMonitorMainWindow::ExplorerParameter(const QString& jobFile)
{
    QString path = jobFile;
    const QFileInfo file(jobFile);
    // Only the name up to its first dot is tested for a space. For "C:/jobs/my job.xml" that part
    // is "my job", so the path falls back to "C:/jobs" and the existing folder is opened with no
    // file marked.
    if (file.fileName().section(QLatin1Char('.'), 0, 0).contains(QLatin1Char(' ')))
        path = file.absolutePath();
    if (QFileInfo(path).isDir())
        return QDir::toNativeSeparators(path);
    return QStringLiteral("/select,") + QDir::toNativeSeparators(path);
}

void jovRipMonitorMainWindow::OnRevealInFinder()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    // With several rows selected, only the topmost job's folder is opened.
    const QString parameter = ExplorerParameter(CellText(rows.first(), QNQueue::ColumnFileName));
    if (!m_launcher->Launch(parameter)) {
        QMessageBox::warning(this, tr("Launching Windows Explorer failed"),
                             tr("Could not find explorer.exe in path to launch Windows Explorer."),
                             QMessageBox::Ok);
    }
}

void jovRipMonitorMainWindow::on_queue_tree_ctrl_doubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QString state = CellText(index.row(), QNQueue::ColumnState);
    // Rows in other states open nothing, even if their message cell holds text.
    if (!IsOneOf(state, {kError, kCancelled, kInvalid}))
        return;
    QMessageBox box(QMessageBox::Critical, windowTitle(), CellText(index.row(), QNQueue::ColumnMessage),
                    QMessageBox::Ok, this);
    box.exec();
}

// --- Pictures ----------------------------------------------------------------

void jovRipMonitorMainWindow::treeSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    // An empty selection keeps the picture shown last. Several rows show a stock image stretched
    // to the label; one row clears the label first, so a job without a preview does not keep the
    // previous job's picture.
    QTreeView* tree = m_ui->queue_tree_ctrl;
    if (!tree->selectionModel() || !tree->selectionModel()->hasSelection())
        return;
    QLabel* picture = m_ui->queue_picture_ctrl;
    if (SelectedRows().size() > 1) {
        picture->setPixmap(QPixmap(QStringLiteral(":/images/monitor.png")));
        picture->setScaledContents(true);
        return;
    }

    picture->clear();
    picture->setScaledContents(false);
    const QModelIndex current = tree->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    if (!IsOneOf(CellText(row, QNQueue::ColumnState), {kCompleted, kWaiting}))
        return;
    const QString preview = CellText(row, QNQueue::ColumnPreview);
    // A preview is requested only while the cell is empty. A named file that is missing or cannot
    // be loaded leaves the label blank and starts no new request.
    if (!preview.isEmpty()) {
        QPixmap image;
        if (QFileInfo::exists(preview) && image.load(preview))
            picture->setPixmap(image);
        return;
    }
    RequestPreview(CellText(row, QNQueue::ColumnFileName), CellText(row, QNQueue::ColumnRipSettings));
}

void jovRipMonitorMainWindow::RequestPreview(const QString& jobFile, const QString& settingsFile)
{
    QPreviewThread* thread = m_queue->GetPreviewThread();
    // A busy preview thread drops the request; the job asks again when shown again.
    if (thread->isRunning())
        return;
    // Each request is delivered once: its connection is dropped by the delivery
    // (Qt 5 has no single-shot connection).
    m_previewConnections.append(
        connect(thread, &QPreviewThread::previewFinished, this, &jovRipMonitorMainWindow::OnPreviewFinished));
    // Started after the connection is made, so that even a very quick preview has a receiver when
    // it finishes.
    m_queue->StartPreview(jobFile, settingsFile);
}

void jovRipMonitorMainWindow::OnPreviewFinished(QPreviewThread* pThread)
{
    QMutexLocker lock(&m_previewMutex);
    // Dropped before the null check, so a delivery without a thread gives up its connection too. A
    // connection left behind would make the next single signal call this slot twice.
    if (!m_previewConnections.isEmpty())
        disconnect(m_previewConnections.takeFirst());
    if (!pThread)
        return;
    const QString preview = pThread->GetPreviewFileName();
    QPixmap image;
    // The picture is replaced only once the file has loaded; a failed preview leaves the label as
    // it was.
    if (!preview.isEmpty() && QFileInfo::exists(preview) && image.load(preview)) {
        m_ui->queue_picture_ctrl->setScaledContents(false);
        m_ui->queue_picture_ctrl->setPixmap(image);
    }
}
