/*
 * Makes one preview picture per thread run. run() asks the worker's name query where the job's
 * output would go, derives the picture's name from that, then opens a job of its own and has the
 * engine write the picture. The name is shared under a mutex; the two paths have no lock and must
 * stay unchanged during a run.
 */
#include "ripmonitor/QPreviewThread.h"

#include "ripmonitor/QRipMonitorWorker.h"
#include "ripmonitor/RipLibraries.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

QPreviewThread::QPreviewThread(QObject* parent) : QThread(parent) {}

QPreviewThread::~QPreviewThread()
{
    // run() uses the members, so they must not be destroyed before it has returned.
    wait();
}

QString QPreviewThread::GetJobFileName() const
{
    return FromEngineText(m_jobPath.constData(), static_cast<std::size_t>(m_jobPath.size()));
}

QString QPreviewThread::GetPreviewFileName() const
{
    QMutexLocker lock(&m_previewMutex);
    return m_previewFileName;
}

QString QPreviewThread::PreviewFileNameFor(const QString& outputFile)
{
    // Only the last suffix is cut: /out/a.b.tif gives /out/a.b_128x128.jpg.
    const QFileInfo output(outputFile);
    return QDir::toNativeSeparators(output.absolutePath() + QLatin1Char('/') + output.completeBaseName() +
                                    QStringLiteral("_128x128.jpg"));
}

void QPreviewThread::run()
{
    {
        // A run that fails early must not leave the previous job's name readable.
        QMutexLocker lock(&m_previewMutex);
        m_previewFileName.clear();
    }
    try {
        QString output;
        if (IsRipEngineLoaded() &&
            QRipMonitorWorker::QueryOutputFileName(
                FromEngineText(m_jobPath.constData(), static_cast<std::size_t>(m_jobPath.size())),
                FromEngineText(m_settingsPath.constData(), static_cast<std::size_t>(m_settingsPath.size())),
                output) == 0) {
            const QString preview = PreviewFileNameFor(output);
            {
                QMutexLocker lock(&m_previewMutex);
                m_previewFileName = preview;
            }
            const RipEngineFunctions& re = RipEngine();
            void* handle = re.jovRE_CreateJob(m_jobPath.constData(), m_settingsPath.constData(), 0, 0,
                                              nullptr, nullptr, nullptr, nullptr);
            if (handle) {
                const QByteArray previewPath = ToEnginePath(preview);
                re.jovRE_PreviewToDiskEx(handle, 128, 128, previewPath.constData(), 1048577, -1);
                re.jovRE_CloseJob(&handle);
            }
        }
    } catch (...) { // No preview this time; the finish below still tells the owner.
    }
    // Outside the try block, so it is sent also without an engine or after an exception.
    emit previewFinished(this);
}
