#pragma once
// Reads and writes the plug-ins' document resources through the hidden resources
// helper (Resova, found by "TvrkRdWrResources_UniqueString"), which hands host handles
// to and from the caller's variables. A mix-in without data: the plug-in's application
// object derives from it.
//
// Resources are named by a four-character type and a 1-based index among the resources
// of that type; index 0 means all of them (for deleting and for list reads and writes).
// The type travels with its four bytes reversed (the helper's contract); the helper turns
// it back, so the document stores the true code. Every handle is locked while its bytes are used, then
// unlocked and disposed, on every path. Status: as HelperRequest.h (0, -36, -1 after the alert, a host code,
// the helper's 'Errr'), or a code named below.

#include "framework/host/helpers/AutoRapport.h"
#include "framework/host/ports/HelperKeys.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CDrapescopeData;
class CList;
class CMemoryController;
class CResourceMemberSet;
class NXML;

class TvrkRdWrRsrcCaller
{
public:
    static constexpr const char* kUniqueString = "TvrkRdWrResources_UniqueString";
    static constexpr const char* kHelperName = "Resova";

    // Commands of the helper.
    static constexpr DescriptorEnumID kRead = tvrk::helperkeys::kCommandRead;
    static constexpr DescriptorEnumID kWrite = tvrk::helperkeys::kCommandWrite;
    static constexpr DescriptorEnumID kClean = FourCC("Clen");
    static constexpr DescriptorEnumID kCount = FourCC("Cont");
    static constexpr DescriptorEnumID kReadList = FourCC("RdLs");
    static constexpr DescriptorEnumID kWriteList = FourCC("WrLs");
    static constexpr DescriptorEnumID kReadProfile = FourCC("RdIC");

    // The three ways of playing the helper. Without the alert only a host error counts
    // as failure: its code is returned, and an answer other than 'OK  ' gives 0.
    static int32_t CallHelper(DescriptorEnumID command, void* address, bool alert);
    static int32_t CallResource(DescriptorEnumID command, void* address, ResType type, int32_t index,
                                bool alert);
    static int32_t CallResourceList(DescriptorEnumID command, void* list, ResType type, int32_t first,
                                    int32_t last, bool alert);

    // The largest XMP packet of a document taken.
    static constexpr uint32_t kMaxXmpBytes = 64u << 20;
    // The target document's XMP packet as the host gives it: empty when it has none or
    // the host says it is longer than kMaxXmpBytes.
    static std::string ReadDocumentXmp();

    // 'Cont' of type 0 without the alert: true when the helper answers.
    static bool IsAvailable();

    static int32_t ClearResource(ResType type, int32_t index);
    static int32_t ClearRapL();
    static int32_t ClearRepeatDisplay();
    static int32_t ClearTrap();
    // 'VRap', then (when that succeeded) 'Rapp'.
    static int32_t ClearRepeatInfo();

    // Copies at most *length bytes of the resource and sets *length to the count copied;
    // -109 when there is no such resource.
    static int32_t ReadResource(void* buffer, int32_t* length, ResType type, int32_t index);
    // *size is 0, then the resource's size; -109 when there is none.
    static int32_t GetResourceSize(int32_t* size, ResType type, int32_t index);
    // Every byte of the resource (as many as the helper's handle holds, never more);
    // -109 when there is none, bytes then empty.
    static int32_t ReadResourceBytes(std::vector<uint8_t>& bytes, ResType type, int32_t index);
    // The document's embedded colour profile through 'RdIC': its bytes, left empty when
    // the document has none; the helper's handle is disposed of on every path.
    static int32_t ReadDocumentProfile(std::vector<uint8_t>& bytes);
    // Adds the bytes as a new resource of the type, first deleting every resource of the
    // type when clear is set; 0 with nothing written when no handle can be made.
    static int32_t WriteResource(const void* bytes, int32_t length, ResType type, bool clear);
    // The XML text of the first resource of the type into the container (0 when there is
    // none); -108 when the text does not load, the parser's reason then in *reason when
    // one is given.
    static int32_t ReadStreamResource(NXML& xml, ResType type, std::string* reason = nullptr);
    // Replaces the resources of the type with the container's XML text; -108 when the
    // container does not save.
    static int32_t WriteStreamResource(const NXML& xml, ResType type);

