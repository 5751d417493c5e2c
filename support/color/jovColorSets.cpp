// The colorations set exports: made, read from files, streams and document resources
// with the working profiles, saved, brought up to date, asked for their information, XML
// elements and data paths, their colorations, and deleted.
#include "support/color/jovColorDLLInternal.h"

#include "framework/extensions/records/BinaryColorations.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/NDataContainerArray.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/NXML.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/cmm/jovCMM.h"
#include "support/color/ColorText.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace jovcolordll;

namespace {

// Gives C callers a handle to a set of colorations and the calls that work on it. The load exports
// funnel into three loaders, for files, streams and resource blocks, which first make a set with
// its working profiles and then let a reader fill it; a set that fails to load is freed and null
// is returned. The save exports write the set as XML and share one routine for the size and copy
// rules. Dotted data paths are walked recursively from set to coloration to item, through the same
// exports that callers use.
constexpr const char* kSetTag = "Rodovarerov";
// Answered by SaveAnswer when the destination comes without a size, when the size is too small, or
// when the text is too long for its doubled size to fit 32 bits.
constexpr int kSaveTooSmall = -108;

// A working profile as the C caller passes it: one pointer that is either an open profile handle
// or the text of a path. Only isHandle tells them apart, so the two fields must travel together.
struct WorkingPair
{
    const void* profile;
    int isHandle;
};

// Stores the pair as the set's working profile for one colour space. A null pointer or an empty
// path leaves that space without one, which is how the exports without working profiles share the
// loaders.
void AddWorkingProfile(NColorations& set, const WorkingPair& pair, int32_t space)
{
    if (pair.profile == nullptr)
        return;
    if (pair.isHandle != 0) {
        // The exports take both kinds as const void*, so the const has to come off to get the
        // handle type back.
        set.SetWorkingProfile(static_cast<ProfileHandle>(const_cast<void*>(pair.profile)), space);
        return;
    }
    const NString path(static_cast<const char*>(pair.profile));
    if (!path.IsEmpty())
        set.SetWorkingProfile(NPath(path), space);
}

// Makes an empty set that uses composite channels until something says otherwise. A reader may
// overwrite that: a resource header with the setting off leaves "N" here.
std::unique_ptr<NColorations> NewSet(const char* name, int recordOption)
{
    auto set = std::make_unique<NColorations>(recordOption);
    set->SetString("Name", name != nullptr ? NString(name) : NString(""));
    set->SetCString("UseCompositeChannels", "Y");
    return set;
}

// Makes the set the loaders fill. The working profiles go in before any record is read, so they
// are already there when the reader runs.
std::unique_ptr<NColorations> NewSet(int recordOption, const WorkingPair& rgb, const WorkingPair& cmyk)
{
    auto set = NewSet(nullptr, recordOption);
    AddWorkingProfile(*set, rgb, kSpaceRGB);
    AddWorkingProfile(*set, cmyk, kSpaceCMYK);
    return set;
}

// Builds the reader's options. They keep the address of the request, so the request must stay
// alive until the reader has returned; the loaders hold both in the same scope. Without a callback
// the finder stays null and nobody is asked for profiles.
BinaryReadOptions ReadOptions(ResolveRequest& request, int recordOption)
{
    BinaryReadOptions options{nullptr, nullptr, recordOption};
    if (request.callback != nullptr) {
        options.finder = &ResolveThroughCaller;
        options.userData = &request;
    }
    return options;
}

// Returns what follows the last dot, without the dot, or nothing if that dot belongs to a folder.
// "old.XcL" gives "XcL", while in "set.d/file" the dot at 3 lies before the slash at 5 and the
// answer is empty.
std::string Extension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

// Loads a set from a file, choosing the reader by the extension alone, in any letter case: XCM is
// read as XML and XCL as binary chunks. Any other extension gives null, even if the content would
// be readable.
NColorations* LoadFile(const char* path, int index, const WorkingPair& rgb, const WorkingPair& cmyk,
                       ProfileResolveCallback callback, uint64_t userValue, int recordOption)
{
    if (path == nullptr)
        return nullptr;
    return OrNull<NColorations>(__func__, [&]() -> NColorations* {
        const std::string file = NString(path).GetUtf8();
        std::error_code error;
        // With the error code argument, a missing or unreachable file answers false here instead
        // of throwing.
        if (!std::filesystem::is_regular_file(file, error))
            return nullptr;
        const std::string extension = Extension(file);
        ResolveRequest request{callback, userValue};
        const BinaryReadOptions options = ReadOptions(request, recordOption);
        // Owns the set until it is complete, so that the early returns below free a half-filled
        // one. The release at the end hands it to the caller.
        std::unique_ptr<NColorations> set;
        if (tvrk::color::SameNoCase(extension, "XCM")) {
            set = NewSet(recordOption, rgb, cmyk);
            if (set->LoadFile(NPath(NString(file, NString::kEncodingUTF8)), index, options.finder,
                              options.userData, recordOption) != 0)
                return nullptr;
        } else if (tvrk::color::SameNoCase(extension, "XCL")) {
            set = NewSet(recordOption, rgb, cmyk);
            if (ReadColorationsFile(file, *set, index, options) != 0)
                return nullptr;
        } else {
            return nullptr;
        }
        return set.release();
    });
}

// Loads a set from memory. A stream has no extension, so the content decides: bytes that parse as
// XML are read as a document, and anything else goes to the chunk reader, which refuses what it
// does not know.
NColorations* LoadStream(const void* bytes, unsigned length, int index, const WorkingPair& rgb,
                         const WorkingPair& cmyk, ProfileResolveCallback callback, uint64_t userValue,
                         int recordOption)
{
    if (bytes == nullptr || length > kMaxTextBytes)
        return nullptr;
    return OrNull<NColorations>(__func__, [&]() -> NColorations* {
        ResolveRequest request{callback, userValue};
        const BinaryReadOptions options = ReadOptions(request, recordOption);
        auto set = NewSet(recordOption, rgb, cmyk);
        NXML xml;
        if (ParseLengthText(static_cast<const char*>(bytes), length, xml)) {
            // Once the bytes have parsed as XML, a failing load is final; the chunk reader is not
            // tried after it.
            if (set->Load(xml, index, options.finder, options.userData, recordOption) != 0)
                return nullptr;
            return set.release();
        }
        size_t consumed = 0;
        if (ReadColorationsChunks(static_cast<const uint8_t*>(bytes), length, *set, consumed, index,
                                  options) != 0)
            return nullptr;
        return set.release();
    });
}

// The set header, then coloration records up to the end of the block.
NColorations* LoadResource(const void* block, int size, const WorkingPair& rgb, const WorkingPair& cmyk,
                           int recordOption)
{
    return OrNull<NColorations>(__func__, [&]() -> NColorations* {
        auto set = NewSet(recordOption, rgb, cmyk);
        // No block means a document without colorations, not an error: the caller gets an empty
        // set that still has its working profiles. A null block counts as empty whatever size
        // comes with it.
        if (block == nullptr || size == 0)
            return set.release();
        // Must come before the cast below, which would turn -1 into the largest size_t and let the
        // readers run past the block.
        if (size < 0)
            return nullptr;
        const auto* data = static_cast<const uint8_t*>(block);
        const size_t available = static_cast<size_t>(size);
        size_t at = 0;
        // Moves "at" past the header, to where the first coloration record starts.
        if (ReadColorationsHeader(data, available, *set, at) != 0)
            return nullptr;
        // Resource sets have no callback parameter, so no finder is given.
        const BinaryReadOptions options{nullptr, nullptr, recordOption};
        while (at < available) {
            auto coloration = std::make_unique<NColoration>(recordOption, nullptr);
            size_t consumed = 0;
            // A record that reports no bytes consumed would leave "at" in place and the loop would
            // not end, so it counts as a failure. One bad record refuses the whole block,
            // including the colorations already read.
            if (ReadColorationRecord(data + at, available - at, *coloration, consumed, options) != 0 ||
                consumed == 0)
                return nullptr;
            at += consumed;
            // The object is given away to the set here, with the flag false.
            // jovColor_AppendColoration passes true, because there the caller keeps its own
            // object.
            set->AddColoration(coloration.release(), false);
        }
        return set.release();
    });
}

// The set's document, or only the coloration at index (none past the end).
std::string SetText(NColorations& set, int index, int options)
{
    NXML document;
    if (const int status = set.WriteXMLDocument(document, index, 0); status != 0)
        tvrk::ThrowStatus(status, "the colorations cannot be written as XML");
    // The text starts with the three bytes of the UTF-8 byte order mark, which count towards the
    // saved size.
    return "\xEF\xBB\xBF" + WriteXML(document, static_cast<uint32_t>(options));
}

// Hands out a saved text under the size rules of the two save exports. With a null destination it
// only reports the size needed, doubled if asked. Otherwise it copies the text and writes the true
// size back, unless keepSize leaves the caller's value alone. For 99 bytes of text, n is 100: a
// doubled query answers 200, but a buffer of 100 is enough.
int SaveAnswer(const std::string& text, char* destination, unsigned* size, bool doubled, bool keepSize)
{
    // The terminating zero is part of the size, and c_str below supplies it for the copy.
    const uint64_t n = text.size() + 1;
    // Keeps the doubled size within 32 bits: the largest n let through is 2147483647, and twice
    // that is 4294967294.
    if (n > UINT32_MAX / 2)
        return kSaveTooSmall;
    if (destination == nullptr) {
        if (size != nullptr)
            *size = static_cast<unsigned>(doubled ? 2 * n : n);
        return 0;
    }
    if (size == nullptr || n > *size)
        return kSaveTooSmall;
    std::memcpy(destination, text.c_str(), static_cast<size_t>(n));
    if (!keepSize)
        *size = static_cast<unsigned>(n);
    return 0;
}

// The profile records of the set's colorations, each once, under "Profiles".
NXML ProfilesDocument(NColorations& set)
{
    NXML xml;
    if (xml.CreateDocument("Profiles") != 0)
        tvrk::ThrowStatus(kFailure, "no document for the profiles");
    NDataContainerArray collected;
    set.CollectProfiles(collected, 0);
    // Without any profile the answer is the bare "Profiles" element, so appending is skipped
    // rather than treated as failed.
    if (!collected.IsEmpty() && !xml.AppendChildren("Profiles", collected))
        tvrk::ThrowStatus(kFailure, "the profile records cannot be gathered into one document");
    return xml;
}

std::string Decimal(int value)
{
    return std::to_string(value);
}

// Says what the untyped node pointer in PathStep really is. The casts there rest on it, so it must
// change together with the node; the parent is then the set for a coloration and the coloration
// for an item.
enum class NodeType { Set, Coloration, Item };

int PathStep(void* node, void* parent, NodeType type, const std::string& rest, char* destination,
             unsigned* size)
{
    const size_t dot = rest.find('.');
    const std::string part = rest.substr(0, dot);
    const std::string tail = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
    const size_t at = part.find('@');
    const std::string name = part.substr(0, at);
    const int index = at == std::string::npos ? -1 : NString(part.substr(at + 1).c_str()).ToInt();
    const char* key = name.c_str();
    // The last part is tried as an attribute of the node first. Colorations and items then fall
    // back to an XML element of that name, while a set answers the attribute's status as it is.
    if (tail.empty()) {
        const int status = jovColor_GetAttribute(node, key, destination, size);
        if (status == 0)
            return 0;
        if (type == NodeType::Coloration)
            return jovColor_GetColorationXMLObject(static_cast<NColoration*>(node), parent, key, destination,
                                                   size);
        if (type == NodeType::Item)
            return jovColor_GetColorationItemXMLObject(static_cast<NColorationItem*>(node),
                                                       static_cast<NColoration*>(parent), key, destination,
                                                       size);
        return status;
    }
    if (tvrk::color::SameNoCase(tail, "index"))
        return tvrk::color::AnswerText(Decimal(index), destination, size);
    static const char* const kCounts[] = {"count", "countActive", "countNoBackg", "countActiveNoBackg"};
    for (int selector = 0; selector < 4; ++selector) {
        if (!tvrk::color::SameNoCase(tail, kCounts[selector]))
            continue;
        int count = 0;
        if (type == NodeType::Set) {
            // jovColor_GetColorationsData passes its set on without a check, so a null set is
            // caught here before it is used.
            if (node == nullptr)
                return kNull;
            // A set makes no difference between the four words: each gives the total number of
            // colorations.
            count = static_cast<int>(static_cast<NColorations*>(node)->GetColorationCount());
        } else if (type == NodeType::Coloration) {
            // Plain "count" asks for selector 0; the other three ask for 14, 15 and 16, for
            // example "countNoBackg" is 13 + 2 = 15.
            const int status = jovColor_GetColorationInformation(
                static_cast<NColoration*>(node), selector == 0 ? 0 : 13 + selector, &count, 4);
            if (status != 0)
                return status;
        } else {
            return 0;
        }
        return tvrk::color::AnswerText(Decimal(count), destination, size);
    }
    // A step without an index means the first one, so "Coloration.Name" reads the coloration at 0.
    const unsigned position = index < 0 ? 0u : static_cast<unsigned>(index);
    if (tvrk::color::SameNoCase(name, "Coloration")) {
        if (type != NodeType::Set)
            return kFailure;
        // A position past the end yields a null node. The recursion goes on with it, and the
        // export that finally answers reports the failure.
        return PathStep(jovColor_GetColorationAddr(static_cast<NColorations*>(node), position), node,
                        NodeType::Coloration, tail, destination, size);
    }
    if (tvrk::color::SameNoCase(name, "ColorationItem")) {
        if (type != NodeType::Coloration)
            return kFailure;
        return PathStep(jovColor_GetColorationItemAddr(static_cast<NColoration*>(node), position), node,
                        NodeType::Item, tail, destination, size);
    }
    // The rest is tried as an attribute of the named child element, then as a data entry of the
    // coloration. In "IData.Client" no child answers to "IData", so the entry "Client" is
    // returned. The tail is passed whole, with any further dots.
    if (type == NodeType::Coloration) {
        auto* coloration = static_cast<NColoration*>(node);
        const int status =
            jovColor_GetColorationXMLObjectAttr(coloration, parent, key, tail.c_str(), destination, size);
        return status == 0 ? 0 : jovColor_GetColorationIData(coloration, tail.c_str(), destination, size);
    }
    // The same two tries for an item, with its coloration as the parent.
    if (type == NodeType::Item) {
        auto* item = static_cast<NColorationItem*>(node);
        const int status = jovColor_GetColorationItemXMLObjectAttr(item, static_cast<NColoration*>(parent),
                                                                   key, tail.c_str(), destination, size);
        return status == 0 ? 0 : jovColor_GetColorationItemIData(item, tail.c_str(), destination, size);
    }
    return 0;
}

} // namespace

