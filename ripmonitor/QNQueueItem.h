#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

// One print job of the RIP monitor: the record through which a job enters the
// queue and through which the queue file is read. The queue copies it into a
// model row; the rows are the queue itself.
class QNQueueItem : public QObject
{
    Q_OBJECT

public:
    // Status codes; the texts of StatusText() are what the model and the queue file hold.
    enum StatusCode : qint32 {
        StatusInvalid = -1,
        StatusRunning = 0,
        StatusWaiting = 1,
        StatusCompleted = 2,
        StatusError = 3,
        StatusCancelled = 4,
    };

    explicit QNQueueItem(QObject* parent = nullptr);
    ~QNQueueItem() override = default;

    virtual QNQueueItem& operator=(const QNQueueItem& other);
    virtual void Copy(const QNQueueItem& other);

    // "Running", "Waiting", ...; an unknown code gives "Invalid".
    static QString StatusText(qint32 status);
    // The code of a status text compared ignoring case; other texts give -1.
    static qint32 StatusFromText(const QString& text);

    QString OutputFileName;
    QString JobFileName;
    QString RipSettingsFileName;
    QString Flags;
    QDateTime StartTimeStamp;
    QDateTime EndTimeStamp;
    QString Name;
    qint32 Status = StatusWaiting;
    qint32 Id = 0;
    QString Message;
    QString PreviewFileName;
};
