/*
 * Keeps a curve set beside the attribute record that says where it comes from. Reading the
 * record's XML fills the attributes alone; LoadCurve then turns "Alias" into m_curve, asking a
 * resolver when the file is missing, and SetXMLWithResolver does both steps and falls back to
 * curve data inside the element. GetLUT rasterises the curve chosen by "index" from whatever set
 * is loaded, so it depends on an earlier load.
 */
#include "libs/color/NColorCurve.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NLog.h"

#include <cstdlib>

N_IMPLEMENT_DYNCREATE(NColorCurve, NColorBaseXML)

namespace {

constexpr const char* kLogSource = "jovColor\\Common\\NColorCurve";
constexpr const char* kLogFunction = "NColorCurve::_loadCurve";

// The format must hold exactly one %s, which takes the path.
void LogFailure(const char* format, const std::string& path)
{
    NLogMessage(kLogSource, __LINE__, kLogFunction, "FATAL").Printf(format, path.c_str());
}

// A fresh curve set from the file; false when the set reports a failure.
bool LoadInto(NCurve& target, const std::string& path)
{
    // Loading into a local set leaves the target as it was when the file fails.
    NCurve loaded;
    if (loaded.LoadFromFile(NPath(path, NString::kEncodingUTF8)) != 0)
        return false;
    target = loaded;
    return true;
}

} // namespace

NColorCurve::NColorCurve()
{
    WriteDefaults({});
}

NColorCurve::NColorCurve(const NXML& xml) : NColorCurve()
{
    // This fills the record but loads no curve; LoadCurve has to follow before GetLUT is of use.
    SetXML(xml);
}

NColorCurve::NColorCurve(const void* text, uint32_t length) : NColorCurve()
{
    ReadXMLText(text, length);
}

NColorCurve::NColorCurve(const NPath& file) : NColorCurve()
{
    m_curve.LoadFromFile(file);
    SetString("Alias", NString(file.GetUtf8(), NString::kEncodingUTF8));
    SetString("index", NString("0"));
    // LoadCurve reads "Alias", so it must be set by now. Without a resolver a missing file is just
    // logged.
    LoadCurve(nullptr, nullptr);
}

NColorCurve::NColorCurve(const NColorCurve& other) : NColorBaseXML(other), m_curve(other.m_curve) {}

NColorCurve& NColorCurve::operator=(const NColorCurve& other)
{
    Assign(other);
    return *this;
}

NColorCurve::~NColorCurve() = default;

std::string NColorCurve::GetTagName() const
{
    return "Curve";
}

void NColorCurve::Assign(const NColorCurve& other)
{
    if (&other == this)
        return;
    CopyXML(other);
    m_curve = other.m_curve;
}

bool NColorCurve::LoadCurve(ProfileSearchProc resolver, void* userData)
{
    try {
        NString alias;
        // A record without "Alias" fails quietly, with no log entry.
        if (!GetString("Alias", alias))
            return false;
        const std::string path = alias.GetStdString(NString::kEncodingUTF8);
        // An existing file settles the matter: if it cannot be read, the resolver is not asked for
        // another.
        if (NFile(NPath(path, NString::kEncodingUTF8)).Exists()) {
            if (!LoadInto(m_curve, path)) {
                LogFailure("Can't load curve file '%s'.", path);
                return false;
            }
            return true;
        }
        if (resolver == nullptr) {
            LogFailure("Curve file '%s' not found.", path);
            return false;
        }
        // The three bytes in front are the UTF-8 byte order mark, which tells the resolver the
        // path's encoding.
        const std::string marked = "\xEF\xBB\xBF" + path;
        char* found = nullptr;
        const int result = resolver(marked.c_str(), marked.c_str(), &found, userData);
        // A positive answer without a path is "not found", not a null read.
        if (result <= 0 || found == nullptr) {
            std::free(found);
            LogFailure("Curve file '%s' not found.", path);
            return false;
        }
        // Copied before the buffer is freed, because loading and logging still need the path. The
        // resolver must allocate its answer with malloc, as free releases it here. "Alias" keeps
        // the old path, so a later load asks again.
        const std::string foundPath(found);
        std::free(found);
        if (!LoadInto(m_curve, foundPath)) {
            LogFailure("Can't load curve file '%s'.", foundPath);
            return false;
        }
        return true;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

int NColorCurve::SetXMLWithResolver(const NXML& xml, ProfileSearchProc resolver, void* userData)
{
    const int base = NColorBaseXML::SetXML(xml);
    if (base != 0)
        return base;
    if (!LoadCurve(resolver, userData)) {
        // Failures of this fallback do not reach the caller: the result is 0 even if no curve was
        // found, and HasCurves tells the difference.
        try {
            NXML element;
            if (xml.GetNode("Curve", &element, -1))
                m_curve.LoadFromXML(element);
        } catch (...) {
            tvrk::TellCurrentFailure(__func__);
        }
    }
    return 0;
}

bool NColorCurve::LoadFromXML(const NXML& xml)
{
    return m_curve.LoadFromXML(xml) == 0;
}

int32_t NColorCurve::GetLUT(int32_t* values, int32_t count, int32_t flags) const
{
    // RasterCurve16 is not told the size of the buffer, so a short one must be refused before the
    // call.
    if (count < 65536)
        return -1;
    try {
        int index = 0;
        GetInt("index", index);
        const bool written = m_curve.RasterCurve16(values, index);
        if ((flags & 4) != 0)
            for (int32_t i = 0; i < count; ++i)
                values[i] = 65535 - values[i];
        return written ? 0 : -2;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -108;
    }
}
