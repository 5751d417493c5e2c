#pragma once
// The count text under a library view's title: how many colours the library has, how
// many the view shows, how many of those are selected, the colour mode with its bit
// depth and the profile, as "total/found/marked - mode/bits (profile)". The swatch grid
// tells it of a new library (17435), a new visible set (17436), both with the record set
// or null, and of each change of the selection (17433, the change in selected swatches).

#include "framework/panes/StaticTextPane.h"

#include <cstdint>
#include <string>

class CVDBMarked;
struct SPPlugin;
namespace fbl {
class ArraySet;
}

// "%d/%d/%d - %s/%d (%s)" with a profile name, "%d/%d/%d" without one and without a mode
// (null or empty), else "%d/%d/%d - %s/%d".
std::string FormatLibraryCountText(int32_t total, int32_t found, int32_t marked, const char* modeName,
                                   int32_t bitDepth, const char* profileName);

// The selected records the view shows: those of the marked set in the found set (copies of
// both are intersected, so neither changes), the whole marked set without a found set, 0
// without a marked set.
int32_t CountMarkedAmongFound(const fbl::ArraySet* marked, const fbl::ArraySet* found);

class ColorLibraryCountSTextPane : public StaticTextPane
{
public:
    static constexpr int32_t kSelectionChanged = 17433, kLibraryChanged = 17435, kVisibleSetChanged = 17436;
    static constexpr int32_t kRGBText = 17068, kCMYKText = 17069, kLabText = 17074;
    static constexpr int32_t kRGBInksText = 16235, kCMYKInksText = 16236;

    ColorLibraryCountSTextPane(wxControl* item, ADMFont font, ADMJustify justify, bool framed,
                               SPPlugin* plugin);
    ItemPane* Clone() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    int32_t TotalCount() const { return m_totalCount; }
    int32_t FoundCount() const { return m_foundCount; }
    int32_t MarkedCount() const { return m_markedCount; }
    int32_t BitDepth() const { return m_bitDepth; }
    const std::string& ModeName() const { return m_modeName; }
    const std::string& ProfileName() const { return m_profileName; }

protected:
    // The three numbers, and with the library also its depth, mode and profile.
    virtual void Recount(CVDBMarked* records, bool library);
    virtual void Redisplay();

private:
    void ReadLibraryLook(CVDBMarked& records);

    SPPlugin* m_plugin;
    int32_t m_totalCount = 0;
    int32_t m_foundCount = 0;
    int32_t m_markedCount = 0;
    int32_t m_bitDepth = 8;
    std::string m_modeName;    // at most 31 bytes
    std::string m_profileName; // at most 255 bytes
};
