#pragma once
// The host's extension event library, loaded at run time from the folder of the running
// program: "libPlugPlugOwl.so" for host version 0xE0000 and later, else "libPlugPlug.so"
// (platform/extevents). Each forwarding call answers a fixed code when the library or
// its entry point is missing; every failure of Load and Unload is the single code 'TIni'.

#include "platform/extevents/PlugPlugEvent.h"

#include <cstdint>
#include <string>

struct PlugPlugLibrary
{
    static constexpr int32_t kFailure =
        int32_t(uint32_t('T') << 24 | uint32_t('I') << 16 | uint32_t('n') << 8 | 'i');
    static constexpr int32_t kOwlVersion = 0xE0000;

    void* module = nullptr;
    PlugPlugLoadExtensionProc loadExtension = nullptr;
    PlugPlugUnloadExtensionProc unloadExtension = nullptr;
    PlugPlugAddEventListenerProc addEventListener = nullptr;
    PlugPlugRemoveEventListenerProc removeEventListener = nullptr;
    PlugPlugDispatchEventProc dispatchEvent = nullptr;

    PlugPlugLibrary& Clear();
    // The library beside /proc/self/exe. A missing entry point gives 'TIni' and leaves
    // the module loaded with the points found before it (Unload frees it).
    int32_t Load(int32_t hostVersion);
    // The same from a given folder.
    int32_t LoadFrom(const std::string& folder, int32_t hostVersion);
    int32_t Unload();

    // The file name the host version picks.
    static std::string FileName(int32_t hostVersion);

    int32_t LoadExtension(const char* extensionId) const;
    int32_t UnloadExtension(const char* extensionId) const;
    int32_t AddEventListener(const char* type, PlugPlugListener listener, void* data) const;
    int32_t RemoveEventListener(const char* type, PlugPlugListener listener, void* data) const;
    int32_t DispatchEvent(const PlugPlugEvent* event) const;
};
