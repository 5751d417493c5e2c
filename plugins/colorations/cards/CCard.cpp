/*
 * Keeps a card's two item lists, pictures of the design and envelopes of colours, and fills them
 * from template text, by copying another card, or one item at a time. Drawing and rendering both
 * walk the filter items first and the envelopes second, each list between a begin and an end hook.
 * CCardColorations uses those hooks to switch view bits in the colorations of its set, so a hook
 * pair has to enclose the whole walk of its list. The card owns its items; pointers handed out to
 * them are borrowed and end with DeleteAllItems, which loading and copying also call.
 */
#include "plugins/colorations/cards/CCard.h"

#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/StageOutputCombiner.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/geometric/CScopeSearch.h"
#include "libs/utilities/NPath.h"
#include "platform/base/WholeFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Card templates are small text files; a larger one is no template.
constexpr uint64_t kTemplateLimit = 16u << 20;

// Matches at any position and in exact case, so a span holding two keywords is settled by the
// order of the tests in LoadTemplateText.
bool Holds(std::string_view span, const char* keyword)
{
    return span.find(keyword) != std::string_view::npos;
}

template <class Items, class Visit> void ForShown(const Items& items, Visit visit)
{
    for (const auto& item : items)
        if (item && item->IsVisible())
            visit(*item);
}

// The first status of a list's items other than 0 and -50 (nothing to render).
template <class Items> int16_t RenderList(const Items& items, const LayoutRenderPass& pass, bool placeholders)
{
    for (const auto& item : items) {
        if (!item || !item->IsVisible())
            continue;
        // The card's flag overwrites the item's own on each pass, so a value set on a single item
        // does not last.
        item->SetPlaceholder(placeholders);
        const int16_t status = item->RenderToOutput(pass);
        // With item statuses 0, -50, -36, 0 the loop ends at the third with -36 and the fourth is
        // not rendered; with 0, -50, 0 it runs through and the answer is 0.
        if (status != 0 && status != -50)
            return status;
    }
    return 0;
}

} // namespace

CCard::CCard(CMemoryController* controller, CLayoutElement* parent) : CLayoutElement(controller, parent)
{
    Init();
}

CCard::CCard(const CCard& source, bool keepIndices) : CLayoutElement(source.m_controller, source.m_parent)
{
    Init();
    // Inside a constructor this virtual call stays with CCard::CopyValues even when the source is
    // a CCardColorations, so the result is a plain card without a set.
    CopyValues(source, keepIndices);
}

CCard::~CCard()
{
    // Filter items go before envelopes here; left to the members' own destruction the order would
    // be the reverse.
    DeleteAllItems();
}

void CCard::Init()
{
    m_title.clear();
    m_cardResolution = 72.0;
    m_rotated = false;
    m_placeholders = false;
    m_showFilterItems = true;
    m_showEnvelopeItems = true;
    AddKeys({"STRING="});
}

CLayoutElement* CCard::Clone(CLayoutElement* parent) const
{
    auto* clone = new CCard(m_controller, parent);
    // Assign copies with keepIndices false, so the clone's items all start with data index -1 and
    // have to be bound to colorations again.
    clone->Assign(*this);
    return clone;
}

void CCard::Draw(NDrawer* drawer, double scale)
{
    if (m_showFilterItems) {
        BeginFilterItems();
        ForShown(m_filterItems, [&](CLayoutFilterRectItem& item) {
            item.SetPlaceholder(m_placeholders);
            item.Draw(drawer, scale);
        });
        EndFilterItems();
    }
    // A list that is switched off skips its hooks too, so they never run without their walk.
    if (m_showEnvelopeItems) {
        BeginEnvelopeItems();
        ForShown(m_envelopeItems, [&](CLayoutEnvelopItem& item) {
            item.SetPlaceholder(m_placeholders);
            item.Draw(drawer, scale);
        });
        EndEnvelopeItems();
    }
}

int16_t CCard::RenderToOutput(const LayoutRenderPass& pass)
{
    if (m_showFilterItems) {
        BeginFilterItems();
        const int16_t status = RenderList(m_filterItems, pass, m_placeholders);
        // The end hook comes before the status is looked at, so a failed filter item does not
        // leave the begin hook's changes in place.
        EndFilterItems();
        if (status != 0)
            return status;
    }
    int16_t status = 0;
    if (m_showEnvelopeItems) {
        BeginEnvelopeItems();
        status = RenderList(m_envelopeItems, pass, m_placeholders);
        EndEnvelopeItems();
    }
    return status;
}

