#pragma once

#include <QMutex>
#include <QString>
#include <QThread>

// Runs one print job through the RIP engine on a thread of its own and reports
// the run as signals (start, progress, page, errors, result). The object lives
// on the GUI thread; only run() and the engine callbacks run on the worker thread.
// The setters and Reset are called only while the thread is not running.
class QRipMonitorWorker : public QThread
{
    Q_OBJECT

public:
    explicit QRipMonitorWorker(QObject* parent = nullptr);
    ~QRipMonitorWorker() override;

    void Reset();
    void SetJobFileName(const QString& name) { m_jobFileName = name; }
    void SetRipSettingsFileName(const QString& name) { m_ripSettingsFileName = name; }
    void SetOutputFileName(const QString& name) { m_outputFileName = name; }
    void SetFlags(const QString& flags) { m_flags = flags; }
    void SetId(qint32 id) { m_id = id; }
    QString GetJobFileName() const { return m_jobFileName; }
    qint32 GetId() const { return m_id; }

    // Asks the engine to stop the job being exported; nothing when no job is open.
    void Abort();

    // The output path the engine would write for a job: 0 and the path, or -1
    // and an empty path when the engine cannot open the job. Runs on any thread.
    static int QueryOutputFileName(const QString& jobFile, const QString& settingsFile, QString& output);

    // The process-wide last error (code and text from the same report).
    static void SetLastError(int code, const QString& text);
    static void GetLastError(int& code, QString& text);

    // Engine callbacks; the user pointer is the worker (null for the name query).
    static int ErrorCallback(int code, const char* text, void* user);
    static int ProgressCallback(double percent, void* user);
    static int PageProgressCallback(int page, int maxpages, void* user);
    static int OutputNameErrorCallback(int code, const char* text, void* user);

public slots:
    void OnProgressionChanged(double d);
    void OnCurrentPageChanged(int page, int maxpages);
    void OnError(int errorCode, QString sError);

signals:
    void threadProcessStart(QRipMonitorWorker* thread);
    void progressChanged(int percent);
    void pageChanged(int page, int maxpages);
    void ticketError(int id, int code, QString sError, QString fileName);
    void threadProcessEnd(QRipMonitorWorker* thread, int code);

protected:
    void run() override;

private:
    QString m_jobFileName;
    QString m_ripSettingsFileName;
    QString m_outputFileName;
    QString m_flags;
    void* m_jobHandle = nullptr; // published for Abort while the engine has the job open
    qint32 m_id = -1;
    QMutex m_handleMutex;
};
