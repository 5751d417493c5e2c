/*
 * Builds and plays the host events for saving, printing and setting print options. The save
 * variants differ in the format class and its options and share one routine for the rest. The two
 * print option routines fill a page and a map descriptor and pass them to a common "setd" event.
 * One file-wide value, the printer settings source, decides where the default printer's settings
 * bytes come from.
 */
#include "framework/host/docport/PSSaveCommands.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSEventBuilder.h"
#include "libs/utilities/Boundary.h"
#include "platform/print/DefaultPrinter.h"
#include "platform/psapi/PSCodes.h"

#include <limits>

namespace {

// Replaced through PSSetPrinterSettingsSource; while it is empty, DefaultPrinter is asked instead.
PSPrinterSettingsSource g_printerSettings;

SPErr SaveAs(PSEventBuilder& e, PSEventBuilder& format, DescriptorClassID cls, PSHandle alias)
{
    // format has to be filled before this call, as it goes into the event here and the event is
    // played next.
    e.Object(FourCC("As  "), cls, format).Alias(FourCC("In  "), alias).Boolean(FourCC("LwCs"), true);
    return e.Play(FourCC("save"), psapi::kDialogSilent);
}

// 'null' = the "printOptions" property of the target document, 'T   ' = the options.
SPErr SetPrintOptions(PSEventBuilder& e, PSEventBuilder& page, PSEventBuilder& map)
{
    // Both callers build e with the reference suite, which the reference added here needs.
    const DescriptorTypeID options = e.Id("printOptions");
    e.Reference(FourCC("null"), PSRefDocumentProperty(options));
    PSEventBuilder value = e.Nested();
    value.Object(FourCC("PgSt"), FourCC("PgSt"), page).Object(FourCC("PMps"), FourCC("PMps"), map);
    e.Object(FourCC("T   "), options, value);
    return e.Play(FourCC("setd"), psapi::kDialogDisplay);
}

} // namespace

SPErr PSSave(PSControl control, PSDescriptors descriptors)
{
    return PSEventBuilder(control, descriptors).Play(FourCC("save"), psapi::kDialogSilent, false);
}

SPErr PSSaveAsPSD(PSControl control, PSDescriptors descriptors, PSHandle alias)
{
    PSEventBuilder e(control, descriptors);
    PSEventBuilder format = e.Nested();
    format.Boolean(format.Id("maximizeCompatibility"), true);
    return SaveAs(e, format, FourCC("Pht3"), alias);
}

SPErr PSSaveAsPSB(PSControl control, PSDescriptors descriptors, PSHandle alias)
{
    PSEventBuilder e(control, descriptors);
    // No options for this class, yet the empty descriptor is still sent under 'As  '.
    PSEventBuilder format = e.Nested();
    return SaveAs(e, format, FourCC("Pht8"), alias);
}

SPErr PSSaveAsTIFF(PSControl control, PSDescriptors descriptors, PSHandle alias, bool macByteOrder, bool lzw)
{
    PSEventBuilder e(control, descriptors);
    PSEventBuilder format = e.Nested();
    format.Enumerated(FourCC("BytO"), FourCC("Pltf"), macByteOrder ? FourCC("Mcnt") : FourCC("IBMP"));
    // Without lzw the key is left out altogether rather than sent as false.
    if (lzw)
        format.Boolean(FourCC("LZWC"), true);
    return SaveAs(e, format, FourCC("TIFF"), alias);
}

SPErr PSPrint(PSControl control, PSDescriptors descriptors)
{
    PSEventBuilder e(control, descriptors);
    e.Enumerated(FourCC("Encd"), FourCC("Encd"), FourCC("Bnry"));
    return e.Play(FourCC("Prnt"), psapi::kDialogDontDisplay);
}

SPErr PSSetPrintResolution(PSControl control, PSDescriptors descriptors, PSReferences references,
                           float resolution)
{
    PSEventBuilder e(control, descriptors, references);
    PSEventBuilder page = e.Nested();
    page.UnitFloat(FourCC("Rslt"), psapi::kUnitPixels, resolution);
    // Stays empty: only the resolution is set here, whereas PSSetPrintOptions fills the map too.
    PSEventBuilder map = e.Nested();
    return SetPrintOptions(e, page, map);
}

SPErr PSSetPrintOptions(float resolution)
{
    return tvrk::AtBoundary("PSSetPrintOptions", -1, [&]() -> SPErr {
        PSEventBuilder e(&RequireActionControlSuite(), &RequireDescriptorSuite(), &RequireReferenceSuite());
        PSEventBuilder page = e.Nested();
        page.UnitFloat(FourCC("Rslt"), psapi::kUnitPixels, resolution)
            .Enumerated(FourCC("PgPs"), FourCC("PgPs"), FourCC("PgPC"))
            .UnitFloat(FourCC("Scl "), psapi::kUnitPercent, 100.0);
        PSEventBuilder map = e.Nested();
        map.Boolean(FourCC("PstS"), true).Enumerated(FourCC("Inte"), FourCC("Inte"), FourCC("Clrm"));
        // The first builder error is returned before the printer is asked and before any event is
        // played.
        for (const PSEventBuilder* b : {&e, &page, &map})
            if (b->Result())
                return b->Result();
        std::vector<uint8_t> settings;
        // Data takes an int32_t length, so more than 2147483647 bytes cannot be passed. In that
        // case, or without settings, no event is played: the resolution is not sent either,
        // although the result is 0.
        if (!PSGetDefaultPrinterMode(settings) ||
            settings.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            return psapi::kNoErr;
        // Exactly the settings record's bytes, whatever else the source keeps around it.
        map.Data(FourCC("SstI"), settings.data(), static_cast<int32_t>(settings.size()));
        return SetPrintOptions(e, page, map);
    });
}

void PSSetPrinterSettingsSource(PSPrinterSettingsSource source)
{
    g_printerSettings = std::move(source);
}

bool PSGetDefaultPrinterMode(std::vector<uint8_t>& settings)
{
    settings.clear();
    // An installed source replaces the default completely: if it returns false, DefaultPrinter is
    // not tried.
    if (g_printerSettings)
        return g_printerSettings(settings);
    return tvrk::print::DefaultPrinter::ReadSettings(settings);
}