bool CCard::SetAttribute(const std::string& key, const char* value, int32_t length, const char* baseFolder)
{
    if (key == "STRING=") {
        // The value is taken by length and needs no terminating zero; a null value or a length of
        // 0 or less empties the title.
        SetTitle(value != nullptr && length > 0 ? std::string(value, static_cast<size_t>(length))
                                                : std::string());
        return true;
    }
    return CLayoutElement::SetAttribute(key, value, length, baseFolder);
}

void CCard::Reset()
{
    // The items are reset in place, not deleted; the title and the show flags are not touched
    // here.
    for (auto& item : m_filterItems)
        item->Reset();
    for (auto& item : m_envelopeItems)
        item->Reset();
    CLayoutElement::Reset();
}

void CCard::SetCardResolution(double resolution)
{
    for (auto& item : m_filterItems)
        item->SetItemResolution(resolution);
    // ElementAt and ElementBounds turn item boxes into pixels with this value, so it moves
    // together with the resolution given to the filter items and to the base.
    m_cardResolution = resolution;
    SetResolution(resolution);
}

double CCard::GetWidth(double scale) const
{
    if (!IsWidthAuto())
        return CLayoutElement::GetWidth(scale);
    return Span(scale, &CLayoutElement::GetLeft, &CLayoutElement::GetWidth);
}

double CCard::GetHeight(double scale) const
{
    if (!IsHeightAuto())
        return CLayoutElement::GetHeight(scale);
    return Span(scale, &CLayoutElement::GetTop, &CLayoutElement::GetHeight);
}

// For a card at left 10 with items at 20 (width 100) and 130 (width 50), low stays 10 and high
// becomes 180, so the width is 170. A card without items gives 0. Only the card's start is asked
// for: its size would lead back through GetWidth or GetHeight to this method.
double CCard::Span(double scale, Edge start, Edge size) const
{
    const double own = (this->*start)(scale);
    double low = own, high = own;
    // Hidden items count as well. The member pointers dispatch virtually, so an envelope answers
    // with the size of its grid.
    const auto take = [&](const CLayoutElement& item) {
        const double from = (item.*start)(scale);
        low = std::min(low, from);
        high = std::max(high, from + (item.*size)(scale));
    };
    for (const auto& item : m_filterItems)
        take(*item);
    for (const auto& item : m_envelopeItems)
        take(*item);
    return high - low;
}

void CCard::Assign(const CCard& source)
{
    // CopyValues deletes this card's items before it reads the source's, so copying a card onto
    // itself would lose them all.
    if (&source != this)
        CopyValues(source, false);
}

void CCard::CopyValues(const CCard& source, bool keepIndices)
{
    CopyFrom(source, true);
    m_title = source.m_title;
    m_cardResolution = source.m_cardResolution;
    m_rotated = source.m_rotated;
    DeleteAllItems();
    for (const auto& item : source.m_filterItems) {
        // The clone stays owned until the cast has succeeded; one of another type is freed and
        // left out of the list.
        std::unique_ptr<CLayoutElement> clone(item->Clone(this));
        if (auto* filter = dynamic_cast<CLayoutFilterRectItem*>(clone.get())) {
            clone.release();
            // An item with data index 3 keeps 3 when keepIndices is set and otherwise becomes -1,
            // bound to no coloration.
            filter->SetItemDataIndex(keepIndices ? item->GetDataIndex() : -1);
            m_filterItems.emplace_back(filter);
        }
    }
    for (const auto& item : source.m_envelopeItems) {
        std::unique_ptr<CLayoutElement> clone(item->Clone(this));
        if (auto* envelope = dynamic_cast<CLayoutEnvelopItem*>(clone.get())) {
            clone.release();
            envelope->SetDataIndex(keepIndices ? item->GetDataIndex() : -1);
            m_envelopeItems.emplace_back(envelope);
        }
    }
    m_placeholders = source.m_placeholders;
    m_showFilterItems = source.m_showFilterItems;
    m_showEnvelopeItems = source.m_showEnvelopeItems;
}

