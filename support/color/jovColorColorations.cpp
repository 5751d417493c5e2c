// The coloration exports: made, read from its binary records, checksummed, asked for
// its information, XML elements and information data, its items, profiles and colour
// substitution, brought up to date with the document's channels, and deleted.
#include "support/color/jovColorDLLInternal.h"

#include "framework/extensions/records/BinaryColorations.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInformation.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/NXML.h"
#include "platform/cmm/jovCMM.h"
#include "support/color/ColorText.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace jovcolordll;

namespace {

// The member records reachable by their key.
NColorBaseXML* MemberRecord(NColoration& coloration, const std::string& key)
{
    // The pointer leads into the coloration and is valid no longer than it. Null is not an error
    // but tells the callers to look for a child element of that name.
    if (tvrk::color::SameNoCase(key, "IData"))
        return &coloration.GetIData();
    if (tvrk::color::SameNoCase(key, "ProfileInfo"))
        return &coloration.GetProfile();
    if (tvrk::color::SameNoCase(key, "ProofingInfo"))
        return &coloration.GetProofing();
    if (tvrk::color::SameNoCase(key, "InkSettings"))
        return &coloration.GetInkSetting();
    if (tvrk::color::SameNoCase(key, "Curve"))
        return &coloration.GetCurve();
    return nullptr;
}

// A profile information item of the coloration's profile, opened for the call.
int ProfileItem(NColoration& coloration, int item, void* destination, unsigned size)
{
    // The handle is opened for this one question and closed again below. A coloration whose
    // profile can't be opened fails here, with the destination untouched.
    ProfileHandle handle = coloration.GetProfile().GetHandle(true);
    if (handle == nullptr)
        return kFailure;
    jovCMM_GetProfileInformation(handle, item, destination, size);
    jovCMM_CloseProfile(&handle);
    return 0;
}

// Copies text and its NUL into a destination of size bytes: -4 when it does not fit.
int CopyFixed(const std::string& utf8, void* destination, unsigned size)
{
    const std::string text = tvrk::color::ToSystemText(utf8);
    // Equality is refused as well, since the NUL needs a byte: "Gold" fits a size of 5, while 4
    // answers -4 and writes nothing.
    if (text.size() >= size)
        return -4;
    std::memcpy(destination, text.c_str(), text.size() + 1);
    return 0;
}

// A 0 can mean a null record, a kind that feeds nothing or a failure while reading the content, so
// callers can't tell these apart.
unsigned ChecksumOf(NColorBaseXML* record)
{
    if (record == nullptr)
        return 0;
    try {
        // A colorations set or an information block feeds nothing.
        if (dynamic_cast<NColorations*>(record) != nullptr || dynamic_cast<NInformation*>(record) != nullptr)
            return 0;
        return record->ChecksumOfContent();
    } catch (...) {
        tvrk::TellCurrentFailure("ChecksumOf");
        return 0;
    }
}

} // namespace

namespace jovcolordll {

// The element of a coloration a key names: the whole coloration, a member record or a
// child element. 0 or -1.
int ColorationElement(NColoration& coloration, const std::string& name, NXML& xml)
{
    // The order sets the precedence: the whole coloration, then a member record, then a child
    // element. A child that shares a member's key is not reachable here.
    if (tvrk::color::SameNoCase(name, "Coloration"))
        xml = coloration.GetXML();
    else if (NColorBaseXML* member = MemberRecord(coloration, name))
        xml = member->GetXML();
    else if (!coloration.GetChildXML(name, xml))
        return kFailure;
    return 0;
}

int StoreColorationElement(NColoration& coloration, const std::string& name, const NXML& xml)
{
    if (tvrk::color::SameNoCase(name, "Coloration"))
        return coloration.SetXML(xml) == 0 ? 0 : kFailure;
    // MemberRecord knows "Curve" too, so this test must stay ahead of it; below it, the curve
    // would be set through plain SetXML and not with an explicit null resolver.
    if (tvrk::color::SameNoCase(name, "Curve"))
        return coloration.GetCurve().SetXMLWithResolver(xml, nullptr, nullptr) == 0 ? 0 : kFailure;
    if (NColorBaseXML* member = MemberRecord(coloration, name))
        return member->SetXML(xml) == 0 ? 0 : kFailure;
    // Any other key is stored as a child element under that name, so a key unknown to the tests
    // above is not refused here.
    return coloration.SetChildXML(name, xml) ? 0 : kFailure;
}

} // namespace jovcolordll

