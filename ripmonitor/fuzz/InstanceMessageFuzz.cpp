// A later start of the monitor, or any program of the same user, hands its message
// over the instance socket in pieces of any size: whatever the bytes, the framing
// must give the same answer however they are split, stay refused once the length is
// past the bound, never read past the bytes received, and a message taken must
// frame and read back as itself. The first byte gives the size of the pieces.
#include "ripmonitor/QNInstanceGuard.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using Frame = QNInstanceGuard::Frame;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    const int piece = 1 + data[0] % 16;
    // A copy of exactly the bytes, so that a read past them is seen.
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

    QString whole;
    const Frame once = QNInstanceGuard::DecodeMessage(bytes, whole);

    // The bytes as they come: a pending buffer grown piece by piece.
    QByteArray received;
    Frame last = Frame::kIncomplete;
    QString message;
    for (int at = 0; at < bytes.size() && last == Frame::kIncomplete; at += piece) {
        received += bytes.mid(at, piece);
        last = QNInstanceGuard::DecodeMessage(received, message);
    }
    if (last != once || (once == Frame::kComplete && message != whole))
        std::abort(); // the answer depends on how the bytes were split

    if (once == Frame::kComplete) {
        const QByteArray framed = QNInstanceGuard::EncodeMessage(whole);
        QString again;
        if (framed.isEmpty() || QNInstanceGuard::DecodeMessage(framed, again) != Frame::kComplete ||
            again != whole)
            std::abort(); // a message taken does not frame back to itself
    }
    return 0;
}
