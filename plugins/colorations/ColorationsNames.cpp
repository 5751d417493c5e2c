/*
 * Turns two name constants, numbered string resources and stored preferences into the texts, file
 * names and choices the plug-in works with. Reports run in a chain: ShowWebServiceError has
 * WebServiceErrorText compose the message, then hands it to ShowColorationsMessage, which sets the
 * alert's title and opens it. The title is built on the first alert and kept from then on.
 */
#include "plugins/colorations/ColorationsNames.h"

#include "framework/host/PluginStartup.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "libs/utilities/Boundary.h"
#include "plugins/colorations/ColorationsPlugin.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/WebAddresses.h"

namespace {

constexpr const char* kMark = "\xEF\xBB\xBF";
constexpr const char* kProductName = "Cv Rodovarerov";
constexpr const char* kLegacyProductName = "jov Rodovarerov";

// What the colorations writer stores of the profiles.
constexpr int32_t kStoreEveryProfile = 8;
constexpr int32_t kStoreNoProfile = 0;
constexpr int32_t kStoreMissingProfiles = 16;

} // namespace

void ProductNameText(NString& out)
{
    out = NString(std::string(kMark) + kProductName);
}

void LegacyProductNameText(NString& out)
{
    out = NString(std::string(kMark) + kLegacyProductName);
}

std::string AlertTitleText()
{
    NString name;
    ProductNameText(name);
    return WithoutEncodingMark(name.GetStdString());
}

std::string ProductPreferencesFileName()
{
    NString name;
    ProductNameText(name);
    return PluginPreferencesFileName(name.GetStdString());
}

std::string LegacyPreferencesFileName()
{
    NString name;
    LegacyProductNameText(name);
    return PluginPreferencesFileName(name.GetStdString());
}

bool IsAutoInstallProfiles()
{
    return ColorationsPrefs::ReadFlag(ColorationsKeys::kAutoInstallProfiles, false);
}

int32_t ProfileStorageFlags()
{
    // This preference is asked first and wins: with both set to Y the answer is 8, not 0.
    if (ColorationsPrefs::ReadFlag(ColorationsKeys::kEmbeddedProfiles, false))
        return kStoreEveryProfile;
    if (IsAutoInstallProfiles())
        return kStoreNoProfile;
    return kStoreMissingProfiles;
}

std::string GetIDataLayoutPath()
{
    try {
        // A missing value and a failed read both end as an empty string, but the failure is also
        // reported.
        return ColorationsPrefs::FindText(ColorationsKeys::kIDataLayoutPath).value_or(std::string());
    } catch (...) {
        tvrk::TellCurrentFailure("GetIDataLayoutPath");
        return {};
    }
}

std::string ColorationsText(int32_t number, SPPlugin* plugin)
{
    // A plug-in given by the caller takes precedence; with neither that nor a current object, null
    // goes on to GetPluginString.
    if (!plugin && ColorationsPlugin::Current())
        plugin = ColorationsPlugin::Current()->PluginRef();
    return GetPluginString(plugin, number, 1024);
}

std::string WebServiceErrorText(int32_t code, const std::string& serverMessage, const std::string& request)
{
    // Code 28 gives text 16945, " Err:28", a blank line and the request as
    // AddressWithoutCredentials returns it; serverMessage is ignored here.
    if (code != 0)
        return ColorationsText(code == kWebServiceTimeOut ? kWebServiceTimedOutText : kWebServiceFailedText) +
               " Err:" + std::to_string(code) + "\n\n" + AddressWithoutCredentials(request);
    return serverMessage;
}

void ShowWebServiceError(int32_t code, const std::string& serverMessage, const std::string& request,
                         wxWindow* window)
{
    const std::string text = WebServiceErrorText(code, serverMessage, request);
    if (!text.empty())
        ShowColorationsMessage(text, window);
}

void ShowColorationsMessage(const std::string& text, wxWindow* window)
{
    // The dialog manager keeps the title's address: it must outlive every alert.
    static const std::string title = AlertTitleText();
    sADMBasic.SetAlertTitle(title.c_str());
    sADMBasic.MessageAlert(MarkedText(text).c_str(), window);
}
