/*
 * Connects a dialog item to a C++ object in the same way for drawing, tracking, notifications and
 * conversion between text and numbers. An object either wraps an existing item given to its
 * constructor or makes one with CreateItem. The static callbacks find the object through the
 * item's user data and call its virtual methods, whose base versions fall back on the item's
 * default behaviour. Deleting the object also destroys its item.
 */
#include "framework/panes/BaseADMItem.h"

#include "framework/host/module/ADMSuiteObjects.h"

namespace {

BaseADMItem* ObjectOf(wxControl* item)
{
    // Yields null for a null item or one whose object has been detached; the callbacks then do
    // nothing or return 0.
    return item ? static_cast<BaseADMItem*>(sADMItem.GetUserData(item)) : nullptr;
}

} // namespace

BaseADMItem::BaseADMItem(wxControl* item, void* userData) : m_item(item), m_userData(userData)
{
    // A null item is allowed, for an object that will call CreateItem later. Init is not called
    // for a wrapped item, so a subclass that needs it must call it itself.
    if (m_item) {
        sADMItem.SetUserData(m_item, this);
        InstallCallbacks();
    }
}

void BaseADMItem::InstallCallbacks()
{
    // The same static functions serve all objects; the user data alone tells which object a call
    // belongs to, so it must be set for them to have any effect.
    sADMItem.SetDrawProc(m_item, &BaseADMItem::DrawProc);
    sADMItem.SetTrackProc(m_item, &BaseADMItem::TrackProc);
    sADMItem.SetNotifyProc(m_item, &BaseADMItem::NotifyProc);
    sADMItem.SetDestroyProc(m_item, &BaseADMItem::DestroyProc);
    sADMItem.SetTextToFloatProc(m_item, &BaseADMItem::TextToFloatProc);
    sADMItem.SetFloatToTextProc(m_item, &BaseADMItem::FloatToTextProc);
}

int32_t BaseADMItem::Init()
{
    return 0;
}

void BaseADMItem::Draw(NDrawer* drawer)
{
    sADMItem.DefaultDraw(m_item, drawer);
}

bool BaseADMItem::Track(jovADMTracker* tracker)
{
    return sADMItem.DefaultTrack(m_item, tracker) != 0;
}

void BaseADMItem::Notify(jovADMNotifier* notifier)
{
    sADMItem.DefaultNotify(m_item, notifier);
}

bool BaseADMItem::TextToFloat(const char* text, float* value)
{
    return sADMItem.DefaultTextToFloat(m_item, text, value) != 0;
}

bool BaseADMItem::FloatToText(float value, char* text, int32_t length)
{
    return sADMItem.DefaultFloatToText(m_item, value, text, length) != 0;
}

void BaseADMItem::OnDraw(NDrawer* drawer)
{
    // DrawProc enters here and not at Draw, so a subclass can add work around the drawing without
    // replacing Draw itself.
    Draw(drawer);
}

BaseADMItem::~BaseADMItem()
{
    if (!m_item)
        return;
    // Cleared before Destroy, so that a DestroyProc call for this item finds no object and does
    // not delete this one again.
    sADMItem.SetUserData(m_item, nullptr);
    sADMItem.SetDrawProc(m_item, nullptr);
    sADMItem.SetNotifyProc(m_item, nullptr);
    sADMItem.SetDestroyProc(m_item, nullptr);
    sADMItem.SetTextToFloatProc(m_item, nullptr);
    sADMItem.SetFloatToTextProc(m_item, nullptr);
    sADMItem.Destroy(m_item);
    m_item = nullptr;
}

wxControl* BaseADMItem::CreateItem(wxDialog* dialog, const _t_ADMRect* rect, const char* type, int32_t itemID)
{
    // The object travels as user data, which lets InitProc find it, set m_item and run Init before
    // m_item is assigned here.
    m_item = sADMItem.Create(dialog, itemID, type, rect, &BaseADMItem::InitProc, this);
    if (!m_item)
        return nullptr;
    // Runs after Create has returned, so callbacks that Init put on the item during creation are
    // replaced by these.
    InstallCallbacks();
    return m_item;
}

int BaseADMItem::InitProc(wxControl* item)
{
    BaseADMItem* object = ObjectOf(item);
    if (!object)
        return 0;
    object->m_item = item;
    return object->Init();
}

void BaseADMItem::DrawProc(wxControl* item, NDrawer* drawer)
{
    if (BaseADMItem* object = ObjectOf(item))
        object->OnDraw(drawer);
}

int BaseADMItem::TrackProc(wxControl* item, jovADMTracker* tracker)
{
    BaseADMItem* object = ObjectOf(item);
    return object ? (object->Track(tracker) ? 1 : 0) : 0;
}

void BaseADMItem::NotifyProc(wxControl* item, jovADMNotifier* notifier)
{
    if (BaseADMItem* object = ObjectOf(item))
        object->Notify(notifier);
}

void BaseADMItem::DestroyProc(wxControl* item)
{
    // Destroying the item deletes its object, which must therefore come from new. With no object
    // attached, this deletes null, which does nothing.
    delete ObjectOf(item);
}

int BaseADMItem::TextToFloatProc(wxControl* item, const char* text, float* value)
{
    BaseADMItem* object = ObjectOf(item);
    return object ? (object->TextToFloat(text, value) ? 1 : 0) : 0;
}

int BaseADMItem::FloatToTextProc(wxControl* item, float value, char* text, int32_t length)
{
    BaseADMItem* object = ObjectOf(item);
    return object ? (object->FloatToText(value, text, length) ? 1 : 0) : 0;
}
