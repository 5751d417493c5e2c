/*
 * Keeps one curve map and forwards point, raster, count and save calls to it, turning the map's
 * result codes into this class's own answers. A name or a file extension is looked up in a small
 * type table, which picks the class of the map that a load creates. Curve XML takes a detour: its
 * text is parsed into numbers, written as a big-endian ACV image in memory and loaded through the
 * same stream path as a real image. Without a map the calls answer false, a negative code or a
 * count of 0, so they may be made at any time.
 */
#include "libs/geometric/NCurve.h"

#include "libs/geometric/NCurveACV.h"
#include "libs/geometric/NCurveLUT.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NDataContainer.h"
#include "libs/utilities/NDataContainerArray.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NLog.h"

#include <Poco/BinaryWriter.h>

#include <sstream>

N_IMPLEMENT_CLASSINFO(NCurve, NBaseObject)

namespace {

struct CurveType
{
    // Must be lower case, since TypeIndex lowers only the name it is asked for.
    const char* name;
    const NClassInfo* (*info)();
};

// The position in this table is the number that GetCurveType returns and that NewMap takes, so
// reordering the rows changes both.
const CurveType kTypes[] = {
    {"acv", &NCurveACV::GetThisClass},
    {"lut", &NCurveLUT::GetThisClass},
};

// Thrown inside LoadFromXML to end it with a parse code.
struct ParseAbort
{
    // Not 0: each throw follows a test for a nonzero code.
    int code;
};

// Changes only the letters A to Z, whatever the locale, so the bytes of other UTF-8 characters
// pass through intact.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Accepts an extension with or without its dot: ".ACV" and "ACV" both become "acv", the form the
// type table holds.
std::string ExtensionOf(const NPath& path)
{
    std::string extension = Lower(path.GetExtension().GetUtf8());
    if (!extension.empty() && extension.front() == '.')
        extension.erase(0, 1);
    return extension;
}

// The output goes before the input, the order of the ACV image, although the parsed text has the
// input first. The point "64,80" is written as 80, then 64.
void WriteCurve(Poco::BinaryWriter& writer, int16_t count, const int16_t* inputs, const int16_t* outputs)
{
    writer << count;
    for (int16_t i = 0; i < count; ++i)
        writer << outputs[i] << inputs[i];
}

} // namespace

NCurve::NCurve() : m_map(std::make_unique<NCurveACV>()) {}

// The map starts out null here, so an unknown type leaves the set without one. The load's code is
// not passed on; GetCurveType shows whether a map was made.
NCurve::NCurve(const std::string& type, std::istream& stream)
{
    LoadFromStream(stream, type);
}

NCurve::NCurve(const NDataContainer& container)
{
    LoadFromXML(container);
}

NCurve::NCurve(const NPath& path)
{
    if (NFile(path).Exists())
        LoadFromFile(path);
}

NCurve::NCurve(const NCurve& other) : NBaseObject(other)
{
    *this = other;
}

// Makes a deep copy: a new map of the other map's run-time class is created and then filled by
// Assign. The map has to be new, because NCurveLUT::Assign appends to the channels it finds. The
// old map goes first, so an exception on the way leaves none or a partly filled one.
NCurve& NCurve::operator=(const NCurve& other)
{
    if (&other == this)
        return *this;
    m_map.reset();
    if (other.m_map) {
        NBaseObject* made = NClassInfo::CreateObject(other.m_map->GetClassInfo());
        m_map.reset(dynamic_cast<NCurveMap*>(made));
        // The created object has no owner yet when it is not a curve map, so it is deleted here
        // and the set stays without a map.
        if (m_map == nullptr)
            delete made;
        else
            m_map->Assign(*other.m_map);
    }
    return *this;
}

NCurve::~NCurve() = default;

bool NCurve::operator==(const NCurve& other) const
{
    if (!m_map && !other.m_map)
        return true;
    if (m_map && other.m_map)
        return m_map->IsEqual(*other.m_map);
    return false;
}

bool NCurve::operator!=(const NCurve& other) const
{
    return !(*this == other);
}

int NCurve::TypeIndex(const std::string& name)
{
    const std::string lower = Lower(name);
    for (size_t i = 0; i < std::size(kTypes); ++i)
        if (lower == kTypes[i].name)
            return static_cast<int>(i);
    return -1;
}

// The index is not checked; callers pass only what TypeIndex returned, after refusing -1. Null
// when the created object is not a curve map.
std::unique_ptr<NCurveMap> NCurve::NewMap(int typeIndex)
{
    NBaseObject* made = NClassInfo::CreateObject(kTypes[typeIndex].info());
    auto* map = dynamic_cast<NCurveMap*>(made);
    if (map == nullptr)
        delete made;
    return std::unique_ptr<NCurveMap>(map);
}

int NCurve::LoadFromStream(std::istream& stream, const std::string& type)
{
    const int index = TypeIndex(type);
    if (index < 0)
        return 0;
    // The old map is gone before the new one reads anything. A failed load therefore leaves the
    // new map with whatever it managed to read.
    m_map = NewMap(index);
    if (!m_map)
        return -1;
    return m_map->LoadFromStream(stream);
}

int NCurve::LoadFromFile(const NPath& path)
{
    const int index = TypeIndex(ExtensionOf(path));
    if (index < 0)
        return 0;
    m_map = NewMap(index);
    if (!m_map)
        return -1;
    return m_map->LoadFromFile(path.GetUtf8());
}

