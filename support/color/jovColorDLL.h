/* jovColorDLL: the colour model of the plug-ins for programs outside them. Plain C,
   C linkage, prefix jovColor_.

   Handles are opaque pointers. A handle returned by a create, load or copying get
   function belongs to the caller, who frees it with the matching delete function;
   a delete function takes the handle's address, destroys a non-null object and sets
   the handle to null. Handles from the ...Addr functions stay owned by their
   container, are valid until it changes or is deleted, and are never deleted. The
   append functions store a copy. The library keeps one process-wide list of ink
   schemes (callers only get copies) and one error-handler slot; it starts no
   threads, and a handle is used by one thread at a time.

   Codes: 0 success, -1 failure, -4 destination too small for a text (nothing
   written), -5 a null handle or argument, -108 a save destination too small, -109
   the ink-scheme folder loader without a folder, -307 substitution without a
   callback, -999 an unexpected error; other negative values are raised inside the
   colour records and passed through by the functions that say so.

   Text getters take a destination and a pointer to its size: a null destination
   stores the length plus one in *size and answers 0; a size not larger than the
   length answers -4; otherwise the text and a NUL are copied, *size becomes the
   length plus one, 0. A null size pointer answers -5.

   Encodings: texts passed in are read by their byte-order mark: after EF BB BF
   UTF-8, after FF FE UTF-16LE (a NUL-terminated text up to a 16-bit NUL), otherwise
   the system code page, which on this system is UTF-8. Returned texts are in the
   system code page: bytes that are not UTF-8 come back as "?". */
#ifndef JOVCOLORDLL_H
#define JOVCOLORDLL_H

#include <stdint.h>

#define JOVCOLOR_API __attribute__((visibility("default")))

