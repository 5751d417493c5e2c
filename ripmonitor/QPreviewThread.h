#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QThread>

// Has the RIP engine render a 128 x 128 JPEG preview of a job beside the job's
// output file, on a thread of its own, and says when it is done.
class QPreviewThread : public QThread
{
    Q_OBJECT

public:
    explicit QPreviewThread(QObject* parent = nullptr);
    ~QPreviewThread() override;

    // The two paths in the engine path encoding; set only while the thread is idle.
    // The arrays grow with the path, so no length is refused.
    void SetJobPath(const QByteArray& enginePath) { m_jobPath = enginePath; }
    void SetSettingsPath(const QByteArray& enginePath) { m_settingsPath = enginePath; }

    // The job path as text, without the byte-order mark.
    QString GetJobFileName() const;
    // The preview of the last run; empty when the run made none.
    QString GetPreviewFileName() const;

    // <output folder>/<output complete base name>_128x128.jpg, native separators.
    static QString PreviewFileNameFor(const QString& outputFile);

signals:
    void previewFinished(QPreviewThread* pThread);

protected:
    void run() override;

private:
    QByteArray m_jobPath;
    QByteArray m_settingsPath;
    QString m_previewFileName;
    mutable QMutex m_previewMutex;
};
