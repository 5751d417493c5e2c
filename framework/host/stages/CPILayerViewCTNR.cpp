/*
 * Keeps a stage's layer views in a flat list of small records, each holding a view pointer, an id
 * and an optional link to another id. Lookups by id scan the list from the front. GetView first
 * runs the id through ResolveId, whereas DeleteView and LinkView act on the id exactly as given.
 * Views enter through NewView or AddView and are deleted here, after their record has left the
 * list.
 */
#include "framework/host/stages/CPILayerViewCTNR.h"

#include "libs/utilities/CListener.h"

#include <atomic>
#include <new>

namespace {

std::atomic<int32_t> g_nextViewId{0};

} // namespace

CPILayerViewCTNR::CPILayerViewCTNR(const PSChannelPortsSuite3* suite, CNewDataController* controller)
    : CList(controller, static_cast<int32_t>(sizeof(Item))), m_suite(suite), m_controller(controller)
{
}

CPILayerViewCTNR::~CPILayerViewCTNR()
{
    // The base is given only a record size, so the views must be deleted here while the list still
    // exists.
    DeleteAllViews();
}

int32_t CPILayerViewCTNR::GetContainerType() const
{
    return kContainerType;
}

int32_t CPILayerViewCTNR::PeekNextId()
{
    return g_nextViewId.load();
}

bool CPILayerViewCTNR::ItemAt(int32_t index, Item& item) const
{
    return GetItem(index, &item);
}

CPILayerView* CPILayerViewCTNR::ViewAt(int32_t index) const
{
    Item item{};
    return ItemAt(index, item) ? item.view : nullptr;
}

int32_t CPILayerViewCTNR::NewView(CListener* listener, int32_t id)
{
    auto* view = new (std::nothrow) CPILayerView(m_suite, m_controller);
    if (!view)
        return -1;
    if (listener)
        view->AddListener(listener);
    return AddView(view, id);
}

int32_t CPILayerViewCTNR::AddView(CPILayerView* view, int32_t id)
{
    if (!view)
        return -1;
    view->SetOwner(this);
    // A fresh id is drawn before the record is added, so a failed add still uses one up.
    if (id == kFreshId)
        id = g_nextViewId.fetch_add(1);
    const Item item{view, id, -1};
    if (AddItems(&item, 1) < 0) {
        delete view;
        return -1;
    }
    return id;
}

int32_t CPILayerViewCTNR::IndexOfId(int32_t id) const
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i) {
        Item item{};
        if (ItemAt(i, item) && item.id == id)
            return i;
    }
    return -1;
}

int32_t CPILayerViewCTNR::DeleteView(int32_t id)
{
    const int32_t index = IndexOfId(id);
    Item item{};
    if (index < 0 || !ItemAt(index, item))
        return -1;
    // The record goes first so that the list never holds a pointer to a deleted view.
    RemoveItems(index, 1);
    delete item.view;
    return 0;
}

void CPILayerViewCTNR::BroadcastViewChanged(int32_t id, bool flag)
{
    if (CPILayerView* view = GetView(id))
        view->BroadcastChanged(flag);
}

bool CPILayerViewCTNR::LinkView(int32_t id, int32_t target)
{
    const int32_t index = IndexOfId(id);
    Item item{};
    if (index < 0 || !ItemAt(index, item))
        return false;
    // Following the links from the target must not come back to this id.
    int32_t at = target;
    // With links 1 to 2 and 2 to 3, linking 3 to 1 walks 1, 2, 3 and is refused; a target equal to
    // the id is refused at once. The step count bounds the walk.
    for (int32_t steps = GetCount(); steps >= 0; --steps) {
        if (at == id)
            return false;
        Item next{};
        const int32_t nextIndex = IndexOfId(at);
        if (nextIndex < 0 || !ItemAt(nextIndex, next) || next.link == -1)
            break;
        at = next.link;
    }
    // A target of -1 equals the mark for no link, so it removes the link.
    item.link = target;
    return SetItem(index, &item);
}

int32_t CPILayerViewCTNR::ResolveId(int32_t id) const
{
    for (int32_t steps = GetCount(); steps >= 0; --steps) {
        Item item{};
        const int32_t index = IndexOfId(id);
        if (index < 0 || !ItemAt(index, item) || item.link == -1)
            return id;
        id = item.link;
    }
    return id;
}

CPILayerView* CPILayerViewCTNR::GetView(int32_t id) const
{
    return ViewAt(IndexOfId(ResolveId(id)));
}

void CPILayerViewCTNR::SetTileSizeAll(VPoint size)
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        if (CPILayerView* view = ViewAt(i))
            view->SetTileSize(size);
}

void CPILayerViewCTNR::DeleteAllViews()
{
    while (GetCount() > 0) {
        CPILayerView* view = ViewAt(GetCount() - 1);
        RemoveItems(GetCount() - 1, 1);
        delete view;
    }
}
