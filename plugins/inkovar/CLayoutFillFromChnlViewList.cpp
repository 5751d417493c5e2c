/*
 * Carries values between a channel entry and the elements of its layout row, in either direction,
 * and builds that row's layout. FillElement chooses first by the element's kind and then by the
 * field's name, which must match the names in the row template. SetSource has to supply the
 * entries first; until then each fill returns false.
 */
#include "plugins/inkovar/CLayoutFillFromChnlViewList.h"

#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFilterRectItem.h"
#include "plugins/inkovar/CChnlViewItem.h"

#include <strings.h>

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// Ignores case, so a template may spell a field name in either.
bool NameIs(const std::string& name, const char* key)
{
    return strcasecmp(name.c_str(), key) == 0;
}

void ShowFigure(CLayoutFieldItem& field, double value)
{
    // A negative figure means that there is none yet. Both branches set the format too, because
    // the field may still hold the other kind of value from an earlier fill.
    if (value < 0) {
        field.SetFormat("%s");
        field.SetCString("---");
    } else {
        field.SetFormat("%.2f");
        field.SetDouble(value);
    }
}

} // namespace

void CLayoutFillFromChnlViewList::SetSource(void* source)
{
    // The void pointer must really be this vector type. Only the pointer is kept, so the vector
    // must stay alive while rows are filled.
    m_entries = static_cast<std::vector<CChnlViewItem*>*>(source);
}

bool CLayoutFillFromChnlViewList::FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t)
{
    // A nonzero direction takes the field's text back into the entry; zero shows the entry in the
    // field.
    return FillElement(record, child, direction != 0);
}

bool CLayoutFillFromChnlViewList::FillElement(int32_t index, CLayoutElement* element, bool write)
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (!m_entries || index < 0 || static_cast<size_t>(index) >= m_entries->size() || !element)
        return false;
    CChnlViewItem* entry = (*m_entries)[static_cast<size_t>(index)];
    if (!entry)
        return false;
    const uint32_t kind = element->GetKind();
    if (kind == kLayoutKindFilterRect) {
        if (!write)
            static_cast<CLayoutFilterRectItem*>(element)->SetItemDataIndex(index);
        return true;
    }
    // Other kinds have nothing to fill, which counts as success. The cast below relies on this
    // test.
    if (kind != kLayoutKindFilterColor && kind != kLayoutKindField && kind != kLayoutKindGradient)
        return true;
    auto& field = static_cast<CLayoutFieldItem&>(*element);
    const std::string& name = field.GetNameUTF8();
    if (NameIs(name, "Name")) {
        if (field.GetFieldType() != kFieldText)
            return true;
        if (write) {
            // A leading byte order mark, three bytes in UTF-8, is cut off so that it does not
            // become part of the name.
            std::string text = field.GetCString();
            if (text.rfind(kByteOrderMark, 0) == 0)
                text.erase(0, 3);
            entry->SetName(text.c_str());
        } else {
            field.SetCString(entry->Name().c_str());
        }
    } else if (NameIs(name, "AmountOfGray")) {
        // The figures are computed, so a write leaves the entry unchanged.
        if (!write)
            ShowFigure(field, entry->GetInkAmount());
    } else if (NameIs(name, "Coverage")) {
        if (!write)
            ShowFigure(field, entry->GetAreaCoverage());
    }
    return true;
}

const std::string& InkovarRowTemplate()
{
    // Built once, on first use. The zero byte is added separately because constructing from a
    // literal stops at its first zero.
    static const std::string text =
        std::string("<TITLE\tSTRING=\"Inkovar.lyt\">"
                    "<BODY\tWIDTH=\"326\"\tHEIGHT=\"105\"\t"
                    "<FIELD\t\tNAME=\"Name\"\t\tTOP=\"90\"\t\tLEFT=\"5\"\t\tWIDTH= \"265\"\t\t"
                    "HEIGHT=\"10\"\t\tFONT_NAME=\"Geneva\"\t\tFONT_SIZE=\"9\"\t>\t"
                    "<FIELD\t\tNAME=\"AmountOfGray\"\t\tTOP=\"90\"\t\tLEFT=\"195\"\t\tWIDTH= \"50\"\t\t"
                    "HEIGHT=\"10\"\t\tFONT_NAME=\"Geneva\"\t\tFONT_SIZE=\"9\"\t\tFORMAT=\"%.2f\"\t\t"
                    "SUFIX=\"%\"\t\tTEJUST=\"R\"\t>\t"
                    "<FIELD\t\tNAME=\"Coverage\"\t\tTOP=\"90\"\t\tLEFT=\"265\"\t\tWIDTH= \"50\"\t\t"
                    "HEIGHT=\"10\"\t\tFONT_NAME=\"Geneva\"\t\tFONT_SIZE=\"9\"\t\tFORMAT=\"%.2f\"\t\t"
                    "SUFIX=\"%\"\t\tTEJUST=\"R\"\t>>") +
        '\0';
    return text;
}

std::unique_ptr<CLayout> BuildInkovarRowLayout(CMemoryController* controller,
                                               CLayoutFilterRectItem** thumbnail)
{
    auto layout = std::make_unique<CLayout>(controller, nullptr);
    // On this return *thumbnail is not written, so the caller must check the layout before using
    // it.
    if (layout->ParseTemplate(InkovarRowTemplate(), nullptr) != 0 || !layout->GetBody())
        return nullptr;
    CLayoutBody* body = layout->GetBody();
    auto* item = new CLayoutFilterRectItem(controller, body);
    // The picture spans 5 to 85 vertically, clear of the text fields that the template puts at 90.
    item->SetLeftPixels(72.0, 5, 1.0);
    item->SetTopPixels(72.0, 5, 1.0);
    item->SetWidthPixels(72.0, 80, 1.0);
    item->SetHeightPixels(72.0, 80, 1.0);
    item->SetRateMode(3);
    item->SetFillRepeat(false);
    item->SetItemDataIndex(0);
    body->AddChild(item);
    if (thumbnail)
        *thumbnail = item;
    return layout;
}
