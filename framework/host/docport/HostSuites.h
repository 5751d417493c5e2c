#pragma once
// How a plug-in module reaches the host: the module-wide basic-suite pointer (copied
// from every host message by the entry point), the module-wide suite table, scoped
// suite holders for commands and the shell's own long-lived "SP Plug-ins Suite"
// holder. Every function here fails or does nothing while there is no basic suite.
// Host thread only; nothing is locked.

#include "platform/psapi/PSSuites.h"
#include "platform/psapi/PSTypes.h"

#include <cstddef>
#include <cstdint>

// The basic suite of the last host message (null before the first call).
extern const SPBasicSuite* sSPBasic;

// Module-wide pointers filled by AcquireHostSuites.
extern const PSColorSpaceSuite1* sPSColorSpace;
extern const SPPluginsSuite5* sSPPlugins;

// One entry of a suite table: name, version and the module-wide pointer that receives
// the suite. A table ends with an entry whose name is null.
struct SuiteTableEntry
{
    const char* name;
    int32_t version;
    const void** suite;
};

// Acquires every suite of a table in order: 'Parm' when one of them is already held or
// there is no basic suite, 0 for an empty table, else 0 or the host's code of the first
// acquisition that failed (the suites acquired before it stay held).
SPErr AcquireSuiteTable(SuiteTableEntry* table);
// Releases the held suites of a table and clears every pointer; does nothing without a
// basic suite.
void ReleaseSuiteTable(SuiteTableEntry* table);

// A suite held by name and version; null while not held.
struct SuiteHolder
{
    const void* suite = nullptr;
    int32_t version = 0;
    const char* name = nullptr;
};

// Acquires every suite of the module's table: 'Parm' when one of them is already held
// or there is no basic suite, else 0 or the host's code of the first acquisition that
// failed (the suites acquired before it stay held).
SPErr AcquireHostSuites();
// Releases the table's suites; does nothing without a basic suite.
void ReleaseHostSuites();
// Releases one holder when it holds a named suite and there is a basic suite.
void ReleaseAcquiredSuite(SuiteHolder& holder);
// Acquires a holder's suite when it is not held yet: 'Parm' without a basic suite.
SPErr AcquireSuiteInto(SuiteHolder& holder);

// The shell's own "SP Plug-ins Suite" holder, acquired when first needed; raises the
// failure as a 32-bit host code (uint32_t) ('Parm' without a basic suite).
const SPPluginsSuite5* ShellPluginsSuite();
// The plug-in's file record through the shell's holder: 0 or the host's answer;
// raises as ShellPluginsSuite does. The path is always terminated.
SPErr QueryPluginFile(SPPlugin* plugin, SPPlatformFileSpecification& spec);
// The shell's "Photoshop ChannelPorts Suite for Plug-ins" holder, acquired when first
// needed (the eyedropper reads through it); raises as ShellPluginsSuite does.
const PSChannelPortsSuite3* ShellChannelPortsSuite();
// Sets a simple host property (signature, key, index, value) through "Photoshop Property
// Suite for Plug-ins", acquired on first use: the host's answer; raises as
// ShellPluginsSuite does when the suite cannot be acquired.
SPErr SetHostProperty(uint32_t signature, uint32_t key, int32_t index, intptr_t value);
// The host's clock in ticks of 1/60 second, through "Photoshop UIHooks Suite for
// Plug-ins" acquired on first use; raises 'Parm' (uint32_t) without a basic suite and
// the host's code when the acquisition fails.
uint32_t GetHostTickCount();
// The host's own progress display ("Tvrk Progress Suite for Plug-ins"), acquired on first
// use; null when there is no basic suite or the host has none (another host, a test).
const TvrkProgressSuite1* HostProgressSuite();
// The handle of the running module (the shared object this code is linked into).
void* GetPluginInstance();
// Releases the shell's holders and the command suites (CommandSuites.h).
void ReleaseShellSuites();

// Copies the plug-in file's path into the buffer: false, with the buffer unchanged, on a
// host error or when the path has as many characters as the buffer size or more.
bool GetPluginPathText(SPPlugin* plugin, char* buffer, size_t bufferSize);
