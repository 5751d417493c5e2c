/*
 * Builds a layout from template text, then draws, measures and copies it through three sections
 * that exist from construction on. ParseTemplate hands each matching tag to a section, which
 * parses it; drawing, rendering and measuring then pass over sections without children. GetBounds
 * works in points, and GetBoundsPixels converts its results for a resolution. The sections are
 * made with this layout as parent, and the body finds its siblings through GetSection to place
 * itself.
 */
#include "framework/layout/CLayout.h"

#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutHeader.h"
#include "framework/layout/CLayoutRules.h"
#include "libs/geometric/CScopeSearch.h"
#include "libs/geometric/TextScanners.h"

#include <algorithm>

namespace {

bool IsEmpty(const LayoutBounds& r)
{
    // Written as a negated test so that a rectangle with a NaN edge counts as empty too.
    return !(r.top < r.bottom && r.left < r.right);
}

void Merge(LayoutBounds& into, const LayoutBounds& r)
{
    // A section without height or width must not stretch the union, wherever it is placed.
    if (IsEmpty(r))
        return;
    into.top = std::min(into.top, r.top);
    into.left = std::min(into.left, r.left);
    into.bottom = std::max(into.bottom, r.bottom);
    into.right = std::max(into.right, r.right);
}

LayoutPixelBounds ToPixels(const LayoutBounds& r, double resolution)
{
    // Each edge is converted by itself, so the bottom of the rules and the top of the body, one
    // value in points, give the same pixel row.
    return LayoutPixelBounds{
        LayoutPointsToPixels(r.top, resolution), LayoutPointsToPixels(r.left, resolution),
        LayoutPointsToPixels(r.bottom, resolution), LayoutPointsToPixels(r.right, resolution)};
}

} // namespace

CLayout::CLayout(CMemoryController* controller, CLayoutElement* parent) : CLayoutElement(controller, parent)
{
    CreateSections();
}

CLayout::CLayout(const CLayout& other, CLayoutElement* parent) : CLayout(other.m_controller, parent)
{
    // The delegated constructor has already made the sections, which the copy needs because it
    // assigns into them.
    CopyLayout(other, true);
}

// Defined here, where the section types are complete: the header only forward-declares them, and
// unique_ptr needs the full type to delete.
CLayout::~CLayout() = default;

void CLayout::CreateSections()
{
    m_title = NString(NString::kEncodingUTF8);
    m_path = NPath("");
    m_header = std::make_unique<CLayoutHeader>(m_controller, this);
    m_body = std::make_unique<CLayoutBody>(m_controller, this);
    m_rules = std::make_unique<CLayoutRules>(m_controller, this);
}

CLayoutElement* CLayout::Clone(CLayoutElement* parent) const
{
    return new CLayout(*this, parent);
}

CLayout& CLayout::operator=(const CLayout& other)
{
    if (&other != this)
        CopyLayout(other, true);
    return *this;
}

void CLayout::CopyLayout(const CLayout& other, bool copyIndex)
{
    // From here on contents are assigned, not the section pointers, so pointers handed out by
    // GetHeader, GetBody or GetRules stay valid.
    CopyFrom(other, copyIndex);
    m_title = other.m_title;
    *m_header = *other.m_header;
    *m_body = *other.m_body;
    *m_rules = *other.m_rules;
    m_path = other.m_path;
}

int16_t CLayout::ParseTemplate(std::string text, const char* baseFolder)
{
    // Each parse has the whole bound of REPEAT instances.
    SetRepeatElements(0);
    // Positions are counted in int, so text past 2147483647 bytes is left unread.
    const int length = static_cast<int>(std::min<size_t>(text.size(), 0x7FFFFFFF));
    char* bytes = text.data();
    CScopeSearch pairs;
    pairs.SetText(bytes, length);
    pairs.SetDelimiters('<', '>');
    int open = 0, close = 0;
    while (pairs.FindNext(&open, &close)) {
        char* tag = bytes + open + 1;
        // The tag lies strictly between the brackets: with brackets at 0 and 7 it is the 6 bytes
        // from 1 to 6.
        const int tagLength = close - open - 1;
        int at = 0;
        if (FindKeyInText("TITLE", tag, tagLength, &at)) {
            int key = 0;
            if (FindKeyInText("STRING=", tag + at, tagLength - at, &key)) {
                CScopeSearch quotes;
                quotes.SetText(tag, tagLength);
                quotes.SetDelimiters('"', '"');
                // The key position counts from tag + at but the quote search counts from tag,
                // hence the sum. Quotes at 13 and 17 give a title of 17 - 13 - 1 = 3 bytes; if no
                // pair is found the old title stays.
                quotes.SetPosition(at + key);
                int q0 = 0, q1 = 0;
                if (quotes.FindNext(&q0, &q1))
                    m_title.Set(std::string(tag + q0 + 1, static_cast<size_t>(q1 - q0 - 1)),
                                NString::kEncodingUTF8);
            }
            // Title text containing a word like BODY must not reach the section tests below.
            continue;
        }
        CLayoutContainer* section = nullptr;
        if (FindKeyInText("HEADER", tag, tagLength, &at))
            section = m_header.get();
        else if (FindKeyInText("BODY", tag, tagLength, &at))
            section = m_body.get();
        else if (FindKeyInText("RULES", tag, tagLength, &at))
            section = m_rules.get();
        if (!section)
            continue;
        // An error ends the parse at once, with no rollback of what earlier tags put into the
        // sections.
        const int16_t result = section->Parse(tag, tagLength, baseFolder);
        if (result != 0)
            return result;
    }
    return 0;
}

