/*
 * Adds an information text and an options button to the inherited preview group and carries each
 * move, resize, show and hide over to both. Every override lets the base act first, then passes
 * the change to the two panes through one helper. A menu choice travels from the options pane to
 * the preview pane and the text through the listener links made in the constructor.
 */
#include "plugins/repeatfamily/OndavelPreviewGroup.h"

#include "framework/panes/PreviewPane.h"
#include "framework/panes/StaticTextPane.h"
#include "plugins/repeatfamily/OndavelPrewOptionsPane.h"

OndavelPreviewGroup::OndavelPreviewGroup(const Items& items, wxControl* infoItem, wxControl* optionsItem,
                                         const std::vector<std::string>& channelNames, int32_t initialEntry,
                                         const VRect& document, const ChannelSelection& viewData,
                                         int32_t mode, const char* profileName, int32_t documentWidth,
                                         int32_t documentHeight, double resolution,
                                         const ChannelSelection& tileState, CPIPixelDisplay* colourDrawer,
                                         int32_t rulerUnit, CPILayerFilterCTNR* chain,
                                         CPIPreviewComponentCTNR* tool)
    : PreviewSPRGroup(items, document, viewData, mode, profileName, documentWidth, documentHeight, resolution,
                      tileState, colourDrawer, rulerUnit, chain, tool),
      m_infoText(new StaticTextPane(infoItem, ADMFont(2), ADMJustify(1), false, nullptr)),
      m_optionsPane(new OndavelPrewOptionsPane(optionsItem, channelNames, mode, initialEntry))
{
    // Both links must stand before the options pane's Init runs, since Init broadcasts the initial
    // entry.
    m_optionsPane->AddListener(GetPreviewPane());
    m_optionsPane->AddListener(m_infoText);
}

OndavelPreviewGroup::~OndavelPreviewGroup()
{
    // The sender goes before its listener, so no message can reach a deleted text.
    delete m_optionsPane;
    delete m_infoText;
}

template <class Each> void OndavelPreviewGroup::ForBoth(const Each& each)
{
    each(static_cast<ItemPane&>(*m_infoText));
    each(static_cast<ItemPane&>(*m_optionsPane));
}

void OndavelPreviewGroup::MoveBy(int32_t dh, int32_t dv)
{
    PreviewSPRGroup::MoveBy(dh, dv);
    ForBoth([&](ItemPane& pane) { pane.MoveBy(dh, dv); });
}

void OndavelPreviewGroup::ResizeBy(int32_t dw, int32_t dh)
{
    PreviewSPRGroup::ResizeBy(dw, dh);
    // They stay in the bar under the preview: down by the growth, never wider.
    ForBoth([&](ItemPane& pane) { pane.MoveBy(0, dh); });
}

void OndavelPreviewGroup::MoveTo(int32_t h, int32_t v)
{
    PaneRect before{}, after{};
    GetPreviewPane()->GetBounds(before);
    PreviewSPRGroup::MoveTo(h, v);
    GetPreviewPane()->GetBounds(after);
    // The panes take the distance the preview really moved, not h and v, which keeps their places
    // relative to it: a preview going from left 10 to left 50 shifts both by 40.
    ForBoth([&](ItemPane& pane) { pane.MoveBy(after.left - before.left, after.top - before.top); });
}

void OndavelPreviewGroup::Show(bool show)
{
    PreviewSPRGroup::Show(show);
    ForBoth([&](ItemPane& pane) { pane.Show(show); });
}

void OndavelPreviewGroup::Hide()
{
    PreviewSPRGroup::Hide();
    ForBoth([](ItemPane& pane) { pane.Hide(); });
}
