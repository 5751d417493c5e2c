#pragma once
// Resova's plug-in object: one run of a resources request. It reads, writes, counts and
// deletes the target document's image resources through the host's resource suite, and
// copies the document's colour profile, working on slots and lists of the caller whose
// addresses arrive in 'Pntr'.

#include "platform/psapi/PSSuites.h"
#include "plugins/helperframe/HelperFrame.h"
#include "plugins/helperframe/HelperSuite.h"

#include <cstdint>

class CList;

class RdWrResourcesPlugin
{
public:
    RdWrResourcesPlugin();
    virtual ~RdWrResourcesPlugin();
    RdWrResourcesPlugin(const RdWrResourcesPlugin&) = delete;
    RdWrResourcesPlugin& operator=(const RdWrResourcesPlugin&) = delete;

    // Reads the request, runs its command unless it was refused, answers.
    virtual void Run();

private:
    void ReadRequest(helper::HelperRequestReader& request);
    void Dispatch();
    void ReadResource();
    void WriteResource();
    void CleanResources();
    void CountResources();
    void ReadProfile();
    bool ListHoldsHandles();
    void ReadList();
    void WriteList();
    // The resource at a 1-based index; none for an index the suite cannot take.
    PSHandle Get(int32_t index) const;

    helper::HelperFrame m_frame;
    helper::HelperSuite<PSResourceSuite3> m_resources;
    void* m_slot = nullptr;
    CList* m_list = nullptr;
    ResType m_type = 0;
    int32_t m_index = 0;
    int32_t m_first = 0;
    int32_t m_last = 0;
};
