#pragma once

#include <QObject>
#include <QString>

class QItemSelectionModel;
class QPreviewThread;
class QRipMonitorWorker;
class QStandardItem;
class QStandardItemModel;
class QTimer;
class QNQueueItem;

// The RIP monitor's job queue. Each job is one row of an item model (the rows
// are the queue); a timer hands the top-most waiting job to the one worker
// thread, and the queue lives on in the queue file "rm00.xml". Everything here
// runs on the GUI thread; the worker's and the preview thread's signals arrive queued.
class QNQueue : public QObject
{
    Q_OBJECT

public:
    enum Column {
        ColumnId = 0,
        ColumnState = 1,
        ColumnFileName = 2,
        ColumnName = 3,
        ColumnStart = 4,
        ColumnEnd = 5,
        ColumnOutput = 6,
        ColumnFlags = 7,
        ColumnRipSettings = 8,
        ColumnMessage = 9,
        ColumnPreview = 10,
        ColumnCount = 11,
    };

    static constexpr int kTimerPeriodMs = 2000;
    static const char* const kTimeStampFormat; // "dd/MM/yyyy hh:mm:ss"

    explicit QNQueue(QObject* parent = nullptr);
    ~QNQueue() override;

    // Full path of the queue file, or an empty text when no folder private to
    // this user can be had (then nothing is saved or loaded).
    static QString QueueFilePath();

    int AddItem(QNQueueItem* item);
    int InsertItem(int row, QNQueueItem* item);
    void Start();
    void Stop();
    bool IsActive() const;
    QStandardItemModel* GetModel() const { return m_model; }
    void AbortJob();
    // Marks the running job's row Cancelled with `message`, asks the engine to stop
    // it and saves the queue; its end is taken in as it comes. Nothing without a
    // running job.
    void CancelRunningJob(const QString& message);
    int LoadQueue();
    void SaveQueue();
    int StartPreview(const QString& jobFile, const QString& settingsFile, QObject* receiver = nullptr,
                     const char* slot = nullptr);
    int RemoveRow(int row);
    void SetColumnWhere(int keyColumn, const QString& keyText, int targetColumn, const QString& value);

    QRipMonitorWorker* GetWorker() const { return m_worker; }
    QPreviewThread* GetPreviewThread() const { return m_previewThread; }

public slots:
    void OnTimeOut();
    void OnPreviewFinished(QPreviewThread* pThread);
    void OnThreadProcessStart(QRipMonitorWorker* worker);
    void OnThreadProcessEnd(QRipMonitorWorker* worker, int code);
    void OnProgressionChanged(int progress);
    void OnCurrentPageChanged(int page, int max_pages);
    void OnTicketError(int id, int nError, QString sErrorDescription, QString fileName);
    void OnKill(QItemSelectionModel* selection);
    void OnRemove(QItemSelectionModel* selection);
    void OnRestart(QItemSelectionModel* selection);

signals:
    void statusChanged(int status);
    void startJob(QString ticket);
    void progressChanged(int percent);
    void pageChanged(int page, int maxpages);
    void endJob();
    void progressEnd(int r);
    void ticketError(int id, int code, QString sError, QString fileName);

private:
    int FindRowById(int id) const;
    QString CellText(int row, int column) const;
    void SetCellText(int row, int column, const QString& text);
    void MarkCancelled(int row, const QString& message);
    void StopTimer(bool& wasActive);
    void RestartTimer(bool wasActive);
    void StartPreviewThread(const QString& jobFile, const QString& settingsFile);
    int LoadQueueFrom(const QString& path);

    QStandardItemModel* m_model = nullptr;
    QTimer* m_timer = nullptr;
    QRipMonitorWorker* m_worker = nullptr;
    QPreviewThread* m_previewThread = nullptr;
    qint32 m_currentPage = 0;
    qint32 m_nextId = 0;
    // A run was handed to the worker and its end has not been taken in yet.
    // The end arrives queued after the thread has stopped, so the thread alone
    // cannot tell whether the worker's Id still belongs to that run.
    bool m_runPending = false;
    bool m_savingSuspended = false;
};
