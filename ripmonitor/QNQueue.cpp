#include "ripmonitor/QNQueue.h"

#include "ripmonitor/QNQueueItem.h"
#include "ripmonitor/QPreviewThread.h"
#include "ripmonitor/QRipMonitorWorker.h"
#include "ripmonitor/RipLibraries.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

#include <sys/stat.h>
#include <unistd.h>

const char* const QNQueue::kTimeStampFormat = "dd/MM/yyyy hh:mm:ss";

namespace {
// Held by the delete and restart commands while they change the rows.
QMutex g_queueMutex;

const QString kQueueFileName = QStringLiteral("rm00.xml");

// The text escapes XML requires in element content. Control characters that
// XML cannot carry at all (an engine's error text may hold one) are left out,
// so that one odd message never makes the whole queue file unreadable.
QString EscapeText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF)
            continue;
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

bool IsName(const QString& name, const char* expected)
{
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

bool IsState(const QString& text, qint32 status)
{
    return text.compare(QNQueueItem::StatusText(status), Qt::CaseInsensitive) == 0;
}

QString TimeStampText(const QDateTime& time)
{
    return time.isValid() ? time.toString(QLatin1String(QNQueue::kTimeStampFormat)) : QString();
}

// A folder that only this user can change: owned by the user, a real folder,
// no write for group or others.
bool IsPrivateFolder(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Keeps a damaged queue file as rm00.xml.bad before a save replaces it.
void KeepDamagedCopy(const QString& path)
{
    const QString copy = path + QStringLiteral(".bad");
    QFile::remove(copy);
    QFile::copy(path, copy);
}

// 0 and 1 are job files the engine can run; anything else (including no engine) is not.
int JobFormat(const QString& jobFile)
{
    if (!IsRipEngineLoaded())
        return -1;
    const QByteArray path = ToEnginePath(jobFile);
    return RipEngine().jovRE_GetJobFormat(path.constData());
}

// Why a queued job of that format is not run: the engine's own words when it cannot
// open the job, as a run of it would have shown them, else the format it answered.
QString UnrunnableJobReason(const QString& jobFile, const QString& settingsFile, int format)
{
    if (!IsRipEngineLoaded())
        return QNQueue::tr("No RIP engine is loaded to read the job file");
    QRipMonitorWorker::SetLastError(0, QString());
    QString output;
    if (QRipMonitorWorker::QueryOutputFileName(jobFile, settingsFile, output) != 0) {
        int code = 0;
        QString text;
        QRipMonitorWorker::GetLastError(code, text);
        if (!text.isEmpty())
            return text;
    }
    return QNQueue::tr("The RIP engine does not run this job file (job format %1)").arg(format);
}
} // namespace

QNQueue::QNQueue(QObject* parent) : QObject(parent)
{
    // Queued deliveries, also to receivers connected by signature (StartPreview).
    qRegisterMetaType<QRipMonitorWorker*>("QRipMonitorWorker*");
    qRegisterMetaType<QPreviewThread*>("QPreviewThread*");
    m_worker = new QRipMonitorWorker(this);
    m_previewThread = new QPreviewThread(this);
    m_model = new QStandardItemModel(0, ColumnCount, this);
    m_model->setHorizontalHeaderLabels({tr("ID"), tr("State"), tr("File name"), tr("Name"), tr("Start"),
                                        tr("End"), tr("Output"), tr("Flags"), tr("Rip Settings"),
                                        tr("Message"), tr("Preview")});
    m_timer = new QTimer(this);

    connect(m_timer, &QTimer::timeout, this, &QNQueue::OnTimeOut);
    connect(m_worker, &QRipMonitorWorker::threadProcessStart, this, &QNQueue::OnThreadProcessStart);
    connect(m_worker, &QRipMonitorWorker::threadProcessEnd, this, &QNQueue::OnThreadProcessEnd);
    connect(m_worker, &QRipMonitorWorker::progressChanged, this, &QNQueue::OnProgressionChanged);
    connect(m_worker, &QRipMonitorWorker::pageChanged, this, &QNQueue::OnCurrentPageChanged);
    connect(m_worker, &QRipMonitorWorker::ticketError, this, &QNQueue::OnTicketError);
    connect(this, &QNQueue::ticketError, this, &QNQueue::OnTicketError);
    connect(m_previewThread, &QPreviewThread::previewFinished, this, &QNQueue::OnPreviewFinished);
}

QNQueue::~QNQueue()
{
    emit statusChanged(0);
    m_timer->stop();
    SaveQueue();
    // A running job is not aborted here; its owner does that first when it wants to.
    while (!m_worker->wait(1000)) {
    }
    while (!m_previewThread->wait(1000)) {
    }
    delete m_previewThread;
    m_previewThread = nullptr;
    delete m_timer;
    m_timer = nullptr;
    delete m_model;
    m_model = nullptr;
}

QString QNQueue::QueueFilePath()
{
    const QString temp = QDir::tempPath();
    const QByteArray tempBytes = QFile::encodeName(temp);
    struct stat st;
    // The temporary folder is used as it is when it is this user's alone (TMPDIR
    // set to a private folder). A shared one (/tmp) gets a private sub-folder, so
    // that no other user can plant a queue file or a link where we save.
    if (::stat(tempBytes.constData(), &st) == 0 && IsPrivateFolder(st))
        return temp + QLatin1Char('/') + kQueueFileName;

    const QString sub = temp + QStringLiteral("/jovRipMonitor-") + QString::number(geteuid());
    const QByteArray subBytes = QFile::encodeName(sub);
    ::mkdir(subBytes.constData(), 0700);
    if (::lstat(subBytes.constData(), &st) != 0 || !IsPrivateFolder(st))
        return QString();
    return sub + QLatin1Char('/') + kQueueFileName;
}

int QNQueue::AddItem(QNQueueItem* item)
{
    if (!item)
        return -1;
    item->Id = m_nextId++;
    return InsertItem(m_model->rowCount(), item);
}

int QNQueue::InsertItem(int row, QNQueueItem* item)
{
    if (!item || row < 0)
        return -1;
    try {
        const auto cell = [](const QVariant& value) {
            auto* c = new QStandardItem;
            c->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            if (value.isValid())
                c->setData(value, Qt::DisplayRole);
            return c;
        };
        QList<QStandardItem*> cells;
        cells.reserve(ColumnCount);
        cells << cell(QVariant(static_cast<int>(item->Id)));
        cells << cell(QNQueueItem::StatusText(item->Status));
        cells << cell(item->JobFileName);
        cells << cell(QFileInfo(item->JobFileName).fileName());
        cells << cell(item->StartTimeStamp.isValid() ? QVariant(TimeStampText(item->StartTimeStamp))
                                                     : QVariant());
        cells << cell(item->EndTimeStamp.isValid() ? QVariant(TimeStampText(item->EndTimeStamp))
                                                   : QVariant());
        cells << cell(item->OutputFileName);
        cells << cell(item->Flags);
        cells << cell(item->RipSettingsFileName);
        cells << cell(item->Message);
        cells << cell(item->PreviewFileName);
        if (row >= m_model->rowCount())
            m_model->appendRow(cells);
        else
            m_model->insertRow(row, cells);
    } catch (const std::exception&) {
        return -1;
    }
    SaveQueue();
    return 0;
}

void QNQueue::Start()
{
    emit statusChanged(1);
    m_timer->start(kTimerPeriodMs);
}

void QNQueue::Stop()
{
    emit statusChanged(0);
    m_timer->stop();
}

bool QNQueue::IsActive() const
{
    return m_timer->isActive();
}

void QNQueue::AbortJob()
{
    if (m_worker->isRunning())
        m_worker->Abort();
}

void QNQueue::CancelRunningJob(const QString& message)
{
    if (!m_worker->isRunning())
        return;
    const int row = FindRowById(m_worker->GetId());
    if (row >= 0)
        MarkCancelled(row, message);
    m_worker->Abort();
    SaveQueue();
}

void QNQueue::MarkCancelled(int row, const QString& message)
{
    SetCellText(row, ColumnState, QNQueueItem::StatusText(QNQueueItem::StatusCancelled));
    SetCellText(row, ColumnMessage, message);
}

int QNQueue::FindRowById(int id) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem* c = m_model->item(row, ColumnId);
        if (c && c->data(Qt::DisplayRole).toInt() == id)
            return row;
    }
    return -1;
}

