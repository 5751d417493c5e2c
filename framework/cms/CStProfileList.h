#pragma once
// The catalogue of known colour profiles: five process-wide lists (RGB, CMYK, gray, Lab
// and output profiles) holding the built-in generic profiles, the monitor profile, the
// installed profiles and the output profiles print settings name. The first
// CStProfileList builds them, the last one frees them; the functions below fill entries
// from the colour-management library and search the lists.
//
// List masks: 1 RGB, 2 CMYK, 4 gray, 8 Lab, 16 output; -1 all.
// Searches: names and file names compare without regard to case (upper-cased);
// full paths compare exactly, as the file system does.

#include "framework/cms/TProfileEntry.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "platform/cmm/jovCMM.h"

#include <cstdint>

class CStProfileList
{
public:
    explicit CStProfileList(bool scan);
    virtual ~CStProfileList();
    CStProfileList(const CStProfileList&) = delete;
    CStProfileList& operator=(const CStProfileList&) = delete;

    // The monitor profile's description; false (and an error line on stderr) without one.
    static bool GetMonitorProfileName(NString& name);
    // Not available: prints its error line and answers false.
    static bool GetMonitorProfilePath(NString& path);

    static int32_t GetUserCount();
    static bool WasScanned();
    // The entries of one list (mask bit 1, 2, 4, 8 or 16), for tests and callers that
    // list the profiles; empty when the lists do not exist.
    static std::vector<TProfileEntry> GetList(int32_t listBit);
};

constexpr int32_t kProfileListRGB = 1;
constexpr int32_t kProfileListCMYK = 2;
constexpr int32_t kProfileListGray = 4;
constexpr int32_t kProfileListLab = 8;
constexpr int32_t kProfileListOutput = 16;
constexpr int32_t kProfileListAll = -1;

// 0, the library's status, or -1 for a space or class outside the framework's.
int32_t FillProfileEntry(jovCMMProfile profile, const char* path, TProfileEntry& entry, bool copyData);
// Into the output list, or the list of the entry's space; false when there is no such
// list or an entry of that checksum is in it already.
bool AddProfileToList(const TProfileEntry& entry, bool outputList);
void AppendProfileEntry(const TProfileEntry& entry, int32_t listBit);
void ResetProfileEntry(TProfileEntry& entry);
// Once while the lists live: every installed profile into its list.
void ScanInstalledProfiles();

bool FindProfileInfo(const NString& name, TProfileEntry& entry, bool rescan, int32_t listMask);
bool FindProfileInfoByFileName(const NString& fileName, TProfileEntry& entry, bool rescan, int32_t listMask);
bool FindProfileInfoByPath(const NString& path, const NPath& baseFolder, TProfileEntry& entry, bool rescan,
                           int32_t listMask);
// By name (compared upper-cased, no aliases), with the ICC bytes: a listed entry that
// carries none reads them from its path and carries them from then on; an entry whose
// path does not open is passed over. A miss does not ask the library.
bool FindProfileInfoWithData(const NString& name, TProfileEntry& entry, bool rescan, int32_t listMask);
bool FindProfileInfoByChecksum(uint32_t checksum, TProfileEntry& entry, bool rescan, int32_t listMask);

bool GetProfileInfoFromFile(const NString& path, TProfileEntry& entry);
bool GetProfileInfoFromFile(const NString& path, const NPath& baseFolder, TProfileEntry& entry);
bool GetProfileInfoFromHandle(jovCMMProfile profile, TProfileEntry& entry, bool copyData);
// The entry carries a copy of the bytes; the handle goes to the caller when asked for.
bool GetProfileInfoFromBuffer(const void* data, uint32_t size, TProfileEntry& entry, jovCMMProfile* profile);
jovCMMProfile OpenProfileByAnyName(const NString& text);
