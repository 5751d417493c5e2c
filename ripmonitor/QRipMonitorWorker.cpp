/*
 * Exports one job per thread run and turns the engine's plain C callbacks into Qt signals. run()
 * opens the job, publishes its handle for Abort, exports, withdraws the handle and closes the job,
 * then reports the result. The handle is shared between threads under a mutex; names, flags and id
 * are read without one. The output-name query is independent of any worker: it opens a short-lived
 * job of its own, and its errors go to the process-wide pair.
 */
#include "ripmonitor/QRipMonitorWorker.h"

#include "ripmonitor/RipLibraries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <cmath>
#include <exception>

namespace {
// The last error the engine reported, one pair for the whole process: written by
// the output-name query's callback (on the GUI or the preview thread) and by the
// queue, read by the queue's scheduler after a failed query.
QMutex g_lastErrorMutex;
int g_lastErrorCode = 0;
QString g_lastErrorText;

// Cuts toward zero, so 99.9 gives 99 and 100 is not shown early. Converting a double outside the
// int range is undefined in C++, so such values are clamped first, and NaN or infinity gives 0.
int TruncatedPercent(double d)
{
    if (!std::isfinite(d))
        return 0;
    const double t = std::trunc(d);
    if (t >= 2147483647.0)
        return 2147483647;
    // Written as a difference because 2147483648 does not fit an int.
    if (t <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(t);
}

QString FromEngineUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}
} // namespace

QRipMonitorWorker::QRipMonitorWorker(QObject* parent) : QThread(parent) {}

QRipMonitorWorker::~QRipMonitorWorker()
{
    wait();
}

void QRipMonitorWorker::Reset()
{
    m_jobFileName.clear();
    m_ripSettingsFileName.clear();
    m_outputFileName.clear();
    m_flags.clear();
    {
        // The handle is only forgotten here; closing the job is up to run().
        QMutexLocker lock(&m_handleMutex);
        m_jobHandle = nullptr;
    }
    m_id = -1;
}

void QRipMonitorWorker::Abort()
{
    // Held during the engine call as well. run() needs the same mutex to withdraw the handle
    // before it closes the job, so the job cannot be closed while the abort is using it.
    QMutexLocker lock(&m_handleMutex);
    if (!m_jobHandle || !RipEngine().jovRE_Abort)
        return;
    try {
        RipEngine().jovRE_Abort(m_jobHandle);
    } catch (...) { // The abort is a request; a failing engine leaves the run to end by itself.
    }
}

void QRipMonitorWorker::SetLastError(int code, const QString& text)
{
    QMutexLocker lock(&g_lastErrorMutex);
    g_lastErrorCode = code;
    g_lastErrorText = text;
}

void QRipMonitorWorker::GetLastError(int& code, QString& text)
{
    QMutexLocker lock(&g_lastErrorMutex);
    code = g_lastErrorCode;
    text = g_lastErrorText;
}

int QRipMonitorWorker::ErrorCallback(int code, const char* text, void* user)
{
    // The engine takes plain function pointers, so the worker comes back through the user pointer
    // given to jovRE_CreateJob.
    if (auto* worker = static_cast<QRipMonitorWorker*>(user))
        worker->OnError(code, FromEngineUtf8(text));
    return 0;
}

int QRipMonitorWorker::ProgressCallback(double percent, void* user)
{
    if (auto* worker = static_cast<QRipMonitorWorker*>(user))
        worker->OnProgressionChanged(percent);
    return 0;
}

int QRipMonitorWorker::PageProgressCallback(int page, int maxpages, void* user)
{
    if (auto* worker = static_cast<QRipMonitorWorker*>(user))
        worker->OnCurrentPageChanged(page, maxpages);
    return 0;
}

int QRipMonitorWorker::OutputNameErrorCallback(int code, const char* text, void*)
{
    // The query has no worker to signal, so the report is kept for GetLastError.
    SetLastError(code, FromEngineUtf8(text));
    return 0;
}

void QRipMonitorWorker::OnProgressionChanged(double d)
{
    emit progressChanged(TruncatedPercent(d));
}

void QRipMonitorWorker::OnCurrentPageChanged(int page, int maxpages)
{
    emit pageChanged(page, maxpages);
}

void QRipMonitorWorker::OnError(int errorCode, QString sError)
{
    // The id and file name tell the receiver which job failed; they are stable because the setters
    // are not called during a run.
    emit ticketError(m_id, errorCode, sError, m_jobFileName);
}

