#pragma once
// The colour meaning of a whole colour library: converting every colour and gradient
// field to another space, profile or ink set; turning colour fields into gradient fields
// and back; changing their bit depth; assigning a profile or ink set without converting a
// colour; and installing a chosen profile into the user's profile folder.
//
// Space codes: 0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 Gray, 5 HSL, 6 XYZ; kLibraryInksetFlag
// (0x4000) marks an ink set over RGB or CMYK in the low bits.
//
// The library's colour-management record (CVDBColorManagementInfo, the database's
// attached object) is written only after every field converted, so a command that fails
// half-way leaves it as it was; the profile name and working-profile flag are stored in
// the library's properties with it. A record made here is attached to the database and
// belongs to whoever closes the library (it deletes the attached object).
//
// Field work goes through LibraryFieldKit, which tests replace with a fake that fails.
// Results: 0, else the first failure's code (later fields are still tried); -1 when an
// ink set the command needs is not in the ink-scheme folder (nothing is changed).

#include "plugins/colorations/library/VDBLibrary.h"

#include <cstdint>
#include <string>

class CVDBColorManagementInfo;

inline constexpr int16_t kLibraryInksetFlag = 0x4000;

class LibraryFieldKit
{
public:
    virtual ~LibraryFieldKit() = default;
    // The field's values converted into the type's space between the two profiles.
    virtual int16_t ConvertField(const VDBTableRef& table, uint16_t index, int32_t targetType,
                                 const char* sourceProfile, const char* targetProfile, int16_t intent,
                                 int8_t blackPoint);
    // A colour field becomes a gradient field and back; the new field ends the table.
    virtual int16_t ToggleField(const VDBTableRef& table, uint16_t index);
    // The new field of that depth ends the table.
    virtual int16_t ChangeDepth(const VDBTableRef& table, uint16_t index, int32_t depth);

    // The database kit's own conversions.
    static LibraryFieldKit& Database();
};

// The profile list (kProfileListRGB, CMYK or Lab) of a colour type 0, 2 or 3; 0 for
// another type.
int32_t ProfileListOfColorType(int32_t type);

// The colour-management record of the library, made and attached when missing.
CVDBColorManagementInfo* EnsureColorManagementInfo(const VDBDatabaseRef& database);
// The "ProfileName" of the named ink set of the process-wide ink-scheme folder; false
// when there is no folder or no such ink set.
bool InkSetProfileName(const std::string& inkSet, std::string& profile);

// Converts every colour and gradient field to the target space (kind and depth kept).
// sourceProfile stands for a library without a record; target is a profile name (empty:
// the default profile of the space, and the library follows the working profile) or,
// with kLibraryInksetFlag, an ink set name. intent -1 takes the default intent of each
// field's pair of profiles, blackPoint -1 the colour settings' flag. HSB, Gray, HSL and
// XYZ targets convert no field but still update the record; a field already in the
// target space and profile is left alone.
int16_t ConvertLibraryColors(const VDBDatabaseRef& database, const VDBTableRef& table, int16_t targetSpace,
                             const std::string& sourceProfile, const std::string& target, int32_t intent,
                             int32_t blackPoint, LibraryFieldKit& kit = LibraryFieldKit::Database());

// Every colour field becomes a gradient field (toGradients) or every gradient field a
// colour field. A converted field moves to the end of the table, so the same position
// is looked at again; a field the kit fails to change stays where it is and the walk
// moves past it.
int16_t ToggleLibraryFields(const VDBTableRef& table, bool toGradients,
                            LibraryFieldKit& kit = LibraryFieldKit::Database());
// Every colour and gradient field at the depth (8, 16 or 32). Nothing at all happens when
// the library's depth ("Color", else "Gradient") is that depth already; *changed tells
// whether anything was done.
int16_t ChangeLibraryBitDepth(const VDBTableRef& table, int32_t bits, bool* changed = nullptr,
                              LibraryFieldKit& kit = LibraryFieldKit::Database());

// The name the assign and convert dialogs open with, for the current space code: the ink
// set's name for an ink-set code, else the profile name unless the library follows the
// working profile; empty without a record.
std::string LibraryCurrentProfileName(const VDBDatabaseRef& database, int16_t currentSpace);

// Gives the library a profile (empty: the default profile of the space and the working
// profile) or, for an ink-set code, an ink set, converting no colour. The profile of the
// record becomes the chosen one (for an ink set, its "ProfileName").
int16_t AssignLibraryProfile(const VDBDatabaseRef& database, int16_t currentSpace, const std::string& chosen);

// Makes the named profile (found by name, rescanning the lists) a file of the user's
// profile folder (the colour engine's install folder). Its file name is the profile's
// own, reduced to one plain component; "." and ".." are refused. A file of that name
// with other bytes is first moved to "<name> (<checksum>).<ext>" beside it; when that
// name is taken too, nothing is moved or written and -48 comes back. The same bytes
// already there count as installed. 0 as well for a profile without data of its own
// (a built-in or an unknown name): there is nothing to install. Other failures: the
// colour engine's folder code or the write's.
int InstallLibraryProfile(const std::string& name);
