/*
 * Copies a job record field by field and translates its status between code and text. Both
 * directions search the one table below, so the text of a listed code reads back as that code.
 */
#include "ripmonitor/QNQueueItem.h"

namespace {
struct StatusName
{
    qint32 code;
    const char* text;
};

constexpr StatusName kStatusNames[] = {
    {QNQueueItem::StatusInvalid, "Invalid"}, {QNQueueItem::StatusRunning, "Running"},
    {QNQueueItem::StatusWaiting, "Waiting"}, {QNQueueItem::StatusCompleted, "Completed"},
    {QNQueueItem::StatusError, "Error"},     {QNQueueItem::StatusCancelled, "Cancelled"},
};
} // namespace

QNQueueItem::QNQueueItem(QObject* parent) : QObject(parent) {}

QNQueueItem& QNQueueItem::operator=(const QNQueueItem& other)
{
    if (&other != this)
        Copy(other);
    return *this;
}

// QObject has no copy of its own, so the fields are assigned one by one; a field added to the
// record is missing from copies until it is added here.
void QNQueueItem::Copy(const QNQueueItem& other)
{
    OutputFileName = other.OutputFileName;
    JobFileName = other.JobFileName;
    RipSettingsFileName = other.RipSettingsFileName;
    Flags = other.Flags;
    StartTimeStamp = other.StartTimeStamp;
    EndTimeStamp = other.EndTimeStamp;
    Name = other.Name;
    Status = other.Status;
    Id = other.Id;
    Message = other.Message;
    PreviewFileName = other.PreviewFileName;
}

QString QNQueueItem::StatusText(qint32 status)
{
    for (const StatusName& s : kStatusNames)
        if (s.code == status)
            return QString::fromLatin1(s.text);
    // An unlisted code such as 7 becomes "Invalid", which StatusFromText turns into -1, not back
    // into 7.
    return QStringLiteral("Invalid");
}

qint32 QNQueueItem::StatusFromText(const QString& text)
{
    for (const StatusName& s : kStatusNames)
        if (text.compare(QLatin1String(s.text), Qt::CaseInsensitive) == 0)
            return s.code;
    return StatusInvalid;
}
