#pragma once
// The reading side of the document port: what the host's open documents are (count,
// IDs, titles, size, resolution, mode, depth, counts of channels, layers and paths,
// file, dirty state, background layer), read one property at a time without touching
// pixels, the record that gathers them, the enumerations over the open documents and
// the selection of a document by index with the remembered current document.
//
// A single read names the target document (or one by its 1-based index), asks the host
// for one property and reads one key. When the host answers without a descriptor (no
// such document or property) the read answers 0 and leaves its output as it was.
// Results: 0, a host code widened with its sign, 'PARM' for a text that does not fit,
// 'Parm' for a null output.

#include "platform/psapi/PSTypes.h"

#include <cstddef>
#include <cstdint>

struct PSDocumentInfo
{
    int32_t documentID = 0;
    double width = 0;      // whole pixels
    double height = 0;     // whole pixels
    double resolution = 0; // pixels per inch, as the host gives it
    int32_t mode = 0;      // 'Md  ' value: 'RGBC', 'Grys', 'ECMY', 'LbCl', ...
    int32_t depth = 0;     // bits per channel
    int32_t channelCount = 0;
    int32_t layerCount = 0;
    int32_t pathCount = 0;
    uint8_t dirty = 0;
    uint8_t hasBackground = 0;
};

// The 1-based index of the document the plug-in last selected (0: none yet). One per
// plug-in module.
extern int32_t gCurrentDocumentIndex;

SPErr PSGetDocumentID(int32_t* id);
SPErr PSGetDocumentIDByIndex(uint32_t index, int32_t* id);
// The enumeration value of the mode; its type is dropped.
SPErr PSGetDocumentMode(int32_t* mode);
SPErr PSGetDocumentDepth(int32_t* depth);
SPErr PSGetDocumentChannelCount(int32_t* count);
SPErr PSGetDocumentLayerCount(int32_t* count);
SPErr PSGetDocumentPathCount(int32_t* count);
SPErr PSIsDocumentDirty(uint8_t* dirty);
SPErr PSGetDocumentResolution(double* resolution);
// Width and height in whole pixels at the given resolution, from the host's points (72
// to the inch), rounded half away from zero.
SPErr PSGetDocumentWidth(double resolution, double* width);
SPErr PSGetDocumentHeight(double resolution, double* height);
// *id is 0 first, so a document without background gives 0.
SPErr PSGetBackgroundLayerID(int32_t* id);
SPErr PSHasBackgroundLayer(uint8_t* has);
// The file's path as UTF-16 in capacity units; empty for a never-saved document.
SPErr PSGetDocumentFilePath(char16_t* buffer, int32_t capacity);
// The title as UTF-16 with its terminator within capacity units: 'PARM', with the
// buffer empty, when it cannot be converted or does not fit.
SPErr PSGetDocumentTitle(char16_t* buffer, int32_t capacity);
// The title of the document at the index as marked UTF-8 in size bytes: 'PARM' when it
// cannot be converted or does not fit.
SPErr PSGetDocumentTitleByIndex(uint32_t index, char* buffer, int32_t size);

// Number of open documents: the indexes before the first one the host has no ID for.
int32_t PSCountDocuments();
// 1-based index of the open document with that ID, -1 when none.
int32_t PSFindDocumentByID(int32_t id);
// 1-based index of the open document whose title equals the text (a marked text is
// taken as UTF-8; letter case counts), -1 when none. A title too long to compare is
// passed over; the walk ends at the first index without a document.
int32_t PSFindDocumentByTitle(const char* title);
// 1-based index of the document a run means: the first document of that title whose
// 'DocI' is id, else the document with that 'DocI' under another title (renamed since);
// -1 when neither. Two open documents may share a title, so the title alone never
// decides which one a run reads, writes or closes.
int32_t PSFindDocumentByTitleAndID(const char* title, int32_t id);
// The 'DocI' of the document just made: the host makes a new document its current one.
// Read right after the make, before anything selects another document.
SPErr PSGetMadeDocumentID(int32_t* id);

// Fills the record in field order (ID, resolution, width, height at that resolution,
// mode, channel, layer and path counts, depth, dirty, background); the first failing
// read is returned at once and the later fields keep what they held.
SPErr PSReadDocumentInfo(PSDocumentInfo& info);
// Selects the document at the index unless it is the remembered one; the index is
// remembered when the selection succeeds.
SPErr PSSelectDocument(int32_t index);

// The host's image-mode number of a document's 'Md  ' value: 'Btmp' 0, 'Grys' and 'Gryc' 1,
// 'Indl' 2, 'RGBC' 3, 'ECMY' 4, 'HSLC' 5, 'HSBl' 6, 'Mlth' 7, 'LbCl' 9, 'GryX' 10, 'RGBF' 11,
// 'LbCF' 12, 'CMSF' 13; other for any other value.
int32_t ImageModeOfDocumentMode(uint32_t mode, int32_t other);

// Makes a document title into a file name in place: the reserved characters of the
// file-name part (! " * / : < > ? \ |) become '_', a text of 64 bytes or more keeps
// its first 63 bytes (cut on a character boundary), and the extension stays unless
// dropExtension is set. The result keeps the text's UTF-8 mark and never passes
// capacity bytes with its terminator (cut on a character boundary when it must).
void MakeDocumentName(char* buffer, size_t capacity, bool dropExtension);
