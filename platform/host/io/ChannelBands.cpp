#include "platform/host/io/ChannelBands.h"

#include "platform/base/PackBits.h"
#include "platform/base/ParallelFor.h"
#include "platform/host/io/PsdChannelCodec.h"

#include <algorithm>

namespace tvrk::host {

namespace {

constexpr size_t kBandBytes = size_t(1) << 20;
// Deflated pieces waiting for their turn, all bands together. A deflated channel
// cannot be written before the ones ahead of it, so the cores stay busy only while
// the channels coded meanwhile can wait: this lets the channels of an 8000 x 8000
// document all be coded at once and still bounds a save of very large channels.
constexpr size_t kDeflatedWaiting = size_t(1) << 30;

// Thrown inside a deflating worker to leave its stream when the save stops.
struct Stopped
{
};

} // namespace

void ChannelBands::Split(const TiledPlane& plane, int depth, ChannelBand::Coding coding,
                         std::vector<ChannelBand>& bands)
{
    const int32_t height = plane.Height();
    if (coding == ChannelBand::Coding::Deflate || coding == ChannelBand::Coding::DeflatePredicted) {
        bands.push_back({&plane, coding, 0, height});
        return;
    }
    const size_t rowBytes = std::max<size_t>(1, PsdChannelCodec::RowBytes(plane.Width(), depth));
    const int32_t rows = int32_t(std::clamp<size_t>(kBandBytes / rowBytes, 1, size_t(std::max(height, 1))));
    for (int32_t y = 0; y < height; y += rows)
        bands.push_back({&plane, coding, y, std::min(height, y + rows)});
}

ChannelBands::ChannelBands(std::vector<ChannelBand> bands, int depth, unsigned workers)
    : m_bands(std::move(bands)), m_coded(m_bands.size()), m_pieces(m_bands.size()), m_done(m_bands.size(), 0),
      m_depth(depth)
{
    // The cores the process may run on, not the machine's: a save under taskset or in a
    // container's CPU set would otherwise start threads that only take turns.
    if (workers == 0)
        workers = tvrk::base::DefaultWorkerCount();
    workers = unsigned(std::min<size_t>(workers, m_bands.size()));
    // Two bands per worker: one being coded, one waiting to be written.
    m_window = std::max<size_t>(2, size_t(workers) * 2);
    for (unsigned i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { Work(); });
}

ChannelBands::~ChannelBands()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    NotifyAll();
    for (auto& t : m_workers)
        t.join();
}

void ChannelBands::NotifyAll()
{
    m_work.notify_all();
    m_ready.notify_all();
    m_room.notify_all();
}

void ChannelBands::Work()
{
    for (;;) {
        size_t i = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_work.wait(lock, [&] {
                return m_stop || m_error || m_next >= m_bands.size() || m_next < m_taken + m_window;
            });
            if (m_stop || m_error || m_next >= m_bands.size())
                return;
            i = m_next++;
            // A slot the writer freed wakes one worker; the next one is passed on.
            if (m_next < m_bands.size() && m_next < m_taken + m_window)
                m_work.notify_one();
        }
        CodedBand coded;
        std::exception_ptr error;
        try {
            Code(i, coded);
        } catch (const Stopped&) {
        } catch (...) { // kept, and rethrown on the caller's thread
            error = std::current_exception();
        }
        bool writerWaits = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (error && !m_error)
                m_error = error;
            m_coded[i] = std::move(coded);
            m_done[i] = 1;
            writerWaits = m_writerWaitsFor == i;
        }
        if (error)
            NotifyAll();
        else if (writerWaits)
            m_ready.notify_one();
    }
}

void ChannelBands::Code(size_t i, CodedBand& coded)
{
    const ChannelBand& b = m_bands[i];
    switch (b.coding) {
    case ChannelBand::Coding::RunLength:
        coded.bytes.reserve(
            base::PackBits::MaxEncodedSize(PsdChannelCodec::RowBytes(b.plane->Width(), m_depth)) *
            size_t(b.y1 - b.y0));
        PsdChannelCodec::EncodeRleRows(*b.plane, m_depth, b.y0, b.y1, coded.bytes, coded.lengths);
        break;
    case ChannelBand::Coding::Raw:
        PsdChannelCodec::EncodeRawRows(*b.plane, m_depth, b.y0, b.y1, coded.bytes);
        break;
    case ChannelBand::Coding::Deflate:
    case ChannelBand::Coding::DeflatePredicted:
        PsdChannelCodec::EncodeZip(*b.plane, m_depth, b.coding == ChannelBand::Coding::DeflatePredicted,
                                   [&](const uint8_t* data, size_t size) { Hand(i, data, size); });
        break;
    case ChannelBand::Coding::Own:
        b.coder->Code(b.y0, b.y1, coded.bytes);
        break;
    }
}

void ChannelBands::Hand(size_t i, const uint8_t* data, size_t size)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_roomWaiters;
    m_room.wait(lock, [&] { return m_stop || m_error || HasRoom(i); });
    --m_roomWaiters;
    if (m_stop || m_error)
        throw Stopped{};
    m_pieces[i].waiting.emplace_back(data, data + size);
    m_pieces[i].bytes += size;
    m_waitingBytes += size;
    const bool writerWaits = m_writerWaitsFor == i;
    lock.unlock();
    if (writerWaits)
        m_ready.notify_one();
}

bool ChannelBands::HasRoom(size_t i) const
{
    return i == m_taken ? m_pieces[i].bytes < kBandBytes : m_waitingBytes < kDeflatedWaiting;
}

bool ChannelBands::TakePiece(size_t i, std::vector<uint8_t>& piece)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Pieces& p = m_pieces[i];
    WaitFor(lock, i, [&] { return !p.waiting.empty() || m_done[i] != 0 || m_error; });
    if (m_error)
        std::rethrow_exception(m_error);
    const bool more = !p.waiting.empty();
    if (more) {
        const bool full = p.bytes >= kBandBytes || m_waitingBytes >= kDeflatedWaiting;
        piece = std::move(p.waiting.front());
        p.waiting.pop_front();
        p.bytes -= piece.size();
        m_waitingBytes -= piece.size();
        const bool roomWaiters = full && m_roomWaiters > 0;
        lock.unlock();
        if (roomWaiters)
            m_room.notify_all();
        return true;
    }
    Advance(lock, i);
    return false;
}

CodedBand ChannelBands::Take(size_t i)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    WaitFor(lock, i, [&] { return m_done[i] != 0 || m_error; });
    if (m_error)
        std::rethrow_exception(m_error);
    CodedBand out = std::move(m_coded[i]);
    Advance(lock, i);
    return out;
}

template <class Ready> void ChannelBands::WaitFor(std::unique_lock<std::mutex>& lock, size_t i, Ready ready)
{
    m_writerWaitsFor = i;
    m_ready.wait(lock, ready);
    m_writerWaitsFor = kNobody;
}

void ChannelBands::Advance(std::unique_lock<std::mutex>& lock, size_t i)
{
    m_taken = i + 1;
    // The window moved by one band: one worker may start another. A deflating
    // worker may have been waiting for its band to become the one being written.
    const bool roomWaiters = m_roomWaiters > 0;
    lock.unlock();
    m_work.notify_one();
    if (roomWaiters)
        m_room.notify_all();
}

} // namespace tvrk::host
