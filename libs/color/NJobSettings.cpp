/*
 * Splits a job settings element between two members, which parse their own child elements, and the
 * inherited record store, which keeps the rest. SetXML fills the record first and then moves the
 * two children out of it; GetXML joins them to it again. Emptiness, equality and the checksum look
 * at the members alone, so other content of the element does not affect them.
 */
#include "libs/color/NJobSettings.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NDataContainerArray.h"

N_IMPLEMENT_DYNCREATE(NJobSettings, NColorBaseXML)

NJobSettings::NJobSettings()
{
    WriteDefaults({});
}

NJobSettings::NJobSettings(const NXML& xml) : NJobSettings()
{
    SetXML(xml);
}

NJobSettings::NJobSettings(const void* text, uint32_t length) : NJobSettings()
{
    ReadXMLText(text, length);
}

NJobSettings::NJobSettings(const NJobSettings& other)
    : NColorBaseXML(other), m_options(other.m_options), m_paths(other.m_paths)
{
}

NJobSettings& NJobSettings::operator=(const NJobSettings& other)
{
    if (&other != this) {
        // Record and members must be copied together: after SetXML the two child elements are no
        // longer in the record, so copying that alone would lose them.
        CopyXML(other);
        m_options = other.m_options;
        m_paths = other.m_paths;
    }
    return *this;
}

NJobSettings::~NJobSettings() = default;

std::string NJobSettings::GetTagName() const
{
    return "JobSettings";
}

bool NJobSettings::HasOwnElement() const
{
    std::string root;
    return m_record.GetRootName(&root) && root == "JobSettings";
}

bool NJobSettings::IsEmpty() const
{
    try {
        return m_options.IsEmpty() && m_paths.IsEmpty();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        // On a failure the settings count as not empty, so a caller that leaves out empty parts
        // does not drop them.
        return false;
    }
}

void NJobSettings::UpdateChecksum(NChecksum& sum) const
{
    m_options.UpdateChecksum(sum);
    m_paths.UpdateChecksum(sum);
}

bool NJobSettings::operator==(const NJobSettings& other) const
{
    return m_options == other.m_options && m_paths == other.m_paths;
}

int NJobSettings::SetXML(const NXML& xml)
{
    const int base = NColorBaseXML::SetXML(xml);
    if (base != 0)
        return base;
    try {
        std::string root;
        if (!m_record.GetRootName(&root))
            return 0;
        NXML part;
        // The path starts with the root name actually read, for example
        // "JobSettings.ProcessingOptions".
        if (m_record.GetNode(root + ".ProcessingOptions", &part, -1)) {
            const int status = m_options.SetXML(part);
            if (status != 0)
                return status;
        }
        NXML paths;
        if (m_record.GetNode(root + ".WorkingPaths", &paths, -1)) {
            const int status = m_paths.SetXML(paths);
            if (status != 0)
                return status;
        }
        // Runs only after both members took their parts. If the children stayed in the record,
        // GetXML would write them twice, once from the record and once from the member.
        m_record.RemoveChildren(root, {"ProcessingOptions", "WorkingPaths"});
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

NXML NJobSettings::GetXML() const
{
    NXML out;
    FillXML(out);
    AppendChildXML(out, [this](const std::function<void(const NXML&)>& add) {
        if (!m_options.IsEmpty())
            add(m_options.GetXML());
        if (!m_paths.IsEmpty())
            add(m_paths.GetXML());
    });
    return out;
}
