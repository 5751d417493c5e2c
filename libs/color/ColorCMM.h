#pragma once
// The colour records reach profiles and transforms only through this header: every
// colour-management call of libs/color goes through one of these wrappers, so a change
// of the library's interface touches this file alone.
//
// Handles are reference-counted. A handle returned by a Load..., Retain or
// GetWorkingProfile wrapper belongs to the caller, who closes it exactly once.
#include <cstdint>
#include <utility>

#include "platform/cmm/jovCMM.h"

using ProfileHandle = jovCMMProfile;
using TransformHandle = jovCMMTransform;

// Callback of the profile lookup: (path, path again, out path allocated with malloc,
// user data) → above 0 when it stored a path to open.
using ProfileSearchProc = int (*)(const char* path, const char* second, char** foundPath, void* userData);

namespace colorcmm {

// Search values handed to the library's lookups.
constexpr uint32_t kSearchAnyProfile = 0x070000D1;
constexpr uint32_t kSearchInstalled = 0x80FFFFF1;

// Information items.
constexpr int kInfoSpace = 1;
constexpr int kInfoDataSize = 2;
constexpr int kInfoDataPointer = 3;
constexpr int kInfoXYZWhite = 6;
constexpr int kInfoDescription = 8;
constexpr int kInfoPath = 10;

inline ProfileHandle LoadProfileFromFile(const char* path)
{
    return jovCMM_LoadProfileFromFile(path);
}
inline ProfileHandle LoadProfileFromName(const char* name, uint32_t search)
{
    return jovCMM_LoadProfileFromName(name, search);
}
inline ProfileHandle LoadProfileFromFileName(const char* fileName, uint32_t search)
{
    return jovCMM_LoadProfileFromFileName(fileName, search);
}
inline ProfileHandle LoadProfileFromBuffer(const void* data, uint32_t size)
{
    return jovCMM_LoadProfileFromBuffer(data, size);
}
inline ProfileHandle LoadProfileFromBufferWithName(const void* data, uint32_t size, const char* name)
{
    return jovCMM_LoadProfileFromBufferWithName(data, size, name);
}
inline ProfileHandle LoadProfileFromChecksum(uint32_t checksum, uint32_t search)
{
    return jovCMM_LoadProfileFromChecksum(checksum, search);
}
// 0 Lab, 1 XYZ, 2 sRGB, 3 grey, 4 ProPhoto RGB, 5 the CMYK stand-in.
inline ProfileHandle LoadStandardProfile(int index)
{
    return jovCMM_LoadStandardProfile(index);
}
inline ProfileHandle RetainProfile(ProfileHandle profile)
{
    return profile != nullptr ? jovCMM_RetainProfile(profile) : nullptr;
}
inline void CloseProfile(ProfileHandle* profile)
{
    if (*profile != nullptr)
        jovCMM_CloseProfile(profile);
    *profile = nullptr;
}
inline int GetProfileInformation(ProfileHandle profile, int item, void* buffer, uint32_t size)
{
    return jovCMM_GetProfileInformation(profile, item, buffer, size);
}
inline int CompareProfiles(ProfileHandle a, ProfileHandle b)
{
    return jovCMM_CompareProfiles(a, b);
}
inline uint32_t ChecksumProfile(ProfileHandle profile)
{
    return jovCMM_ChecksumProfile(profile);
}
inline int GetStandardProfileIndex(ProfileHandle profile)
{
    return jovCMM_GetStandardProfileIndex(profile);
}
inline int GetSystemProfilesFolder(char* buffer, uint32_t size, int kind, int reserved)
{
    return jovCMM_GetSystemProfilesFolder(buffer, size, kind, reserved);
}
inline ProfileHandle GetWorkingProfile(int profileClass)
{
    return jovCMM_GetWorkingProfile(profileClass);
}
inline int DefaultColorSettings(ProfileHandle source, ProfileHandle destination, int* intent, int* flags)
{
    return jovCMM_DefaultColorSettings(source, destination, intent, flags);
}
inline TransformHandle CreateProfileColorTrans(const ProfileHandle* profiles, const int* intents, int count,
                                               int flags, int option)
{
    return jovCMM_CreateProfileColorTrans(profiles, intents, count, flags, option, nullptr);
}
// As above, from cache when it holds a transform of equal arguments (a new reference),
// else made and kept there too.
inline TransformHandle CreateProfileColorTrans(const ProfileHandle* profiles, const int* intents, int count,
                                               int flags, int option, jovCMMTransformCache cache)
{
    return jovCMM_CreateProfileColorTrans(profiles, intents, count, flags, option, cache);
}
inline jovCMMTransformCache CreateTransformCache(int capacity)
{
    return jovCMM_CreateLRUTransformCache(capacity);
}
inline void DeleteTransformCache(jovCMMTransformCache* cache)
{
    if (*cache != nullptr)
        jovCMM_DeleteLRUTransformCache(cache);
    *cache = nullptr;
}
inline TransformHandle CreateDirectColorTrans(void* context)
{
    return jovCMM_CreateDirectColorTrans(static_cast<jovCMMTransformCache>(context));
}
inline int ConvertColors(TransformHandle transform, const void* source, int sourceFormat, void* destination,
                         int destinationFormat, int count, void* context)
{
    // The last argument of the library's call carries the caller's context unchanged.
    return jovCMM_ConvertColors(transform, source, sourceFormat, destination, destinationFormat, count,
                                context);
}
inline int ConvertLab2Lab(const void* source, int sourceFormat, void* destination, int destinationFormat,
                          int count)
{
    return jovCMM_ConvertLab2Lab(source, sourceFormat, destination, destinationFormat, count);
}
inline void CloseTransform(TransformHandle* transform, void* context)
{
    if (*transform != nullptr)
        jovCMM_CloseTransform(transform, static_cast<jovCMMTransformCache>(context));
    *transform = nullptr;
}

// The profile class (information item 1), or false when the library cannot answer.
inline bool GetProfileClass(ProfileHandle profile, int32_t& profileClass)
{
    int32_t value = 0;
    if (profile == nullptr || GetProfileInformation(profile, kInfoSpace, &value, sizeof value) != 0)
        return false;
    profileClass = value;
    return true;
}

// One owned reference, closed when the holder goes.
class OwnedProfile
{
public:
    OwnedProfile() = default;
    explicit OwnedProfile(ProfileHandle adopted) : m_handle(adopted) {}
    OwnedProfile(const OwnedProfile&) = delete;
    OwnedProfile& operator=(const OwnedProfile&) = delete;
    OwnedProfile(OwnedProfile&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    ~OwnedProfile() { CloseProfile(&m_handle); }
    void Reset(ProfileHandle adopted)
    {
        CloseProfile(&m_handle);
        m_handle = adopted;
    }
    ProfileHandle Get() const { return m_handle; }
    ProfileHandle Release() { return std::exchange(m_handle, nullptr); }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    ProfileHandle m_handle = nullptr;
};

// One owned transform, closed when the holder goes; a copy holds a duplicate that
// converts the same (so that a copied plan owns what it closes).
class OwnedTransform
{
public:
    OwnedTransform() = default;
    explicit OwnedTransform(TransformHandle adopted) : m_handle(adopted) {}
    OwnedTransform(const OwnedTransform& other)
        : m_handle(other.m_handle != nullptr ? jovCMM_DuplicateTransform(other.m_handle) : nullptr)
    {
    }
    OwnedTransform& operator=(const OwnedTransform&) = delete;
    OwnedTransform(OwnedTransform&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    ~OwnedTransform() { CloseTransform(&m_handle, nullptr); }
    void Reset(TransformHandle adopted)
    {
        CloseTransform(&m_handle, nullptr);
        m_handle = adopted;
    }
    TransformHandle Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    TransformHandle m_handle = nullptr;
};

} // namespace colorcmm
