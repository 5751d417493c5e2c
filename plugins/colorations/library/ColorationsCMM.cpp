/*
 * Passes colour-management requests to the jovCMM library and turns its answers into bools and
 * owned handles. ColorationsCMM sends each request through the calls object it was built with and
 * wraps a returned handle together with that object, through which CMMProfile later closes it. The
 * calls object must therefore outlive the profiles opened through it.
 */
#include "plugins/colorations/library/ColorationsCMM.h"

namespace {

// Holds no state, so one shared instance can serve every caller.
class LibraryCalls final : public ColorationsCMMCalls
{
public:
    int LoadProfileListFromFile(const char* path) override { return jovCMM_LoadProfileListFromFile(path); }
    int SaveProfileListToFile(const char* path) override { return jovCMM_SaveProfileListToFile(path); }
    jovCMMProfile LoadProfileFromFile(const char* path) override { return jovCMM_LoadProfileFromFile(path); }
    jovCMMProfile LoadProfileFromBuffer(const void* data, uint32_t size) override
    {
        return jovCMM_LoadProfileFromBuffer(data, size);
    }
    jovCMMProfile LoadProfileFromName(const char* name, uint32_t search) override
    {
        return jovCMM_LoadProfileFromName(name, search);
    }
    jovCMMProfile GetWorkingProfile(int space) override { return jovCMM_GetWorkingProfile(space); }
    int DefaultColorSettings(jovCMMProfile source, jovCMMProfile destination, int* intent,
                             int* flags) override
    {
        return jovCMM_DefaultColorSettings(source, destination, intent, flags);
    }
    int CloseProfile(jovCMMProfile* profile) override { return jovCMM_CloseProfile(profile); }
};

} // namespace

ColorationsCMMCalls& ColorationsCMMCalls::Library()
{
    // Built on first use, and only once even when threads race for it.
    static LibraryCalls calls;
    return calls;
}

CMMProfile& CMMProfile::operator=(CMMProfile&& other) noexcept
{
    // Without this test a self-assignment would close the very handle it should keep. The old
    // handle is closed before the new one is taken, and the source is emptied so that only one
    // object closes it.
    if (this != &other) {
        Close();
        m_handle = other.m_handle;
        m_calls = other.m_calls;
        other.m_handle = nullptr;
    }
    return *this;
}

void CMMProfile::Close()
{
    if (m_handle != nullptr && m_calls != nullptr)
        m_calls->CloseProfile(&m_handle);
    // Cleared whatever the library did with it, so a second Close does nothing.
    m_handle = nullptr;
}

bool ColorationsCMM::LoadProfileList(const std::string& path)
{
    return m_calls.LoadProfileListFromFile(path.c_str()) == kJovCMMNoErr;
}

bool ColorationsCMM::SaveProfileList(const std::string& path)
{
    return m_calls.SaveProfileListToFile(path.c_str()) == kJovCMMNoErr;
}

CMMProfile ColorationsCMM::OpenFile(const std::string& path)
{
    return CMMProfile(m_calls.LoadProfileFromFile(path.c_str()), m_calls);
}

CMMProfile ColorationsCMM::OpenData(const void* data, uint32_t size)
{
    // Missing or empty data gives an empty profile without asking the library.
    if (data == nullptr || size == 0)
        return {};
    return CMMProfile(m_calls.LoadProfileFromBuffer(data, size), m_calls);
}

CMMProfile ColorationsCMM::OpenName(const std::string& name)
{
    return CMMProfile(m_calls.LoadProfileFromName(name.c_str(), 0), m_calls);
}

CMMProfile ColorationsCMM::WorkingProfile(int space)
{
    return CMMProfile(m_calls.GetWorkingProfile(space), m_calls);
}

bool ColorationsCMM::DefaultColorSettings(const CMMProfile& source, const CMMProfile& destination,
                                          PairSettings& out)
{
    // With either profile missing, out keeps its former values.
    if (!source || !destination)
        return false;
    return m_calls.DefaultColorSettings(source.Get(), destination.Get(), &out.intent, &out.flags) ==
           kJovCMMNoErr;
}