// The map is not touched until the whole image has been built, so a parse error in a later curve
// leaves the curves held before as they were.
int NCurve::LoadFromXML(const NDataContainer& container)
{
    try {
        NDataContainerArray children;
        std::stringstream image;
        Poco::BinaryWriter writer(image, Poco::BinaryWriter::BIG_ENDIAN_BYTE_ORDER);
        int16_t inputs[kMaxTextPoints];
        int16_t outputs[kMaxTextPoints];
        int16_t count = 0;
        std::string root;
        try {
            root = container.GetRootName();
        } catch (...) { // a container without a document has no root name: read as holding no curves
        }
        if (!root.empty() && container.GetChildren(root + ".Curves", &children) && !children.IsEmpty()) {
            // The image starts with version 4 and the number of curves. For a set of two curves
            // the writer has put out 4, 2 before the first point count.
            writer << static_cast<int16_t>(4) << static_cast<int16_t>(children.GetCount());
            for (const NDataContainer* child : children) {
                const int code = ParseCurveText(*child, count, inputs, outputs);
                if (code != 0)
                    throw ParseAbort{code};
                WriteCurve(writer, count, inputs, outputs);
            }
        } else {
            // One curve takes the same route as a set of one: the text "0,0;255,255" becomes the
            // values 4, 1, 2, 0, 0, 255, 255, which is 14 bytes.
            writer << static_cast<int16_t>(4) << static_cast<int16_t>(1);
            const int code = ParseCurveText(container, count, inputs, outputs);
            if (code != 0)
                throw ParseAbort{code};
            WriteCurve(writer, count, inputs, outputs);
        }
        writer.flush();
        const int code = LoadFromStream(image, "acv");
        if (code != 0)
            throw ParseAbort{code};
        return 0;
    } catch (const ParseAbort& abort) {
        NLogMessage(__FILE__, __LINE__, "NCurve::LoadFromXML", "FATAL")
            .Printf("Curve parse error %d.", abort.code);
        return abort.code;
    } catch (...) {
        tvrk::TellCurrentFailure("NCurve::LoadFromXML");
        return -1;
    }
}

int NCurve::ParseCurveText(const NDataContainer& container, int16_t& count, int16_t* inputs,
                           int16_t* outputs) const
{
    count = 0;
    try {
        std::string text;
        try {
            text = container.GetRootValue();
        } catch (...) { // No document: no text.
        }
        size_t start = 0;
        // Allowing start to equal the size gives an empty text or a trailing ";" one last empty
        // piece, which has no comma and is skipped. For "0,0;64,80" start goes 0, 4, 10 and the
        // loop ends with two points. The count test keeps the writes inside the callers' arrays.
        while (start <= text.size() && count < kMaxTextPoints) {
            size_t end = text.find(';', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string piece = text.substr(start, end - start);
            const size_t comma = piece.find(',');
            if (comma != std::string::npos) {
                // The cast keeps the low 16 bits, so 40000 is stored as -25536.
                inputs[count] = static_cast<int16_t>(NString::StringToInt(piece.substr(0, comma)));
                outputs[count] = static_cast<int16_t>(NString::StringToInt(piece.substr(comma + 1)));
                ++count;
            }
            start = end + 1;
        }
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

// The points are added behind those already in the list; a caller that wants just this curve
// passes an empty one.
bool NCurve::GetPointsCurve(NCurvePoints& list, int index) const
{
    return m_map && m_map->GetPoints(index, list) == 0;
}

bool NCurve::SetPointsCurve(const NCurvePoints& list, int index)
{
    return m_map && m_map->SetPoints(index, list) == 0;
}

bool NCurve::PushBackCurve(const NCurvePoints& list)
{
    return m_map && m_map->PushBack(list) == 0;
}

bool NCurve::RasterCurve8(int32_t* table, int index) const
{
    return m_map && m_map->Raster8(table, index);
}

bool NCurve::RasterCurve16(int32_t* table, int index) const
{
    return m_map && m_map->Raster16(table, index);
}

int NCurve::SaveToFile(const NPath& path) const
{
    if (!m_map)
        return -2;
    const int index = TypeIndex(ExtensionOf(path));
    if (index < 0)
        return 0;
    // The extension decides which class a later load creates, so a map of another class is refused
    // before anything is written.
    if (m_map->GetClassInfo() != kTypes[index].info())
        return -3;
    return m_map->SaveToFile(path.GetUtf8());
}

int NCurve::GetXMLCurve(NDataContainer& container, int index) const
{
    if (!m_map)
        return -2;
    NCurvePoints points;
    if (m_map->GetPoints(index, points) != 0)
        return -3;
    // A container that already has a document keeps it, and only the value under "Curve" is set.
    if (container.CountElements() == 0)
        container.CreateDocument("Curve");
    std::string text;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            text += ';';
        // For an ACV map the high half is the input, so the text comes out as input, output, the
        // order ParseCurveText reads.
        text += std::to_string(CurvePointHigh(points[i]));
        text += ',';
        text += std::to_string(CurvePointLow(points[i]));
    }
    container.SetValue("Curve", text);
    return 0;
}

int NCurve::GetCurvesID(std::vector<std::string>& names) const
{
    const int count = CountCurves();
    // Without a map the count is 0, so m_map is not dereferenced. Names are appended to the
    // vector.
    for (int i = 0; i < count; ++i)
        names.push_back(m_map->GetCurveName(i));
    return 0;
}

int NCurve::GetCurveType() const
{
    if (!m_map)
        return -1;
    for (size_t i = 0; i < std::size(kTypes); ++i)
        if (m_map->IsKindOf(kTypes[i].info()))
            return static_cast<int>(i);
    return -1;
}

int NCurve::CountCurves() const
{
    return m_map ? m_map->Count() : 0;
}
