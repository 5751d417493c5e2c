#pragma once
// A recording stand-in for the channel-pixels caller, linked into the stage tests in
// place of TvrkRdWrChnlPixCaller.cpp: TransferPixels records its arguments and answers
// what the test sets, without a host play; the running flag is the test's to set.

#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"

#include <array>
#include <functional>
#include <vector>

namespace tvrk::porttest {

struct RecordedTransfer
{
    DescriptorEnumID command = 0;
    CPILayerPort* port = nullptr;
    const VRapport* repeatAddress = nullptr;
    const Repeat* displayAddress = nullptr;
    VRapport repeat{};
    Repeat display{};
    VRect from{}, to{};
    bool setOrigin = true;
    // In the order of their keys: 'CMCm', 'CMLM', 'CMTr', 'CMMC', 'CMMT', 'CMAC', 'CMSl'.
    std::array<uint64_t, 7> masks{};
    bool createChannels = true;
    void* progress = reinterpret_cast<void*>(1);
};

struct FakeChannelPixels
{
    static std::vector<RecordedTransfer> transfers;
    static int32_t answer;
    static bool running;
    // Called with each recorded transfer before it answers (tests that need the port
    // filled as the helper would fill it).
    static std::function<void(const RecordedTransfer&)> onTransfer;
    static void Reset()
    {
        transfers.clear();
        answer = 0;
        running = false;
        onTransfer = nullptr;
    }
};

} // namespace tvrk::porttest
