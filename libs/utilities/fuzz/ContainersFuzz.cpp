// Flattened lists, maps and record containers come back from files and handles: read
// with their length, any bytes must give a container or -108 with the container as it
// was, never a read past the input or a reservation the input cannot justify; and what
// was read flattens back to the bytes it was read from.
#include "libs/utilities/CArbitraryMap.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/CNewDataController.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The heap, with a limit on each block that the target sets from the input's length:
// a container may reserve its input's bytes and one growth step, not what a header
// merely claims.
class BoundedController : public CNewDataController
{
public:
    MemoryHandle NewHandle(int32_t size) override
    {
        if (size > m_limit)
            std::abort();
        return CNewDataController::NewHandle(size);
    }
    bool SetHandleSize(MemoryHandle handle, int32_t size) override
    {
        if (size > m_limit)
            std::abort();
        return CNewDataController::SetHandleSize(handle, size);
    }
    void SetLimit(size_t inputSize) { m_limit = static_cast<int32_t>(inputSize) + 10240 + 64; }

private:
    int32_t m_limit = 0;
};

bool SamePrefix(const std::vector<uint8_t>& flat, const uint8_t* data, size_t size)
{
    return flat.size() <= size && std::memcmp(flat.data(), data, flat.size()) == 0;
}

void List(CMemoryController* controller, const uint8_t* data, int32_t length)
{
    CList list(7, controller, 3);
    const uint8_t before[3] = {1, 2, 3};
    list.AddItems(before, 1);
    int32_t read = -1;
    if (list.Unflatten(data, length, &read) != 0) {
        if (list.GetCount() != 1 || read != 0)
            std::abort(); // a refusal changes nothing
        return;
    }
    std::vector<uint8_t> flat(static_cast<size_t>(list.GetFlattenedSize()));
    int32_t written = 0;
    if (list.Flatten(flat.data(), &written) != 0 || written != read ||
        !SamePrefix(flat, data, size_t(length)))
        std::abort();
}

void Map(CMemoryController* controller, const uint8_t* data, int32_t length)
{
    CArbitraryMap map(controller, 2);
    if (map.Unflatten(data, length) != 0) {
        if (map.GetCount() != 2)
            std::abort();
        return;
    }
    std::vector<uint8_t> flat(static_cast<size_t>(map.GetFlattenedSize()));
    if (map.Flatten(flat.data()) != 0 || !SamePrefix(flat, data, size_t(length)))
        std::abort();
}

void Records(CMemoryController* controller, const uint8_t* data, int32_t length)
{
    CDataContainer container(controller, "fuzz");
    const uint8_t value[2] = {9, 9};
    int32_t ordinal = 0;
    container.PutRecord(1, 1, nullptr, value, 2, &ordinal);
    const int32_t before = container.CountAllRecords();
    if (container.Unflatten(data, length) != 0) {
        if (container.CountAllRecords() != before)
            std::abort();
        return;
    }
    (void)container.CountAllRecords();
    // The whole records are kept: the flattened form is the input's count field
    // cut to them, then the same record bytes.
    std::vector<uint8_t> flat(container.GetFlattenedSize());
    if (container.Flatten(flat.data()) != 0 || flat.size() < 4 || flat.size() > size_t(length) ||
        std::memcmp(flat.data() + 4, data + 4, flat.size() - 4) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    static BoundedController controller;
    controller.SetLimit(size);
    // The first byte picks the container, the rest is its flattened form, in a copy of
    // exactly its size.
    const std::vector<uint8_t> input(data + 1, data + size);
    const auto length = static_cast<int32_t>(input.size());
    switch (data[0] % 3) {
    case 0:
        List(&controller, input.data(), length);
        break;
    case 1:
        Map(&controller, input.data(), length);
        break;
    default:
        Records(&controller, input.data(), length);
        break;
    }
    return 0;
}
