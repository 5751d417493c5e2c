#pragma once
// A recording stand-in for the channel-pixels caller, linked into the stage tests in
// place of TvrkRdWrChnlPixCaller.cpp: TransferPixels records its arguments and answers
// what the test sets, without a host play; the running flag is the test's to set.

#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"

#include <array>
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
    static void Reset()
    {
        transfers.clear();
        answer = 0;
        running = false;
    }
};

} // namespace tvrk::porttest
