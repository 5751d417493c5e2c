/*
 * Edits a cell's text in place by laying one dialog entry over the requested field.
 * ListenToMessage copies the request, fits the entry to the field and opens it. Track turns keys
 * into notifiers, and Notify turns those into a commit or a restored text. EndEdit stores the text
 * in the record, parks the entry and broadcasts the answer. A new request can arrive inside that
 * broadcast, so the entry's state has to be settled before it goes out.
 */
#include "framework/panes/EditLayoutTextPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/panes/PaneText.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/adm/jovADMTracker.h"

#include <algorithm>
#include <cstring>
#include <vector>

EditLayoutTextPane::EditLayoutTextPane(wxControl* item, void* userData) : ItemADMPane(item, userData)
{
    if (m_item) {
        sADMItem.Move(m_item, kParked, kParked);
        // Called from a constructor, this runs this class's version even when a derived pane is
        // being made.
        Deactivate();
        sADMItem.SetMask(m_item, -1);
    }
}

EditLayoutTextPane::~EditLayoutTextPane() = default;

ItemPane* EditLayoutTextPane::Clone()
{
    auto* pane = new EditLayoutTextPane(CloneADMItem(), nullptr);
    pane->CopyFrom(this);
    return pane;
}

void EditLayoutTextPane::CopyFrom(ItemADMPane* source)
{
    // A source of another pane type leaves the numbers as they are.
    if (auto* other = dynamic_cast<EditLayoutTextPane*>(source)) {
        m_moveMessage = other->m_moveMessage;
        m_resizeMessage = other->m_resizeMessage;
        m_editRequestMessage = other->m_editRequestMessage;
        m_editedMessage = other->m_editedMessage;
        m_endEditMessage = other->m_endEditMessage;
    }
}

void EditLayoutTextPane::RemapMessage(int32_t oldMessage, int32_t newMessage)
{
    for (int32_t* field :
         {&m_moveMessage, &m_resizeMessage, &m_editRequestMessage, &m_editedMessage, &m_endEditMessage})
        RenumberMessage(*field, oldMessage, newMessage);
}

void EditLayoutTextPane::Deactivate()
{
    sADMItem.SendNotify(m_item, kADMUserChangedNotifier);
    sADMItem.Enable(m_item, 0);
}

void EditLayoutTextPane::Draw(NDrawer* drawer)
{
    if (sADMItem.IsVisible(m_item))
        sADMItem.DefaultDraw(m_item, drawer);
}

void EditLayoutTextPane::ListenToMessage(int32_t message, void* parameter)
{
    if (FollowGeometryMessage(message, parameter, m_moveMessage, m_resizeMessage))
        return;
    if (message == m_endEditMessage) {
        EndEdit(1);
        return;
    }
    if (message != m_editRequestMessage || !parameter)
        return;
    auto* request = static_cast<ViewCellRecord*>(parameter);
    // Copied before the kind is checked, so a request for another kind of element also replaces
    // the record.
    m_record = *request;
    if (m_record.element.kind != kLayoutKindField)
        return;
    // Set in the request and not in the copy, because the sender reads its own record.
    request->accepted = 1; // the view keeps its edit outstanding
    sADMItem.SetText(m_item, m_record.value.text);
    const ViewCellRecord& r = m_record;
    // The offsets add up from item to cell to element, with a margin around the text. With item
    // left 10, cell left 20 and an element from 5 to 65, the entry starts at 31 and is 68 wide; if
    // the item ends at 90, the limit is 88 and the width shrinks to 57.
    const int32_t left = r.itemBounds.left + r.cellRect.left + r.element.left - 4;
    const int32_t top = r.itemBounds.top + r.cellRect.top + r.element.top - 3;
    int32_t width = r.element.right - r.element.left + 8;
    const int32_t height = r.element.bottom - r.element.top + 6;
    // An element at the view's right edge gets an entry that ends 2 pixels inside it.
    const int32_t limit = r.itemBounds.right - 2;
    if (left + width > limit)
        width = limit - left;
    sADMItem.Size(m_item, width, height);
    sADMItem.Move(m_item, left, top);
    sADMItem.Enable(m_item, 1);
    // Track handles the editing keys only while this is set.
    m_active = true;
    sADMItem.Activate(m_item, 1);
    sADMItem.SelectAll(m_item);
    sADMItem.Invalidate(m_item);
    sADMItem.SendNotify(m_item, kEditLayoutTextChangeNotifier);
}

