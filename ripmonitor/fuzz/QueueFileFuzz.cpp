// The queue file is read back at start-up after any crash or hand edit: loading one
// must answer any bytes with a queue or a refusal (the damaged file kept aside), and
// must leave a queue file that loads again.
#include "ripmonitor/QNQueue.h"
#include "ripmonitor/tests/PrivateHome.h"

#include <QCoreApplication>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PrivateHome home;
    const QString path = QNQueue::QueueFilePath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    int first = 0;
    {
        QNQueue queue;
        first = queue.LoadQueue();
    }
    // Whatever the first load kept is a queue file of our own making.
    if (first == 0 && QFile::exists(path)) {
        QNQueue again;
        if (again.LoadQueue() != 0)
            std::abort();
    }
    return 0;
}
