/*
 * jovCMM: the colour-management library of the suite, over LittleCMS 2.
 *
 * One copy of this library serves every plug-in of a host process: the working
 * profiles, the catalogue of installed profiles, the profile cache and the
 * transform caches are process-wide and guarded for use from several threads.
 *
 * Conventions
 * - Profiles, transforms and transform caches are opaque, reference-counted handles.
 *   Every profile handle returned by a load function, jovCMM_RetainProfile or
 *   jovCMM_GetWorkingProfile, and every transform returned by a create function,
 *   jovCMM_RetainTransform or jovCMM_DuplicateTransform, belongs to the caller, who
 *   closes it exactly once (jovCMM_CloseProfile, jovCMM_CloseTransform). The close
 *   functions drop one reference and set the caller's variable to null. Handles
 *   passed in are never adopted: the library takes its own reference when it keeps one.
 *   jovCMM_GetProfileFromCache and the handle given to an enumeration callback are
 *   borrowed (see there).
 * - Nothing throws across this interface. Failures give a null handle or a non-zero
 *   status (jovCMMStatus) and leave every output untouched.
 * - Texts passed in are UTF-8 when they begin with the byte-order mark EF BB BF (the
 *   mark is dropped), otherwise text in the system code page, which is UTF-8 on Linux.
 *   Texts handed out are UTF-8 without a mark, zero-terminated.
 *
 * Colour-space (profile class) codes, information item 1: enum jovCMMColorSpace
 *   below (0 RGB, 3 read as RGB too, 1 grey, 2 Lab, 4 CMYK, 5 to 8 five to eight
 *   channels, 9 HSB, 10 HSL, 11 XYZ, 12 LCh, 13 to 16 nine to twelve channels).
 *
 * Pixel formats. One pixel is the components of its space, interleaved; "float"
 * is a 32-bit float, "8" an unsigned byte, "16" an unsigned 16-bit word in host
 * byte order. CMYK and n-channel values are ink amounts (0 = no ink) unless said.
 *
 *   code         space   sample  encoding
 *   1, 2, 3      grey    f/8/16  0..1 / 0..255 / 0..65535, full value = white
 *   4, 5, 6      -       -       reserved (rejected)
 *   7, 8, 9      RGB     f/8/16  0..1 / 0..255 / 0..65535
 *   10, 11, 12   CMYK    f/8/16  ink 0..1 / 0..255 / 0..65535
 *   13..24       NCHA5..NCHA8: per space float, 8, 16 (13,14,15 five channels;
 *                16,17,18 six; 19,20,21 seven; 22,23,24 eight), ink as CMYK
 *   25           Lab     float   L 0..100, a and b in their own units
 *   26           Lab     8       L * 255 / 100, a + 128, b + 128
 *   27           Lab     16      L * 65535 / 100, (a + 128) * 257 (a = 0 is 32896)
 *   28           Lab     8 x 4   packed Lab of vips images (LABQ): byte 0 = L high
 *                                8 bits, bytes 1, 2 = a, b high 8 bits (signed),
 *                                byte 3 = L low 2 bits, a low 3 bits, b low 3 bits;
 *                                L in 1023ths of 100, a and b in eighths
 *   29           Lab     16      host scale: L * 32768 / 100, a * 128 + 16384
 *   30, 31, 32   HSB     f/8/16  hue, saturation, brightness, each 0..1 of full
 *   33, 34, 35   HSL     f/8/16  hue, saturation, lightness, each 0..1 of full
 *   36           LCh     float   L 0..100, C 0..100 and beyond, h in degrees
 *   37           LCh     8       L * 2.55, C * 2.55, h * 255 / 360
 *   38           XYZ     float   Y = 100 for the reference white
 *   39           RGB     16      host scale 0..32768
 *   40           CMYK    16      host scale: ink 0..32768 (jovCMM_ConvertColors);
 *                                jovCMM_ConvertPS writes and reads the host's stored
 *                                form 32768 - ink
 *   41           Lab     16      host scale, as 29
 *   42           CMYK    8       host stored form 255 - ink
 *   43..54       NCHA9..NCHA12: per space float, 8, 16 (43,44,45 nine channels;
 *                46,47,48 ten; 49,50,51 eleven; 52,53,54 twelve), ink as CMYK
 *
 * Values are rounded half up and clamped to the range of the destination encoding.
 *
 * Search values (jovCMM_LoadProfileFromName, ...FileName, ...Checksum) and
 * enumeration filters: a value whose bits 8 to 23 and bit 31 are all zero carries
 *   bits 24..30  device classes: 0x01000000 input, 0x02000000 display,
 *                0x04000000 output, 0x08000000 device link, 0x10000000 colour
 *                space, 0x20000000 abstract, 0x40000000 named colour
 *   bits 0..7    colour spaces: 0x01 grey, 0x02 XYZ, 0x08 two to fifteen channels,
 *                0x10 RGB, 0x20 other three-channel spaces (CMY, HSV, HLS, YCbCr,
 *                Luv, Yxy), 0x40 Lab, 0x80 CMYK (0x04 is not used)
 * and a profile passes when its class bit is among the class bits (none set: any
 * class) and its space bit among the space bits (none set: any space). Any other
 * value (such as 0x00070D01 or 0x80FFFFF1) selects every profile. Built-in
 * profiles answer to their names whatever the search value.
 *
 * Transform flags: 1 black-point compensation; 0x20 draft, 0x40 normal, 0x80 best
 * quality; 0x100 gamut check against the last profile of the chain (out-of-gamut
 * pixels take the gamut colour given to jovCMM_ConvertColors). The bits 2 (paper
 * white), 4 (black ink) and 0x10 carry no meaning of their own here: callers express
 * them through the chain and its intents. Other bits are ignored.
 * Rendering intents: 0 perceptual, 1 saturation, 2 relative colorimetric,
 * 3 absolute colorimetric, 4 absolute colorimetric (matching); other values relative.
 */