extern "C" {

// The caller owns the new set and frees it with jovColor_DeleteColorations.
NColorations* jovColor_CreateColorations(const char* name, int recordOption)
{
    return OrNull<NColorations>(__func__, [&] { return NewSet(name, recordOption).release(); });
}

// Loads a file with working profiles for RGB and CMYK; each pointer is a handle if its flag is
// nonzero, otherwise a path.
NColorations* jovColor_LoadColorationsFromFileWithWP(const char* path, int index, const void* rgb,
                                                     int rgbIsHandle, const void* cmyk, int cmykIsHandle,
                                                     ProfileResolveCallback callback, uint64_t userValue,
                                                     int recordOption)
{
    return LoadFile(path, index, {rgb, rgbIsHandle}, {cmyk, cmykIsHandle}, callback, userValue, recordOption);
}

// The empty pairs leave the set without working profiles; all else is as in the variant above.
NColorations* jovColor_LoadColorationsFromFile(const char* path, int index, ProfileResolveCallback callback,
                                               uint64_t userValue, int recordOption)
{
    return LoadFile(path, index, {nullptr, 0}, {nullptr, 0}, callback, userValue, recordOption);
}

NColorations* jovColor_LoadColorationsFromStreamWithWP(const void* bytes, unsigned length, int index,
                                                       const void* rgb, int rgbIsHandle, const void* cmyk,
                                                       int cmykIsHandle, ProfileResolveCallback callback,
                                                       uint64_t userValue, int recordOption)
{
    return LoadStream(bytes, length, index, {rgb, rgbIsHandle}, {cmyk, cmykIsHandle}, callback, userValue,
                      recordOption);
}

NColorations* jovColor_LoadColorationsFromStream(const void* bytes, unsigned length, int index,
                                                 ProfileResolveCallback callback, uint64_t userValue,
                                                 int recordOption)
{
    return LoadStream(bytes, length, index, {nullptr, 0}, {nullptr, 0}, callback, userValue, recordOption);
}

// The two unnamed numbers are accepted for the callers' sake and have no effect. The size of the
// block bounds the reading.
NColorations* jovColor_LoadColorationsFromRsrcWithWP(const void* block, int size, int, int, const void* rgb,
                                                     int rgbIsHandle, const void* cmyk, int cmykIsHandle,
                                                     int recordOption)
{
    return LoadResource(block, size, {rgb, rgbIsHandle}, {cmyk, cmykIsHandle}, recordOption);
}

NColorations* jovColor_LoadColorationsFromRsrc(const void* block, int size, int, int, int recordOption)
{
    return LoadResource(block, size, {nullptr, 0}, {nullptr, 0}, recordOption);
}

// Saves the whole set. A size query answers twice the size needed, and a save writes the exact
// size back.
int jovColor_SaveColorationsToStream(NColorations* set, char* destination, unsigned* size, int options)
{
    if (set == nullptr)
        return kNull;
    return OrUnexpected(__func__, [&] {
        return SaveAnswer(SetText(*set, NColorations::kSaveAll, options), destination, size, true, false);
    });
}

// Saves the document with one coloration in it. Unlike the whole save, the size query is exact and
// a successful save leaves the caller's size untouched.
int jovColor_SaveColorationToStream(NColorations* set, int position, char* destination, unsigned* size,
                                    int options)
{
    if (set == nullptr)
        return kNull;
    // A negative position is past every coloration, never "all of them".
    const int index = position < 0 ? INT32_MAX : position;
    return OrUnexpected(
        __func__, [&] { return SaveAnswer(SetText(*set, index, options), destination, size, false, true); });
}

int jovColor_UpdateColorations(NColorations* set, const DocumentChannelInfo* channels, int channelsGiven,
                               const unsigned char* names, int namesLength)
{
    if (set == nullptr)
        return kNull;
    return OrUnexpected(__func__, [&] {
        // A set that lacks the setting is updated as if composite channels were off; "y" counts as
        // on too.
        NString composite;
        const bool useComposite =
            set->GetString("UseCompositeChannels", composite) && composite.CompareNoCase(NString("Y")) == 0;
        for (auto it = set->ColorationsBegin(); it != set->ColorationsEnd(); ++it)
            jovColor_UpdateColoration(it->get(), useComposite ? 1 : 0, channels, channelsGiven, names,
                                      namesLength);
        return 0;
    });
}

int jovColor_PropagateWorkingProfiles(NColorations* set)
{
    if (set == nullptr)
        return kNull;
    return OrFailure(__func__, [&] { return set->ResolveProfiles(); });
}

// Selector 0 writes the number of colorations and insists on a size of exactly 4; selector 4
// writes the set's name as text into size bytes. Other selectors fail.
int jovColor_GetColorationsInformation(NColorations* set, int selector, void* destination, int size)
{
    if (set == nullptr)
        return kNull;
    if (destination == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        if (selector == 0)
            return size == 4 ? WriteInt(destination, 4, static_cast<int>(set->GetColorationCount()))
                             : kFailure;
        if (selector == 4 && size > 0) {
            // The attribute export wants the address of an unsigned size, so a local copy takes
            // the size it writes back, and this caller does not get to see it.
            unsigned capacity = static_cast<unsigned>(size);
            return jovColor_GetAttribute(set, "Name", static_cast<char*>(destination), &capacity);
        }
        return kFailure;
    });
}

