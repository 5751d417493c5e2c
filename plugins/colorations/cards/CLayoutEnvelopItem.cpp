#include "plugins/colorations/cards/CLayoutEnvelopItem.h"

#include "framework/extensions/NColorationMarked.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/layout/LoadLayoutFile.h"
#include "libs/color/NColoration.h"
#include "libs/utilities/CListener.h"
#include "libs/utilities/NPath.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t kEnvelopeKind = LayoutKind('L', 'L', 'E', ' ');
constexpr uint8_t kChipGrey[4] = {0xC4, 0xC4, 0xC4, 0xFF};

std::string Value(const char* value, int32_t length)
{
    return value != nullptr && length > 0 ? std::string(value, static_cast<size_t>(length)) : std::string();
}

// "Y" true, "N" false (either case); anything else leaves the flag.
void YesNo(const std::string& text, bool& flag)
{
    if (text.size() == 1 && std::toupper(static_cast<unsigned char>(text[0])) == 'Y')
        flag = true;
    else if (text.size() == 1 && std::toupper(static_cast<unsigned char>(text[0])) == 'N')
        flag = false;
}

int32_t Ceiling(int32_t n, int32_t m)
{
    return n / m + (n % m != 0 ? 1 : 0);
}

} // namespace

CLayoutEnvelopItem::CLayoutEnvelopItem(CMemoryController* controller, CLayoutElement* parent,
                                       Elements elements, CListener* renderer, void* colorationStage)
    : CLayout(controller, parent)
{
    InitEnvelope(elements, renderer, colorationStage);
}

CLayoutEnvelopItem::~CLayoutEnvelopItem() = default;

void CLayoutEnvelopItem::InitEnvelope(Elements elements, CListener* renderer, void* colorationStage)
{
    CLayout::Reset();
    m_elements = elements;
    m_colorationStage = colorationStage;
    m_renderer = renderer;
    m_placeholder = false;
    m_chip = std::make_unique<CLayoutFilterColorItem>(m_controller, this);
    m_chip->SetColor8(kChipGrey, 0, nullptr, nullptr, nullptr);
    AddKeys({"RATE=", "PATH=", "ARRANGE=", "MAX_ELEMENTS=", "COMPACT=", "HIDE_BACK="});
}

uint32_t CLayoutEnvelopItem::GetKind() const
{
    return kEnvelopeKind;
}

CLayoutElement* CLayoutEnvelopItem::Clone(CLayoutElement* parent) const
{
    auto* clone = new CLayoutEnvelopItem(m_controller, parent, m_elements, m_renderer, m_colorationStage);
    clone->Assign(*this);
    return clone;
}

void CLayoutEnvelopItem::Draw(NDrawer*, double) {}

void CLayoutEnvelopItem::SetWidth(double, double) {}

void CLayoutEnvelopItem::SetHeight(double, double) {}

double CLayoutEnvelopItem::GetWidth(double scale) const
{
    int32_t rows = 0, columns = 0;
    GetGrid(rows, columns);
    LayoutBounds bounds;
    GetBounds(bounds, m_includeHeader, rows, columns, scale * m_rate);
    return bounds.right - bounds.left;
}

double CLayoutEnvelopItem::GetHeight(double scale) const
{
    int32_t rows = 0, columns = 0;
    GetGrid(rows, columns);
    LayoutBounds bounds;
    GetBounds(bounds, m_includeHeader, rows, columns, scale * m_rate);
    return bounds.bottom - bounds.top;
}

std::string CLayoutEnvelopItem::TemplatePath(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == ':' && i == 0)
            continue;
        if (c == ':' && i == 1)
            out += c;
        else if (c == ':' || c == '\\')
            out += '/';
        else
            out += c;
    }
    return out;
}

bool CLayoutEnvelopItem::SetAttribute(const std::string& key, const char* value, int32_t length,
                                      const char* baseFolder)
{
    const std::string text = Value(value, length);
    if (key == "RATE=") {
        SetRate(std::strtod(text.c_str(), nullptr) / 100.0);
        return true;
    }
    if (key == "ARRANGE=") {
        if (text == "H" || text == "h")
            SetHorizontal(true);
        else if (text == "V" || text == "v")
            SetHorizontal(false);
        return true;
    }
    if (key == "MAX_ELEMENTS=") {
        SetMaxElements(std::max(0, LayoutValueToInt(value, length)));
        return true;
    }
    if (key == "COMPACT=") {
        YesNo(text, m_compact);
        return true;
    }
    if (key == "HIDE_BACK=") {
        YesNo(text, m_hideBack);
        return true;
    }
    if (key == "PATH=") {
        const std::string path = TemplatePath(text);
        // A drive letter names nothing here; a relative path needs the card's folder.
        if (path.empty() || (path.size() >= 2 && path[1] == ':'))
            return true;
        std::string resolved = path;
        if (path[0] != '/') {
            const std::string folder = baseFolder != nullptr ? baseFolder : "";
            if (folder.empty())
                return true;
            resolved = folder + (folder.back() == '/' ? "" : "/") + path;
        }
        (void)LoadLayoutFile(m_controller, this, NPath(resolved));
        return true;
    }
    if (key == "WIDTH=" || key == "HEIGHT=")
        return true;
    return CLayout::SetAttribute(key, value, length, baseFolder);
}

