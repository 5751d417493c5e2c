#pragma once
// The measuring rule of the model view: a line the user draws over the photograph.
// A drag from empty space starts a new rule; a drag that starts within 4 pixels of an
// end moves that end; Shift makes the rule horizontal or vertical, whichever is nearer
// its direction. Once the rule is longer than 5 image pixels every event of the drag
// broadcasts its ends (the mouse-down message when an end of such a rule is grabbed,
// the drag message while it moves, the up message at the end): the dialog asks for the
// rule's real length and so learns the model's scale.
//
// Broadcast parameter: the address of a DrapescopeRule, image coordinates.
// Heard: 18042 (three 16-bit channels) sets the colour; 18100 as every component.
//
// Dialog thread only.

#include "framework/host/preview/CPIPreviewComponent.h"
#include "libs/adm/ADMRecords.h"

#include <cstdint>

struct SPPlugin;

struct DrapescopeRule
{
    VPoint start{-30000, -30000};
    VPoint end{-30000, -30000};
};

// false when both ends are (-30000, -30000).
bool IsRuleSet(const DrapescopeRule& rule);
// The end of the rule under an item position (zoomed plus origin) p, within 4 pixels,
// the box limits as 16-bit values: 1 the start, 2 the end, 0 none.
int32_t HitRulePoint(const DrapescopeRule& rule, VPoint pointer, double zoom);
// Moves one end to the image position; with constrain it then takes the other end's h
// when its vertical distance to it is at least the horizontal one, else its v.
void PlaceRulePoint(DrapescopeRule& rule, bool start, VPoint position, bool constrain);

class CPIRuleComponent : public CPIPreviewComponent
{
public:
    static constexpr int32_t kColorMessage = 18042;

    explicit CPIRuleComponent(SPPlugin* plugin);
    ~CPIRuleComponent() override;

    void SetRulePoints(VPoint start, VPoint end);
    const DrapescopeRule& GetRule() const { return m_rule; }
    void SetColor(const _t_ADMRGBColor& color) { m_color = color; }
    const _t_ADMRGBColor& GetColor() const { return m_color; }
    // Each of the three messages equal to oldMessage becomes newMessage.
    virtual void ReplaceMessage(int32_t oldMessage, int32_t newMessage);
    const int32_t* Messages() const { return m_messages; }

    int16_t Draw(const VRect& visible, double zoom, int32_t viewId, NDrawer* drawer, void* extra1,
                 void* extra2) override;
    bool Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag, uint8_t& cursorFlag,
               jovADMTracker* tracker, void* extra1, void* extra2) override;
    void ListenToMessage(int32_t message, void* parameter) override;

private:
    SPPlugin* m_plugin;
    DrapescopeRule m_rule;
    _t_ADMRGBColor m_color{0xFFFF, 0xFFFF, 0xFFFF};
    bool m_tracking = false;
    bool m_startGrabbed = false;
    bool m_endGrabbed = false;
    int32_t m_messages[3] = {18034, 18034, 18057};
};