extern "C" {

NColoration* jovColor_CreateColoration(const char* name, int recordOption)
{
    return OrNull<NColoration>(__func__, [&] {
        auto* coloration = new NColoration(recordOption, nullptr);
        // A failure to set the name is reported and swallowed, so the caller still gets a
        // coloration, just without that name. Were it to leave this block, the raw pointer would
        // be lost.
        try {
            if (name != nullptr)
                coloration->SetString("Name", NString(name));
        } catch (...) {
            tvrk::TellCurrentFailure("jovColor_CreateColoration");
        }
        return coloration;
    });
}

namespace {

// The bytes a block may be read from: the caller's count when it gives one.
constexpr size_t kTrustedBlockLimit = size_t{64} << 20;

size_t BlockBytes(int given)
{
    // A count of 500 gives 500, while 1 or a negative count gives the 64 MiB limit. LoadColoration
    // skips a block with count 0 before asking.
    return given > 1 ? static_cast<size_t>(given) : kTrustedBlockLimit;
}

// Reads the main record first and then the extension into the same coloration. Either block may be
// left out, by a null pointer or a count of 0; with both left out the result is a fresh
// coloration. A block that fails to read gives null, and the half-filled object is freed.
NColoration* LoadColoration(const void* record, int recordGiven, const void* extRecord, int extGiven,
                            ProfileResolveCallback callback, uint64_t userValue, int recordOption,
                            int32_t extensionOption)
{
    return OrNull<NColoration>(__func__, [&]() -> NColoration* {
        auto coloration = std::make_unique<NColoration>(recordOption, nullptr);
        size_t consumed = 0;
        if (record != nullptr && recordGiven != 0 &&
            ReadBinaryColoration(static_cast<const uint8_t*>(record), BlockBytes(recordGiven), *coloration,
                                 consumed, BinaryReadOptions{nullptr, nullptr, recordOption}) != 0)
            return nullptr;
        // Lives on this stack frame while the options hold its address, so it serves the extension
        // read below and must not be kept beyond it.
        ResolveRequest request{callback, userValue};
        BinaryReadOptions options{nullptr, nullptr, extensionOption};
        // Without a callback the finder stays null, so ResolveThroughCaller never meets a request
        // with nothing to call.
        if (callback != nullptr) {
            options.finder = &ResolveThroughCaller;
            options.userData = &request;
        }
        if (extRecord != nullptr && extGiven != 0 &&
            ReadBinaryColorationExt(static_cast<const uint8_t*>(extRecord), BlockBytes(extGiven), *coloration,
                                    consumed, options) != 0)
            return nullptr;
        // Ownership passes to the caller here; up to this line an early return or an exception
        // frees the coloration.
        return coloration.release();
    });
}

} // namespace

NColoration* jovColor_LoadColorationFromStream(const void* record, int recordGiven, const void* extRecord,
                                               int extGiven, ProfileResolveCallback /*callback*/,
                                               uint64_t /*userValue*/, int recordOption)
{
    // The caller's callback and user value are dropped, and the extension is read with option 0
    // whatever recordOption says.
    return LoadColoration(record, recordGiven, extRecord, extGiven, nullptr, 0, recordOption, 0);
}

NColoration* jovColor_LoadColorationFromRsrc(const void* record, int recordGiven, const void* extRecord,
                                             int extGiven, ProfileResolveCallback callback,
                                             uint64_t userValue, int recordOption)
{
    // Differs from the stream form in two ways: the callback can resolve profiles for the
    // extension, and recordOption applies to both blocks.
    return LoadColoration(record, recordGiven, extRecord, extGiven, callback, userValue, recordOption,
                          recordOption);
}

unsigned jovColor_ChecksumColoration(NColoration* coloration)
{
    return ChecksumOf(coloration);
}

unsigned jovColor_ChecksumColorationItem(NColorationItem* item)
{
    return ChecksumOf(item);
}

int jovColor_GetColorationInformation(NColoration* coloration, int selector, void* destination, unsigned size)
{
    if (coloration == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        // The code for a null destination depends on the selector: the name query (4) answers
        // kFailure, the others kNull. This comes before the switch, so even an unknown selector
        // answers kNull here.
        if (destination == nullptr)
            return selector == 4 ? kFailure : kNull;
        // The profile numbers need an exact size (4 for selector 5, 8 for selector 6), and the
        // profile texts at least 256 bytes. A size that doesn't suit fails before the profile is
        // opened.
        switch (selector) {
        case 0:
            return WriteInt(destination, size, static_cast<int>(coloration->GetItemCount()));
        case 1:
            return WriteInt(destination, size, coloration->GetProfile().GetSpace());
        case 4: {
            NString name;
            if (!coloration->GetString("Name", name))
                return kFailure;
            // The name has no minimum size, unlike the other texts: a short destination is told by
            // -4 from CopyFixed.
            return CopyFixed(name.GetUtf8(), destination, size);
        }
        case 5:
            return size == 4 ? ProfileItem(*coloration, 2, destination, size) : kFailure;
        case 6:
            return size == 8 ? ProfileItem(*coloration, 3, destination, size) : kFailure;
        case 7:
            return size >= 256 ? ProfileItem(*coloration, 8, destination, size) : kFailure;
        case 17:
            return size >= 256 ? ProfileItem(*coloration, 10, destination, size) : kFailure;
        case 12: {
            if (size < 256)
                return kFailure;
            NString name;
            // The result is not looked at, so an ink setting without a name answers 0 with empty
            // text, where selector 4 fails for a missing name.
            coloration->GetInkSetting().GetString("Name", name);
            return CopyFixed(name.GetUtf8(), destination, size);
        }
        case 14:
        case 15:
        case 16:
            // Selectors 14, 15 and 16 become the arguments 1, 2 and 3 of CountItems.
            return WriteInt(destination, size, coloration->CountItems(selector - 13));
        default:
            return kFailure;
        }
    });
}

