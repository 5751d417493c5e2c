#pragma once
// The error codes of the colour records: the negative results of the gradient
// conversions (and of the records that call them). Library and engine statuses are
// returned as they come and are not listed here.
#include <cstdint>

enum ColorRecordError : int32_t {
    kColorErrFormat = -100,            // no pixel format, or an answer in an unexpected format
    kColorErrNoDirectTransform = -104, // no direct transform for a whole-gradient conversion
    kColorErrNoProfileTransform = -105,
    kColorErrNoProfile = -106,       // no profile for the host conversion
    kColorErrNoCoreTransform = -108, // no direct transform in the conversion core
    kColorErrNoInkScheme = -200,
    kColorErrTooManyInks = -201,      // more inks (or engine channels) than a ramp can hold
    kColorErrEngineVersion = -300,    // unknown colour-engine configuration version
    kColorErrEngineNotCreated = -301, // engine or transform not created, or unusable
    kColorErrNoBaseConfig = -302,
    kColorErrNoExtraParams = -303,
    kColorErrNoConfiguration = -304,
    kColorErrNoVariables = -305,
    kColorErrNoHostCallback = -307
};