int jovColor_GetColorationsXMLObject(NColorations* set, const char* key, char* destination, unsigned* size)
{
    if (size == nullptr)
        return kNull;
    // A null set answers an empty text with success, and this is tested before the key, so a null
    // key does not matter then.
    if (set == nullptr)
        return tvrk::color::AnswerText("", destination, size);
    if (key == nullptr)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        const std::string name = NString(key).GetUtf8();
        NXML xml;
        // The set's own tag gives the whole document and "Profiles" one gathered on the spot.
        // "WorkingProfiles" is refused, in the setter as well; other names are looked up among the
        // set's child elements.
        if (tvrk::color::SameNoCase(name, kSetTag)) {
            if (set->WriteXMLDocument(xml, NColorations::kSaveAll, 0) != 0)
                return kFailure;
        } else if (tvrk::color::SameNoCase(name, "WorkingProfiles")) {
            return kFailure;
        } else if (tvrk::color::SameNoCase(name, "Profiles")) {
            xml = ProfilesDocument(*set);
        } else if (!set->GetChildXML(name, xml)) {
            return kFailure;
        }
        return tvrk::color::AnswerText(WriteXML(xml), destination, size);
    });
}

// Replaces a child element of the set, or reads a whole set when the key is the set's own tag. A
// null set is quietly accepted with 0, unlike in most of the other exports.
int jovColor_SetColorationsXMLObject(NColorations* set, const char* key, const char* text, unsigned length)
{
    if (set == nullptr)
        return 0;
    if (key == nullptr || length > kMaxTextBytes)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        const std::string name = NString(key).GetUtf8();
        if (tvrk::color::SameNoCase(name, "WorkingProfiles"))
            return kFailure;
        // A text that does not parse is an empty document.
        NXML xml;
        // Starts over with a fresh document, so that nothing a failed parse put into it is used.
        if (text == nullptr || !ParseLengthText(text, length, xml))
            xml = NXML();
        if (tvrk::color::SameNoCase(name, kSetTag)) {
            // Adds the document's colorations to those already in the set, so a set of three that
            // reads a document of two holds five.
            set->Load(xml, NColorations::kLoadAll, nullptr, nullptr, 0);
            return 0;
        }
        return set->SetChildXML(name, xml) ? 0 : kFailure;
    });
}

