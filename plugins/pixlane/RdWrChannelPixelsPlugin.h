#pragma once
// Pixlane's plug-in object: one run of a channel-pixels request. 'Info' fills the
// caller's 176-byte channel selection with the document's mode, a mask per channel list
// and the types of the alpha channels; 'Read', 'Writ' and 'RdWr' move pixels between
// the document's channels and the caller's layer port.

#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSSuites.h"
#include "plugins/helperframe/HelperFrame.h"
#include "plugins/helperframe/HelperSuite.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct VRapport;
class CRepeater;

class RdWrChannelPixelsPlugin
{
public:
    RdWrChannelPixelsPlugin();
    virtual ~RdWrChannelPixelsPlugin();
    RdWrChannelPixelsPlugin(const RdWrChannelPixelsPlugin&) = delete;
    RdWrChannelPixelsPlugin& operator=(const RdWrChannelPixelsPlugin&) = delete;

    // Reads the host version and the request, runs its command unless it was refused,
    // answers.
    virtual void Run();

    // The seven channel lists in the order the walks take them, with the offset of each
    // list's mask in the channel selection.
    struct ChannelList
    {
        DescriptorKeyID key;
        ReadChannelDesc* ReadImageDocumentDesc::*list;
        size_t maskOffset;
    };
    static const ChannelList kChannelLists[kChannelListCount];

    // The two-rectangle repeat record the transfers start from: the caller's copy, or
    // the defaults (drop by column, shift 1/1, no wrap) without one.
    static void DefaultRepeat(VRapport& record);

private:
    bool ReadRequest(helper::HelperRequestReader& request);
    bool ReadTransferRequest(helper::HelperRequestReader& request);
    void Dispatch();
    void Info();
    void ReadWrite();
    void Read();
    // Reads 'From' of one document channel, walked over the repeat of the whole
    // document, scaled onto 'T   ' and moved by 'DOff', into the caller's host port.
    // aborted is asked after every repeat step; true ends the read as cancelled. May run
    // on a band thread: it touches nothing but the two ports and its own buffers. With
    // rows (top, bottom of the caller's port), only the part landing in those rows is
    // read, so that rows of one channel read at once; a scaled read must come apart
    // (ScaledReadComesApart).
    struct Rows
    {
        int32_t top, bottom;
    };
    int16_t ReadChannel(const PSChannelPortsSuite3& ports, const CRepeater& repeater, const VRapport& repeat,
                        PIChannelPort source, PIChannelPort destination, const std::function<bool()>& aborted,
                        const Rows* rows = nullptr) const;
    // Calls piece(source part, its place in the caller's port) for each piece of the read
    // along the repeat, then aborted(); stops at the first non-zero answer.
    int16_t EachPiece(const CRepeater& repeater, const VRapport& repeat,
                      const std::function<int16_t(const VRect& from, const VRect& target)>& piece,
                      const std::function<bool()>& aborted) const;
    // Every scaled piece of the read of source can be read in rows, each sample once.
    bool ScaledReadComesApart(const PSChannelPortsSuite3& ports, const CRepeater& repeater,
                              const VRapport& repeat, PIChannelPort source) const;
    // A document channel and the caller's port it is read into.
    struct ChannelJob
    {
        PIChannelPort source;
        PIChannelPort destination;
    };
    // The reads of the channels a row of the caller's tiles at a time, all at once on the
    // band threads, codes kept and progress told in channel order; false (nothing read)
    // where Read takes the channels whole instead.
    bool ReadInRows(const PSChannelPortsSuite3& ports, const CRepeater& repeater, const VRapport& repeat,
                    const std::vector<ChannelJob>& jobs, const std::function<bool()>& aborted, int32_t total);
    // False, with -50 kept, when 'From', 'T   ' or 'DOff' lies beyond the reach of any
    // document (helper::WithinReach). The wrap offsets need no reach: they are taken
    // modulo the tile in 64 bits.
    bool GeometryWithinReach();
    const PSChannelPortsSuite3& ChannelPorts();
    // The fill value of a channel type (the document's mode decides black's).
    static uint8_t FillValue(int16_t channelType, int16_t mode, const uint8_t fills[4]);

    helper::HelperFrame m_frame;
    helper::HelperSuite<PSBufferSuite1> m_buffers;
    helper::HelperSuite<PSUIHooksSuite1> m_uiHooks;
    std::unique_ptr<helper::HelperSuite<PSChannelPortsSuite3>> m_channelPorts; // on first use
    int64_t m_hostVersion = 0;

    void* m_pointer = nullptr;
    VRect m_from{};
    VRect m_to{};
    VPoint m_offset{};
    bool m_moveOrigin = false;
    bool m_createChannels = false;
    void* m_repeat = nullptr;
    void* m_display = nullptr;
    void* m_progress = nullptr;
    std::unique_ptr<char[]> m_channelName;
    uint64_t m_masks[kChannelListCount] = {}; // in the order of kChannelLists
};