int jovColor_GetColorationXMLObject(NColoration* coloration, void*, const char* key, char* destination,
                                    unsigned* size)
{
    if (coloration == nullptr || key == nullptr)
        return kFailure;
    if (size == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        NXML xml;
        if (ColorationElement(*coloration, NString(key).GetUtf8(), xml) != 0)
            return kFailure;
        // Text from any of the three sources goes out by one way, so size handling is the same for
        // the whole coloration, a member or a child.
        return tvrk::color::AnswerText(WriteXML(xml), destination, size);
    });
}

int jovColor_SetColorationXMLObject(NColoration* coloration, const char* key, const char* text,
                                    unsigned length)
{
    if (coloration == nullptr || key == nullptr)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        NXML xml;
        // Parsing comes first, so a text that is no XML leaves the coloration as it was.
        if (!ParseLengthText(text, length, xml))
            return kFailure;
        return StoreColorationElement(*coloration, NString(key).GetUtf8(), xml);
    });
}

int jovColor_GetColorationIData(NColoration* coloration, const char* name, char* destination, unsigned* size)
{
    if (coloration == nullptr || name == nullptr || size == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        const std::string key = NString(name).GetUtf8();
        NString value;
        const NIData& data = coloration->GetIData();
        // The name is tried as given and then with the prefix: "Client" first, then
        // "__USR_CLR_Client". When both exist, the plain one wins.
        if (!data.GetInfo(NString(key, NString::kEncodingUTF8), value, nullptr) &&
            !data.GetInfo(NString("__USR_CLR_" + key, NString::kEncodingUTF8), value, nullptr))
            return kFailure;
        return tvrk::color::AnswerText(value.GetUtf8(), destination, size);
    });
}

int jovColor_SetColorationIData(NColoration* coloration, const char* name, const char* value, unsigned length)
{
    if (coloration == nullptr || name == nullptr || value == nullptr)
        return kNull;
    if (length > kMaxTextBytes)
        return kFailure;
    return OrFailure(__func__, [&] {
        const NString text(tvrk::color::DecodeLengthText(value, length), NString::kEncodingUTF8);
        // Stored under the plain name without the prefix, which is the first name the getter
        // tries.
        return coloration->GetIData().SetInfo(NString(name), text, kTextKind) ? 0 : kFailure;
    });
}

NColorationItem* jovColor_GetColorationItemAddr(NColoration* coloration, unsigned index)
{
    // The bound is checked while the index is unsigned, so a negative number passed by a caller
    // turns into a huge one and is refused before the cast below.
    if (coloration == nullptr || index >= coloration->GetItemCount())
        return nullptr;
    return OrNull<NColorationItem>(__func__,
                                   [&] { return coloration->GetItemAt(static_cast<int32_t>(index)); });
}

