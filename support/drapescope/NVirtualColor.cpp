/*
 * Keeps a colour in two places at once: the XML record held by the base class and the space, count
 * and bytes decoded from it. SetXML hands the container to the base and then decodes it. WriteXML
 * goes the other way, starting from the record and laying the members over its text and "Space".
 * Because both halves feed the output, CopyColor has to move them together.
 */
#include "support/drapescope/NVirtualColor.h"
#include "libs/utilities/Boundary.h"

#include "libs/utilities/NString.h"

#include <algorithm>

namespace {

// Ties a "Space" word to a space code and the bit depth of its list. Two words can share a code,
// so the depth cannot be recovered from m_space later.
struct SpaceName
{
    const char* name;
    int32_t space;
    int32_t depth;
};

// SetXML compares these exactly with an upper-cased word, so a new name must be in upper case
// here.
const SpaceName kSpaces[] = {
    {"RGB", NVirtualColor::kRGB, 8},   {"RGB16", NVirtualColor::kRGB, 16},
    {"CMYK", NVirtualColor::kCMYK, 8}, {"CMYK16", NVirtualColor::kCMYK, 16},
    {"LAB", NVirtualColor::kLab, 8},   {"LAB32", NVirtualColor::kLab, 32},
};

} // namespace

NVirtualColor::NVirtualColor()
{
    // The qualified call shows that no override in a subclass runs here, since virtual calls in a
    // constructor stop at this class.
    NVirtualColor::SetDefaults();
}

// Resets only the decoded members; the record of the base class is not touched.
void NVirtualColor::SetDefaults()
{
    m_space = kRGB;
    m_count = 3;
    m_components.fill(0);
    m_components[0] = 255;
}

// The members are not reset first, so each early return keeps what the colour held before for
// everything not yet assigned.
void NVirtualColor::SetXML(const NXML& container)
{
    NVirtualBaseXML::SetXML(container);
    try {
        if (container.FindNode("Color") == nullptr)
            return;
        // Depth 0 stands for "no Space attribute": the text is then not read, and the last branch
        // below returns.
        int32_t depth = 0;
        std::string space;
        if (container.GetRootAttribute("Space", &space)) {
            NString name(space, NString::kEncodingUTF8);
            name.ConvertTo(0);
            name.MakeUpper();
            const auto known = std::find_if(std::begin(kSpaces), std::end(kSpaces), [&](const SpaceName& s) {
                return name.GetStdString() == s.name;
            });
            if (known == std::end(kSpaces))
                return;
            m_space = known->space;
            depth = known->depth;
        }
        const NString text(container.GetRootValue(), NString::kEncodingUTF8);
        if (text.GetStdString().empty())
            return;
        uint32_t count = 0;
        if (depth == 8) {
            // Parsed into a scratch list first, so a failing value leaves the bytes as they were.
            std::array<uint8_t, kMaxComponents> read = m_components;
            // The scratch list starts as a copy of the current bytes, so entries the call does not
            // fill keep their old values.
            count = text.ToByteList(read.data(), kMaxComponents);
            m_components = read;
        } else if (depth == 16) {
            // Only the count is wanted here, hence no buffer; m_components keeps its bytes.
            count = text.ToShortList(nullptr, 0);
        } else if (depth == 32) {
            count = text.ToFloatList(nullptr, 0);
        } else {
            return;
        }
        // The minimum is taken while still unsigned, so a huge count cannot turn negative in the
        // cast. A list of 20 values gives 16.
        m_count = static_cast<int32_t>(std::min<uint32_t>(count, kMaxComponents));
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

void NVirtualColor::WriteXML(NXML& output) const
{
    try {
        output = m_record;
        if (!HasDocument(output))
            output.CreateDocument("Color");
        // Chosen from the space and not from m_count, so a new colour writes "255,0,0".
        const int32_t written = m_space == kCMYK ? 4 : 3;
        std::string text;
        for (int32_t i = 0; i < written; ++i) {
            if (i > 0)
                text += ',';
            text += IntToString(m_components[static_cast<size_t>(i)]);
        }
        output.SetValue(output.GetRootName(), text);
        // The depth is not kept, so a colour read as "RGB16" is written as "RGB".
        const char* name = m_space == kRGB    ? "RGB"
                           : m_space == kCMYK ? "CMYK"
                           : m_space == kLab  ? "LAB"
                                              : nullptr;
        if (name != nullptr)
            SetRootAttribute(output, "Space", name);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

void NVirtualColor::CopyColor(const NVirtualColor& color)
{
    CopyFrom(color);
    m_space = color.m_space;
    m_count = color.m_count;
    m_components = color.m_components;
}
