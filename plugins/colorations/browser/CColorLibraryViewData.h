#pragma once
// One open colour library of the browser, and the routines that open a ".vdb" library
// into such a record and close it again.
//
// Opening refuses libraries older than version 600, converts versions 600 to 623 into a
// copy the user names (the base name with "_v3" made "_v5", or "_v5" added), finds out
// whether the library may be written, and guards a writable library against a second
// writer with the lock file "<library>.usr" beside it, which holds the workstation's
// user identifier (at most 63 bytes, no line end). The lock is taken atomically: the file
// is created only when it is not there; a lock file that is there and holds another
// identifier (or cannot be read) means somebody else has the library. A library held by
// somebody else, or one that cannot be written, opens as a temporary copy in a new
// folder "cdb<number>" (mode 0700) inside this user's private temporary folder, with the
// temporary-copy password (hashed) as its edit lock. Then the library gets its
// colour-management info and its profile or ink scheme.
//
// Closing writes the colour-management choices back, closes the database, removes the
// temporary-copy folder this record made (and only that) and the lock file this
// workstation holds. A failed open leaves neither behind.

#include "framework/cms/TProfileEntry.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CLayout;
class CLayoutFillFromVDB;
class CVDBColorManagementInfo;
class CVDBMarked;
class wxWindow;
struct SPPlugin;

class CColorLibraryViewData
{
public:
    CColorLibraryViewData();
    CColorLibraryViewData(const CColorLibraryViewData&) = delete;
    CColorLibraryViewData& operator=(const CColorLibraryViewData&) = delete;
    // Releases the database reference; closing is CloseColorLibraryRecord's.
    virtual ~CColorLibraryViewData();

    VDBDatabaseRef database;
    bool open = false;
    std::unique_ptr<CVDBMarked> markedSets;
    std::unique_ptr<CLayoutFillFromVDB> layoutFiller;
    std::string workingPath; // the file opened: the library, its converted copy or a temporary copy
    std::string libraryPath; // the library as the user knows it
    std::string lockPath;    // the lock file this workstation holds; empty when none
    std::string libraryName; // the library path's file name
    std::unique_ptr<CLayout> presentation;
    std::string presentationPath;
    int32_t scrollH = 0, scrollV = 0;
    float searchColor[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    int16_t searchColorSpace = 0;
    char searchText[256] = {};
    char searchFieldName[256] = {};
    CVDBColorManagementInfo* colorManagement = nullptr;
    bool shared = false;
    uint32_t libraryID = 0;
    // The temporary-copy folder this record made; removed on closing.
    std::string temporaryFolder;
};

// What opening a library asks of the browser panel. Every member may be left empty for
// the plug-in's own behaviour.
struct ColorLibraryOpenServices
{
    SPPlugin* plugin = nullptr; // strings and alerts
    wxWindow* window = nullptr; // the save dialog's owner
    void* panel = nullptr;      // the colour-management info's context
    // The workstation's user identifier (at most 63 bytes are used); the plug-in's when
    // empty (UserIdentifier()).
    std::string userIdentifier;
    // The temporary copies' edit lock, in the clear; the plug-in setting when empty.
    std::string temporaryCopyPassword;
    // The version of the library file (0 when it is no library); the kit's when empty.
    std::function<int32_t(const std::string& path)> version;
    // A message alert of a string whose first "^0" was replaced by the path.
    std::function<void(int32_t stringID, const std::string& text)> alert;
    // A line of the plug-in's log.
    std::function<void(const std::string& line)> log;
    // The save dialog of a conversion: the proposed name without extension in, the
    // chosen path out; 0, or -128 when cancelled.
    std::function<int16_t(const std::string& proposedName, std::string& path)> saveDialog;
    // The profile of that name (of the list mask; -1 all lists); false when unknown.
    std::function<bool(const std::string& name, int32_t listMask, TProfileEntry& entry)> findProfile;
    // The working profile's name of a colour type (0 RGB, 2 CMYK, 3 Lab).
    std::function<std::string(int16_t colorType)> workingProfileName;
};

// The texts of the open.
constexpr int32_t kLibraryTooOldText = 16930, kLibraryProfileMissingText = 16932, kLibraryInUseText = 16942;

// 0 with a record in out, else the error code (-128 refused or cancelled, -108 no
// database, an exception's code) and out empty. With create, a new empty library is made
// at the path.
int16_t OpenColorLibrary(const ColorLibraryOpenServices& services,
                         std::unique_ptr<CColorLibraryViewData>& out, const std::string& path, bool create);
// Closes the database and cleans up; the record stays and is its owner's. 0, or the code
// of an exception (-108 for an unknown one).
int16_t CloseColorLibraryRecord(CColorLibraryViewData& record);
// A freshly initialised profile entry: two empty texts, numbers 0, index -1.
void ResetProfileInfo(TProfileEntry& entry);

// The CRC-32 of the path's UTF-8 bytes: how the panel and the title popups know a library.
uint32_t ColorLibraryID(std::string_view utf8Path);
// The name a converted library is proposed under: the last "_v3" made "_v5", else "_v5"
// appended.
std::string ProposeConvertedLibraryName(std::string_view baseName);
// The text with its first "^0" replaced by the value (unchanged without one).
std::string ReplaceFirstPlaceholder(std::string_view text, std::string_view value);
// This workstation's identifier in lock files: "<user>@<host>", at most 63 bytes.
std::string UserIdentifier();