NColorationItem* jovColor_GetColorationItem(NColoration* coloration, unsigned index)
{
    return OrNull<NColorationItem>(__func__, [&]() -> NColorationItem* {
        const NColorationItem* item = jovColor_GetColorationItemAddr(coloration, index);
        // The caller gets its own copy and has to delete it, whereas
        // jovColor_GetColorationItemAddr answers the item inside the coloration. A null coloration
        // or a bad index comes back from there as null.
        return item != nullptr ? new NColorationItem(*item) : nullptr;
    });
}

int jovColor_AppendColorationItem(NColoration* coloration, NColorationItem** item)
{
    if (coloration == nullptr || item == nullptr || *item == nullptr)
        return kNull;
    return OrFailure(__func__, [&] {
        // The caller keeps its item and still has to delete it. UpdateItems passes false instead,
        // along with a pointer it has released.
        coloration->AddItem(*item, true);
        return 0;
    });
}

int jovColor_SetMonitorProfile(NColoration* coloration, jovColorProfile profile)
{
    if (coloration == nullptr)
        return 0;
    try {
        // If one item throws, those before it keep the new profile and those after it are not
        // reached; the answer is 0 all the same.
        for (auto it = coloration->ItemsBegin(); it != coloration->ItemsEnd(); ++it)
            (*it)->SetItemProfile(profile);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
    return 0;
}

int jovColor_ColorationColorProfile(NColoration* coloration, jovColorProfile profile, int recordOption)
{
    if (coloration == nullptr)
        return kFailure;
    return OrFailure(__func__, [&] {
        // The handle is read into a separate record first, so an exception there leaves the
        // coloration's own profile unchanged.
        NProfile record(recordOption, "ProfileInfo", coloration);
        record.SetFromHandle(profile);
        coloration->GetProfile().Assign(record);
        return 0;
    });
}

int jovColor_ColorationColorSubstitution(NColoration* coloration, ColorSubstitutionCallback callback,
                                         uint64_t userValue)
{
    if (coloration == nullptr)
        return kFailure;
    // The callback types of the two layers are one signature.
    static_assert(std::is_same_v<ColorSubstitutionCallback, ColorSubstitutionProc>);
    // The answer of the substitution is passed on as it is, so its codes are those of
    // ColorSubstitution.
    return OrFailure(__func__, [&] { return coloration->ColorSubstitution(callback, userValue); });
}

void jovColor_DeleteColoration(NColoration** coloration)
{
    DeleteHandle(coloration);
}

void jovColor_DeleteColorationItem(NColorationItem** item)
{
    DeleteHandle(item);
}

} // extern "C"