void CLayoutEnvelopItem::Reset()
{
    CLayout::Reset();
    m_rate = 1.0;
    m_horizontal = false;
    m_compact = false;
    m_hideBack = false;
    m_maxElements = 0;
    m_includeHeader = true;
}

void CLayoutEnvelopItem::Assign(const CLayoutEnvelopItem& source)
{
    if (&source != this)
        CopyValues(source);
}

void CLayoutEnvelopItem::CopyValues(const CLayoutEnvelopItem& source)
{
    CopyLayout(source, true);
    m_renderer = source.m_renderer;
    m_rate = source.m_rate;
    m_horizontal = source.m_horizontal;
    m_compact = source.m_compact;
    m_hideBack = source.m_hideBack;
    m_maxElements = source.m_maxElements;
    m_includeHeader = source.m_includeHeader;
    m_elements = source.m_elements;
    m_colorationStage = source.m_colorationStage;
    m_placeholder = source.m_placeholder;
}

int32_t CLayoutEnvelopItem::GetElementCount() const
{
    if (m_elements == nullptr)
        return 0;
    const int32_t index = GetDataIndex();
    const NColorationMarked* element = m_elements[index == -1 ? 0 : index];
    if (element == nullptr || element->GetColoration() == nullptr)
        return 0;
    const auto items = static_cast<int32_t>(element->GetColoration()->GetItemCount());
    if (index == -1)
        return items;
    const bool hide = m_hideBack && (element->GetUserValue() & NColorationMarked::kHidesExtraItems) == 0;
    int32_t count = items;
    if (m_compact) {
        for (int32_t i = 0; i < items; ++i)
            if (element->IsMarked(i, NColorationMarked::kSwitchedOff))
                --count;
        if (hide && items > 0 && !element->IsMarked(0, NColorationMarked::kSwitchedOff))
            --count;
    } else if (hide) {
        --count;
    }
    return std::max(count, 0);
}

void CLayoutEnvelopItem::GetGrid(int32_t& rows, int32_t& columns) const
{
    const int32_t n = GetElementCount();
    const int32_t m = m_maxElements;
    if (m_horizontal) {
        rows = m > 0 ? Ceiling(n, m) : (n > 0 ? 1 : 0);
        columns = m > 0 ? (n > 0 ? m : 0) : n;
    } else {
        rows = m > 0 ? (n > 0 ? m : 0) : n;
        columns = m > 0 ? Ceiling(n, m) : (n > 0 ? 1 : 0);
    }
}

int16_t CLayoutEnvelopItem::PrepareRender()
{
    const int32_t index = GetDataIndex();
    if (m_elements == nullptr || m_colorationStage == nullptr || m_renderer == nullptr || index == -1)
        return -50;
    NColorationMarked* element = m_elements[index];
    if (element == nullptr)
        return -50;
    int32_t rows = 0, columns = 0;
    GetGrid(rows, columns);
    double rate = m_rate;
    bool horizontal = m_horizontal, compact = m_compact, hideBack = m_hideBack;
    m_renderer->ListenToMessage(kMessageElement, element);
    m_renderer->ListenToMessage(kMessageRows, &rows);
    m_renderer->ListenToMessage(kMessageColumns, &columns);
    m_renderer->ListenToMessage(kMessageItem, this);
    m_renderer->ListenToMessage(kMessageColorationStage, m_colorationStage);
    m_renderer->ListenToMessage(kMessageRate, &rate);
    m_renderer->ListenToMessage(kMessageHorizontal, &horizontal);
    m_renderer->ListenToMessage(kMessageCompact, &compact);
    m_renderer->ListenToMessage(kMessageHideBack, &hideBack);
    return 0;
}

int16_t CLayoutEnvelopItem::RenderToOutput(const LayoutRenderPass& pass)
{
    if (GetDataIndex() == -1) {
        if (!m_placeholder || !m_chip)
            return 0;
        const double r = GetResolution();
        m_chip->SetResolution(r);
        m_chip->SetTopPixels(r, PlaceTopPixels(r, pass.scale) + 1, pass.scale);
        m_chip->SetLeftPixels(r, PlaceLeftPixels(r, pass.scale) + 1, pass.scale);
        m_chip->SetWidthPixels(r, GetWidthPixels(r, pass.scale, 0) - 2, pass.scale);
        m_chip->SetHeightPixels(r, GetHeightPixels(r, pass.scale, 0) - 2, pass.scale);
        m_chip->RenderToOutput(pass);
        return 0;
    }
    return PrepareRender();
}
