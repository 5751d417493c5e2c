#pragma once
// "Cargar" (dialog 16013): tells the user which coloration files of a storage folder did
// not load. Item 2 shows the message, a line break and the folder of the first file;
// item 3 the file names (name and extension), one per line, read only; item 1
// "Continuar" ends the dialog. The dialog takes the panel look (font 2, panel colours),
// cannot shrink below its first size, and when it is resized item 1 follows the right
// edge, item 2 takes the change of width and item 3 the changes of width and height.
//
// The dialog manager has no list box: item 3 is a read-only text field of several lines.

#include "framework/panes/BaseADMDialog.h"
#include "libs/adm/ADMRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PushButtonPane;

inline constexpr int32_t kColorationsListAlertID = 16013;

class ColorationsListAlert : public BaseADMDialog
{
public:
    enum Item : int32_t {
        kContinue = 1,
        kMessage = 2,
        kFiles = 3,
    };

    ColorationsListAlert(std::string message, std::vector<std::string> paths);
    ~ColorationsListAlert() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    // Moves and grows the items by the change of the dialog's size since the last call.
    void OnResize();

    // The texts items 2 and 3 show.
    static std::string MessageText(const std::string& message, const std::vector<std::string>& paths);
    static std::string FilesText(const std::vector<std::string>& paths);

private:
    std::string m_message;
    std::vector<std::string> m_paths;
    std::unique_ptr<PushButtonPane> m_continuePane;
    _t_ADMRect m_bounds{};
};

// Runs the alert modally on the plug-in's dialog resource; returns when "Continuar" is
// pressed (or the dialog is closed).
void ShowColorationsListAlert(SPPlugin* plugin, const std::string& message,
                              const std::vector<std::string>& paths);