QString QNQueue::CellText(int row, int column) const
{
    const QStandardItem* c = m_model->item(row, column);
    return c ? c->data(Qt::DisplayRole).toString() : QString();
}

void QNQueue::SetCellText(int row, int column, const QString& text)
{
    if (QStandardItem* c = m_model->item(row, column))
        c->setData(text, Qt::DisplayRole);
}

void QNQueue::SetColumnWhere(int keyColumn, const QString& keyText, int targetColumn, const QString& value)
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (CellText(row, keyColumn) == keyText) {
            SetCellText(row, targetColumn, value);
            return;
        }
    }
}

void QNQueue::StopTimer(bool& wasActive)
{
    wasActive = m_timer->isActive();
    emit statusChanged(0);
    m_timer->stop();
}

void QNQueue::RestartTimer(bool wasActive)
{
    if (!wasActive)
        return;
    emit statusChanged(1);
    m_timer->start(kTimerPeriodMs);
}

void QNQueue::SaveQueue()
{
    if (m_savingSuspended)
        return;
    const QString path = QueueFilePath();
    if (path.isEmpty())
        return;

    QByteArray text;
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<Queue>\n";
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem* idCell = m_model->item(row, ColumnId);
        const int id = idCell ? idCell->data(Qt::DisplayRole).toInt() : 0;
        text += "<Job Id = \"" + QByteArray::number(id) + "\">\n";
        const auto element = [&](const char* name, int column) {
            text += '<';
            text += name;
            text += '>';
            text += EscapeText(CellText(row, column)).toUtf8();
            text += "</";
            text += name;
            text += ">\n";
        };
        element("JobFileName", ColumnFileName);
        element("RipSettingsFileName", ColumnRipSettings);
        element("OutputFileName", ColumnOutput);
        element("Status", ColumnState);
        element("Message", ColumnMessage);
        element("Flags", ColumnFlags);
        element("StartTimeStamp", ColumnStart);
        element("EndTimeStamp", ColumnEnd);
        element("PreviewFileName", ColumnPreview);
        text += "</Job>\n";
    }
    text += "</Queue>\n";

    // Written beside the file and renamed over it: a crash in the middle of a
    // save leaves the previous queue, never half of one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(text);
    file.commit();
}

