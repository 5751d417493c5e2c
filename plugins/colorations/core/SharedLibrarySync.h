#pragma once
// Keeps the studio's shared colour libraries in step with its web service. The shared
// colour-library folder holds "SharedColorLibrariesHash.xml" (root "Hash": the hash of the
// last download) and "SharedColorLibrariesData.xml" (the last reply, a "ColorLibraries"
// document, which the main window's library panel reads).
//
// With the hash check on, the service's hash is asked first: a failed call, a hash 0 or
// the hash of the last download ends the synchronisation. Otherwise the libraries are
// downloaded; a reply that is not a "ColorLibraries" document changes nothing. On a good
// reply the folder is emptied, the user's own library entries (entries 0 .. 19 up to the
// first missing one whose shared flag is off) are written back from index 0 with the flag
// off and the other entries dropped, the new hash is stored and the reply saved; the data
// path is set only once the reply was saved (-36 and no path when it cannot be).
//
// The folder's content is removed, so the folder must be the run's shared colour-library
// folder: an empty path, "/", a path that is not absolute, that is a link or that lies
// outside the user's documents and application-data folders skips the whole
// synchronisation; only regular files and folders inside it are removed, never what a
// link points to.

#include <cstdint>
#include <functional>
#include <string>

class NXML;
class ProgressUI;

inline constexpr char kSharedLibrariesHashFile[] = "SharedColorLibrariesHash.xml";
inline constexpr char kSharedLibrariesDataFile[] = "SharedColorLibrariesData.xml";
inline constexpr int32_t kSharedLibrariesUnexpectedReply = -3602;

// The web service as the synchronisation asks it: 0 or an error code (the service's
// error text in message). progress is the run's progress receiver, which shows each
// request while it runs (may be null).
class SharedLibraryService
{
public:
    virtual ~SharedLibraryService() = default;
    virtual int32_t GetHash(const std::string& address, int32_t timeout, ProgressUI* progress, uint32_t& hash,
                            std::string& message) = 0;
    virtual int32_t GetLibraries(const std::string& address, int32_t timeout, ProgressUI* progress,
                                 NXML& reply, std::string& message) = 0;
};

struct SharedLibrarySyncSettings
{
    std::string folder; // the shared colour-library folder, ending with "/"
    std::string hashAddress;
    std::string downloadAddress;
    int32_t timeout = 0;
    ProgressUI* progress = nullptr; // the run's progress receiver, or none
    // Expands the placeholders of an address in place: 0, or a code that skips the call.
    std::function<int32_t(std::string& address)> expand;
    // Tells the user the outcome of a call (code, the service's text, the address).
    std::function<void(int32_t code, const std::string& message, const std::string& address)> report;
};

// The data path of this run: the saved reply, or "" when nothing was downloaded.
std::string SyncSharedColorLibraries(const SharedLibrarySyncSettings& settings, SharedLibraryService& service,
                                     bool checkHash);

// Whether the folder may be emptied (see above).
bool IsSharedLibraryFolderSafe(const std::string& folder);
