#pragma once
// The question of a name clash while colorations are gathered: the coloration already in
// the list (left: its name in the bold dialog font, centred on item 2, its location on
// item 5) and the incoming one (its location on item 8). "Mantener ambos" (item 1) keeps
// both, "Eliminar" under the left one (item 4) deletes it, "Eliminar" under the right one
// (item 7) drops the incoming one; the box "Aplicar a todos" (item 9) makes the answer the
// one of every further clash of the run. The dialog has neither a default nor a cancel
// item: only one of the three buttons ends it on purpose. Given the document, items 3 and
// 6 preview the document in the left and the right coloration (each through a chain of
// its own: the document's reader, then a coloration stage), the whole document at a zoom
// that fits the item and never enlarges it.

#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/panes/BaseADMDialog.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "plugins/colorations/dialogs/ColorationPreviewChain.h"

#include <cstdint>
#include <memory>
#include <string>

class CheckBoxPane;
class CNewDataController;
class CPILayerFilterCTNR;
class CPILayerNColoration;
class CPILayerReader;
class NColoration;
class PreviewPane;
class PushButtonPane;
struct ChannelSelection;
struct PSChannelPortsSuite3;
struct SPPlugin;

// The document the two previews show through the host's channel ports: its pixels (the
// helper's record), size, resolution, repeat and the repeat's display settings.
struct DuplicatePreviewDocument
{
    const PSChannelPortsSuite3* ports = nullptr;
    CNewDataController* controller = nullptr;
    const ChannelSelection* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    double resolution = 72.0;
    VRapport repeat{};
    Repeat repeatDisplay{};
    std::string profileName;
    // The document's summary, the chain's record as the run's own chains have it.
    CPILayerFilterCTNR::AuxiliaryRecord summary{};
};

class ColorationsDuplicateDialog : public BaseADMDialog
{
public:
    static constexpr int32_t kDialogID = 16028;
    static constexpr int32_t kKeepBoth = 1;
    static constexpr int32_t kFoundName = 2;
    static constexpr int32_t kDeleteFound = 4;
    static constexpr int32_t kFoundLocation = 5;
    static constexpr int32_t kDropIncoming = 7;
    static constexpr int32_t kIncomingLocation = 8;
    static constexpr int32_t kApplyToAllBox = 9;
    static constexpr int32_t kSectionTitle = 10;
    static constexpr int32_t kFirstRule = 11;
    static constexpr int32_t kSecondRule = 12;

    static constexpr int32_t kFoundPreview = 3;
    static constexpr int32_t kIncomingPreview = 6;

    // plugin gives the location texts; the colorations and the document stay the
    // caller's (null: no previews).
    ColorationsDuplicateDialog(SPPlugin* plugin, const NColoration& found, const NColoration& incoming,
                               const DuplicatePreviewDocument* document = nullptr);
    ~ColorationsDuplicateDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    bool ApplyToAll() const { return m_applyToAll; }
    // The preview of the coloration in the list (0) or of the incoming one (1), while
    // the dialog stands; null without previews.
    PreviewPane* Preview(int index) const { return m_previews[index].pane; }

private:
    void DeletePanes();

    SPPlugin* m_plugin;
    const NColoration& m_found;
    const NColoration& m_incoming;
    const DuplicatePreviewDocument* m_document;
    bool m_applyToAll = false;
    ColorationPreviewChain m_previews[2];
    PushButtonPane* m_buttons[3] = {};
    CheckBoxPane* m_boxPane = nullptr;
};

// The zoom that shows a document of the size whole in an area of the size, never above 1.
double DuplicatePreviewZoom(int32_t areaWidth, int32_t areaHeight, int32_t documentWidth,
                            int32_t documentHeight);

// The text of a location code on the dialog: 16230 embedded, 16231 local, 16232 remote,
// empty for any other code.
std::string DuplicateLocationText(SPPlugin* plugin, int32_t locationCode);