    // The automatic-repeat record: converted from any stored version it knows; without a
    // resource the defaults and the read's status. A stored tag it does not know (a later
    // version's record) is said (ReportLaterRecord), noted (platform/base/RefusedRecord.h)
    // and refused with psapi::kPSRecordVersionErr, the record as it was.
    static int32_t ReadRapL(tvrk::framework::AutoRapport& record);
    static int32_t WriteRapL(const tvrk::framework::AutoRapport& record);

    // List objects stored as their list stream. A stream whose counts do not fit the
    // resource is refused (-108) and leaves the object as it was. n is 0-based: the
    // 'Colo' / 'Clxo' resource at index n + 1 is read, or replaced (deleted, then a new
    // one added at the end; the others stay).
    static int32_t ReadColo(CList& coloration, int32_t n);
    static int32_t ReadClxo(CList& coloration, int32_t n);
    static int32_t WriteColo(const CList& coloration, int32_t n);
    static int32_t WriteClxo(const CList& coloration, int32_t n);
    static int32_t ReadHtSc(CList& list);
    static int32_t ReadTrap(CList& list);
    static int32_t WriteHtSc(const CList& list);
    static int32_t WriteTrap(const CList& list);

    // A set and its members ('Cols' and 'Colo', or 'Clxs' and 'Clxo'). Reading gives a
    // new member of the set for each stored member stream (streams it makes no member
    // for are skipped). Writing raises NException with the status when the set's own
    // resource cannot be deleted or written; its members' failures are returned.
    static int32_t ReadCols(CMemoryController* controller, CResourceMemberSet& set);
    static int32_t ReadClxs(CMemoryController* controller, CResourceMemberSet& set);
    static int32_t WriteCols(CMemoryController* controller, const CResourceMemberSet& set);
    static int32_t WriteClxs(CMemoryController* controller, const CResourceMemberSet& set);

    // The 3D-preview panels, one 'ISPn' resource per panel: each stored panel becomes a
    // new panel of the list.
    static int32_t ReadISPn(CMemoryController* controller, CDrapescopeData& panels);
    static int32_t WriteISPn(CMemoryController* controller, const CDrapescopeData& panels);
    // The older form of the same panels, one 'TvPn' resource per panel, read in
    // resource order and appended to the list as it stands (it is never written). A
    // record that does not read as a panel adds none.
    static int32_t ReadPanelResources(CMemoryController* controller, CDrapescopeData& panels);

    // The repeat description: 'VRap', else the older 'Rapp', else the document's XMP
    // "textile:" metadata; the record is reset for width, height and maximum first and
    // scaled to them when scale is set. found (may be null) says whether a description
    // was found. The status is the helper's (the 'Rapp' read's when it comes to XMP).
    static int32_t ReadRepeatInfo(VRapport* record, int32_t width, int32_t height, int32_t maximum,
                                  bool scale, bool* found);
    // Replaces 'VRap', and 'Rapp' when every field the older record holds fits in
    // -30000..30000 (old 'Rapp' resources are removed either way).
    static int32_t WriteRepeatInfo(const VRapport* record);
    // The repeat display settings in the colour space of the document's mode (the host's
    // enumerated mode value): defaults for the resolution, then 'RapD'; with update the
    // lengths follow their percentages, and a version above 16 (a later version's
    // settings) gives the defaults and is said, noted and refused with
    // psapi::kPSRecordVersionErr, so that no command stores the defaults over it. The
    // modes without a colour space of their own ('Btmp', 'Indl', the 16- and 32-bit
    // forms) return 'Parm'.
    static int32_t ReadRepeatDisplay(Repeat* record, double resolution, uint32_t mode, bool update);
    static int32_t WriteRepeatDisplay(const Repeat* record);
};