#ifndef JOVCMM_H
#define JOVCMM_H

#include <stdint.h>

#if defined(JOVCMM_BUILDING)
#define JOVCMM_API __attribute__((visibility("default")))
#else
#define JOVCMM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct jovCMMProfileRec* jovCMMProfile;
typedef struct jovCMMTransformRec* jovCMMTransform;
typedef struct jovCMMTransformCacheRec* jovCMMTransformCache;

/* Status codes. */
enum jovCMMStatus {
    kJovCMMNoErr = 0,
    kJovCMMErr = -1,            /* failure: not found, unreadable, bad handle */
    kJovCMMBufferTooSmall = -4, /* the answer does not fit the caller's buffer */
    kJovCMMNullArgument = -5,   /* a required pointer is null */
    kJovCMMIOErr = -36,         /* a file could not be written */
    kJovCMMFolderErr = -43,     /* the folder asked for does not exist or is not set */
    kJovCMMParamErr = -50,      /* bad format, count, item, kind, or a format that
                                   does not match the transform */
    kJovCMMMemErr = -108,       /* out of memory */
    kJovCMMException = -109     /* an unexpected internal error was caught */
};

/* Pixel formats (the table above). */
enum jovCMMPixelFormat {
    kJovCMMFormatGreyFloat = 1,
    kJovCMMFormatGrey8 = 2,
    kJovCMMFormatGrey16 = 3,
    kJovCMMFormatRGBFloat = 7,
    kJovCMMFormatRGB8 = 8,
    kJovCMMFormatRGB16 = 9,
    kJovCMMFormatCMYKFloat = 10,
    kJovCMMFormatCMYK8 = 11,
    kJovCMMFormatCMYK16 = 12,
    kJovCMMFormatNChannelFirst = 13, /* five channels float; then 8, 16, six channels... */
    kJovCMMFormatNChannelLast = 24,  /* eight channels 16 */
    kJovCMMFormatLabFloat = 25,
    kJovCMMFormatLab8 = 26,
    kJovCMMFormatLab16 = 27,
    kJovCMMFormatLabPacked = 28,
    kJovCMMFormatHostLab16 = 29,
    kJovCMMFormatHSBFloat = 30,
    kJovCMMFormatHSB8 = 31,
    kJovCMMFormatHSB16 = 32,
    kJovCMMFormatHSLFloat = 33,
    kJovCMMFormatHSL8 = 34,
    kJovCMMFormatHSL16 = 35,
    kJovCMMFormatLChFloat = 36,
    kJovCMMFormatLCh8 = 37,
    kJovCMMFormatXYZFloat = 38,
    kJovCMMFormatHostRGB16 = 39,
    kJovCMMFormatHostCMYK16 = 40,
    kJovCMMFormatHostLab16Also = 41,
    kJovCMMFormatHostCMYK8 = 42,
    kJovCMMFormatNChannelWideFirst = 43, /* nine channels float; then 8, 16, ten channels... */
    kJovCMMFormatNChannelWideLast = 54   /* twelve channels 16 */
};

