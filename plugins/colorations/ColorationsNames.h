#pragma once
// The texts that name the colorations plug-in and the small readers of its preferences
// that decide how colour profiles travel with coloration files and where the
// information template lies, with the alert that reports a failed web-service request.
//
// The two name texts begin with EF BB BF, the text class's marker of UTF-8. The marker
// is only that: file names, folder names and alert titles are made from the plain
// texts (ProductFileName, AlertTitleText), never from the marked ones.

#include "libs/utilities/NString.h"

#include <cstdint>
#include <string>

class wxWindow;
struct SPPlugin;

// EF BB BF followed by "Cv Rodovarerov" / by "jov Rodovarerov".
void ProductNameText(NString& out);
void LegacyProductNameText(NString& out);
// The plain product name, "Cv Rodovarerov": the title of the plug-in's alerts.
std::string AlertTitleText();
// The preferences files of the product and of the older product name.
std::string ProductPreferencesFileName();
std::string LegacyPreferencesFileName();

// "Interface.AutoInstallProfiles"; false when missing or while no preferences are open.
bool IsAutoInstallProfiles();
// What the colorations writer stores of the profiles the colorations use: 8 (every
// profile's data) when "Rodovarerov.Preferences.EmbeddedProfiles" is Y, else 0 (none)
// when "Interface.AutoInstallProfiles" is Y, else 16 (the profiles the colour-management
// library does not find installed by their checksum).
int32_t ProfileStorageFlags();
// The stored text of "IData.LayoutPath"; empty when missing or unreadable.
std::string GetIDataLayoutPath();

// The plug-in's text of that number from its "module.strings" (through the dialog
// manager, so translated like every text of its dialogs); the plug-in is the one
// ColorationsPlugin holds when null.
std::string ColorationsText(int32_t number, SPPlugin* plugin = nullptr);

// The texts of a failed web-service request.
inline constexpr int32_t kWebServiceFailedText = 16929;
inline constexpr int32_t kWebServiceTimedOutText = 16945;
// The transfer's code of a request that timed out.
inline constexpr int32_t kWebServiceTimeOut = 28;

// The alert text after a web-service request: for a code other than 0 the failure
// text (16945 for a time-out, else 16929), " Err:", the code, a blank line and the
// request; for 0 the server's message alone; empty (no alert) for 0 and no message.
std::string WebServiceErrorText(int32_t code, const std::string& serverMessage, const std::string& request);
// Shows WebServiceErrorText in an information alert over the window, titled with the
// product name; nothing when the text is empty.
// The text in the plug-in's alert, under its title.
void ShowColorationsMessage(const std::string& text, wxWindow* window = nullptr);
void ShowWebServiceError(int32_t code, const std::string& serverMessage, const std::string& request,
                         wxWindow* window);
