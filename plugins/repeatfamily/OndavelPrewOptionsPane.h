#pragma once
// The arrow button under the repeat preview: its menu lists the composite (named after
// the document's mode) and the document's channels, and a choice tells the information
// text, the preview and the filter stages which channel to show. Ctrl+0 chooses the
// composite, Ctrl+1 to Ctrl+9 the first nine channels (the keypad digits as well).

#include "framework/panes/ArrowMenuButtonPane.h"
#include "libs/utilities/CCommander.h"
#include "platform/psapi/ChannelSelection.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a choice sends. The second block is the preview's channel selection, in the
// channel lists a chain reads: its mode is the preview mode; the composite list holds the
// colour channels shown (all of them for the composite, 7 when a mode without colour
// channels is shown as RGB), the transparency list the composite's transparency (all for
// the composite) and the alpha list the extra channel shown. All of a list is the mask
// that takes the document's own.
struct RepeatChannelChoice
{
    uint8_t composite = 0;
    uint8_t asRGB = 0;
    uint8_t padding[2] = {};
    int32_t mode = 0;
    ChannelSelection selection = EmptyChannelSelection();
};
static_assert(offsetof(RepeatChannelChoice, mode) == 4);
static_assert(offsetof(RepeatChannelChoice, selection) == 8);

// The RGB mask and the colour channels never go together: one list holds either.
constexpr int32_t kChoiceRGBMask = kChannelListComposite;
constexpr int32_t kChoiceColorMask = kChannelListComposite;
constexpr int32_t kChoiceAllMask = kChannelListTransparency;
constexpr int32_t kChoiceExtraMask = kChannelListAlpha;

class OndavelPrewOptionsPane : public ArrowMenuButtonPane, public CCommander
{
public:
    static constexpr int32_t kCompositeEntry = 0;
    static constexpr int32_t kFirstChannelEntry = 2;
    // Messages of a choice, in the order they go out.
    static constexpr int32_t kNameMessage = 18041;      // the entry's name (text)
    static constexpr int32_t kAsRGBMessage = 17320;     // asRGB (byte)
    static constexpr int32_t kSelectionMessage = 18008; // the channel selection
    static constexpr int32_t kModeMessage = 18009;      // mode and the selection after it
    static constexpr int32_t kChoiceMessage = 16999;    // the whole record

    OndavelPrewOptionsPane(wxControl* item, const std::vector<std::string>& channelNames, int32_t mode,
                           int32_t initialEntry);
    ~OndavelPrewOptionsPane() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;

    // Marks entry e and broadcasts the choice; nothing when e is already chosen.
    virtual void ChooseEntry(int32_t entry);
    virtual void FillMenu();

    int32_t GetCurrentEntry() const { return m_currentEntry; }
    const RepeatChannelChoice& GetChoice() const { return m_choice; }

private:
    std::vector<std::string> m_channelNames;
    int32_t m_currentEntry = -1;
    int32_t m_mode = 0;
    int32_t m_channelCount = 0;
    RepeatChannelChoice m_choice;
};

// The rapport plug-in's options button is the same pane.
using TesmaroPrewOptionsPane = OndavelPrewOptionsPane;