int QNQueue::LoadQueue()
{
    const QString path = QueueFilePath();
    if (path.isEmpty())
        return -1;
    return LoadQueueFrom(path);
}

int QNQueue::LoadQueueFrom(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QDomDocument document;
    const bool parsed = document.setContent(&file);
    file.close();
    if (!parsed || document.documentElement().isNull()) {
        KeepDamagedCopy(path);
        return -1;
    }

    // One save at the end instead of one per job; the damaged file is copied
    // away before that save replaces it.
    m_savingSuspended = true;
    int result = 0;
    int added = 0;
    for (QDomNode child = document.documentElement().firstChild(); !child.isNull() && result == 0;
         child = child.nextSibling()) {
        if (!child.isElement()) {
            result = -1;
            break;
        }
        const QDomElement jobElement = child.toElement();
        if (!IsName(jobElement.tagName(), "Job"))
            continue;

        QNQueueItem item;
        for (QDomNode field = jobElement.firstChild(); !field.isNull(); field = field.nextSibling()) {
            if (!field.isElement()) {
                result = -1;
                break;
            }
            const QDomElement e = field.toElement();
            const QString name = e.tagName();
            const QString text = e.text();
            if (IsName(name, "JobFileName")) {
                item.JobFileName = text;
                item.Name = QFileInfo(text).fileName();
            } else if (IsName(name, "RipSettingsFileName"))
                item.RipSettingsFileName = text;
            else if (IsName(name, "OutputFileName"))
                item.OutputFileName = text;
            else if (IsName(name, "Message"))
                item.Message = text;
            else if (IsName(name, "Flags"))
                item.Flags = text;
            else if (IsName(name, "PreviewFileName"))
                item.PreviewFileName = text;
            else if (IsName(name, "Status")) {
                const qint32 status = QNQueueItem::StatusFromText(text);
                item.Status = status == QNQueueItem::StatusInvalid ? QNQueueItem::StatusWaiting : status;
            } else if (IsName(name, "StartTimeStamp"))
                item.StartTimeStamp = text.isEmpty()
                                          ? QDateTime()
                                          : QDateTime::fromString(text, QLatin1String(kTimeStampFormat));
            else if (IsName(name, "EndTimeStamp"))
                item.EndTimeStamp = text.isEmpty()
                                        ? QDateTime()
                                        : QDateTime::fromString(text, QLatin1String(kTimeStampFormat));
        }
        if (result != 0)
            break;

        if (item.JobFileName.isEmpty())
            continue;
        const bool finished =
            item.Status == QNQueueItem::StatusCompleted || item.Status == QNQueueItem::StatusError;
        if (!finished) {
            // A job the engine cannot run stays in sight, failed, with the reason.
            const int format = JobFormat(item.JobFileName);
            if (format != 0 && format != 1) {
                item.Status = QNQueueItem::StatusError;
                item.Message = UnrunnableJobReason(item.JobFileName, item.RipSettingsFileName, format);
            }
        }
        if (AddItem(&item) == 0)
            ++added;
    }
    m_savingSuspended = false;

    if (result != 0)
        KeepDamagedCopy(path);
    if (added > 0)
        SaveQueue();
    return result;
}

