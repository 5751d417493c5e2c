// A small owner record for the profile tests: it answers the two profile hooks from
// what the test gives it and counts the questions.
#pragma once

#include <map>
#include <vector>

#include "libs/color/NColorBaseXML.h"
#include "platform/cmm/jovCMM.h"

namespace colortest {

class ProfileOwner : public NColorBaseXML
{
public:
    ~ProfileOwner() override
    {
        for (auto& [space, handle] : working)
            jovCMM_CloseProfile(&handle);
        for (ProfileHandle& handle : listed)
            jovCMM_CloseProfile(&handle);
    }
    ProfileHandle GetWorkingProfileHandle(int space) override
    {
        ++workingQuestions;
        auto it = working.find(space);
        return it != working.end() ? jovCMM_RetainProfile(it->second) : nullptr;
    }
    ProfileHandle GetProfileHandleByChecksum(uint32_t checksum) override
    {
        ++checksumQuestions;
        for (ProfileHandle handle : listed)
            if (jovCMM_ChecksumProfile(handle) == checksum)
                return jovCMM_RetainProfile(handle);
        return nullptr;
    }
    // The owner keeps one reference of each.
    std::map<int, ProfileHandle> working;
    std::vector<ProfileHandle> listed;
    int workingQuestions = 0;
    int checksumQuestions = 0;
};

} // namespace colortest
