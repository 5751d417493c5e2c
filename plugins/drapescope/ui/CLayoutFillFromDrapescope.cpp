/*
 * Copies one value between a panel of the model and one element of its list row, in the direction
 * the caller names. SetSource must supply the model first; FillItem then turns its direction
 * number into the store flag and hands over to Fill, which finds the panel by row index and picks
 * the value by the field's name and type. The row template that names such fields is kept here
 * too.
 */
#include "plugins/drapescope/ui/CLayoutFillFromDrapescope.h"

#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/panes/PaneText.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CListLock.h"
#include "plugins/drapescope/CPILayerDrapescope.h"

#include <string>

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// The panel-row template of the panel list, passed with its terminating zero.
constexpr char kPanelTemplate[] =
    "<TITLE\tSTRING=\"Panel.lyt\"><BODY\tWIDTH=\"193\"\tHEIGHT=\"30\"\t<FIELD\t\tSTRING=\"S-\"\t\tNAME="
    "\"Name\"\t\t"
    "TOP=\"9\"\t\tLEFT=\"5\"\t\tWIDTH= "
    "\"180\"\t\tHEIGHT=\"12\"\t\tFONT_NAME=\"Geneva\"\t\tFONT_SIZE=\"9\"\t>\t"
    "<FILTERCOLOR\t\tNAME=\"GroupColor\"\t\tTOP=\"12\"\t\tLEFT=\"181\"\t\tWIDTH= \"7\"\t\tHEIGHT=\"7\"\t\t"
    "BORDER_COLOR=\"#808080\"\t\tBORDER_WIDTH=\"1\"\t\tBORDER_HEIGHT=\"1\"\t>>";
static_assert(sizeof kPanelTemplate == 314);

} // namespace

const std::string& DrapescopePanelRowTemplate()
{
    // The explicit size keeps the terminating zero inside the string: size() is 314, one more than
    // the visible text.
    static const std::string text(kPanelTemplate, sizeof kPanelTemplate);
    return text;
}

void CLayoutFillFromDrapescope::SetSource(void* source)
{
    m_model = static_cast<CDrapescopeData*>(source);
}

bool CLayoutFillFromDrapescope::FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t)
{
    return Fill(record, child, direction != 0);
}

bool CLayoutFillFromDrapescope::Fill(int32_t index, CLayoutElement* element, bool store)
{
    if (!m_model || !element)
        return false;
    // Held until return, so the count check, the lookup and the use of the panel fall under one
    // lock.
    const CListLock lock(*m_model);
    CDrapescopePanel* panel = index >= 0 && index < m_model->GetCount() ? m_model->GetPanel(index) : nullptr;
    if (!panel)
        return false;
    const uint32_t kind = element->GetKind();
    // Only these kinds reach the cast to CLayoutFieldItem below; another kind is no error and
    // leaves both sides unchanged.
    if (kind != kLayoutKindFilterColor && kind != kLayoutKindField && kind != kLayoutKindGradient)
        return true;
    auto& field = static_cast<CLayoutFieldItem&>(*element);
    const std::string& name = field.GetNameUTF8();
    if (name == "Visible" && field.GetFieldType() == kFieldBoolean) {
        if (store)
            panel->SetVisible(field.GetBoolean());
        else
            field.SetBoolean(panel->IsVisible());
    } else if (name == "Name" && field.GetFieldType() == kFieldText) {
        if (store) {
            std::string text = field.GetCString();
            if (text.rfind(kByteOrderMark, 0) == 0)
                text.erase(0, 3);
            panel->SetName(text.c_str());
        } else {
            // One byte more than GetName is offered, zeroed, so a name filling all 256 still ends
            // in a zero.
            char text[257] = {};
            panel->GetName(text, 256);
            field.SetCString(UnmarkedText(text).c_str());
        }
    } else if (name == "GroupColor" && !store && kind == kLayoutKindFilterColor) {
        const int32_t group = panel->GetGroupID();
        field.SetVisible(group > 0);
        if (group > 0) {
            const DrapescopeColor& color = DrapescopeGroupColor(group);
            static_cast<CLayoutFilterColorItem&>(field).SetColor8(color.bytes.data(), color.space, nullptr,
                                                                  nullptr, nullptr);
        }
    }
    return true;
}
