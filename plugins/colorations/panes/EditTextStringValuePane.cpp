/*
 * Keeps a dialog text field and the panes that listen to it in step. A user's change enters
 * through Notify, which reads the text back from the item and broadcasts it; a message enters
 * through ListenToMessage, which changes the item and, for the reporting message, broadcasts the
 * text again. The message numbers are state of the single pane, so they can be renumbered, and a
 * clone takes them over from its source.
 */
#include "plugins/colorations/panes/EditTextStringValuePane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "platform/base/Utf.h"

#include <string>

namespace {

// At most limit bytes, cut between characters.
std::string Kept(std::string_view text, size_t limit)
{
    return std::string(text.substr(0, tvrk::base::Utf::Utf8Cut(text, limit)));
}

} // namespace

EditTextStringValuePane::EditTextStringValuePane(wxControl* item, void* userData)
    : ItemADMPane(item, userData), m_moveMessage(kPaneMoveBy), m_resizeMessage(kPaneResizeBy),
      m_enableMessage(kPaneEnable), m_setTextMessage(kPaneSetValueQuietly), m_textMessage(kPaneValueChanged)
{
    sADMItem.SetText(m_item, "");
}

EditTextStringValuePane::~EditTextStringValuePane() = default;

std::string EditTextStringValuePane::ItemText() const
{
    char text[256] = {};
    sADMItem.GetText(m_item, text, sizeof text);
    // Without the mark the dialog manager puts in front of the texts it hands out.
    return Kept(tvrk::base::Utf::Unmarked(text), sizeof text - 1);
}

void EditTextStringValuePane::Notify(jovADMNotifier* notifier)
{
    // The flag is cleared before Activate is called, so a notice raised by that call cannot come
    // in here again.
    if (m_firstSelection && IsPreSelection(notifier)) {
        m_firstSelection = 0;
        sADMItem.Activate(m_item, 0);
    }
    if (IsUserChanged(notifier))
        BroadcastText(ItemText().c_str());
    BaseADMItem::Notify(notifier);
}

void EditTextStringValuePane::ListenToMessage(int32_t message, void* parameter)
{
    FollowGeometryMessage(message, parameter, m_moveMessage, m_resizeMessage);
    // The messages below read through the parameter, so a null one ends here.
    if (!parameter)
        return;
    if (message == m_enableMessage)
        sADMItem.Enable(m_item, *static_cast<const uint8_t*>(parameter) != 0);
    // These tests are independent, not a chain: if 18030 is renumbered to 18053, one message sets
    // the text in both blocks and is still broadcast once.
    if (message == m_setTextMessage)
        sADMItem.SetText(m_item, Kept(static_cast<const char*>(parameter), 255).c_str());
    if (message == m_textMessage) {
        // The text is copied first: the parameter may be the sender's buffer.
        const std::string text = Kept(static_cast<const char*>(parameter), 255);
        sADMItem.SetText(m_item, text.c_str());
        BroadcastText(text.c_str());
    }
}

void EditTextStringValuePane::BroadcastText(const char* text)
{
    BroadcastQuietly(m_textMessage, const_cast<char*>(text));
}

void EditTextStringValuePane::CopySettings(EditTextStringValuePane* source)
{
    m_moveMessage = source->m_moveMessage;
    m_resizeMessage = source->m_resizeMessage;
    m_enableMessage = source->m_enableMessage;
    m_setTextMessage = source->m_setTextMessage;
    m_textMessage = source->m_textMessage;
}

void EditTextStringValuePane::ReplaceMessage(int32_t oldMessage, int32_t newMessage)
{
    for (int32_t* field :
         {&m_moveMessage, &m_resizeMessage, &m_enableMessage, &m_setTextMessage, &m_textMessage})
        RenumberMessage(*field, oldMessage, newMessage);
}

ItemPane* EditTextStringValuePane::Clone()
{
    // The constructor empties the cloned item, so the text is not carried over, just the message
    // numbers.
    auto* pane = new EditTextStringValuePane(CloneADMItem(), nullptr);
    pane->CopySettings(this);
    return pane;
}