void QRipMonitorWorker::run()
{
    // Stays -1 when the engine is not loaded or gives no handle.
    int result = -1;
    void* handle = nullptr;
    try {
        // Named locals keep the encoded bytes alive while the engine reads them through
        // constData().
        const QByteArray jobPath = ToEnginePath(m_jobFileName);
        const QByteArray settingsPath = ToEnginePath(m_ripSettingsFileName);
        emit threadProcessStart(this);

        if (IsRipEngineLoaded()) {
            const RipEngineFunctions& re = RipEngine();
            handle = re.jovRE_CreateJob(jobPath.constData(), settingsPath.constData(), 0, 0,
                                        &QRipMonitorWorker::ErrorCallback, nullptr, nullptr, this);
            if (handle) {
                {
                    // Published before the export starts, because that call blocks this thread and
                    // Abort has to come from another one.
                    QMutexLocker lock(&m_handleMutex);
                    m_jobHandle = handle;
                }
                re.jovRE_SetProgressCB(handle, &QRipMonitorWorker::ProgressCallback, this);
                re.jovRE_SetPageProgressCB(handle, &QRipMonitorWorker::PageProgressCallback, this);
                const QByteArray outputPath = ToEnginePath(m_outputFileName);
                result = re.jovRE_ExportToDisk(handle, outputPath.constData(), -1, 0);
                {
                    // Withdrawn before the close: an Abort already under way finishes first, and a
                    // later one finds null and does nothing.
                    QMutexLocker lock(&m_handleMutex);
                    m_jobHandle = nullptr;
                }
                re.jovRE_CloseJob(&handle);
                // An exception after this point must not make the handler below close the job
                // again.
                handle = nullptr;

                // The job file is deleted only after an export that returned 0 and with a d or D
                // among the flags, so a failed job can be run again. The job is closed by then.
                if (result == 0 && m_flags.contains(QLatin1Char('d'), Qt::CaseInsensitive) &&
                    QFileInfo::exists(m_jobFileName))
                    QFile::remove(m_jobFileName); // a failed deletion is not reported
            }
        }
    } catch (...) { // the program has no boundary log: the job ends with -1, which its queue row shows
        // Also replaces a 0 from the export if something after it threw.
        result = -1;
        {
            QMutexLocker lock(&m_handleMutex);
            m_jobHandle = nullptr;
        }
        if (handle) {
            // An exception leaving run() would end the whole program, so the close has a try block
            // of its own.
            try {
                RipEngine().jovRE_CloseJob(&handle);
            } catch (
                ...) { // the run's own failure is told above; a job that will not close as well adds nothing
            }
        }
    }
    // Sent on each path, once per run. The thread has not finished at this moment, so a receiver
    // must still wait for its end before setting up the next job.
    emit threadProcessEnd(this, result);
}

int QRipMonitorWorker::QueryOutputFileName(const QString& jobFile, const QString& settingsFile,
                                           QString& output)
{
    // Cleared first, so both -1 returns leave an empty path.
    output.clear();
    if (!IsRipEngineLoaded())
        return -1;
    const RipEngineFunctions& re = RipEngine();

    // Defaults from the job file, replaced below part by part by what the engine reports. For
    // /in/a.pdf they make /in/a.tif, which is also the result, with 0, when the engine opens the
    // job but gives no names.
    const QFileInfo job(jobFile);
    QString baseName = job.completeBaseName();
    QString folder = job.absolutePath();
    QString extension = QStringLiteral("tif");

    const QByteArray jobPath = ToEnginePath(jobFile);
    const QByteArray settingsPath = ToEnginePath(settingsFile);
    void* handle = re.jovRE_CreateJob(jobPath.constData(), settingsPath.constData(), 0, 0,
                                      &QRipMonitorWorker::OutputNameErrorCallback, nullptr, nullptr, nullptr);
    if (!handle)
        return -1;
    // Closed on every way out, so the engine gets back each job it opened.
    struct JobCloser
    {
        const RipEngineFunctions& re;
        void*& handle;
        ~JobCloser() { re.jovRE_CloseJob(&handle); }
    } closer{re, handle};

    // Zero-filled, and decoded with their full sizes, so a text that fills its buffer needs no
    // terminator.
    char name[JOVRE_OUTPUT_NAME_SIZE] = {};
    char folderBuffer[JOVRE_OUTPUT_FOLDER_SIZE] = {};
    char extensionBuffer[JOVRE_OUTPUT_EXTENSION_SIZE] = {};
    QString nameText, folderText, extensionText;
    if (re.jovRE_GetJobOutputFileName(handle, name, folderBuffer, extensionBuffer) == 0) {
        nameText = FromEngineText(name, sizeof name);
        folderText = FromEngineText(folderBuffer, sizeof folderBuffer);
        extensionText = FromEngineText(extensionBuffer, sizeof extensionBuffer);
    }

    // A separately reported extension wins over the suffix of the name: b.x.png alone gives
    // b.x.png, but with the extension tif it gives b.x.tif.
    if (!nameText.isEmpty()) {
        const QFileInfo nameInfo(nameText);
        baseName = nameInfo.completeBaseName();
        if (!nameInfo.suffix().isEmpty())
            extension = nameInfo.suffix();
    }
    if (!extensionText.isEmpty())
        extension = extensionText;
    if (!folderText.isEmpty())
        folder = folderText;

    output = QDir::toNativeSeparators(QDir(folder).absoluteFilePath(baseName + QLatin1Char('.') + extension));
    return 0;
}