#ifdef __cplusplus
class NErrorHandler;
class NColorations;
class NColoration;
class NColorationItem;
class NInkScheme;
class NInformation;
class NColorationFilter;
struct jovCMMProfileRec;
extern "C" {
#else
typedef struct NErrorHandler NErrorHandler;
typedef struct NColorations NColorations;
typedef struct NColoration NColoration;
typedef struct NColorationItem NColorationItem;
typedef struct NInkScheme NInkScheme;
typedef struct NInformation NInformation;
typedef struct NColorationFilter NColorationFilter;
struct jovCMMProfileRec;
#endif

/* A profile handle of the colour-management library jovCMM. */
typedef struct jovCMMProfileRec* jovColorProfile;

/* The inks of an ink scheme, 2372 bytes, filled by jovColor_GetInkSchemeInformation.
   Integers in the machine's order. Names are NUL-terminated UTF-8, cut at a character
   boundary to 3 and 63 bytes; rgb holds up to four components, the rest 0;
   chromuxPosition is 255 for an ink without one. */
typedef struct InkSchemeInfo
{
    int16_t inkCount;
    int16_t space;
    uint8_t id[32];
    char shortName[32][4];
    char longName[32][64];
    uint8_t rgb[32][4];
    uint8_t chromuxPosition[32];
} InkSchemeInfo;

/* An image described by the caller (kind 2). Sample k of the pixel at row r, column c
   lies at data + r * bytesPerRow + c * bytesPerPixel + k * bytesPerSample. */
typedef struct jovColor_ImageRect
{
    int32_t kind;
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    uint16_t bitsPerSample;
    uint16_t samplesPerPixel;
    int32_t bytesPerPixel;
    int32_t bytesPerRow;
    int32_t bytesPerSample;
    int32_t padding;
    void* data;
    int16_t space;
    void* profile;
} jovColor_ImageRect;
#ifndef __cplusplus
typedef jovColor_ImageRect TImageRect;
#endif

/* Return a value greater than 0 and a malloc'ed NUL-terminated path in *newPath to
   have that file tried; the library frees *newPath whenever it is not null. */
typedef int (*ProfileResolveCallback)(const char* path, const char* samePath, char** newPath,
                                      uint64_t userValue);

/* The caller's hand in a colour substitution. components (in/out) is null for the
   call about the coloration's profile; level is the stop's level (0 for that call);
   colorType (in/out) the pixel format of the colour; profileText (in/out, profileSize
   512) the profile's text, or the path of a profile file to use instead; colorName
   (in/out, nameSize 256, UTF-8) the item's library colour name, null for the profile
   call; flags one word per run, starting at 0. Answer 0 to take the buffers, a
   positive value to keep the colour or profile, a negative value to stop the run with
   that value. */
typedef int (*ColorSubstitutionCallback)(float* components, unsigned level, int* colorType, char* profileText,
                                         int profileSize, char* colorName, int nameSize, int* flags,
                                         uint64_t userValue);

/* The channels of a document as jovColor_UpdateColoration counts them: only the set
   bits of the two masks count. */
typedef struct DocumentChannelInfo
{
    uint8_t reserved0[8];
    uint64_t compositeMask;
    uint8_t reserved1[32];
    uint64_t additionalMask;
} DocumentChannelInfo;

/* ---- error handler -------------------------------------------------------- */
/* Installs the receiver of the errors the colour records report; a null handler is
   refused and the installed one stays. The handler stays the caller's. */
JOVCOLOR_API void jovColor_SetErrorHandler(NErrorHandler* handler);

/* ---- ink schemes ---------------------------------------------------------- */
/* Empties the list, then loads every "xml" file (any case) of the folder and its
   subfolders holding a "PrintScheme" document. 0; -1 when the walk failed (schemes
   loaded before stay); -109 for a null folder. A folder reached twice through a link
   is walked once. */
JOVCOLOR_API int jovColor_LoadInkSchemeFolder(const char* folder, int reserved);
/* A new scheme from XML text (at most 64 MiB); null when it is not XML. */
JOVCOLOR_API NInkScheme* jovColor_LoadInkSchemeFromStream(const void* text, unsigned length, int reserved);
/* A copy of the first listed scheme whose "Name" is name without regard to case. */
JOVCOLOR_API NInkScheme* jovColor_GetInkSchemeByName(const char* name);
/* selector 13 and size sizeof(InkSchemeInfo), else -1 and the record is untouched;
   -5 for a null scheme or record. At most 32 inks; extra "RGB" parts are ignored; an
   "RGB" part that is not an integer, or an ink without "RGB", gives -1 (the inks
   filled before stay). */
JOVCOLOR_API int jovColor_GetInkSchemeInformation(NInkScheme* scheme, int selector, InkSchemeInfo* info,
                                                  int size);
JOVCOLOR_API void jovColor_DeleteInkScheme(NInkScheme** scheme);

/* ---- colorations ---------------------------------------------------------- */
JOVCOLOR_API NColoration* jovColor_CreateColoration(const char* name, int recordOption);
/* A new coloration built with recordOption, filled from a binary coloration record
   when record is not null and recordGiven is not 0, then from a binary coloration
   extension record when extRecord is not null and extGiven is not 0 (read with the
   option value 0; callback and userValue are not used). A given value above 1 is the
   number of bytes the block holds, and no byte past them is read; 1 (or another
   non-zero value) leaves the block's own lengths to bound it, up to 64 MiB. Null, the
   coloration deleted, when a reader fails. */
JOVCOLOR_API NColoration* jovColor_LoadColorationFromStream(const void* record, int recordGiven,
                                                            const void* extRecord, int extGiven,
                                                            ProfileResolveCallback callback,
                                                            uint64_t userValue, int recordOption);
/* The same, the extension read with callback (profiles of channels not found by name)
   and recordOption. */
JOVCOLOR_API NColoration* jovColor_LoadColorationFromRsrc(const void* record, int recordGiven,
                                                          const void* extRecord, int extGiven,
                                                          ProfileResolveCallback callback, uint64_t userValue,
                                                          int recordOption);
/* CRC-32 of a coloration or a coloration item (the same function under two names);
   0 for a null handle. */
JOVCOLOR_API unsigned jovColor_ChecksumColoration(NColoration* coloration);
JOVCOLOR_API unsigned jovColor_ChecksumColorationItem(NColorationItem* item);
/* Selectors: 0 items (exactly 4 bytes), 1 profile space (4), 4 "Name" (-4 when it
   does not fit), 5, 6, 7, 17 profile information items 2, 3, 8, 10 (4, 8, at least
   256, at least 256), 12 the ink setting's name (at least 256; -4 when it does not
   fit), 14, 15, 16 items counted by mode 1, 2, 3 (4). -1 for other selectors and
   sizes; -5 for a null coloration. */
JOVCOLOR_API int jovColor_GetColorationInformation(NColoration* coloration, int selector, void* destination,
                                                   unsigned size);
/* key: "Coloration", "IData", "ProfileInfo", "ProofingInfo", "InkSettings", "Curve"
   (any case) or the name of a child element of the coloration. Written indented,
   with the XML declaration. -1 for a null coloration or an unknown child. */
JOVCOLOR_API int jovColor_GetColorationXMLObject(NColoration* coloration, void* parent, const char* key,
                                                 char* destination, unsigned* size);
JOVCOLOR_API int jovColor_SetColorationXMLObject(NColoration* coloration, const char* key, const char* text,
                                                 unsigned length);
/* The information block's element name, else "__USR_CLR_" name. */
JOVCOLOR_API int jovColor_GetColorationIData(NColoration* coloration, const char* name, char* destination,
                                             unsigned* size);
JOVCOLOR_API int jovColor_SetColorationIData(NColoration* coloration, const char* name, const char* value,
                                             unsigned length);
JOVCOLOR_API NColorationItem* jovColor_GetColorationItem(NColoration* coloration, unsigned index);
JOVCOLOR_API NColorationItem* jovColor_GetColorationItemAddr(NColoration* coloration, unsigned index);
JOVCOLOR_API int jovColor_AppendColorationItem(NColoration* coloration, NColorationItem** item);
/* Every item takes a reference to profile (none for null); always 0. */
JOVCOLOR_API int jovColor_SetMonitorProfile(NColoration* coloration, jovColorProfile profile);
/* The coloration's "ProfileInfo" record made from the open profile. */
JOVCOLOR_API int jovColor_ColorationColorProfile(NColoration* coloration, jovColorProfile profile,
                                                 int recordOption);
/* Asks callback about the coloration's profile, then about every stop of every item's
   ramp (brought to 256 levels). 0; -1 for a null coloration or an error; -307 no
   callback; -106 no profile; -100 a space or an answered colour type without a pixel
   format; the profile library's code; a negative answer of the callback. Items done
   before a stop keep their new colours. */
JOVCOLOR_API int jovColor_ColorationColorSubstitution(NColoration* coloration,
                                                      ColorSubstitutionCallback callback, uint64_t userValue);
JOVCOLOR_API void jovColor_DeleteColoration(NColoration** coloration);
JOVCOLOR_API void jovColor_DeleteColorationItem(NColorationItem** item);

/* ---- filters and profile resolution --------------------------------------- */
JOVCOLOR_API NColorationFilter* jovColor_CreateFilter(void);
JOVCOLOR_API NColorationFilter* jovColor_CloneFilter(NColorationFilter* filter);
/* Shares the source's channel filters: the source must outlive the child and must
   not be prepared again while the child runs. */
JOVCOLOR_API NColorationFilter* jovColor_CloneFilterAsChild(NColorationFilter* filter);
/* Output types 1 and 3 (RGB, Lab), 4 (CMYK), 9 (one channel per ink of inkScheme),
   10 to 13 (5 to 8 channels). phases: 1 colour transforms, 2 colour engine, 4 ink
   channel filters (2 and 4 only for type 9). 0, a phase's code, -200 for type 9
   without a scheme, -5 for a null filter or coloration, -999 otherwise. */
JOVCOLOR_API int jovColor_PrepareFilter(NColorationFilter* filter, NColoration* coloration,
                                        NInkScheme* inkScheme, int outputType, unsigned short bitsPerSample,
                                        int transformOption, int phases);
/* size 4; selector 1 output type, 2 output channels, 3 bits per sample. */
JOVCOLOR_API int jovColor_GetFilterInformation(NColorationFilter* filter, int selector, int* destination,
                                               int size);
JOVCOLOR_API int jovColor_DoFilter(NColorationFilter* filter, jovColor_ImageRect* source,
                                   jovColor_ImageRect* destination);
/* Kind 2, everything else 0 or null except left and top. */
JOVCOLOR_API int jovColor_InitImageRect(jovColor_ImageRect* rect);
JOVCOLOR_API void jovColor_DeleteFilter(NColorationFilter** filter);
/* Opens the profile at path (asking callback when given), else by the path's file
   name, else by name; null (and the error handler told) when none is found. The
   caller closes the handle with jovCMM_CloseProfile. */
JOVCOLOR_API jovColorProfile jovColor_ResolveProfile(const char* path, const char* name,
                                                     ProfileResolveCallback callback, uint64_t userValue,
                                                     int reserved);

/* ---- coloration items ----------------------------------------------------- */
/* A new item with "ChannelName" and "ChannelNo" (-2: the coloration's extra item). */
JOVCOLOR_API NColorationItem* jovColor_CreateColorationItem(const char* channelName, int channelNo,
                                                            int recordOption);
/* Selectors: 1 gradient space (4), 5, 6, 7 profile information items 2, 3, 8 (4, 4,
   at least 256), 8 the level table's size, 256 x components (4), 9 the level table
   and 10 the same with the item's opacity (at least that size; 8 bits, 256 levels),
   11 the ink levels (exactly 66: count, 32 ids, 32 levels; at most 32 entries). -1
   for other selectors and sizes; -5 for a null item. */
JOVCOLOR_API int jovColor_GetColorationItemInformation(NColorationItem* item, int selector, void* destination,
                                                       unsigned size);
/* key: "ColorationItem", "Gradient", "ColorLibData", "Texture", "InkLevels", "Curve",
   "sRGBGradient", "GradientWithOpacity", and with the item's coloration as parent
   "FilterGradient", "FilterGradientWithOpacity", "FilterRGB#RRGGBB"; else a child
   element of the item. -1 for a null item, a missing parent, child or ink scheme. */
JOVCOLOR_API int jovColor_GetColorationItemXMLObject(NColorationItem* item, NColoration* parent,
                                                     const char* key, char* destination, unsigned* size);
JOVCOLOR_API int jovColor_SetColorationItemXMLObject(NColorationItem* item, const char* key, const char* text,
                                                     unsigned length);
/* The element name of the item's colour-library data only. */
JOVCOLOR_API int jovColor_GetColorationItemIData(NColorationItem* item, const char* name, char* destination,
                                                 unsigned* size);
JOVCOLOR_API int jovColor_SetColorationItemIData(NColorationItem* item, const char* name, const char* value,
                                                 unsigned length);

/* ---- attributes ----------------------------------------------------------- */
/* record: any colour-record handle (set, coloration, item, ink scheme). A value the
   record or its defaults hold; a null destination answers -1 (not 0) with *size set
   to the length plus one. */
JOVCOLOR_API int jovColor_GetAttribute(void* record, const char* key, char* destination, unsigned* size);
JOVCOLOR_API int jovColor_SetAttribute(void* record, const char* key, const char* value, unsigned length);
/* An attribute of the root of the element jovColor_GetColorationXMLObject gives for
   key; "value" is its text; "FilterSpace", "Alias" and "ProfileName" answer from the
   coloration's ink setting and profile record. */
JOVCOLOR_API int jovColor_GetColorationXMLObjectAttr(NColoration* coloration, void* parent, const char* key,
                                                     const char* attribute, char* destination,
                                                     unsigned* size);
JOVCOLOR_API int jovColor_SetColorationXMLObjectAttr(NColoration* coloration, const char* key,
                                                     const char* attribute, const char* value,
                                                     unsigned length);
JOVCOLOR_API int jovColor_GetColorationItemXMLObjectAttr(NColorationItem* item, NColoration* parent,
                                                         const char* key, const char* attribute,
                                                         char* destination, unsigned* size);
JOVCOLOR_API int jovColor_SetColorationItemXMLObjectAttr(NColorationItem* item, const char* key,
                                                         const char* attribute, const char* value,
                                                         unsigned length);

/* ---- coloration update ---------------------------------------------------- */
/* Keeps the items whose channel still exists (renumbered by name among the additional
   channels), removes the others (not those of a negative "ChannelNo"), adds a white
   hidden item for every channel without one and renumbers "ID". names: one length
   byte and that many bytes per additional channel. 0, -5 for a null coloration, a
   code raised inside, -999. */
JOVCOLOR_API int jovColor_UpdateColoration(NColoration* coloration, int useComposite,
                                           const DocumentChannelInfo* channels, int channelsGiven,
                                           const unsigned char* names, int namesLength);

/* ---- colorations sets ----------------------------------------------------- */
JOVCOLOR_API NColorations* jovColor_CreateColorations(const char* name, int recordOption);
/* "XCM" (XML) and "XCL" (chunked binary) files, any case; index -1 every coloration,
   n only the n-th. A working profile is a jovCMM handle when its flag is not 0, else
   a profile file path; null or an empty path adds none. Null on any failure. */
JOVCOLOR_API NColorations* jovColor_LoadColorationsFromFile(const char* path, int index,
                                                            ProfileResolveCallback callback,
                                                            uint64_t userValue, int recordOption);
JOVCOLOR_API NColorations* jovColor_LoadColorationsFromFileWithWP(const char* path, int index,
                                                                  const void* rgb, int rgbIsHandle,
                                                                  const void* cmyk, int cmykIsHandle,
                                                                  ProfileResolveCallback callback,
                                                                  uint64_t userValue, int recordOption);
/* XML when the bytes parse, else the chunked binary form. */
JOVCOLOR_API NColorations* jovColor_LoadColorationsFromStream(const void* bytes, unsigned length, int index,
                                                              ProfileResolveCallback callback,
                                                              uint64_t userValue, int recordOption);
JOVCOLOR_API NColorations* jovColor_LoadColorationsFromStreamWithWP(
    const void* bytes, unsigned length, int index, const void* rgb, int rgbIsHandle, const void* cmyk,
    int cmykIsHandle, ProfileResolveCallback callback, uint64_t userValue, int recordOption);
/* A document's binary set: the set header, then its coloration records, within size
   bytes. A null block or size 0 gives the empty set. */
JOVCOLOR_API NColorations* jovColor_LoadColorationsFromRsrc(const void* block, int size, int reserved1,
                                                            int reserved2, int recordOption);
JOVCOLOR_API NColorations* jovColor_LoadColorationsFromRsrcWithWP(const void* block, int size, int reserved1,
                                                                  int reserved2, const void* rgb,
                                                                  int rgbIsHandle, const void* cmyk,
                                                                  int cmykIsHandle, int recordOption);
/* UTF-8 with EF BB BF in front and a NUL: n bytes. A null destination stores 2n in
   *size; n above *size: -108; else n bytes and *size = n. options: 1 indent, 2 the
   XML declaration. */
JOVCOLOR_API int jovColor_SaveColorationsToStream(NColorations* set, char* destination, unsigned* size,
                                                  int options);
/* Only the coloration at position; a null destination stores n; a copy leaves *size. */
JOVCOLOR_API int jovColor_SaveColorationToStream(NColorations* set, int position, char* destination,
                                                 unsigned* size, int options);
/* jovColor_UpdateColoration on every coloration with the set's "UseCompositeChannels". */
JOVCOLOR_API int jovColor_UpdateColorations(NColorations* set, const DocumentChannelInfo* channels,
                                            int channelsGiven, const unsigned char* names, int namesLength);
JOVCOLOR_API int jovColor_PropagateWorkingProfiles(NColorations* set);
/* Selector 0 (size 4) the number of colorations; 4 the "Name" into a buffer of size. */
JOVCOLOR_API int jovColor_GetColorationsInformation(NColorations* set, int selector, void* destination,
                                                    int size);
/* key: "Rodovarerov" (the whole set), "Profiles", or a child of the set's element;
   "WorkingProfiles" is refused. A null set gives the empty text. */
JOVCOLOR_API int jovColor_GetColorationsXMLObject(NColorations* set, const char* key, char* destination,
                                                  unsigned* size);
JOVCOLOR_API int jovColor_SetColorationsXMLObject(NColorations* set, const char* key, const char* text,
                                                  unsigned length);
/* A dotted path from "Rodovarerov": "Rodovarerov.Name", "Rodovarerov.Coloration@2.count",
   "Rodovarerov.Coloration@2.ColorationItem@0.Method", "Rodovarerov.Coloration@2.ColorationItem.count". */
JOVCOLOR_API int jovColor_GetColorationsData(NColorations* set, const char* path, char* destination,
                                             unsigned* size);
JOVCOLOR_API NColoration* jovColor_GetColoration(NColorations* set, unsigned position);
JOVCOLOR_API NColoration* jovColor_GetColorationAddr(NColorations* set, unsigned position);
JOVCOLOR_API int jovColor_AppendColoration(NColorations* set, NColoration** coloration);
JOVCOLOR_API int jovColor_ColorationsColorSubstitution(NColorations* set, ColorSubstitutionCallback callback,
                                                       uint64_t userValue);
JOVCOLOR_API void jovColor_DeleteColorations(NColorations** set);

/* ---- information blocks --------------------------------------------------- */
/* The elements of a flattened block container (a 4-byte big-endian count, then
   blocks whose names are the element names and whose data start with the
   length-prefixed values). size 0: the count bounds the read; else at most size - 4
   bytes of blocks are read. */
JOVCOLOR_API NInformation* jovColor_LoadIDataFromRsrc(const void* block, unsigned size);
JOVCOLOR_API int jovColor_GetIDataElement(NInformation* data, const char* name, char* destination,
                                          unsigned* size);
JOVCOLOR_API int jovColor_SetIDataElement(NInformation* data, const char* name, const char* value,
                                          int length);
JOVCOLOR_API void jovColor_DeleteIData(NInformation** data);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* JOVCOLORDLL_H */
