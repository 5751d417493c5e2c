#pragma once
// The instrument settings dialogs the preferences dialog opens from its instrument button:
// "Eye One" (16044) and "SpectroPad" (16046) edit the illuminant, observer and UV filter,
// "X-Rite" (16045) the serial port and speed. The opener sets the values and its own bounds
// (the dialog is centred on them), runs the dialog modally on its resource and takes the
// values back when it ends with 1 ("Ok"); "Cancel" ends it with 2.

#include "framework/panes/BaseADMDialog.h"
#include "libs/adm/ADMRecords.h"

#include <cstdint>

class CheckBoxPane;
class PopupPane;
class PushButtonPane;

constexpr int32_t kI1ConfigDialogID = 16044;
constexpr int32_t kXRiteConfigDialogID = 16045;
constexpr int32_t kSpectroPadConfigDialogID = 16046;

class Colorationsi1ConfigDialog : public BaseADMDialog
{
public:
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kSeparator = 3,
        kIlluminant = 4,
        kObserver = 5,
        kIlluminantLabel = 6,
        kObserverLabel = 7,
        kUVFilter = 8,
    };

    Colorationsi1ConfigDialog() = default;
    ~Colorationsi1ConfigDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    _t_ADMRect bounds{0, 0, 0, 0};
    int32_t illuminant = 0;
    int32_t observer = 0;
    uint8_t uvFilter = 0;

protected:
    // Illuminant entries the instrument cannot use are shown disabled.
    virtual bool OffersIlluminant(int32_t) const { return true; }

private:
    void DeletePanes();

    PushButtonPane* m_okPane = nullptr;
    PushButtonPane* m_cancelPane = nullptr;
    PopupPane* m_illuminantPopup = nullptr;
    PopupPane* m_observerPopup = nullptr;
    CheckBoxPane* m_uvFilterBox = nullptr;
};

// The SpectroPad has no illuminant B or D75.
class ColorationsSpectroPadConfigDialog : public Colorationsi1ConfigDialog
{
protected:
    bool OffersIlluminant(int32_t index) const override { return index != 1 && index != 6; }
};

class ColorationsXRiteConfigDialog : public BaseADMDialog
{
public:
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kSeparator = 3,
        kPort = 4,
        kSpeed = 5,
        kPortLabel = 6,
        kSpeedLabel = 7,
    };

    ColorationsXRiteConfigDialog() = default;
    ~ColorationsXRiteConfigDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    _t_ADMRect bounds{0, 0, 0, 0};
    int32_t port = 0;
    int32_t speed = 9600;

private:
    void DeletePanes();

    PushButtonPane* m_okPane = nullptr;
    PushButtonPane* m_cancelPane = nullptr;
    PopupPane* m_portPopup = nullptr;
    PopupPane* m_speedPopup = nullptr;
};