int16_t CCard::LoadTemplate(const NPath& path, const CardTemplateSources& sources)
{
    // The old items go before the file is read, so a card whose template cannot be read ends up
    // empty.
    DeleteAllItems();
    const std::string file = path.GetStdString();
    std::string text;
    switch (tvrk::base::ReadWholeFile(file, kTemplateLimit, text)) {
    case tvrk::base::WholeFileStatus::kRead:
        break;
    case tvrk::base::WholeFileStatus::kCannotOpen:
        return -43;
    default:
        return -36;
    }
    // "/cards/a.txt" gives the folder "/cards"; a bare "a.txt" gives an empty one, and relative
    // envelope paths then load nothing.
    const size_t slash = file.find_last_of('/');
    return LoadTemplateText(text, slash == std::string::npos ? std::string() : file.substr(0, slash),
                            sources);
}

int16_t CCard::LoadTemplateText(const std::string& source, const std::string& folder,
                                const CardTemplateSources& sources)
{
    DeleteAllItems();
    // The spans are blanked as they are handled, in a copy of the text.
    std::string text = source;
    // The search counts in int, so text beyond INT32_MAX characters is not looked at.
    const auto length = static_cast<int>(std::min<size_t>(text.size(), INT32_MAX));
    // Templates are laid out for 72 to the inch: a resolution of 144 gives the items a scale of 2.
    const double scale = sources.resolution / 72.0;
    CScopeSearch spans;
    spans.SetText(text.data(), length);
    spans.SetDelimiters('<', '>');
    int start = 0, end = 0;
    while (spans.FindNext(&start, &end)) {
        // A span that does not lie wholly inside the text ends the loading without an error; the
        // items made so far are kept and linked.
        if (start < 0 || end <= start || end >= length)
            break;
        // start and end are the places of the delimiters. For "<FILTER>" at 0 they are 0 and 7, so
        // the span begins at 1 and is 6 characters long.
        const std::string_view span(text.data() + start + 1, static_cast<size_t>(end - start - 1));
        int16_t status = 0;
        if (Holds(span, "TITLE")) {
            // The card parses the whole text rather than the span. Spans handled earlier are blank
            // by now, so their keys cannot be taken for the card's own.
            status = Parse(text.data(), length, folder.c_str());
        } else if (Holds(span, "FILTER")) {
            auto item = std::make_unique<CLayoutFilterRectItem>(
                m_controller, this, sources.sourceTable, sources.chain, sources.stageIndex, sources.area);
            std::string copy(span);
            status = item->Parse(copy.data(), static_cast<int32_t>(copy.size()), folder.c_str());
            // An item that fails to parse never enters the list and is freed on the way out.
            if (status == 0) {
                item->SetScale(scale);
                m_filterItems.push_back(std::move(item));
            }
        } else if (Holds(span, "LFILE")) {
            auto item = std::make_unique<CLayoutEnvelopItem>(m_controller, this, sources.elements,
                                                             sources.renderer, sources.colorationStage);
            std::string copy(span);
            status = item->Parse(copy.data(), static_cast<int32_t>(copy.size()), folder.c_str());
            if (status == 0) {
                item->SetScale(scale);
                m_envelopeItems.push_back(std::move(item));
            }
        }
        // Leaving here also skips the linking, so the items that stay are not linked by this call.
        if (status != 0)
            return status;
        // The delimiters stay and the length does not change, so later positions still hold. A
        // span with none of the keywords is blanked and passed over.
        std::fill(text.begin() + start + 1, text.begin() + end, ' ');
    }
    // Linking waits for the last span because an item may share its index with one that comes
    // later in the text.
    LinkByDataIndex();
    return 0;
}

// Links run both ways: a filter item and an envelope that both have index 2 each get the other, as
// do two filter items with the same index. Items with -1 stay unlinked, or all unbound items would
// be tied together.
void CCard::LinkByDataIndex()
{
    const auto link = [&](CLayoutElement& item) {
        if (item.GetDataIndex() == -1)
            return;
        for (const auto& other : m_envelopeItems)
            if (other.get() != &item && other->GetDataIndex() == item.GetDataIndex())
                item.AddLinkedElement(other.get());
        for (const auto& other : m_filterItems)
            if (other.get() != &item && other->GetDataIndex() == item.GetDataIndex())
                item.AddLinkedElement(other.get());
    };
    for (const auto& item : m_filterItems)
        link(*item);
    for (const auto& item : m_envelopeItems)
        link(*item);
}

int32_t CCard::GetTitle(char* buffer, size_t size) const
{
    // The zero needs a place too: a title of 4 characters fits a size of 5 but not of 4, and a
    // size of 0 never fits.
    if (buffer == nullptr || m_title.size() >= size)
        return -1;
    std::memcpy(buffer, m_title.data(), m_title.size());
    buffer[m_title.size()] = '\0';
    return static_cast<int32_t>(m_title.size());
}

