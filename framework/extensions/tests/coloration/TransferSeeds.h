#pragma once
// Seeds for the item-transfer fuzz target: the containers the tests build, flattened
// into the folder TVRK_TRANSFER_SEEDS names, when it is set.

#include "libs/utilities/CDataContainer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

inline void KeepAsSeed(CDataContainer& c, const std::string& name)
{
    const char* folder = std::getenv("TVRK_TRANSFER_SEEDS");
    if (folder == nullptr)
        return;
    std::vector<uint8_t> bytes(c.GetFlattenedSize());
    ASSERT_EQ(c.Flatten(bytes.data()), 0);
    std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
