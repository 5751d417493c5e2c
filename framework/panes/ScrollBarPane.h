#pragma once
// What the horizontal and vertical scroll bar panes share: a dialog-manager scroll bar
// that reports the user's scrolling (every intermediate position too) as its value
// message, and takes its range, page, step and position from the messages a preview
// announces. The bar is disabled until a range with minimum below maximum arrives; a
// later empty range disables it again and leaves the item's range as it was.

#include "framework/panes/ItemADMPane.h"

class ScrollBarPane : public ItemADMPane
{
public:
    // The numbers the bar obeys (value is also the one it reports), in the order they
    // are tested: every equal one acts.
    struct Messages
    {
        int32_t move;
        int32_t resize;
        int32_t value;
        int32_t minimum;
        int32_t maximum;
        int32_t page;
        int32_t step;
        int32_t viewRect;
    };

    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void ChangeMessage(int32_t oldMessage, int32_t newMessage);

    const Messages& GetMessages() const { return m_messages; }
    int32_t GetMinimum() const { return m_minimum; }
    int32_t GetMaximum() const { return m_maximum; }

protected:
    // vertical: the bar takes the view rectangle's top rather than its left.
    ScrollBarPane(wxControl* item, void* userData, const Messages& messages, int32_t initialValue,
                  bool vertical);
    void CopyBarValues(const ScrollBarPane& source);

private:
    void ApplyRange();
    void ReportValue();

    Messages m_messages;
    int32_t m_minimum = 0;
    int32_t m_maximum = 0;
    bool m_vertical;
};
