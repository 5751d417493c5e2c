#pragma once
// Coding the channels of a file being saved on every core while the file is written
// in order: each band (rows of one plane, or a whole plane to be deflated) is coded
// by whichever worker is free, at most a window of bands ahead of the writer, so that
// the coded bytes waiting to be written stay within a few MiB per core whatever the
// size of the document. A deflated plane is one stream, which cannot be cut into
// bands without changing its bytes: its worker hands it over in pieces, and waits
// while a GiB of such pieces wait to be written, or, once the writer takes its
// band, while a MiB of its own does.

#include "platform/host/doc/TiledPlane.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tvrk::host {

// Codes the rows of a band of a file's own layout (several planes' samples in one row,
// say); called on the workers, several bands at once.
class BandCoder
{
public:
    virtual ~BandCoder() = default;
    // Rows [y0, y1), appended to bytes.
    virtual void Code(int32_t y0, int32_t y1, std::vector<uint8_t>& bytes) const = 0;
};

struct ChannelBand
{
    // Own: the band's coder codes its rows.
    enum class Coding { RunLength, Raw, Deflate, DeflatePredicted, Own };
    const TiledPlane* plane;
    Coding coding;
    int32_t y0, y1; // rows; a deflated band is always the whole plane
    const BandCoder* coder = nullptr;
};

struct CodedBand
{
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> lengths; // coded row lengths of run-length bands
};

class ChannelBands
{
public:
    // Appends the bands of a plane coded as asked: rows of about a MiB of samples, or
    // the whole plane when deflated (one stream).
    static void Split(const TiledPlane& plane, int depth, ChannelBand::Coding coding,
                      std::vector<ChannelBand>& bands);

    // Starts coding at once, on up to `workers` threads (0: one per core).
    ChannelBands(std::vector<ChannelBand> bands, int depth, unsigned workers = 0);
    ~ChannelBands();
    ChannelBands(const ChannelBands&) = delete;
    ChannelBands& operator=(const ChannelBands&) = delete;

    size_t Size() const { return m_bands.size(); }
    // Band i's coded bytes, waiting for them; bands are taken in order, each once.
    // Throws what coding the band (or an earlier one) threw.
    CodedBand Take(size_t i);
    // The same for a deflated band, a piece at a time: false once all are taken.
    bool TakePiece(size_t i, std::vector<uint8_t>& piece);

private:
    struct Pieces
    {
        std::deque<std::vector<uint8_t>> waiting;
        size_t bytes = 0;
    };

    void Work();
    void Code(size_t i, CodedBand& coded);
    // A deflated band's next piece, from its worker; waits while too much waits
    // already. The writer takes bands in the order they start, so the band it waits
    // for is always being coded, and its own pieces never wait for others.
    void Hand(size_t i, const uint8_t* data, size_t size);
    bool HasRoom(size_t i) const;
    // The writer sleeps until ready(), saying it waits for band i.
    template <class Ready> void WaitFor(std::unique_lock<std::mutex>& lock, size_t i, Ready ready);
    // Band i is taken: the window moves on (unlocks).
    void Advance(std::unique_lock<std::mutex>& lock, size_t i);
    void NotifyAll();

    std::vector<ChannelBand> m_bands;
    std::vector<CodedBand> m_coded;
    std::vector<Pieces> m_pieces;
    size_t m_waitingBytes = 0; // in all pieces
    std::vector<char> m_done;
    int m_depth;
    size_t m_window;
    std::mutex m_mutex;
    std::condition_variable m_work;  // a band may start
    std::condition_variable m_ready; // coded bytes for the writer
    std::condition_variable m_room;  // room for deflated pieces
    size_t m_next = 0;
    size_t m_taken = 0;
    // Wake-ups go only to a thread that waits for what changed: waking every worker
    // for each band taken costs more than coding it on a virtual machine.
    static constexpr size_t kNobody = ~size_t(0);
    size_t m_writerWaitsFor = kNobody; // the band the writer sleeps on
    size_t m_roomWaiters = 0;          // deflating workers sleeping for room
    bool m_stop = false;
    std::exception_ptr m_error;
    std::vector<std::thread> m_workers;
};

} // namespace tvrk::host