bool EditLayoutTextPane::Track(jovADMTracker* tracker)
{
    if (m_active && tracker->action == kADMKeyDownAction) {
        switch (tracker->virtualKey) {
        case 3:
        case 13:
            sADMItem.SendNotify(m_item, kADMUserChangedNotifier);
            break;
        case 9:
            sADMItem.SendNotify(m_item, kEditLayoutTextTabNotifier);
            break;
        case 27:
            sADMItem.SendNotify(m_item, kEditLayoutTextEscNotifier);
            break;
        default:
            break;
        }
    }
    // The base class gets the event as well, including the keys handled above.
    return ItemADMPane::Track(tracker);
}

void EditLayoutTextPane::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notes;
    // Escape puts the text back but does not itself end the edit. The record still has the
    // original text, since EndEdit is what overwrites it.
    if (notes.IsNotifierType(notifier, kEditLayoutTextEscNotifier))
        sADMItem.SetText(m_item, m_record.value.text);
    else if (notes.IsNotifierType(notifier, kEditLayoutTextChangeNotifier))
        sADMItem.SelectAll(m_item);
    else if (notes.IsNotifierType(notifier, kADMUserChangedNotifier) ||
             notes.IsNotifierType(notifier, kADMEntryTextChangedNotifier))
        EndEdit(1);
    else if (notes.IsNotifierType(notifier, kEditLayoutTextTabNotifier))
        EndEdit(2);
}

void EditLayoutTextPane::StoreCellText(const std::string& text, char (&record)[256])
{
    // Takes the last character boundary within the limit. If a three-byte character starts at byte
    // 251, the next boundary is 254, so the text is cut at 251.
    size_t length = 0;
    for (size_t offset : CharacterOffsets(text))
        if (offset <= kCellTextBytes)
            length = offset;
    // Clearing the whole array supplies the closing zero: 3 mark bytes and at most 252 text bytes
    // leave the last byte untouched.
    std::memset(record, 0, sizeof record);
    static constexpr char kMark[3] = {'\xEF', '\xBB', '\xBF'};
    std::memcpy(record, kMark, sizeof kMark);
    std::memcpy(record + sizeof kMark, text.data(), length);
}

void EditLayoutTextPane::EndEdit(int32_t changeFlags)
{
    // Deactivate sends the user-changed notifier, which Notify answers with EndEdit; the flag
    // makes that nested call return at once.
    if (m_ending)
        return;
    m_ending = true;
    // The whole text: a 256-byte read would give a longer entry back empty.
    const int32_t units = sADMItem.GetTextLength(m_item);
    // One UTF-16 unit needs at most three UTF-8 bytes, so 10 units ask for 38 bytes with the spare
    // 8. A negative length counts as 0.
    StoreCellText(GetItemTextUTF8(m_item, std::max(units, 0) * 3 + 8), m_record.value.text);
    m_record.changeFlags = changeFlags;
    sADMItem.Move(m_item, kParked, kParked);
    Deactivate();
    if (wxDialog* dialog = sADMItem.GetDialog(m_item))
        sADMDialog.FocusHiddenPanel(dialog);
    // Cleared before the broadcast, because a request arriving inside it sets the flag again for
    // the next field.
    m_active = false;
    // Listening stays on: after a Tab the view asks for the next field from inside this
    // broadcast, and the editor must hear that request to open over it (its own answer
    // coming back is not a message it obeys). The answer goes out as a copy, so the
    // listeners after the view still get it when that request replaces the record.
    ViewCellRecord answer = m_record;
    BroadcastMessage(m_editedMessage, &answer);
    m_ending = false;
}
