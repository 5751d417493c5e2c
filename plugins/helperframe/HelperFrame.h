#pragma once
// The frame the three hidden helpers share: the filter entry point, the host suites a
// run holds, the request's command, and the answer.
//
// A helper module's PluginMain calls HelperEntry<Plugin>: selector 0 (about) keeps the
// basic suite and shows nothing; every other selector keeps the filter record and its
// basic suite and tells the host the plug-in uses 32-bit coordinates; the start
// selector alone makes the plug-in object, runs it and destroys it. Nothing leaves the
// entry point as an exception: a run that throws (a suite that cannot be acquired, a
// failing descriptor call, no memory) ends without an answer, and the caller, finding
// no 'Rslt', reports the helper as missing.
//
// A plug-in object holds one HelperFrame: its constructor acquires the descriptor suite
// (released with the frame) and sets the result 'OK  ' and the error 0. The object reads
// its request through OpenRequest, runs its command unless the request was refused, and
// calls WriteAnswer, which puts 'Rslt' and 'Errr' and hands the answer to the host in
// place of the request.

#include "platform/psapi/PSEntry.h"
#include "platform/psapi/PSRecords.h"
#include "platform/psapi/PSSuites.h"
#include "plugins/helperframe/HelperCodes.h"
#include "plugins/helperframe/HelperRequestReader.h"
#include "plugins/helperframe/HelperSuite.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace helper {

// How far from the origin a request's positions may lie. A document side holds at most
// 300000 pixels, so this reaches past any document, and sums of a few such positions
// (a place, an offset, a tile's side) stay far inside 32 bits.
constexpr int32_t kCoordinateReach = 1 << 24;

// True when every value lies within kCoordinateReach of 0. Requests carrying a position
// beyond it are answered with -50 in 'Errr' and move nothing.
bool WithinReach(std::initializer_list<int32_t> values);

// The filter record of the current call (null outside one).
FilterRecord* CurrentFilterRecord();

// Keeps the call's records; true when the selector is the start selector and the
// plug-in object is to run.
bool BeginHelperCall(int16_t selector, void* block);

// The host's version property ('8BIM' 'vers'); 0 when the host has no property
// procedures or does not answer.
int64_t ReadHostVersion(const FilterRecord& record);

// Reports progress to the caller's reporter (a CStProgress of the calling module, whose
// address arrived in 'Prgs'); none does nothing. done of total, counted in channels.
void ReportProgress(void* reporter, int32_t done, int32_t total);

// Moves the rulers' origin: the host properties '8BIM' 'rorH' and 'rorV' set to h and v
// pixels as 16.16 fixed point. Answers the first failure (0 without property procedures).
int32_t SetRulerOrigin(const FilterRecord& record, int32_t h, int32_t v);

class HelperFrame
{
public:
    HelperFrame();
    HelperFrame(const HelperFrame&) = delete;
    HelperFrame& operator=(const HelperFrame&) = delete;

    FilterRecord& Record() const { return *m_record; }
    const PSActionDescriptorSuite5& Descriptors() const { return *m_descriptors; }

    // Turns the request into a reader and reads 'Cmd '. Without it the result is 'NoCd'
    // and the answer is null.
    std::unique_ptr<HelperRequestReader> OpenRequest();
    // Takes the reader's refusal as the result, when it has one.
    void TakeRefusal(const HelperRequestReader& reader);
    // The first error of the command's work is the one reported.
    void KeepError(int32_t error);
    bool Refused() const { return m_result != kResultOK; }

    DescriptorEnumID Command() const { return m_command; }
    DescriptorEnumID Result() const { return m_result; }
    void SetResult(DescriptorEnumID result) { m_result = result; }
    int32_t Error() const { return m_error; }

    // Puts 'Rslt' and 'Errr' into a new descriptor and leaves it, flattened, in the filter
    // record in place of the request; throws when the suite fails (no answer).
    void WriteAnswer();

private:
    FilterRecord* m_record;
    HelperSuite<PSActionDescriptorSuite5> m_descriptors;
    DescriptorEnumID m_command = 0;
    DescriptorEnumID m_result = kResultOK;
    int32_t m_error = 0;
};

// The whole entry point of a helper module.
template <class Plugin> void HelperEntry(int16_t selector, void* block) noexcept
{
    try {
        if (BeginHelperCall(selector, block)) {
            Plugin plugin;
            plugin.Run();
        }
    } catch (...) {
        // The run ends without an answer; the caller reports the helper as failed.
    }
}

} // namespace helper

// The exports of a helper module: PluginMain over its plug-in class, and GenericProc,
// the dialog procedure every plug-in has (the helpers never open a dialog).
#define TVRK_HELPER_ENTRY_POINTS(PluginClass)                                                                \
    TVRK_PLUGIN_EXPORT void PluginMain(int16_t selector, void* block, intptr_t*, int16_t*)                   \
    {                                                                                                        \
        helper::HelperEntry<PluginClass>(selector, block);                                                   \
    }                                                                                                        \
    TVRK_PLUGIN_EXPORT intptr_t GenericProc(void*, uint32_t, uintptr_t, intptr_t)                            \
    {                                                                                                        \
        return 0;                                                                                            \
    }
