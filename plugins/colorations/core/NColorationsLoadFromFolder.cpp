/*
 * Reads the coloration files beneath a folder and appends their colorations to a set owned by the
 * caller. Load starts the walk, which calls Visit for its entries; Visit passes files to ReadFile,
 * which reads into a temporary set, completes the profiles and adds the result to the target.
 * Location and lock are applied by Load once the walk is over, so a direct call of ReadFile does
 * not set them. The loaded and failed lists keep growing over repeated calls.
 */
#include "plugins/colorations/core/NColorationsLoadFromFolder.h"

#include "framework/extensions/records/BinaryColorations.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NDirectoryIterator.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NPath.h"
#include "plugins/colorations/core/ColorationsLog.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"

#include <cctype>

namespace {

std::string UpperExtension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name: "/a.b/c" has no extension, "/a/b.xcm"
    // gives "XCM".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

} // namespace

// The target is held by reference and must outlive the loader.
NColorationsLoadFromFolder::NColorationsLoadFromFolder(NColorations& target, int32_t location, bool lock,
                                                       std::string password)
    : m_target(target), m_location(location), m_lock(lock), m_password(std::move(password))
{
}

// The context is the loader that Load passed to the walk. The result is 0 even for a file that
// failed to read; failures show only in the failed list.
int NColorationsLoadFromFolder::Visit(NFile* entry, void* context)
{
    if (entry && !entry->IsDirectory())
        static_cast<NColorationsLoadFromFolder*>(context)->ReadFile(entry->GetPathString());
    return 0;
}

void NColorationsLoadFromFolder::ReadFile(const std::string& path)
{
    const std::string extension = UpperExtension(path);
    // A set for this file alone, so that the profile search below sees the file's own working
    // profiles and not those already in the target.
    NColorations read;
    int32_t result = 0;
    // Both readers take the process-wide colour-engine selector.
    const int32_t engine = ColorationsProcessSettings::Module().GetColorEngine();
    if (extension == "XCL") {
        BinaryReadOptions options;
        options.modeFlag = engine;
        result = ReadColorationsFile(path, read, -1, options);
    } else if (extension == "XCM") {
        result = read.LoadFile(NPath(NString(path, NString::kEncodingUTF8)), NColorations::kLoadAll, nullptr,
                               nullptr, engine);
    } else {
        return;
    }
    const NPath file(NString(path, NString::kEncodingUTF8));
    CompleteColorationProfiles(read);
    // The result is not consulted here: colorations read before a failure still join the target,
    // although the path goes to the failed list.
    for (size_t i = 0; i < read.GetColorationCount(); ++i) {
        NColoration* coloration = read.GetColorationAt(static_cast<int32_t>(i));
        coloration->SetPath(file);
        m_target.AddColoration(coloration, true);
    }
    if (IsLogColoFiles())
        LogLoadResult(file, result, static_cast<int32_t>(read.GetColorationCount()));
    (result == 0 ? m_loaded : m_failed).push_back(path);
}

void CompleteColorationProfiles(NColorations& set)
{
    for (size_t i = 0; i < set.GetColorationCount(); ++i) {
        NProfile& profile = set.GetColorationAt(static_cast<int32_t>(i))->GetProfile();
        // A reader leaves an unnamed profile with empty "ProfileName" and "Alias" (the
        // engine's working profile stands in): the set's own working profile is meant.
        NString name, alias;
        profile.GetString("ProfileName", name);
        profile.GetString("Alias", alias);
        // Both must be empty; a profile with just an alias already names something and is kept.
        if (name.GetStdString().empty() && alias.GetStdString().empty()) {
            NProfile working(static_cast<NColorBaseXML*>(nullptr));
            if (set.FindWorkingProfile(working, profile.GetSpace()))
                profile.Assign(working);
        }
    }
}

void NColorationsLoadFromFolder::Load(const std::string& folder)
{
    if (folder.empty())
        return;
    // An exception from a file ends the whole walk. That file lands in neither list, since
    // ReadFile files the path last, and the location and lock steps below still run.
    try {
        NDirectoryIterator walk(&Visit, false);
        walk.Iterate(NFile(NPath(NString(folder, NString::kEncodingUTF8))), true, this, -1);
    } catch (...) {
        tvrk::TellCurrentFailure("NColorationsLoadFromFolder::Load");
        // The walk ends with what it read.
    }
    const bool setLocation = m_location >= 0 && m_location <= 2;
    // Covers the whole target, including colorations that were in it before this call.
    for (size_t i = 0; i < m_target.GetColorationCount(); ++i) {
        NColoration* coloration = m_target.GetColorationAt(static_cast<int32_t>(i));
        if (setLocation)
            coloration->SetString("Location", NString(NColoration::LocationName(m_location)));
        // Starts as true so that only a value really read as false leads to locking. A coloration
        // that is already locked keeps its own password.
        bool locked = true;
        if (m_lock && coloration->HasOwnKey("LockEdit") && coloration->GetBool("LockEdit", locked) &&
            !locked) {
            coloration->SetCString("LockEdit", "Y");
            coloration->SetString("Password", NString(m_password, NString::kEncodingUTF8));
        }
    }
}
