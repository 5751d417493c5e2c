// The exported curve-map functions: a thin C layer over NCurve. Each entry
// checks its handle first and turns every exception into its status code.
#include "support/geometric/jovGeometricDLL.h"
#include "libs/utilities/Boundary.h"

#include "libs/geometric/NCurve.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/NXML.h"

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kNullHandle = -1;
constexpr int kFailed = -109;

// The handle of a path when a file exists there (the kind chosen by its
// extension), else null.
std::unique_ptr<NCurve> LoadExisting(const NPath& path)
{
    // Checking first makes a missing file an ordinary null result, so callers need no exception to
    // tell it from a failed read.
    if (!NFile(path).Exists())
        return nullptr;
    return std::make_unique<NCurve>(path);
}

// The first count pairs as stored points, input in the high half.
bool BuildPoints(const int* inputs, const int* outputs, int count, NCurvePoints& points)
{
    // A null array is refused even when count is 0, while a count of 0 with both arrays given
    // builds an empty list.
    if (inputs == nullptr || outputs == nullptr || count < 0)
        return false;
    points.reserve(static_cast<size_t>(count));
    // The mask keeps each value within its own half of the stored point, so a large input cannot
    // spill over the other half. For example, 70000 becomes 4464 and -1 becomes 65535.
    for (int i = 0; i < count; ++i)
        points.push_back(MakeCurvePoint(inputs[i] & 0xFFFF, outputs[i] & 0xFFFF));
    return true;
}

int TableSize(int depth)
{
    // The 0 marks a depth without a table, which the raster function turns into a failure.
    return depth == 8 ? 256 : depth == 16 ? 65536 : 0;
}

} // namespace

