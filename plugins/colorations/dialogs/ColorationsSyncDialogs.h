#pragma once
// The review of a coloration synchronised with the open colour library: "Synchronize by
// name" (16004) and "Synchronize by color" (16005). Their opener gives a backup of the
// coloration as it was, a matched copy in which the library's match replaced every
// matched channel, the live coloration of the main window, the broadcaster and message
// that announce its changes and, by name, the not-found mask (bit i: channel i had a
// colour name the library lacks). The dialog collects the choices in a working copy of
// the backup and shows it on the live coloration while "Show" is on, the backup while it
// is off; OK keeps exactly what is shown, Cancel (2) leaves the restoring to the opener.
//
// One row per channel of the matched copy, at most 56, numbered from one past the
// resource's items: by colour 4 ids a row (box, channel, colour, difference), by name 3.
// A row applies the matched channel unless the coloration or the backup channel is
// locked, the channel's method is the disabled one, or (by name) the channel was not
// found or its colour has no name; locked rows by colour show their texts with the box
// disabled, and every row that does not apply by name is disabled whole. Locked channels
// are never changed.

#include "framework/panes/BaseADMDialog.h"
#include "libs/adm/ADMRecords.h"
#include "platform/psapi/ImageModes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CBroadcaster;
class CheckBoxPane;
class NColor;
class NColoration;
class PushButtonPane;
class StaticTextPane;
class wxControl;
struct SPPlugin;

inline constexpr int32_t kSyncByNameDialogID = 16004;
inline constexpr int32_t kSyncByColorDialogID = 16005;
inline constexpr int32_t kSyncNotFoundText = 16921;
inline constexpr char kSyncByNamePositionKey[] = "Interface.DialogPosition.SyncByName";
inline constexpr char kSyncByColorPositionKey[] = "Interface.DialogPosition.SyncByColor";
inline constexpr size_t kSyncRows = size_t(psapi::kMaxDocumentChannels);

// The difference of two colours under a formula ("%.2f" and the formula's unit: 0 "dE",
// 1 "CMC1", 2 "CMC2", 3 "CIEa", 4 "CIEt"; no unit for another formula, whose difference
// is 0).
std::string ColorDifferenceText(const NColor& reference, const NColor& sample, int32_t formula);

class ColorationsSyncDialog : public BaseADMDialog
{
public:
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kShow = 3,
        kBoxTemplate = 5,
        kChannelTemplate = 6,
        kColorTemplate = 7,
        kDifferenceTemplate = 8,
    };

    ~ColorationsSyncDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    int32_t Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style, int32_t options,
                  wxDialog* parent) override;

    int32_t FirstRowItemID() const { return m_firstRow; }
    size_t RowCount() const { return m_rows; }
    const std::array<uint8_t, kSyncRows>& ApplyFlags() const { return m_flags; }
    bool IsShowing() const { return m_show; }
    // The height of the dialog with rows rows at the row height of the panel scale.
    static int32_t DialogHeight(int32_t resourceHeight, size_t rows);

protected:
    ColorationsSyncDialog(bool byColor, NColoration* backup, NColoration* matched, NColoration* live,
                          CBroadcaster* broadcaster, int32_t message, uint32_t notFound, int32_t formula);

private:
    int32_t Stride() const { return m_byColor ? 4 : 3; }
    int32_t SeparatorItem() const { return m_byColor ? 9 : 8; }
    int32_t FocusItem() const { return m_byColor ? 10 : 9; }
    const char* PositionKey() const { return m_byColor ? kSyncByColorPositionKey : kSyncByNamePositionKey; }
    void MakeRow(size_t row, const std::array<_t_ADMRect, 4>& cells, int32_t rowHeight);
    bool RowHasChannels(size_t row) const;
    void SetWorkingChannel(size_t row);
    void ShowOnLive();
    void DeletePanes();

    bool m_byColor;
    NColoration* m_backup;
    NColoration* m_matched;
    NColoration* m_live;
    CBroadcaster* m_broadcaster;
    int32_t m_message;
    uint32_t m_notFound;
    int32_t m_formula;
    SPPlugin* m_plugin = nullptr;
    std::unique_ptr<NColoration> m_working;
    bool m_show = true;
    int32_t m_firstRow = 0;
    size_t m_rows = 0;
    std::array<uint8_t, kSyncRows> m_flags{};
    std::array<uint8_t, kSyncRows> m_fixed{};
    std::array<CheckBoxPane*, kSyncRows> m_boxes{};
    std::array<wxControl*, kSyncRows> m_boxItems{};
    std::array<std::array<StaticTextPane*, 3>, kSyncRows> m_texts{};
    PushButtonPane* m_okPane = nullptr;
    PushButtonPane* m_cancelPane = nullptr;
    CheckBoxPane* m_showPane = nullptr;
};

class ColorationsSyncByNameDialog : public ColorationsSyncDialog
{
public:
    ColorationsSyncByNameDialog(NColoration* backup, NColoration* matched, NColoration* live,
                                CBroadcaster* broadcaster, int32_t message, uint32_t notFound);
};

class ColorationsSyncByColorDialog : public ColorationsSyncDialog
{
public:
    // formula: the colour-difference preference (the plug-in's process-wide formula).
    ColorationsSyncByColorDialog(NColoration* backup, NColoration* matched, NColoration* live,
                                 CBroadcaster* broadcaster, int32_t message, int32_t formula);
};