// Checks that the path starts with the set's tag, in any letter case, and leaves the rest to
// PathStep. "Rodovarerov.Name" goes on as "Name"; any other first part fails.
int jovColor_GetColorationsData(NColorations* set, const char* path, char* destination, unsigned* size)
{
    if (path == nullptr || size == nullptr)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        const std::string text = NString(path).GetUtf8();
        const size_t dot = text.find('.');
        if (!tvrk::color::SameNoCase(text.substr(0, dot), kSetTag))
            return kFailure;
        const std::string rest = dot == std::string::npos ? std::string() : text.substr(dot + 1);
        return PathStep(set, nullptr, NodeType::Set, rest, destination, size);
    });
}

// Returns a pointer into the set, which stays the owner: the caller must not delete it, nor use it
// after the set is gone. Null past the end.
NColoration* jovColor_GetColorationAddr(NColorations* set, unsigned position)
{
    if (set == nullptr || position >= set->GetColorationCount())
        return nullptr;
    return OrNull<NColoration>(__func__,
                               [&] { return set->GetColorationAt(static_cast<int32_t>(position)); });
}

// Returns a copy that the caller must delete, in contrast to the address above.
NColoration* jovColor_GetColoration(NColorations* set, unsigned position)
{
    return OrNull<NColoration>(__func__, [&]() -> NColoration* {
        const NColoration* coloration = jovColor_GetColorationAddr(set, position);
        return coloration != nullptr ? new NColoration(*coloration) : nullptr;
    });
}

// The set is told to leave the caller's object alone, so the same coloration can be appended twice
// and still has to be deleted by the caller.
int jovColor_AppendColoration(NColorations* set, NColoration** coloration)
{
    if (set == nullptr || coloration == nullptr || *coloration == nullptr)
        return kNull;
    return OrFailure(__func__, [&] {
        set->AddColoration(*coloration, true);
        return 0;
    });
}

// Runs the substitution over the colorations in order and stops at the first nonzero status, which
// becomes the answer; the colorations before it have been handled by then. A null callback has its
// own status, -307.
int jovColor_ColorationsColorSubstitution(NColorations* set, ColorSubstitutionCallback callback,
                                          uint64_t userValue)
{
    if (set == nullptr)
        return kFailure;
    if (callback == nullptr)
        return -307;
    return OrFailure(__func__, [&] {
        for (auto it = set->ColorationsBegin(); it != set->ColorationsEnd(); ++it)
            if (const int status = jovColor_ColorationColorSubstitution(it->get(), callback, userValue))
                return status;
        return 0;
    });
}

void jovColor_DeleteColorations(NColorations** set)
{
    DeleteHandle(set);
}

} // extern "C"
