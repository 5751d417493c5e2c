/*
 * Holds one host channel port together with its name, type, index, depth and tiling. Setting a
 * rectangle drives the work: it drops the old port, asks the host for a new one and reads its
 * tiling grid. The port belongs to this object, which disposes of it on a change of rectangle and
 * on destruction, so the suite has to stay valid for as long as the object lives. A tile size
 * given by the caller takes priority over the host's grid.
 */
#include "framework/host/ports/CPIChannelPort.h"

#include "framework/host/ports/SuiteStatus.h"

#include <cstring>

CPIChannelPort::CPIChannelPort(const PSChannelPortsSuite3* suite, int16_t channelType, const char* name,
                               int32_t depth, VPoint tileSize, int32_t index)
    : m_suite(suite), m_depth(depth), m_channelType(channelType), m_index(index)
{
    CopyName(m_name, name);
    // A size with either side zero counts as not given, and the host's grid then decides.
    if (tileSize.v != 0 && tileSize.h != 0) {
        m_tileSize = tileSize;
        m_tileSizeFixed = true;
    }
}

CPIChannelPort::~CPIChannelPort()
{
    DisposeHostPort();
}

void CPIChannelPort::CopyName(char (&field)[kNameCapacity], const char* name)
{
    size_t length = name ? std::strlen(name) : 0;
    // Example with room for four bytes: "abcé" is five bytes in UTF-8 and the cut falls on the
    // second byte of "é". The loop steps back to its first byte, which is dropped too, leaving
    // "abc". A null name becomes an empty string.
    if (length > size_t(kNameCapacity - 1)) {
        length = size_t(kNameCapacity - 1);
        // Step back over continuation bytes so that no character is cut in two.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            --length;
    }
    if (length > 0)
        std::memcpy(field, name, length);
    field[length] = '\0';
}

const PSChannelPortsSuite3* CPIChannelPort::GetPortsSuite() const
{
    return m_suite;
}

int16_t CPIChannelPort::SetRect(const VRect& rect)
{
    if (rect.top == m_rect.top && rect.left == m_rect.left && rect.bottom == m_rect.bottom &&
        rect.right == m_rect.right)
        return 0;
    // The old port goes first because the handle is about to be overwritten by New.
    DisposeHostPort();
    if (rect.top < rect.bottom && rect.left < rect.right) {
        if (const SPErr err = m_suite->New(&m_hostPort, &rect, m_depth, 1)) {
            m_hostPort = nullptr;
            return SuiteStatus(err);
        }
        VPoint gridSize{};
        // The handle stays on failure but the rectangle is not recorded, so the same
        // rectangle asks the host again.
        if (const SPErr err = m_suite->GetTilingGrid(m_hostPort, 0, &m_tileOrigin, &gridSize))
            return SuiteStatus(err);
        // Only the size can be fixed by the caller; the tile origin is still the host's.
        if (!m_tileSizeFixed)
            m_tileSize = gridSize;
        m_rect = rect;
        return 0;
    }
    // An empty or inverted rectangle gets no host port, and the tiling falls back to a zero origin
    // and the default side.
    m_tileOrigin = VPoint{0, 0};
    if (!m_tileSizeFixed)
        m_tileSize = VPoint{kDefaultTileSide, kDefaultTileSide};
    m_rect = rect;
    return 0;
}

VRect CPIChannelPort::GetRect() const
{
    return m_rect;
}

void CPIChannelPort::SetChannelIndex(int32_t index)
{
    m_index = index;
}

int32_t CPIChannelPort::GetChannelIndex() const
{
    return m_index;
}

int16_t CPIChannelPort::GetChannelType() const
{
    return m_channelType;
}

const char* CPIChannelPort::GetName() const
{
    return m_name;
}

int32_t CPIChannelPort::GetDepth() const
{
    return m_depth;
}

void CPIChannelPort::GetTileOrigin(VPoint* origin) const
{
    *origin = m_tileOrigin;
}

// Holds for later rectangles too. The size is taken as it is, even zero, unlike in the
// constructor.
void CPIChannelPort::SetTileSize(VPoint size)
{
    m_tileSize = size;
    m_tileSizeFixed = true;
}

void CPIChannelPort::GetTileSize(VPoint* size) const
{
    *size = m_tileSize;
}

// The handle is lent, not given: a later SetRect with another rectangle disposes of it, so fetch
// it again after each change.
PIChannelPort CPIChannelPort::GetHostPort() const
{
    return m_hostPort;
}

// Clearing the handle makes a second call do nothing, so SetRect and the destructor can both call
// this freely.
void CPIChannelPort::DisposeHostPort()
{
    if (m_hostPort) {
        m_suite->Dispose(&m_hostPort);
        m_hostPort = nullptr;
    }
}
