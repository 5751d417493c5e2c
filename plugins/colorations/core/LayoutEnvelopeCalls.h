#pragma once
// What the card-grid filter and the layout layer ask of an envelope item (the layout
// item of a card that repeats a template over a set of colorations): its resolution, its
// layout (header, rules and body) and the template of one cell. The envelope item of the cards implements it;
// tests use a fake.

class CLayout;
class CLayoutContainer;

class LayoutEnvelopeCalls
{
public:
    LayoutEnvelopeCalls() = default;
    LayoutEnvelopeCalls(const LayoutEnvelopeCalls&) = delete;
    LayoutEnvelopeCalls& operator=(const LayoutEnvelopeCalls&) = delete;
    virtual ~LayoutEnvelopeCalls() = default;

    // Pixels per inch of the envelope's layout.
    virtual double GetEnvelopeResolution() const = 0;
    // The template of one cell (its children are drawn per element), or null.
    virtual CLayoutContainer* GetCellTemplate() const = 0;
    // The envelope's layout, whose sections the layout layer paints, or null.
    virtual CLayout* GetEnvelopeLayout() const = 0;
};
