// Any reply bytes fed to the request's reply writer in pieces as a transfer would: the
// first two bytes choose the piece size, the third whether the abort check stops the
// transfer at that piece. The buffer must always hold what was accepted, grow in steps
// of 10240 and never past its bound.
#include "plugins/colorations/base/NURL.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const size_t piece = 1 + (static_cast<size_t>(data[0]) << 8 | data[1]) % 20480;
    const uint8_t stopAt = data[2];
    data += 3;
    size -= 3;
    struct State
    {
        uint32_t pieces = 0;
        uint8_t stopAt = 0;
    } state{0, stopAt};
    auto abort = [](void* d, uint64_t, uint64_t, NURL*) {
        auto* s = static_cast<State*>(d);
        return s->stopAt != 0 && ++s->pieces == s->stopAt;
    };
    NURL url;
    url.BeginTransfer(abort, &state, nullptr, nullptr);
    std::vector<char> copy(data, data + size);
    size_t accepted = 0;
    for (size_t at = 0; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        const size_t answer = NURL::WriteReply(copy.data() + at, 1, n, &url);
        if (answer != n)
            break;
        accepted += n;
    }
    if (url.GetReplyLength() != accepted || url.GetReplyLength() > url.GetReplyCapacity() ||
        url.GetReplyCapacity() % NURL::kCapacityStep != 0 ||
        (accepted != 0 && std::memcmp(url.GetReplyData(), data, accepted) != 0))
        std::abort();
    return 0;
}