CLayoutElement* CCard::FindItemAt(int32_t x, int32_t y, double resolution) const
{
    const auto hit = [&](const CLayoutElement& item) {
        if (!item.IsVisible())
            return false;
        const double scale = item.GetScale();
        const int32_t left = item.GetLeftPixels(resolution, scale);
        const int32_t top = item.GetTopPixels(resolution, scale);
        const int32_t width = item.GetWidthPixels(resolution, scale, 0);
        const int32_t height = item.GetHeightPixels(resolution, scale, 0);
        // With left 10 and width 5 the values 11 to 14 hit, while 10 and 15 do not.
        return left < x && x < left + width && top < y && y < top + height;
    };
    // The search runs against the drawing order, so where boxes overlap the item drawn last, on
    // top, is the one found.
    if (m_showEnvelopeItems)
        for (auto it = m_envelopeItems.rbegin(); it != m_envelopeItems.rend(); ++it)
            if (hit(**it))
                return it->get();
    if (m_showFilterItems)
        for (auto it = m_filterItems.rbegin(); it != m_filterItems.rend(); ++it)
            if (hit(**it))
                return it->get();
    return nullptr;
}

// Pointers from FindItemAt, AddFilterItem and AddEnvelopeItem are dangling after this. The title
// and the flags stay.
void CCard::DeleteAllItems()
{
    m_filterItems.clear();
    m_envelopeItems.clear();
}

void CCard::SetRenderersFlag(bool flag)
{
    // A chain shared by several filter items gets the same flag once for each of them.
    for (const auto& item : m_filterItems)
        if (CPILayerFilterCTNR* chain = item->GetFilterChain())
            chain->SetStageFlag(flag);
    for (const auto& item : m_envelopeItems)
        if (auto* stage = dynamic_cast<CPILayerFilter*>(item->GetRenderer()))
            stage->SetStageFlag(flag);
}

void CCard::ShareViews(CPILayerFilterCTNR* chain, int32_t stageIndex, uint64_t context, int32_t key)
{
    if (chain == nullptr || stageIndex < 0 || stageIndex >= chain->GetStageCount())
        return;
    auto* combiner = dynamic_cast<StageOutputCombiner*>(chain->GetStage(stageIndex));
    if (combiner == nullptr)
        return;
    // Looking for the key first keeps an item from getting a second view for it when ShareViews
    // runs again.
    const auto viewOf = [&](CLayoutFilterRectItem& item) {
        const int32_t view = item.FindView(key);
        return view != -1 ? view : item.AddView(context, key);
    };
    int32_t reference = -1;
    for (const auto& item : m_filterItems) {
        if (item->GetFilterChain() != chain)
            continue;
        const int32_t view = viewOf(*item);
        // With views 4, 7 and 9 on the chain, 7 and 9 are served from 4. If the first item's view
        // comes back as -1, the next item on the chain becomes the reference instead.
        if (reference == -1)
            reference = view;
        else if (view != -1)
            combiner->ShareView(view, reference);
    }
}

// The layer's view index serves as the key of the items' views, which is how the three methods
// below find them again. An item that already has a view for it gets no second one.
void CCard::ViewAdded(CListener*, int32_t index)
{
    for (auto& item : m_filterItems)
        if (item->FindView(index) == -1)
            item->AddView(0, index);
}

void CCard::ViewRemoved(int32_t index)
{
    for (auto& item : m_filterItems)
        item->RemoveView(index);
}

void CCard::ViewReset(int32_t index)
{
    for (auto& item : m_filterItems)
        item->ClearViewCache(index);
}

// The view index is ignored: every filter item is refreshed, whichever view asked for it.
void CCard::ViewRefreshed(int32_t, bool flag)
{
    for (auto& item : m_filterItems)
        item->Refresh(flag);
}

int16_t CCard::DrawCard(const VRect& drawRect, const TImageRect& tile, int32_t mode, int32_t viewIndex,
                        double zoom, const char* profileName, int32_t, int32_t, uint8_t)
{
    LayoutRenderPass pass;
    pass.cell[0] = drawRect.top;
    pass.cell[1] = drawRect.left;
    pass.cell[2] = drawRect.bottom;
    pass.cell[3] = drawRect.right;
    // Only borrowed for this call. CLayoutEnvelopItem::RenderToOutput casts it back to TImageRect,
    // so it must point to one.
    pass.destination = &tile;
    pass.mode = mode;
    pass.extra = viewIndex;
    pass.scale = zoom;
    pass.profileName = profileName;
    return RenderToOutput(pass);
}