/* Colour-space (profile class) codes: information item 1, and the space of
   jovCMM_GetWorkingProfile and jovCMM_SetWorkingProfile. */
enum jovCMMColorSpace {
    kJovCMMSpaceRGB = 0,
    kJovCMMSpaceGrey = 1,
    kJovCMMSpaceLab = 2,
    kJovCMMSpaceCMY = 3, /* a CMY profile; where a space is asked for, read as RGB */
    kJovCMMSpaceCMYK = 4,
    kJovCMMSpaceNChannelFirst = 5, /* five channels; 6, 7, 8: six to eight */
    kJovCMMSpaceNChannelLast = 8,
    kJovCMMSpaceHSB = 9,
    kJovCMMSpaceHSL = 10,
    kJovCMMSpaceXYZ = 11,
    kJovCMMSpaceLCh = 12,
    kJovCMMSpaceNChannelWideFirst = 13, /* nine channels; 14, 15, 16: ten to twelve */
    kJovCMMSpaceNChannelWideLast = 16
};

/* Information items of jovCMM_GetProfileInformation (buffer size needed). */
enum jovCMMInfoItem {
    kJovCMMInfoSpace = 1,       /* int32 colour-space code (4) */
    kJovCMMInfoDataSize = 2,    /* uint32 size of the ICC bytes (4) */
    kJovCMMInfoDataPointer = 3, /* const void* to the ICC bytes, owned by the handle (8) */
    kJovCMMInfoXYZWhite = 6,    /* 3 floats: media white on the scale of format 38 (12) */
    kJovCMMInfoMediaWhite = 7,  /* 3 floats: media white point, Y = 1 (12) */
    kJovCMMInfoDescription = 8, /* UTF-8 description, cut to fit the buffer (>= 1) */
    kJovCMMInfoClass = 9,       /* uint32 device-class bit of 0x7F000000 (4) */
    kJovCMMInfoPath = 10        /* UTF-8 file path, built-in alias or the name given
                                   with the bytes; kJovCMMErr when it has none (the text
                                   and its zero must fit) */
};

/* Kinds of jovCMM_GetSystemProfilesFolder. */
enum jovCMMFolderKind {
    kJovCMMFolderInstall = 0,     /* where profiles are installed: the environment folder
                                     when set, else the user's folder */
    kJovCMMFolderEnvironment = 1, /* $TVRK_ICC_PATH */
    kJovCMMFolderUser = 2,        /* $XDG_DATA_HOME/color/icc (~/.local/share/color/icc) */
    kJovCMMFolderSystem = 3       /* /usr/share/color/icc */
};

/* Profiles.
 * LoadProfileFromFile: an ICC file, or a built-in alias ("@sRGB", "@GRAY", "@CIELAB",
 *   "@XYZ", "@ProPhotoRGB", "@EuroscaleCoated"). Item 10 gives the absolute path.
 * LoadProfileFromName: built-in aliases, generic names ("Generic sRGB Profile", "Generic
 *   CMYK Profile", "Generic Lab Profile", "Generic Gray Profile") and the built-ins'
 *   descriptions, then the description of an installed profile, then "Euroscale Coated
 *   v2" as the built-in CMYK stand-in; names compare without regard to case.
 * LoadProfileFromFileName: an installed profile by the last component of its path
 *   (exact or without regard to case), or a built-in by its alias.
 * LoadProfileFromBuffer(WithName): a copy of the caller's bytes; the name becomes item 10.
 * LoadProfileFromChecksum: a built-in or installed profile of that checksum (the search
 *   value filters installed ones); null when not installed.
 * LoadStandardProfile: 0 Lab, 1 XYZ, 2 sRGB, 3 grey, 4 ProPhoto RGB, 5 the CMYK stand-in.
 * LoadMonitorProfile: the profile named by $TVRK_MONITOR_PROFILE (a path or an alias),
 *   or null when it is not set.
 * GetProfileFromCache: a borrowed handle of the profile with that checksum among the
 *   64 most recently opened distinct profiles (or installed ones, which it opens); valid
 *   while the cache holds it: retain it to keep it. Null when unknown.
 * Installed profiles are those of the profile folders (jovCMMFolderKind: the environment
 *   folder, the user's folder, the system folder, searched in that order and below), as
 *   scanned when first needed and again whenever a search misses, or as a profile-list
 *   file names them. */
