#pragma once
// An edit field holding a string: every change the user makes is broadcast with the
// text (18053 unless renumbered). It obeys five messages: move (18101) and resize
// (18102) by the packed offsets of the parameter, enable (18103, the parameter's first
// byte), set the text silently (18030) and set the text and report it (18053).

#include "framework/panes/ItemADMPane.h"

#include <cstdint>
#include <string>

class EditTextStringValuePane : public ItemADMPane
{
public:
    EditTextStringValuePane(wxControl* item, void* userData);
    ~EditTextStringValuePane() override;

    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;
    ItemPane* Clone() override;

    virtual void BroadcastText(const char* text);
    virtual void CopySettings(EditTextStringValuePane* source);
    // Each of the five message numbers equal to the old one becomes the new one.
    virtual void ReplaceMessage(int32_t oldMessage, int32_t newMessage);

    int32_t GetTextMessage() const { return m_textMessage; }

protected:
    // The item's text, at most 255 bytes cut between characters.
    std::string ItemText() const;

private:
    uint8_t m_firstSelection = 1;
    int32_t m_moveMessage;
    int32_t m_resizeMessage;
    int32_t m_enableMessage;
    int32_t m_setTextMessage;
    int32_t m_textMessage;
};