int QNQueue::StartPreview(const QString& jobFile, const QString& settingsFile, QObject* receiver,
                          const char* slot)
{
    if (m_previewThread->isRunning())
        return 0;
    m_previewThread->SetJobPath(ToEnginePath(jobFile));
    m_previewThread->SetSettingsPath(ToEnginePath(settingsFile));
    if (receiver && slot && *slot)
        // Unique: the same receiver asks again for every job it shows.
        connect(m_previewThread, SIGNAL(previewFinished(QPreviewThread*)), receiver, slot,
                Qt::UniqueConnection);
    m_previewThread->start(QThread::InheritPriority);
    return 0;
}

void QNQueue::StartPreviewThread(const QString& jobFile, const QString& settingsFile)
{
    StartPreview(jobFile, settingsFile, nullptr, nullptr);
}

void QNQueue::OnPreviewFinished(QPreviewThread* pThread)
{
    if (!pThread)
        return;
    SetColumnWhere(ColumnFileName, pThread->GetJobFileName(), ColumnPreview, pThread->GetPreviewFileName());
}

int QNQueue::RemoveRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return -1;
    try {
        const QString preview = CellText(row, ColumnPreview);
        if (!preview.isEmpty() && QFileInfo::exists(preview))
            QFile::remove(preview);
        if (!m_model->removeRow(row))
            return -1;
    } catch (const std::exception&) {
        return -1;
    }
    SaveQueue();
    return 0;
}

void QNQueue::OnTimeOut()
{
    // The worker's end arrives queued after its thread has stopped: until it is
    // taken in, the worker still carries that run's Id.
    if (m_worker->isRunning() || m_runPending)
        return;

    int row = 0;
    for (; row < m_model->rowCount(); ++row)
        if (IsState(CellText(row, ColumnState), QNQueueItem::StatusWaiting))
            break;
    if (row >= m_model->rowCount())
        return;

    const QString jobFile = CellText(row, ColumnFileName);
    const QString settingsFile = CellText(row, ColumnRipSettings);
    const int id = m_model->item(row, ColumnId)->data(Qt::DisplayRole).toInt();
    m_worker->Reset();
    m_worker->SetJobFileName(jobFile);
    m_worker->SetId(id);
    m_worker->SetRipSettingsFileName(settingsFile);

    QString output = CellText(row, ColumnOutput);
    if (output.isEmpty()) {
        if (QRipMonitorWorker::QueryOutputFileName(jobFile, settingsFile, output) != 0) {
            SetCellText(row, ColumnState, QNQueueItem::StatusText(QNQueueItem::StatusError));
            int code = 0;
            QString text;
            QRipMonitorWorker::GetLastError(code, text);
            emit ticketError(id, code, text, jobFile);
            return;
        }
        SetCellText(row, ColumnOutput, output);
    }

    // An output without a suffix is written as a TIFF beside it; the row keeps the bare path.
    const QFileInfo outputInfo(output);
    QString workerOutput = output;
    if (outputInfo.suffix().isEmpty())
        workerOutput = outputInfo.absolutePath() + QLatin1Char('/') + outputInfo.completeBaseName() +
                       QStringLiteral(".tif");
    m_worker->SetOutputFileName(QDir::toNativeSeparators(workerOutput));
    m_worker->SetFlags(CellText(row, ColumnFlags));

    emit startJob(CellText(row, ColumnName));
    m_currentPage = 0;
    m_runPending = true;
    m_worker->start(QThread::InheritPriority);
}

void QNQueue::OnThreadProcessStart(QRipMonitorWorker* worker)
{
    if (!worker || worker->GetJobFileName().isEmpty() || worker->GetId() < 0)
        return;
    const int row = FindRowById(worker->GetId());
    if (row < 0)
        return;
    // A job cancelled before its start was taken in stays cancelled.
    if (!IsState(CellText(row, ColumnState), QNQueueItem::StatusCancelled))
        SetCellText(row, ColumnState, QNQueueItem::StatusText(QNQueueItem::StatusRunning));
    SetCellText(row, ColumnStart, TimeStampText(QDateTime::currentDateTime()));

    // A job whose file goes away after a successful run gets its preview now,
    // while the file still exists.
    if (CellText(row, ColumnFlags).contains(QLatin1Char('d'), Qt::CaseInsensitive) &&
        CellText(row, ColumnPreview).isEmpty() && !m_previewThread->isRunning())
        StartPreviewThread(CellText(row, ColumnFileName), CellText(row, ColumnRipSettings));
}