JOVCMM_API jovCMMProfile jovCMM_LoadProfileFromFile(const char* path);
JOVCMM_API jovCMMProfile jovCMM_LoadProfileFromName(const char* name, uint32_t search);
JOVCMM_API jovCMMProfile jovCMM_LoadProfileFromFileName(const char* fileName, uint32_t search);
JOVCMM_API jovCMMProfile jovCMM_LoadProfileFromBuffer(const void* data, uint32_t size);
JOVCMM_API jovCMMProfile jovCMM_LoadProfileFromBufferWithName(const void* data, uint32_t size,
                                                              const char* name);
JOVCMM_API jovCMMProfile jovCMM_LoadProfileFromChecksum(uint32_t checksum, uint32_t search);
JOVCMM_API jovCMMProfile jovCMM_LoadStandardProfile(int index);
JOVCMM_API jovCMMProfile jovCMM_LoadMonitorProfile(void);
JOVCMM_API jovCMMProfile jovCMM_GetProfileFromCache(uint32_t checksum);
JOVCMM_API jovCMMProfile jovCMM_RetainProfile(jovCMMProfile profile);
JOVCMM_API int jovCMM_CloseProfile(jovCMMProfile* profile);

/* An information item (jovCMMInfoItem) into the buffer; a status. */
JOVCMM_API int jovCMM_GetProfileInformation(jovCMMProfile profile, int item, void* buffer, uint32_t size);
/* 0 when both hold the same profile (equal checksums) or both are null, else 1. */
JOVCMM_API int jovCMM_CompareProfiles(jovCMMProfile a, jovCMMProfile b);
/* CRC-32 of the ICC bytes with the header's flags, rendering intent and profile ID
 * taken as zero (the fields the ICC profile-ID rule leaves out); 0 for a bad handle. */
JOVCMM_API uint32_t jovCMM_ChecksumProfile(jovCMMProfile profile);
/* The LoadStandardProfile index of a profile equal to a built-in, else -1. */
JOVCMM_API int jovCMM_GetStandardProfileIndex(jovCMMProfile profile);

/* Working profiles, defaults, folders, catalogue.
 * GetWorkingProfile: a new reference to the working profile of a colour-space code (3 is
 *   RGB's); defaults "@sRGB" (0), "@GRAY" (1), "@CIELAB" (2), "@EuroscaleCoated" (4),
 *   "@XYZ" (11); null for the codes without one.
 * SetWorkingProfile: the library keeps its own reference (the caller closes its own); the
 *   profile must be of that space; null restores the default. Shared by the whole process.
 * DefaultColorSettings: intent 0 (perceptual) into an output-class profile that has a
 *   perceptual table, else 2 (relative colorimetric); flags 1 (black-point compensation)
 *   when neither profile is a Lab, XYZ, abstract or link profile, else 0. The source may
 *   be null.
 * GetSystemProfilesFolder: the folder of a jovCMMFolderKind (it need not exist yet);
 *   kJovCMMFolderErr when its setting is missing.
 * EnumerateProfiles: every readable profile below the folder (null: every profile folder)
 *   that passes the filter, in path order; the handle is the library's and valid during
 *   the call only; a non-zero answer of the callback stops the walk.
 * LoadProfileListFromFile: replaces the catalogue of installed profiles with the file's
 *   entries; a missing or broken file gives kJovCMMErr and leaves the catalogue as it was.
 * SaveProfileListToFile: writes the catalogue (the folders scanned afresh), creating the
 *   parent folder when missing; the file is replaced only by a complete write. */
JOVCMM_API jovCMMProfile jovCMM_GetWorkingProfile(int space);
JOVCMM_API int jovCMM_SetWorkingProfile(int space, jovCMMProfile profile);
JOVCMM_API int jovCMM_DefaultColorSettings(jovCMMProfile source, jovCMMProfile destination, int* intent,
                                           int* flags);
JOVCMM_API int jovCMM_GetSystemProfilesFolder(char* buffer, uint32_t size, int kind, int reserved);