extern "C" {

NCurve* jovGE_CreateCurveMap(void)
{
    try {
        return new NCurve();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return nullptr;
    }
}

NCurve* jovGE_LoadCurveMapFromFile(const char* path)
{
    if (path == nullptr)
        return nullptr;
    try {
        // Until release the unique_ptr owns the map, so an exception on the way frees it;
        // afterwards the caller does.
        return LoadExisting(NPath(path)).release();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return nullptr;
    }
}

NCurve* jovGE_LoadCurveMapFromXML(const char* xml)
{
    if (xml == nullptr)
        return nullptr;
    try {
        // The scan stops one byte past the limit. A text of exactly the limit is accepted, and a
        // longer one is refused without looking for its end.
        const size_t length = strnlen(xml, JOVGE_MAX_XML_TEXT + 1);
        if (length > JOVGE_MAX_XML_TEXT)
            return nullptr;
        std::istringstream text(std::string(xml, length));
        NXML document;
        document.LoadStream(text);
        return std::make_unique<NCurve>(document).release();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return nullptr;
    }
}

int jovGE_SaveCurveMapToFile(NCurve* handle, const char* path)
{
    if (handle == nullptr)
        return kNullHandle;
    if (path == nullptr)
        return kFailed;
    try {
        // The map's own code is returned unchanged, which is how -2 and -3 reach the caller.
        return handle->SaveToFile(NPath(path));
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kFailed;
    }
}

void jovGE_DeleteCurveMap(NCurve** handle)
{
    if (handle == nullptr)
        return;
    try {
        // Deleting null does nothing, so a second call through the same variable is harmless.
        // Other copies of the pointer are not cleared and must not be used again.
        delete *handle;
        *handle = nullptr;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

int jovGE_CountCurves(NCurve* handle)
{
    if (handle == nullptr)
        return kNullHandle;
    try {
        return handle->CountCurves();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return 0;
    }
}

int jovGE_GetPointsCurve(NCurve* handle, int index, int* inputs, int* outputs, unsigned* count)
{
    if (handle == nullptr)
        return kNullHandle;
    try {
        NCurvePoints points;
        // The count is needed both for the query and for the copy, so a null one fails before
        // either.
        if (count == nullptr || !handle->GetPointsCurve(points, index))
            return kFailed;
        if (inputs != nullptr && outputs != nullptr) {
            // The capacity is checked before the first write, so a refused call leaves both arrays
            // as they were.
            if (*count < points.size())
                return kFailed;
            for (size_t i = 0; i < points.size(); ++i) {
                // Undoes the packing done in BuildPoints: the pair 128,140 is stored with 128 in
                // the high half and comes back as input 128 and output 140.
                inputs[i] = CurvePointHigh(points[i]);
                outputs[i] = CurvePointLow(points[i]);
            }
        } else {
            *count = static_cast<unsigned>(points.size());
        }
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kFailed;
    }
}

int jovGE_SetPointsCurve(NCurve* handle, int index, const int* inputs, const int* outputs, int count)
{
    if (handle == nullptr)
        return kNullHandle;
    try {
        NCurvePoints points;
        // The order matters: when the arrays or the count are refused, the map is never asked to
        // change, so the old points stay.
        if (!BuildPoints(inputs, outputs, count, points) || !handle->SetPointsCurve(points, index))
            return kFailed;
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kFailed;
    }
}

int jovGE_PushBackCurve(NCurve* handle, const int* inputs, const int* outputs, int count)
{
    if (handle == nullptr)
        return kNullHandle;
    try {
        NCurvePoints points;
        if (!BuildPoints(inputs, outputs, count, points) || !handle->PushBackCurve(points))
            return kFailed;
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kFailed;
    }
}

int jovGE_GetXMLCurve(NCurve* handle, int index, char* buffer, unsigned* size)
{
    if (handle == nullptr)
        return kNullHandle;
    try {
        NXML document;
        const int code = handle->GetXMLCurve(document, index);
        if (code != 0)
            return code;
        std::ostringstream stream;
        if (!document.SaveStream(stream, 0))
            return kFailed;
        const std::string text = stream.str();
        // The limit leaves room for the NUL: a text of 0xFFFFFFFE bytes still gives a length that
        // fits, while one byte more would wrap the sum to 0. The null check on size covers both
        // the query and the copy.
        if (text.size() >= 0xFFFFFFFFu || size == nullptr)
            return kFailed;
        const unsigned needed = static_cast<unsigned>(text.size() + 1);
        if (buffer == nullptr) {
            *size = needed;
            return 0;
        }
        // On this path *size is not updated, so the caller must ask again with a null buffer to
        // learn the length.
        if (*size < needed)
            return kFailed;
        // The copied length includes the NUL that c_str() guarantees after the text.
        std::memcpy(buffer, text.c_str(), needed);
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kFailed;
    }
}

int jovGE_RasterCurve(NCurve* handle, int index, int depth, int* table, unsigned* size)
{
    if (handle == nullptr)
        return kNullHandle;
    try {
        const int entries = TableSize(depth);
        // Here size is output only: its incoming value is not read as a capacity. The caller must
        // provide 256 or 65,536 entries for the depth it asks for. The value is written before
        // rasterising, so it is set even when that step then fails.
        if (size != nullptr) {
            if (entries == 0)
                return kFailed;
            *size = static_cast<unsigned>(entries);
        }
        if (table != nullptr) {
            // When size is null this is where an unsupported depth is caught, by the false arm.
            const bool done = depth == 8    ? handle->RasterCurve8(table, index)
                              : depth == 16 ? handle->RasterCurve16(table, index)
                                            : false;
            if (!done)
                return kFailed;
        }
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kFailed;
    }
}

void jovGE_GetCurvesID(NCurve* handle, int* IDs, int capacity)
{
    if (handle == nullptr || IDs == nullptr)
        return;
    try {
        std::vector<std::string> names;
        handle->GetCurvesID(names);
        // The index is cast to a signed type so that a negative capacity ends the loop at once;
        // compared as unsigned, -5 would become a huge limit. Entries beyond the last name are
        // left untouched.
        for (size_t i = 0; i < names.size() && static_cast<int64_t>(i) < capacity; ++i)
            IDs[i] = NString(names[i]).ToInt();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

int jovGE_GetCurveType(NCurve* handle)
{
    if (handle == nullptr)
        return -1;
    try {
        return handle->GetCurveType();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

int jovGE_ReadCurve(const char* path, int index, int* table)
{
    if (path == nullptr || table == nullptr)
        return -1;
    try {
        // The map lives only for this call, and the unique_ptr frees it on every way out,
        // including an exception.
        const std::unique_ptr<NCurve> curve = LoadExisting(NPath(path));
        if (!curve || !curve->RasterCurve16(table, index))
            return -1;
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

int jovGE_CurvesCount(const char* path)
{
    if (path == nullptr)
        return -1;
    try {
        // Unlike the other path functions, this one names the encoding instead of leaving NPath to
        // choose it.
        const std::unique_ptr<NCurve> curve = LoadExisting(NPath(path, NString::kEncodingUTF8));
        return curve ? curve->CountCurves() : -1;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

} // extern "C"
