#pragma once

#include <QItemSelection>
#include <QList>
#include <QMainWindow>
#include <QMetaObject>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ui {
class jovRipMonitorMainWindowClass;
}
class QItemSelectionModel;
class QMenu;
class QNExplorerLauncher;
class QNQueue;
class QPreferencesDlg;
class QPreviewThread;
class QRmPreferences;

// The RIP monitor's only window: the job queue as a list, the running job's
// picture, name and progress, the queue's state, the commands Open, start, stop,
// Preferences and About, the hot folder, and the list's own commands. It owns
// the queue and a preferences object and asks the user before it closes during a
// run (a stop from outside asks nothing: StopWithoutAsking).
class jovRipMonitorMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // cleanStart: the previous instance ended in order; the queue then starts active.
    explicit jovRipMonitorMainWindow(bool cleanStart, QWidget* parent = nullptr);
    ~jovRipMonitorMainWindow() override;

    QNQueue* GetQueue() const { return m_queue; }
    const QRmPreferences& Preferences() const { return *m_preferences; }
    // Replaces the explorer used by "Open folder" (the default starts the desktop's one).
    void SetExplorerLauncher(std::unique_ptr<QNExplorerLauncher> launcher);

    // A stop from outside (a signal), which asks nothing: the queue stops, the
    // running job is cancelled and marked so with `reason`, and the queue is saved;
    // then the run is given up to waitMs to end, and its end is taken in. True when
    // no job is left running; the window then closes without a question.
    bool StopWithoutAsking(const QString& reason, int waitMs);

    // The process-wide hot folder; null when there is none.
    static void* HotFolder();
    // The file callback of the hot folder. Runs on the utilities library's
    // thread and posts OnAddJob to the window given as user pointer.
    static int HotFolderCallback(const char* path, void* reserved, void* user);

    // A command-line or forwarded message, read by its grammar.
    struct JobMessage
    {
        bool printForm = false;
        QString jobFile;
        QString settingsFile; // "-p"
        QString outputFile;   // "-o"
        QString flags;        // "-f"
    };
    static JobMessage ParseMessage(const QString& message);

    // What the list's context menu offers for the selected rows.
    struct ContextMenuMarks
    {
        bool deleteEnabled = false;
        bool cancelOffered = false;
        bool restartOffered = false;
        bool operator==(const ContextMenuMarks& other) const
        {
            return deleteEnabled == other.deleteEnabled && cancelOffered == other.cancelOffered &&
                   restartOffered == other.restartOffered;
        }
    };
    // selectedStates: the State of every selected row from the top; currentState:
    // that of the list's current row, which counts when exactly one row is selected.
    static ContextMenuMarks MarksForStates(const QStringList& selectedStates, const QString& currentState);
    // The marks of the list's present selection.
    ContextMenuMarks SelectionMarks() const;
    // The context menu for the marks, a child of the list; the caller deletes it.
    QMenu* BuildContextMenu(const ContextMenuMarks& marks);

    // The explorer's parameter for a job file: its folder alone when the file's
    // base name holds a blank, otherwise "/select," and the path (a folder alone).
    static QString ExplorerParameter(const QString& jobFile);

public slots:
    void OnAddJob(QString jobFilename, QString settingsFileName, QString outputFileName, QString jobFlags);
    void OnHandleMessage(const QString& message);

    void OnQueueStatusChanged(int status);
    void OnShowProgress();
    void OnHideProgress();
    void OnConversionDone(int code);
    void OnStartJob(QString ticket);
    void OnEndJob();
    void OnExitApp();
    void OnCurrentPageChanged(int page, int maxpages);
    void OnConversionCancelled();
    void OnExitAppTimerOut();

    void OnCancelJob();
    void OnDeleteJob();
    void OnRestartJob();
    void OnRevealInFinder();
    void treeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnPreviewFinished(QPreviewThread* pThread);

signals:
    void kill(QItemSelectionModel* selection);
    void remove(QItemSelectionModel* selection);
    void restart(QItemSelectionModel* selection);
    void exitApp();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // The preferences dialog, run modally by the Preferences action.
    virtual QPreferencesDlg* CreatePreferencesDialog();
    // The files chosen in File > Open; empty when the user cancelled.
    virtual QStringList ChooseJobFiles();

private slots:
    void on_actionOpen_triggered();
    void on_actionStart_triggered();
    void on_actionStop_triggered();
    void on_actionPreferences_triggered();
    void on_actionAbout_triggered();
    void on_queue_tree_ctrl_customContextMenuRequested(const QPoint& pos);
    void on_queue_tree_ctrl_doubleClicked(const QModelIndex& index);
    void on_queue_tree_ctrl_clicked(const QModelIndex& index);
    void on_queue_tree_ctrl_activated(const QModelIndex& index);
    void on_queue_tree_ctrl_entered(const QModelIndex& index);

private:
    void CreateHotFolder();
    static void ActivateHotFolder(bool active);
    static void DisposeHotFolder(bool pauseFirst);
    void SetQueueActive(bool active);
    QList<int> SelectedRows() const;
    QString CellText(int row, int column) const;
    void RequestPreview(const QString& jobFile, const QString& settingsFile);

    std::unique_ptr<Ui::jovRipMonitorMainWindowClass> m_ui;
    QMutex m_previewMutex;                   // serialises the display of finished previews
    QRmPreferences* m_preferences = nullptr; // child of the window
    QNQueue* m_queue = nullptr;              // owned; deleted first at destruction
    std::unique_ptr<QNExplorerLauncher> m_launcher;
    // One connection per preview requested from here, dropped by the delivery it made.
    QList<QMetaObject::Connection> m_previewConnections;
    bool m_stoppedWithoutAsking = false;
};