namespace {

// The names of the additional channels: entries of a length byte and that many bytes,
// up to a zero length byte, the end of the list or an entry that would run past it.
std::vector<NString> ChannelNames(const unsigned char* names, int length)
{
    std::vector<NString> out;
    if (names == nullptr || length <= 0)
        return out;
    // With the bytes 4 "Gold" 3 "Red" 0, the steps go from 0 to 5 to 9, where the zero ends the
    // list with two names.
    for (int at = 0; at < length;) {
        const int n = names[at];
        // An entry that ends exactly at the end of the list is still taken: length 5 and n 4 give
        // 5 > 5, which is false. Reading the bytes as unsigned allows names of up to 255 bytes.
        if (n == 0 || at + 1 + n > length)
            break;
        // The name goes through c_str(), so a NUL inside an entry cuts it short there.
        out.emplace_back(
            std::string(reinterpret_cast<const char*>(names + at + 1), static_cast<size_t>(n)).c_str());
        at += 1 + n;
    }
    return out;
}

// Fits the items to the document's channels in three passes. Existing items claim a channel by
// name or number or are removed, channels left unclaimed get a new item, and then all items are
// numbered afresh. Composite channels come first in the numbering and additional ones follow.
int UpdateItems(NColoration& coloration, bool useComposite, const DocumentChannelInfo* channels,
                bool channelsGiven, const unsigned char* names, int namesLength)
{
    int composite = 0;
    int additional = 0;
    if (channels != nullptr && channelsGiven) {
        // The count of set bits is the count of channels: masks 0b1111 and 0b11 give 4 and 2, so
        // composite channels are 0 to 3 and additional ones 4 and 5. When the composite is not
        // used, the additional channels start at 0.
        composite = useComposite ? std::popcount(channels->compositeMask) : 0;
        additional = std::popcount(channels->additionalMask);
    }
    // Without channel information the total is 0. No channel is free then, so items with a channel
    // number of 0 or more are all removed.
    const int total = composite + additional;
    std::vector<bool> free(static_cast<size_t>(total), true);
    const bool listed = names != nullptr && namesLength > 0;
    const std::vector<NString> list = ChannelNames(names, namesLength);
    int32_t option = 0;
    // The range test has to come before the lookup, because a number taken from an item may lie
    // beyond the document's channels.
    const auto isFree = [&](int p) { return p >= 0 && p < total && free[static_cast<size_t>(p)]; };
    // The position is moved by hand: after a removal the next item stands at the same position,
    // and stepping on would miss it.
    for (int32_t position = 0; position < static_cast<int32_t>(coloration.GetItemCount());) {
        NColorationItem* item = coloration.GetItemAt(position);
        if (item == nullptr) {
            ++position;
            continue;
        }
        // Carries the space of the last item seen, removed ones included, over to the items made
        // below. With no items it stays 0.
        option = item->GetSpace();
        const int channel = IntOf(*item, "ChannelNo");
        // An item with a negative channel number belongs to no document channel: it stays as it is
        // and claims nothing.
        if (channel < 0) {
            ++position;
            continue;
        }
        NString name;
        item->GetString("ChannelName", name);
        bool matched = false;
        // Names are tried only for items numbered past the composite channels; the others go by
        // number alone.
        if (channel >= composite && listed) {
            int p = composite;
            for (const NString& entry : list) {
                // The name decides over the old number. With 4 composite channels and the list
                // Gold, Red, an item named Red on channel 4 moves to channel 5. The free test
                // makes two items of the same name take two different entries, if the list has
                // them.
                if (isFree(p) && entry.CompareNoCase(name) == 0) {
                    free[static_cast<size_t>(p)] = false;
                    item->SetInt("ChannelNo", p);
                    matched = true;
                    break;
                }
                ++p;
            }
        }
        if (!matched) {
            // Without a match by name the item keeps its number if that channel exists and is
            // unclaimed. Items are served in order, so of two with one number the earlier stays
            // and the later is removed.
            if (!isFree(channel)) {
                coloration.RemoveItem(item);
                continue;
            }
            free[static_cast<size_t>(channel)] = false;
            item->SetInt("ChannelNo", channel);
        }
        ++position;
    }
    const uint8_t white[3] = {255, 255, 255};
    for (int p = 0; p < total; ++p) {
        if (!free[static_cast<size_t>(p)])
            continue;
        // The smart pointer owns the item until release() below, so an exception while it is being
        // filled doesn't leak it.
        auto item = std::make_unique<NColorationItem>(option, &coloration);
        // The gradient is white throughout in RGB, whatever space the item was made with.
        item->SetGradient(NGradient(256, NColor(kSpaceRGB, 3, white), false, item.get()));
        item->SetInt("ChannelNo", p);
        // The list starts at the first additional channel, so channel 5 after 4 composite ones
        // takes entry 1. A list shorter than the channels leaves the rest without a name.
        if (p >= composite && listed && static_cast<size_t>(p - composite) < list.size())
            item->SetString("ChannelName", list[static_cast<size_t>(p - composite)]);
        // Marks the item as not visible, which sets it apart from items the coloration already
        // had.
        item->SetCString("Visible", "N");
        coloration.AddItem(item.release(), false);
    }
    // Runs last, after removals and additions, so the IDs are the positions 0, 1, 2 and on without
    // gaps. Items without a document channel are numbered too.
    int id = 0;
    for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it)
        (*it)->SetInt("ID", id++);
    return 0;
}

} // namespace

extern "C" {

int jovColor_UpdateColoration(NColoration* coloration, int useComposite, const DocumentChannelInfo* channels,
                              int channelsGiven, const unsigned char* names, int namesLength)
{
    if (coloration == nullptr)
        return kNull;
    // This export goes through OrUnexpected, where the others here use OrFailure, so the two must
    // not be swapped without checking the codes callers expect.
    return OrUnexpected(__func__, [&] {
        return UpdateItems(*coloration, useComposite != 0, channels, channelsGiven != 0, names, namesLength);
    });
}

} // extern "C"
