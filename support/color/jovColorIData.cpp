// The information block exports: a block read from a document resource, its elements
// read and set, and the block deleted.
#include "support/color/jovColorDLLInternal.h"

#include "libs/color/NIData.h"
#include "libs/color/NInformation.h"
#include "libs/utilities/NString.h"
#include "support/color/ColorText.h"
#include "support/color/DataContainerBin.h"

#include <cstring>
#include <string>

using namespace jovcolordll;

namespace {

// A block whose caller gives no size is trusted up to this many bytes.
constexpr size_t kTrustedContainerLimit = size_t{64} << 20;

// A length-prefixed text at the start of data, held to the data's size.
std::string PrefixedValue(const uint8_t* data, uint32_t size)
{
    // Without this test, size - 1 would wrap around for an empty entry and the length byte would
    // be read from nothing.
    if (data == nullptr || size == 0)
        return {};
    // The length byte counts only the text after it, hence size - 1. With size 5 and a first byte
    // of 9 the result is 4 characters; with size 1 it is an empty text.
    const uint32_t length = std::min<uint32_t>(data[0], size - 1);
    return std::string(reinterpret_cast<const char*>(data) + 1, length);
}

bool SetElement(NInformation& data, const NString& name, const NString& value)
{
    return data.SetInfo(name, value, kTextKind);
}

} // namespace

extern "C" {

// Null comes back only when something throws. Input that is missing, too short or unreadable gives
// an empty block instead, so a non-null result does not prove that any element was read.
NInformation* jovColor_LoadIDataFromRsrc(const void* block, unsigned size)
{
    return OrNull<NInformation>(__func__, [&]() -> NInformation* {
        auto data = std::make_unique<NInformation>();
        // Sizes 1 to 3 cannot hold the four length bytes; size 0 means that the caller gives no
        // size.
        if (block == nullptr || (size != 0 && size < 4))
            return data.release();
        const auto* bytes = static_cast<const uint8_t*>(block);
        size_t available = size;
        if (size == 0) {
            // The length is big-endian and its top bit is masked off. Bytes 80 00 01 00 state 256,
            // so 260 bytes are available with the prefix itself.
            const uint32_t stated = static_cast<uint32_t>(bytes[0]) << 24 |
                                    static_cast<uint32_t>(bytes[1]) << 16 |
                                    static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
            available = 4 + std::min<size_t>(stated & 0x7FFFFFFFu, kTrustedContainerLimit);
        }
        tvrk::color::DataContainerBin container;
        if (container.Unflatten(bytes, available) != 0)
            return data.release();
        tvrk::color::DataContainerBin::Block entry;
        // Each step is the distance to the next entry; zero or a negative value ends the walk,
        // which also keeps it from standing still.
        for (int32_t at = 0, step = 0; (step = container.ReadBlockAt(at, entry)) > 0; at += step) {
            // Going through c_str() ends the name, and the value below, at the first zero byte.
            const NString name(entry.name.c_str());
            const NString value(PrefixedValue(entry.data, entry.dataSize).c_str());
            // A refused element ends the reading, but those set before it stay in the returned
            // block.
            if (!SetElement(*data, name, value))
                break;
        }
        return data.release();
    });
}

int jovColor_GetIDataElement(NInformation* data, const char* name, char* destination, unsigned* size)
{
    if (data == nullptr)
        return kNull;
    // A null destination is not refused here; it goes on to AnswerText as given.
    if (name == nullptr || size == nullptr)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        NString value;
        if (!data->GetInfo(NString(name), value, nullptr))
            return kFailure;
        return tvrk::color::AnswerText(value.GetUtf8(), destination, size);
    });
}

int jovColor_SetIDataElement(NInformation* data, const char* name, const char* value, int length)
{
    if (data == nullptr)
        return kNull;
    // The sign is tested before the cast to unsigned. Length 0 is allowed, and the upper bound is
    // 67108864 bytes.
    if (name == nullptr || value == nullptr || length < 0 || static_cast<unsigned>(length) > kMaxTextBytes)
        return kFailure;
    return OrFailure(__func__, [&] {
        // The length goes along because value need not end in a zero byte; the decoded text is
        // then declared as UTF-8 to NString.
        const NString text(tvrk::color::DecodeLengthText(value, static_cast<unsigned>(length)),
                           NString::kEncodingUTF8);
        return SetElement(*data, NString(name), text) ? 0 : kFailure;
    });
}

void jovColor_DeleteIData(NInformation** data)
{
    DeleteHandle(data);
}

} // extern "C"
