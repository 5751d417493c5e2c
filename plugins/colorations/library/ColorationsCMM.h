#pragma once
// The colorations plug-in's direct calls into the colour-management library (most of its
// conversions go through the framework's colour services instead): the profile list kept
// across sessions, the document's profile from a file or from its data, profiles by name,
// the working profiles and the library's default intent and flags for a pair of profiles.
//
// Every profile comes back as a CMMProfile, which closes it exactly once however the
// caller leaves, so that no path (an early return, a thrown exception) keeps one open.
// The calls go through ColorationsCMMCalls, which tests replace with a recording fake.

#include "platform/cmm/jovCMM.h"

#include <cstdint>
#include <string>

class ColorationsCMMCalls
{
public:
    virtual ~ColorationsCMMCalls() = default;
    virtual int LoadProfileListFromFile(const char* path) = 0;
    virtual int SaveProfileListToFile(const char* path) = 0;
    virtual jovCMMProfile LoadProfileFromFile(const char* path) = 0;
    virtual jovCMMProfile LoadProfileFromBuffer(const void* data, uint32_t size) = 0;
    virtual jovCMMProfile LoadProfileFromName(const char* name, uint32_t search) = 0;
    virtual jovCMMProfile GetWorkingProfile(int space) = 0;
    virtual int DefaultColorSettings(jovCMMProfile source, jovCMMProfile destination, int* intent,
                                     int* flags) = 0;
    virtual int CloseProfile(jovCMMProfile* profile) = 0;

    // The colour-management library itself.
    static ColorationsCMMCalls& Library();
};

// An open profile, closed with the calls that opened it; move-only. Null means none.
class CMMProfile
{
public:
    CMMProfile() = default;
    CMMProfile(jovCMMProfile handle, ColorationsCMMCalls& calls) : m_handle(handle), m_calls(&calls) {}
    ~CMMProfile() { Close(); }
    CMMProfile(CMMProfile&& other) noexcept : m_handle(other.m_handle), m_calls(other.m_calls)
    {
        other.m_handle = nullptr;
    }
    CMMProfile& operator=(CMMProfile&& other) noexcept;
    CMMProfile(const CMMProfile&) = delete;
    CMMProfile& operator=(const CMMProfile&) = delete;

    jovCMMProfile Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    void Close();

private:
    jovCMMProfile m_handle = nullptr;
    ColorationsCMMCalls* m_calls = nullptr;
};

class ColorationsCMM
{
public:
    explicit ColorationsCMM(ColorationsCMMCalls& calls = ColorationsCMMCalls::Library()) : m_calls(calls) {}

    // The library's list of known profiles, replaced from or written to the file (the
    // library writes it whole or not at all). False when the library refused.
    bool LoadProfileList(const std::string& path);
    bool SaveProfileList(const std::string& path);

    CMMProfile OpenFile(const std::string& path);
    CMMProfile OpenData(const void* data, uint32_t size);
    // An installed profile by name, or none.
    CMMProfile OpenName(const std::string& name);
    // The working profile of a profile space code.
    CMMProfile WorkingProfile(int space);

    struct PairSettings
    {
        int intent = 0;
        int flags = 0;
    };
    // The library's default intent and flags for the pair; false when it has none (both
    // profiles must be open).
    bool DefaultColorSettings(const CMMProfile& source, const CMMProfile& destination, PairSettings& out);

private:
    ColorationsCMMCalls& m_calls;
};