std::string CLayout::GetTitle() const
{
    return m_title.GetBytesWithBOM(NString::kEncodingUTF8);
}

void CLayout::SetTitle(const char* text)
{
    m_title = NString(text ? text : "");
}

bool CLayout::HasHeader() const
{
    return m_header->GetChildCount() > 0;
}

bool CLayout::HasBody() const
{
    return m_body->GetChildCount() > 0;
}

bool CLayout::HasRules() const
{
    return m_rules->GetChildCount() > 0;
}

void CLayout::Draw(NDrawer* drawer, double scale)
{
    if (!m_visible)
        return;
    // The body goes last, so it paints over the header and rules where they overlap.
    if (HasHeader())
        m_header->Draw(drawer, scale);
    if (HasRules())
        m_rules->Draw(drawer, scale);
    if (HasBody())
        m_body->Draw(drawer, scale);
}

int16_t CLayout::RenderToOutput(const LayoutRenderPass& pass)
{
    if (!m_visible)
        return 0;
    // A section runs only while the result is still 0, so the first error is the one returned.
    int16_t result = 0;
    if (HasHeader())
        result = m_header->RenderToOutput(pass);
    if (result == 0 && HasRules())
        result = m_rules->RenderToOutput(pass);
    if (result == 0 && HasBody())
        result = m_body->RenderToOutput(pass);
    return result;
}

void CLayout::Reset()
{
    // The path is forgotten but the title stays; Clear keeps both.
    m_path = NPath("");
    m_header->Reset();
    m_body->Reset();
    m_rules->Reset();
    ResetElement();
}

void CLayout::Clear()
{
    m_scale = 1.0;
    DeleteSectionChildren();
    m_header->Reset();
    m_body->Reset();
    m_rules->Reset();
}

void CLayout::DeleteSectionChildren()
{
    m_header->DeleteChildren();
    m_body->DeleteChildren();
    m_rules->DeleteChildren();
}

void CLayout::SetScale(double scale)
{
    m_header->SetScale(scale);
    m_body->SetScale(scale);
    m_rules->SetScale(scale);
    // The qualified name matters: a plain SetScale call would enter this override again without
    // end.
    CLayoutElement::SetScale(scale);
}

const CLayoutElement* CLayout::GetSection(uint32_t kind) const
{
    switch (kind) {
    case kLayoutKindHeader:
        return m_header.get();
    case kLayoutKindRules:
        return m_rules.get();
    case kLayoutKindBody:
        return m_body.get();
    default:
        return nullptr;
    }
}

void CLayout::ApplyScaleToGeometry(double factor)
{
    m_header->ApplyScaleToGeometry(factor);
    m_body->ApplyScaleToGeometry(factor);
    m_rules->ApplyScaleToGeometry(factor);
}

void CLayout::GetBounds(LayoutBounds& bounds, bool withHeader, int32_t rows, int32_t columns, double scale,
                        LayoutBounds* headerOut, LayoutBounds* rulesOut, LayoutBounds* bodyOut) const
{
    // Example: a header 20 high and 100 wide, rules 5 high, an automatic body cell 10 high and 30
    // wide, 3 rows and 2 columns. The rules span 20 to 25, the body 25 to 55, both 60 wide, and
    // the bounds are 0, 0, 55, 100.
    double hh = 0, hw = 0;
    if (withHeader && HasHeader()) {
        hh = m_header->GetHeight(scale);
        hw = m_header->GetWidth(scale);
    }
    const double rh = HasRules() ? m_rules->GetHeight(scale) : 0;
    double bl = 0, bt = hh, bw = 0, bh = 0;
    if (HasBody()) {
        bl = m_body->IsLeftAuto() ? 0 : m_body->GetLeft(scale);
        // An automatic top is not asked of the body, whose GetTop already adds the header and
        // rules: the rules would count twice, and the header even when withHeader is false.
        bt = m_body->IsTopAuto() ? hh : m_body->GetTop(scale);
        bw = m_body->GetWidth(scale);
        bh = m_body->GetHeight(scale);
    }
    const LayoutBounds header{0, 0, hh, hw};
    const LayoutBounds rules{bt, bl, bt + rh, bl + columns * bw};
    const LayoutBounds body{bt + rh, bl, bt + rh + rows * bh, bl + columns * bw};
    // The union starts as a point at the origin, so it contains 0, 0 even when the body is set
    // further in.
    bounds = LayoutBounds{};
    Merge(bounds, header);
    Merge(bounds, rules);
    Merge(bounds, body);
    if (headerOut)
        *headerOut = header;
    if (rulesOut)
        *rulesOut = rules;
    if (bodyOut)
        *bodyOut = body;
}

void CLayout::GetBoundsPixels(LayoutPixelBounds& bounds, bool withHeader, int32_t rows, int32_t columns,
                              double resolution, double scale, LayoutPixelBounds* headerOut,
                              LayoutPixelBounds* rulesOut, LayoutPixelBounds* bodyOut) const
{
    LayoutBounds all, header, rules, body;
    GetBounds(all, withHeader, rows, columns, scale, &header, &rules, &body);
    bounds = ToPixels(all, resolution);
    if (headerOut)
        *headerOut = ToPixels(header, resolution);
    if (rulesOut)
        *rulesOut = ToPixels(rules, resolution);
    if (bodyOut)
        *bodyOut = ToPixels(body, resolution);
}

std::string CLayout::GetPath() const
{
    return m_path.GetBytesWithBOM(NString::kEncodingUTF8);
}
