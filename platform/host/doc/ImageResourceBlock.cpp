/*
 * Stores and looks up resource records in one list, telling plain records from typed ones by the
 * identifier and typed ones from each other by their first four data bytes. Plain records are
 * addressed by identifier, typed ones by their position, counted from 1, among the records of the
 * same type, so the order of the list matters.
 */
#include "platform/host/doc/ImageResourceBlock.h"

#include <algorithm>

namespace tvrk::host {

uint32_t ImageResourceBlock::TypeOf(const ImageResource& r)
{
    // A record from 4000 up with fewer than four data bytes also answers kPlainType, so PayloadOf
    // returns its data unchanged; Count and Find test the identifier as well, which keeps it out
    // of the plain records.
    if (r.id < kPluginBase || r.data.size() < 4)
        return kPlainType;
    return (uint32_t(r.data[0]) << 24) | (uint32_t(r.data[1]) << 16) | (uint32_t(r.data[2]) << 8) |
           uint32_t(r.data[3]);
}

std::vector<uint8_t> ImageResourceBlock::PayloadOf(const ImageResource& r)
{
    if (TypeOf(r) == kPlainType)
        return r.data;
    return std::vector<uint8_t>(r.data.begin() + 4, r.data.end());
}

int32_t ImageResourceBlock::Count(uint32_t type) const
{
    return int32_t(std::count_if(records_.begin(), records_.end(), [&](const ImageResource& r) {
        return type == kPlainType ? r.id < kPluginBase : (r.id >= kPluginBase && TypeOf(r) == type);
    }));
}

const ImageResource* ImageResourceBlock::Find(uint32_t type, int32_t index) const
{
    return const_cast<ImageResourceBlock*>(this)->Find(type, index);
}

ImageResource* ImageResourceBlock::Find(uint32_t type, int32_t index)
{
    int32_t seen = 0;
    for (auto& r : records_) {
        if (type == kPlainType) {
            if (r.id < kPluginBase && r.id == index)
                return &r;
        } else if (r.id >= kPluginBase && TypeOf(r) == type && ++seen == index) {
            return &r;
        }
    }
    return nullptr;
}

int16_t ImageResourceBlock::Add(uint32_t type, const std::vector<uint8_t>& payload, int16_t plainId,
                                const std::string& name)
{
    ImageResource r;
    r.name = name.substr(0, 255);
    if (type == kPlainType) {
        r.id = plainId;
        r.data = payload;
    } else {
        // The new record is not in the list yet: with two of the type present, the third gets
        // 4002.
        r.id = int16_t(kPluginBase + Count(type));
        r.data.reserve(payload.size() + 4);
        r.data.push_back(uint8_t(type >> 24));
        r.data.push_back(uint8_t(type >> 16));
        r.data.push_back(uint8_t(type >> 8));
        r.data.push_back(uint8_t(type));
        r.data.insert(r.data.end(), payload.begin(), payload.end());
    }
    records_.push_back(std::move(r));
    return records_.back().id;
}

int32_t ImageResourceBlock::Remove(uint32_t type, int32_t index)
{
    int32_t seen = 0;
    int32_t removed = 0;
    for (auto it = records_.begin(); it != records_.end();) {
        bool match = false;
        if (type == kPlainType)
            match = it->id < kPluginBase && (index == 0 || it->id == index);
        else if (it->id >= kPluginBase && TypeOf(*it) == type)
            match = index == 0 || ++seen == index;
        if (match) {
            it = records_.erase(it);
            ++removed;
            if (index != 0)
                break;
        } else {
            ++it;
        }
    }
    return removed;
}

void ImageResourceBlock::SetPlain(int16_t id, const std::vector<uint8_t>& data)
{
    if (ImageResource* r = Find(kPlainType, id)) {
        // The record keeps its name and its place in the list.
        r->data = data;
        return;
    }
    Add(kPlainType, data, id);
}

} // namespace tvrk::host