void* CCard::ElementAt(int32_t h, int32_t v)
{
    return FindItemAt(h, v, m_cardResolution);
}

// The element serves only as an address to compare and is never read through. ElementAt hands out
// the CLayoutElement address, so that base has to sit at the start of both item classes for the
// two to match. bounds is left alone when no item matches.
bool CCard::ElementBounds(const void* element, VRect& bounds)
{
    const auto box = [&](const CLayoutElement& item) {
        const double scale = item.GetScale();
        const int32_t top = item.GetTopPixels(m_cardResolution, scale);
        const int32_t left = item.GetLeftPixels(m_cardResolution, scale);
        bounds = VRect{top, left, top + item.GetHeightPixels(m_cardResolution, scale, 0),
                       left + item.GetWidthPixels(m_cardResolution, scale, 0)};
        return true;
    };
    for (const auto& item : m_filterItems)
        if (item.get() == element)
            return box(*item);
    for (const auto& item : m_envelopeItems)
        if (item.get() == element)
            return box(*item);
    return false;
}

CLayoutFilterRectItem* CCard::AddFilterItem(CLayoutFilterRectItem::SourceTable table,
                                            CPILayerFilterCTNR* chain, int32_t stageIndex)
{
    // When the list grows it moves the owning pointers and not the items, so pointers returned
    // earlier stay valid.
    m_filterItems.push_back(
        std::make_unique<CLayoutFilterRectItem>(m_controller, this, table, chain, stageIndex));
    return m_filterItems.back().get();
}

CLayoutEnvelopItem* CCard::AddEnvelopeItem(const CLayout* layout, CLayoutEnvelopItem::Elements elements,
                                           CListener* renderer, CLayoutFillData* colorationStage)
{
    auto item = std::make_unique<CLayoutEnvelopItem>(m_controller, this, elements, renderer, colorationStage);
    // Without a layout the envelope keeps the one it was constructed with. No data index is set
    // and no links are made here.
    if (layout != nullptr)
        item->CopyLayout(*layout, true);
    m_envelopeItems.push_back(std::move(item));
    return m_envelopeItems.back().get();
}

// The set is borrowed: the card never deletes it, and it must live as long as the card draws with
// it.
CCardColorations::CCardColorations(CMemoryController* controller, NColorations* set, CLayoutElement* parent)
    : CCard(controller, parent), m_set(set)
{
}

CCardColorations::~CCardColorations() = default;

CLayoutElement* CCardColorations::Clone(CLayoutElement* parent) const
{
    auto* clone = new CCardColorations(m_controller, m_set, parent);
    clone->Assign(*this);
    return clone;
}

// Bits are cleared before others are set, so a bit in both masks ends up set. A flag word of 0x01
// becomes 0x11 with set 0x10, and is 0x01 again after clearing 0x30.
void CCardColorations::ChangeFlags(int32_t set, int32_t clear)
{
    if (m_set == nullptr)
        return;
    for (size_t i = 0; i < m_set->GetColorationCount(); ++i)
        if (NColoration* coloration = m_set->GetColorationAt(static_cast<int32_t>(i)))
            coloration->SetSpace((coloration->GetSpace() & ~clear) | set);
}

void CCardColorations::BeginFilterItems()
{
    ChangeFlags(kFilterView, 0);
}

void CCardColorations::BeginEnvelopeItems()
{
    ChangeFlags(kEnvelopeView, 0);
}

void CCardColorations::EndFilterItems()
{
    // Both view bits go, whichever list has ended, so neither can carry over into the next one.
    // The envelopes' end hook does the same.
    ChangeFlags(0, kFilterView | kEnvelopeView);
}

void CCardColorations::EndEnvelopeItems()
{
    ChangeFlags(0, kFilterView | kEnvelopeView);
}

void CCardColorations::CopyValues(const CCard& source, bool keepIndices)
{
    CCard::CopyValues(source, keepIndices);
    // A source that is a plain card has no set to give, so this card keeps its own.
    if (const auto* other = dynamic_cast<const CCardColorations*>(&source))
        m_set = other->m_set;
}
