#pragma once
// What the exported colour functions share inside the library: their status codes, the
// wrappers that turn an exception into a code or a null result (and tell it once), the
// delete rule of every handle, and the few helpers more than one family of exports
// calls. Not installed and not exported: the version script keeps only jovColor_*.

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"
#include "support/color/jovColorDLL.h"

#include <cstdint>
#include <string>

class NColorBaseXML;
class NColoration;
class NColorationItem;
class NXML;

namespace jovcolordll {

inline constexpr int kFailure = -1;
inline constexpr int kNull = -5;
inline constexpr int kUnexpected = -999;
// Texts handed in with a length are bounded so that no size arithmetic wraps.
inline constexpr unsigned kMaxTextBytes = 64u << 20;
// The kind of a text element of an information block.
inline constexpr int32_t kTextKind = 19;

// The one delete rule of every record handle.
template <typename T> void DeleteHandle(T** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return;
    try {
        delete *handle;
    } catch (...) {
        tvrk::TellCurrentFailure("DeleteHandle");
    }
    *handle = nullptr;
}

// Status wrappers: most exports map anything caught to -1, the filter functions
// pass an integer raised inside through and give -999 for anything else. Each
// failure is told once, with its reason and the export's name, to the log and to
// the handler a caller installed (jovColor_SetErrorHandler); the codes stay.
template <typename F> int OrFailure(const char* where, F&& body)
{
    try {
        return body();
    } catch (...) {
        tvrk::TellCurrentFailure(where);
        return kFailure;
    }
}

template <typename F> int OrUnexpected(const char* where, F&& body)
{
    try {
        return body();
    } catch (int code) { // a filter's own status, raised on purpose: the result, not a fault
        return code;
    } catch (const NException& e) {
        tvrk::TellCurrentFailure(where);
        return e.GetCode() != 0 ? e.GetCode() : kUnexpected;
    } catch (...) {
        tvrk::TellCurrentFailure(where);
        return kUnexpected;
    }
}

template <typename T, typename F> T* OrNull(const char* where, F&& body)
{
    try {
        return body();
    } catch (...) {
        tvrk::TellCurrentFailure(where);
        return nullptr;
    }
}

// The caller's profile resolver and its value, handed through a reader's finder.
struct ResolveRequest
{
    ProfileResolveCallback callback;
    uint64_t userValue;
};
// A reader's finder that asks the caller's resolver (userData: a ResolveRequest).
int ResolveThroughCaller(const char* path, const char* samePath, char** newPath, void* userData);

// The document of the XML (options: NXML's save options), its declaration carrying the
// version only; NException when it cannot be written.
std::string WriteXML(const NXML& xml, uint32_t options = 3u);
// Text handed in with a length (at most kMaxTextBytes) parsed as XML.
bool ParseLengthText(const char* text, unsigned length, NXML& out);
// An int into a destination of exactly sizeof(int) bytes: 0 or -1.
int WriteInt(void* destination, unsigned size, int value);
// An int member of the record (0 when it has none).
int IntOf(const NColorBaseXML& record, const char* key);
// The name of the coloration's ink setting.
std::string InkSettingName(NColoration& coloration);

// The element of a coloration a key names (the whole coloration, a member record or a
// child element), read and stored back: 0 or -1.
int ColorationElement(NColoration& coloration, const std::string& name, NXML& xml);
int StoreColorationElement(NColoration& coloration, const std::string& name, const NXML& xml);
// The element of an item a key names (the key split at its first "#"), read and stored
// back: 0 or -1.
int ItemElement(NColorationItem& item, NColoration* parent, const std::string& fullKey, NXML& xml);
int StoreItemElement(NColorationItem& item, const std::string& key, const NXML& xml);

} // namespace jovcolordll
