#pragma once
// One channel's pixel storage held by the host: a host channel port over a rectangle at
// a depth, with the channel's host type, name, channel index and the host's tile grid.
// Channel ports are chained in the lists of a layer port. Helper plug-ins receive these
// objects from another module and call the virtual operations below, so their order is
// part of the helper protocol: add new virtual operations only at the end, and never
// ask another module's object for its type.

#include "libs/geometric/BItemList.h"
#include "platform/psapi/PSSuites.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CPIChannelPort : public BItemList
{
public:
    static constexpr int32_t kNameCapacity = 256;
    static constexpr int32_t kDefaultTileSide = 128;

    // A tile size with both halves non-zero is fixed: it no longer follows the host.
    // A null name gives an empty one; longer names are cut to 255 bytes.
    CPIChannelPort(const PSChannelPortsSuite3* suite, int16_t channelType, const char* name, int32_t depth,
                   VPoint tileSize, int32_t index);
    ~CPIChannelPort() override;

    virtual const PSChannelPortsSuite3* GetPortsSuite() const;
    // Host storage over rect, released by an empty rectangle; answers the host's code.
    virtual int16_t SetRect(const VRect& rect);
    virtual VRect GetRect() const;
    virtual void SetChannelIndex(int32_t index);
    virtual int32_t GetChannelIndex() const;
    virtual int16_t GetChannelType() const;
    virtual const char* GetName() const;
    virtual int32_t GetDepth() const;
    virtual void GetTileOrigin(VPoint* origin) const;
    virtual void SetTileSize(VPoint size);
    virtual void GetTileSize(VPoint* size) const;
    virtual PIChannelPort GetHostPort() const;

    void DisposeHostPort();

    // Copies name into a name field, cut to at most 255 bytes on a UTF-8 character
    // boundary; null gives an empty name.
    static void CopyName(char (&field)[kNameCapacity], const char* name);

private:
    const PSChannelPortsSuite3* m_suite;
    VRect m_rect{};
    int32_t m_depth;
    int16_t m_channelType;
    char m_name[kNameCapacity]{};
    int32_t m_index;
    PIChannelPort m_hostPort = nullptr;
    VPoint m_tileOrigin{};
    VPoint m_tileSize{kDefaultTileSide, kDefaultTileSide};
    bool m_tileSizeFixed = false;
};
