// Any bytes as the extended colorations' record and as one of its members' streams, the
// way the resources helper hands stored streams to the set.
#include "framework/extensions/CColorationsEXT.h"
#include "libs/utilities/CNewDataController.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CNewDataController memory;
    CColorationsEXT list(&memory, "/fuzz");
    list.NewColoration(0, nullptr);
    CResourceMemberSet& set = list;
    set.ReadSetStream(data, static_cast<int32_t>(size));
    int32_t consumed = 0;
    list.UnflattenRecord(data, size, &consumed);
    if (CList* member = set.NewMember()) {
        int32_t read = 0;
        member->Unflatten(data, static_cast<int32_t>(size), &read);
        std::vector<uint8_t> out(static_cast<size_t>(member->GetFlattenedSize()));
        member->Flatten(static_cast<void*>(out.data()));
    }
    std::vector<uint8_t> record(static_cast<size_t>(set.GetSetStreamSize()));
    set.WriteSetStream(record.data());
    return 0;
}
