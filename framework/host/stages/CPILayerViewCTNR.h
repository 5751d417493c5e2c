#pragma once
// The views of one stage, keyed by integer ids; an id may be linked to another, and
// lookups follow the links. The list owns its views and deletes them with itself.
//
// Id -2 asks for a fresh id from a counter shared by the whole plug-in module, so that
// the views of one client carry the same id in every stage of a chain. The counter is
// atomic: stages may be built on any thread.
//
// Links never form a cycle: LinkView refuses a link that would close one, and
// ResolveId follows at most as many links as the list has items.

#include "framework/host/stages/CPILayerView.h"
#include "libs/utilities/CList.h"

#include <cstdint>

class CListener;

class CPILayerViewCTNR : public CList
{
public:
    static constexpr int32_t kContainerType = 0x4C795643; // 'LyVC'
    static constexpr int32_t kFreshId = -2;

    struct Item
    {
        CPILayerView* view;
        int32_t id;
        int32_t link; // -1 for none
    };
    static_assert(sizeof(Item) == 16);

    CPILayerViewCTNR(const PSChannelPortsSuite3* suite, CNewDataController* controller);
    CPILayerViewCTNR(const CPILayerViewCTNR&) = delete;
    CPILayerViewCTNR& operator=(const CPILayerViewCTNR&) = delete;
    ~CPILayerViewCTNR() override;

    virtual int32_t GetContainerType() const;
    // A new view, attached to listener when one is given, added as AddView adds it;
    // -1 when it cannot be added.
    virtual int32_t NewView(CListener* listener, int32_t id);
    // Takes ownership; -1 (the view deleted) when the list cannot grow.
    virtual int32_t AddView(CPILayerView* view, int32_t id);
    // -1 when no item has the id (links are not followed), else 0.
    virtual int32_t DeleteView(int32_t id);
    virtual void BroadcastViewChanged(int32_t id, bool flag);
    // False, nothing changed, when no item has the id or the link would close a cycle.
    virtual bool LinkView(int32_t id, int32_t target);
    // The id at the end of the links; an unknown id is answered unchanged.
    virtual int32_t ResolveId(int32_t id) const;
    virtual CPILayerView* GetView(int32_t id) const;
    virtual void SetTileSizeAll(VPoint size);

    int32_t IndexOfId(int32_t id) const;
    void DeleteAllViews();
    // The view at a position of the list, or null.
    CPILayerView* ViewAt(int32_t index) const;

    // The next fresh id without drawing it (tests).
    static int32_t PeekNextId();

private:
    bool ItemAt(int32_t index, Item& item) const;

    const PSChannelPortsSuite3* m_suite;
    CNewDataController* m_controller;
};
