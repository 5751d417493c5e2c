#pragma once
// Saving the active document (in place, as PSD, PSB or TIFF), printing it and setting
// its print options. Save targets are alias handles the caller keeps. Results as
// PSDocumentCommands.h.

#include "framework/host/docport/PSDocumentCommands.h"

#include <cstdint>
#include <functional>
#include <vector>

SPErr PSSave(PSControl control, PSDescriptors descriptors);
SPErr PSSaveAsPSD(PSControl control, PSDescriptors descriptors, PSHandle alias);
SPErr PSSaveAsPSB(PSControl control, PSDescriptors descriptors, PSHandle alias);
// 'BytO' 'Mcnt' with macByteOrder, else 'IBMP'; 'LZWC' only with lzw.
SPErr PSSaveAsTIFF(PSControl control, PSDescriptors descriptors, PSHandle alias, bool macByteOrder, bool lzw);
SPErr PSPrint(PSControl control, PSDescriptors descriptors);
// The print resolution alone, played with the host's dialog.
SPErr PSSetPrintResolution(PSControl control, PSDescriptors descriptors, PSReferences references,
                           float resolution);
// The full print options with the default printer's settings, played with the host's
// dialog: 0 with nothing played when there is no default printer; -1 when something
// was raised on the way.
SPErr PSSetPrintOptions(float resolution);

// Where the default printer's settings come from. Linux has no print spooler: without
// an installed source they are the host's printer's (the bytes of the file named by
// TVRK_PRINTER_SETTINGS, none when it is unset); an installed source wins (tests
// install one). A source answers false when there is no default printer.
using PSPrinterSettingsSource = std::function<bool(std::vector<uint8_t>& settings)>;
void PSSetPrinterSettingsSource(PSPrinterSettingsSource source);
// The default printer's settings record: false when there is none.
bool PSGetDefaultPrinterMode(std::vector<uint8_t>& settings);