typedef int (*jovCMMEnumerateProc)(jovCMMProfile profile, const char* path, void* userData);
JOVCMM_API int jovCMM_EnumerateProfiles(const char* folder, uint32_t filter, jovCMMEnumerateProc proc,
                                        void* userData);
JOVCMM_API int jovCMM_LoadProfileListFromFile(const char* path);
JOVCMM_API int jovCMM_SaveProfileListToFile(const char* path);

/* Transforms and transform caches.
 * CreateLRUTransformCache: a cache of the capacity most recently used transforms; each
 *   cached transform holds one reference of the cache, and a create function given the
 *   cache hands out the cached transform of equal arguments (with a new reference).
 * CreateDirectColorTrans: a transform between any two device spaces (grey, RGB, CMYK, HSB,
 *   HSL: naive formulas meeting in RGB) and colorimetric spaces (Lab, LCh, XYZ with D50),
 *   the two groups joined through the built-in sRGB profile; n-channel formats only change
 *   encoding.
 * CreateProfileColorTrans(2/Ex): through count profiles (source first) with count - 1
 *   intents, one per link; a device profile inside the chain is converted into and out of
 *   (a proof). Formats given to jovCMM_ConvertColors must be of the first and last
 *   profiles' spaces. option, depth and the double are kept in the identity of the
 *   transform but change nothing else. Null when a profile is bad or the chain cannot be
 *   linked.
 * DuplicateTransform: a new handle with its own reference count that converts the same.
 * ChecksumTransform: CRC-32 of what the transform was made from (equal arguments, equal
 *   checksums). */
JOVCMM_API jovCMMTransformCache jovCMM_CreateLRUTransformCache(int capacity);
JOVCMM_API int jovCMM_DeleteLRUTransformCache(jovCMMTransformCache* cache);

JOVCMM_API jovCMMTransform jovCMM_CreateDirectColorTrans(jovCMMTransformCache cache);
JOVCMM_API jovCMMTransform jovCMM_CreateProfileColorTrans(const jovCMMProfile* profiles, const int* intents,
                                                          int count, int flags, int option,
                                                          jovCMMTransformCache cache);
JOVCMM_API jovCMMTransform jovCMM_CreateProfileColorTransEx(const jovCMMProfile* profiles, const int* intents,
                                                            int count, int flags, double reserved,
                                                            int option);
JOVCMM_API jovCMMTransform jovCMM_CreateProfileColorTrans2(const jovCMMProfile* profiles, const int* intents,
                                                           int count, int flags, double reserved, int option,
                                                           int depth, jovCMMTransformCache cache);
JOVCMM_API jovCMMTransform jovCMM_RetainTransform(jovCMMTransform transform, jovCMMTransformCache cache);
JOVCMM_API jovCMMTransform jovCMM_DuplicateTransform(jovCMMTransform transform);
JOVCMM_API int jovCMM_CloseTransform(jovCMMTransform* transform, jovCMMTransformCache cache);
JOVCMM_API uint32_t jovCMM_ChecksumTransform(jovCMMTransform transform);

/* Conversions. Source and destination may be the same buffer.
 * ConvertColors: count pixels; gamutColor: four bytes for the output channels of pixels
 *   outside the last profile's gamut, used by transforms made with flag 0x100, else
 *   ignored (may be null).
 * ConvertLab2Lab: between the Lab encodings 25 to 29 and 41.
 * ConvertPS: a direct conversion that writes and reads format 40 in the host's stored
 *   form (32768 - ink); 39, 41 and 42 are the host's forms already.
 * ChromaticAdaptation: Bradford adaptation of count XYZ triples from one white to another
 *   (the whites on the scale of the values). */
JOVCMM_API int jovCMM_ConvertColors(jovCMMTransform transform, const void* source, int sourceFormat,
                                    void* destination, int destinationFormat, int count,
                                    const void* gamutColor);
JOVCMM_API int jovCMM_ConvertLab2Lab(const void* source, int sourceFormat, void* destination,
                                     int destinationFormat, int count);
JOVCMM_API int jovCMM_ConvertPS(const void* source, int sourceFormat, void* destination,
                                int destinationFormat, int count);
JOVCMM_API int jovCMM_ChromaticAdaptation(const float* xyz, const float* sourceWhite, float* destination,
                                          const float* destinationWhite, int count);

#ifdef __cplusplus
}
#endif

#endif
