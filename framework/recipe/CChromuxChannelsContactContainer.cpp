#include "framework/recipe/CChromuxChannelsContactContainer.h"

#include "framework/recipe/CChromuxChannelContactItem.h"
#include "framework/recipe/CChromuxParser.h"
#include "framework/recipe/ChromuxFixedPoint.h"

CChromuxChannelsContactContainer::CChromuxChannelsContactContainer() = default;

CChromuxChannelsContactContainer::~CChromuxChannelsContactContainer() = default;

uint32_t CChromuxChannelsContactContainer::GetType() const
{
    return ChromuxFourCC("CCCC");
}

void CChromuxChannelsContactContainer::Init()
{
    Clear();
}

int32_t CChromuxChannelsContactContainer::Parse(const char* text, int32_t length)
{
    return CChromuxParser().ForEachEntry(
        text, length, "CHANNEL_CONTACT", CChromuxParser::kMaxEntryValue,
        [this](const char* t, int32_t l, const char* key) { return IsActive(t, l, key); },
        [this](int32_t nn, char** fields, int32_t count) -> int32_t {
            if (count < 2)
                return -1;
            auto item = std::make_unique<CChromuxChannelContactItem>();
            item->SetIndex(nn);
            item->SetContacts(CChromuxParser::ToInt(fields[0]), CChromuxParser::ToInt(fields[1]));
            Add(std::move(item));
            return 0;
        });
}

namespace {

// The value v held back by its overlap with a contact channel's value s.
inline uint32_t HoldBack(uint32_t v, uint32_t s, int64_t w, int64_t m)
{
    using namespace chromux;
    const int64_t shared = static_cast<int64_t>(inv(mul(inv(v), s))) - v;
    const int64_t step = ((((shared * w + 65535) >> 16) * m) + 65535) >> 16;
    return static_cast<uint16_t>(v + step);
}

} // namespace

void CChromuxChannelsContactContainer::ApplyStep(const uint16_t* snapshot, uint16_t* out, int channels,
                                                 int inkLimitWeight, int blackWeight) const
{
    using namespace chromux;
    const int64_t w = inkLimitWeight < 0 ? 0 : (inkLimitWeight > 32767 ? 32767 : inkLimitWeight);
    const int64_t m = blackWeight < 0 ? 0 : (blackWeight > 65535 ? 65535 : blackWeight);
    for (const auto& entry : m_items) {
        const auto* item = static_cast<const CChromuxChannelContactItem*>(entry.get());
        const int32_t c = item->CChromuxChannelContactItem::GetIndex();
        const uint32_t v = ReadChannel(snapshot, channels, c);
        const uint32_t v1 = HoldBack(
            v, ReadChannel(snapshot, channels, item->CChromuxChannelContactItem::GetContactA()), w, m);
        const uint32_t v2 = HoldBack(
            v1, ReadChannel(snapshot, channels, item->CChromuxChannelContactItem::GetContactB()), w, m);
        WriteChannel(out, channels, c, v2);
    }
}
