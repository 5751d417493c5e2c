#include "platform/host/io/ChannelBands.h"

#include "platform/host/io/PackBits.h"
#include "platform/host/io/PsdChannelCodec.h"

#include <algorithm>

namespace tvrk::host {

namespace {

constexpr size_t kBandBytes = size_t(1) << 20;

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
    : m_bands(std::move(bands)), m_coded(m_bands.size()), m_done(m_bands.size(), 0), m_depth(depth)
{
    if (workers == 0)
        workers = std::max(1u, std::thread::hardware_concurrency());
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
    m_changed.notify_all();
    for (auto& t : m_workers)
        t.join();
}

void ChannelBands::Work()
{
    for (;;) {
        size_t i = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] {
                return m_stop || m_error || m_next >= m_bands.size() || m_next < m_taken + m_window;
            });
            if (m_stop || m_error || m_next >= m_bands.size())
                return;
            i = m_next++;
        }
        CodedBand coded;
        std::exception_ptr error;
        try {
            const ChannelBand& b = m_bands[i];
            switch (b.coding) {
            case ChannelBand::Coding::RunLength:
                coded.bytes.reserve(
                    PackBits::MaxEncodedSize(PsdChannelCodec::RowBytes(b.plane->Width(), m_depth)) *
                    size_t(b.y1 - b.y0));
                PsdChannelCodec::EncodeRleRows(*b.plane, m_depth, b.y0, b.y1, coded.bytes, coded.lengths);
                break;
            case ChannelBand::Coding::Raw:
                PsdChannelCodec::EncodeRawRows(*b.plane, m_depth, b.y0, b.y1, coded.bytes);
                break;
            case ChannelBand::Coding::Deflate:
            case ChannelBand::Coding::DeflatePredicted:
                PsdChannelCodec::EncodeZip(*b.plane, m_depth,
                                           b.coding == ChannelBand::Coding::DeflatePredicted, coded.bytes);
                break;
            }
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (error && !m_error)
                m_error = error;
            m_coded[i] = std::move(coded);
            m_done[i] = 1;
        }
        m_changed.notify_all();
    }
}

CodedBand ChannelBands::Take(size_t i)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_done[i] != 0 || m_error; });
    if (m_error)
        std::rethrow_exception(m_error);
    CodedBand out = std::move(m_coded[i]);
    m_taken = i + 1;
    lock.unlock();
    m_changed.notify_all();
    return out;
}

} // namespace tvrk::host
