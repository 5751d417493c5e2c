/*
 * Copies the automatic-separation settings between the list's options and the dialog's record,
 * field by field and without checking ranges; the palette's colour count travels only towards the
 * dialog.
 */
#include "plugins/kalidor/AutomaticSeparationParams.h"

AutomaticSeparationParams ParamsFromOptions(const AutoSeparationOptions& options, int32_t colorCount)
{
    AutomaticSeparationParams p;
    p.mode = options.mode;
    p.intensities = options.intensities;
    p.overprint = options.overprint;
    p.reserved = options.reserved;
    p.separateWhite = options.separateWhite;
    p.tolerance = options.tolerance;
    p.colorCount = colorCount;
    return p;
}

// Writes into the caller's existing options, so a field not named here keeps its value.
void OptionsFromParams(const AutomaticSeparationParams& params, AutoSeparationOptions& options)
{
    options.mode = params.mode;
    options.intensities = params.intensities;
    options.overprint = params.overprint;
    options.reserved = params.reserved;
    options.separateWhite = params.separateWhite;
    options.tolerance = params.tolerance;
}