void QNQueue::OnThreadProcessEnd(QRipMonitorWorker* worker, int code)
{
    if (worker == m_worker)
        m_runPending = false;
    if (!worker || worker->GetJobFileName().isEmpty() || worker->GetId() < 0 || m_model->rowCount() == 0)
        return;
    const int row = FindRowById(worker->GetId());
    if (row >= 0) {
        SetCellText(row, ColumnEnd, TimeStampText(QDateTime::currentDateTime()));
        if (!IsState(CellText(row, ColumnState), QNQueueItem::StatusCancelled))
            SetCellText(
                row, ColumnState,
                QNQueueItem::StatusText(code != 0 ? QNQueueItem::StatusError : QNQueueItem::StatusCompleted));
    }
    emit endJob();
    emit progressEnd(code);
    SaveQueue();
}

void QNQueue::OnProgressionChanged(int progress)
{
    const double value =
        std::trunc(static_cast<double>(progress) + 100.0 * static_cast<double>(m_currentPage));
    const double limited = std::max(std::min(value, 100.0), static_cast<double>(INT_MIN));
    emit progressChanged(static_cast<int>(limited));
}

void QNQueue::OnCurrentPageChanged(int page, int max_pages)
{
    m_currentPage = page;
    emit pageChanged(page, max_pages);
}

void QNQueue::OnTicketError(int id, int nError, QString sErrorDescription, QString)
{
    QRipMonitorWorker::SetLastError(nError, sErrorDescription);
    const int row = FindRowById(id);
    // A cancelled job keeps the reason it was cancelled for, not the engine's echo of the abort.
    if (row >= 0 && !(IsState(CellText(row, ColumnState), QNQueueItem::StatusCancelled) &&
                      !CellText(row, ColumnMessage).isEmpty()))
        SetCellText(row, ColumnMessage, sErrorDescription);
}

namespace {
int TopSelectedRow(QItemSelectionModel* selection)
{
    int top = -1;
    for (const QModelIndex& index : selection->selectedIndexes())
        if (top < 0 || index.row() < top)
            top = index.row();
    return top;
}
} // namespace

void QNQueue::OnKill(QItemSelectionModel* selection)
{
    if (!selection || !selection->hasSelection())
        return;
    const int row = TopSelectedRow(selection);
    if (row < 0 || row >= m_model->rowCount() ||
        !IsState(CellText(row, ColumnState), QNQueueItem::StatusRunning))
        return;

    const int id = m_model->item(row, ColumnId)->data(Qt::DisplayRole).toInt();
    bool wasActive = false;
    MarkCancelled(row, tr("Cancelled by user"));
    StopTimer(wasActive);
    // Only the job this row stands for is aborted: a row left "Running" by an
    // earlier run of the program has no job in the worker, and aborting the
    // worker then would fail some other job.
    if (m_worker->isRunning() && m_worker->GetId() == id)
        m_worker->Abort();
    SaveQueue();
    RestartTimer(wasActive);
}

void QNQueue::OnRemove(QItemSelectionModel* selection)
{
    if (!selection || !selection->hasSelection())
        return;
    QMutexLocker lock(&g_queueMutex);
    bool wasActive = false;
    StopTimer(wasActive);
    // The running job is not aborted; its rows go once it has ended.
    while (!m_worker->wait(1000)) {
    }
    for (int row = 0; row < m_model->rowCount();) {
        if (selection->rowIntersectsSelection(row, QModelIndex()) && RemoveRow(row) == 0)
            continue; // the next row has moved up into this index
        ++row;
    }
    RestartTimer(wasActive);
}

void QNQueue::OnRestart(QItemSelectionModel* selection)
{
    if (!selection || !selection->hasSelection())
        return;
    QMutexLocker lock(&g_queueMutex);
    bool wasActive = false;
    StopTimer(wasActive);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (!selection->rowIntersectsSelection(row, QModelIndex()))
            continue;
        SetCellText(row, ColumnState, QNQueueItem::StatusText(QNQueueItem::StatusWaiting));
        SetCellText(row, ColumnMessage, QString());
    }
    RestartTimer(wasActive);
}
