#pragma once
// The coloration settings presets of the user: one XML file each in a settings folder and
// its subfolders, plus the default preset new colorations start from (the forced or the
// user's defaults file).
//
// The walk visits the names of each folder in byte order (files and subfolders alike, a
// subfolder's presets where its name falls), so that a rescan of the same folder always
// lists the presets in the same order; a preset file that does not load ends the walk,
// and the presets found before it stay.
#include "libs/utilities/NBaseObject.h"
#include "libs/utilities/NPath.h"
#include "plugins/colorations/core/NColorationSettings.h"

#include <memory>
#include <string>
#include <vector>

class NColorationSettingsFolder : public NBaseObject
{
    N_DECLARE_CLASSINFO(NColorationSettingsFolder)

public:
    NColorationSettingsFolder();
    NColorationSettingsFolder(const NPath& folder, const NPath& defaultPath, NBaseObject* owner);
    NColorationSettingsFolder(const NColorationSettingsFolder&) = delete;
    NColorationSettingsFolder& operator=(const NColorationSettingsFolder&) = delete;
    ~NColorationSettingsFolder() override;
    static NBaseObject* CreateInstance();

    // The default preset (never null).
    NColorationSettings* GetHeldColoration() const { return m_default.get(); }
    int32_t GetCount() const { return static_cast<int32_t>(m_presets.size()); }
    // Null for an index outside the list.
    NColorationSettings* GetAt(int32_t index) const;
    // The folder takes ownership; null is ignored.
    void Add(NColorationSettings* preset);
    // Replaces the list with the presets under the folder (an empty path: none).
    void Rescan(const NPath& folder);
    // The default preset to the default path: Save's result, 0 without a path.
    int SaveDefault();
    // The preset into the folder under its "Name" with the extension "xml" (the part of
    // the name after its last dot is replaced). Characters a file name cannot hold,
    // and the path separator, become '_', so the file always lands in the folder; a
    // name that is empty, "." or ".." is refused with -2. Otherwise Save's result.
    int SavePreset(const NColorationSettings& preset);
    // The file SavePreset writes for a name, or an empty path for a refused name.
    NPath PresetPath(const std::string& name) const;

    const NPath& GetFolder() const { return m_folder; }
    const NPath& GetDefaultPath() const { return m_defaultPath; }
    NBaseObject* GetOwner() const { return m_owner; }

private:
    NPath m_folder;
    NPath m_defaultPath;
    std::vector<std::unique_ptr<NColorationSettings>> m_presets;
    std::unique_ptr<NColorationSettings> m_default;
    NBaseObject* m_owner = nullptr;
};
