#pragma once
// What every handler of a file-format module uses: the data-fork services over the
// file the host opened, the globals block kept in the host's data handle, the check of
// the host procedures, the byte transfers that record their failure in the globals and
// the row, flip and preview buffers.
//
// A handler records its outcome in *globals->result; the transfers do nothing once a
// result is set, so a handler can run its steps one after the other and stop reading
// at the first failure.

#include "platform/psapi/PSFormat.h"
#include "platform/psapi/PSTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The shell's part of a module's globals; a module's own globals begin with it.
struct FormatShellGlobals
{
    int16_t* result;
    FormatRecord* record;
    uint8_t initialised;
    PSBufferID rowBuffer;
    uint8_t* row;
    PSBufferID flipBuffer;
    uint8_t* flip;
    PSBufferID previewBuffer;
    uint8_t* preview;
    int32_t rowSize;
};

constexpr int32_t kFormatPreviewBytes = 22500;

// Result codes of the format modules.
constexpr int16_t kFormatToldUser = 1;           // a message was shown, or a dialog cancelled
constexpr int16_t kFormatCannotTranspose = 1099; // the host does not turn images
constexpr int16_t kFormatUnknownSelector = -30500;
constexpr int16_t kFormatUnexpectedError = 21069; // low 16 bits of 'PARM'
constexpr int16_t kFormatReadError = -19;
constexpr int16_t kFormatWriteError = -20;
constexpr int16_t kFormatPositionError = -36;
constexpr int16_t kFormatShortRead = -39;
constexpr int16_t kFormatShortWrite = -34;

// The file services. Read: 0 when all count bytes arrived, else -19. Write: 0 when all
// were written, else -20. Seek (absolute): 0 when the new position is the offset, else
// -20. Position: -36 when it cannot be had. End: seeks there and cuts the file; the
// seek's error or -36. Size: the file's length (our own; the position is kept).
int16_t ReadDataFork(int32_t file, int32_t count, void* buffer);
int16_t WriteDataFork(int32_t file, int32_t count, const void* buffer);
int16_t SeekDataFork(int32_t file, int32_t offset);
int16_t GetDataForkPosition(int32_t file, int32_t* position);
int16_t SetDataForkEnd(int32_t file, int32_t position);
int16_t GetDataForkSize(int32_t file, int64_t* size);

// The globals in *data: locked and returned when the slot holds them; otherwise a new
// zero-filled handle of size bytes, locked, with result and block stored in its first
// two fields, *result set to 0, init run once and the handle stored in *data. Null when
// the handle cannot be made or locked (a new one is disposed).
FormatShellGlobals* AllocGlobals(int16_t* result, FormatRecord* block, const HandleProcs* procs, int32_t size,
                                 intptr_t* data, void (*init)(FormatShellGlobals*));
// Unlocks the globals' handle at the end of a call.
void UnlockGlobals(const HandleProcs* procs, intptr_t* data);

// true when the host offers the buffer procedures and advanceState; otherwise an alert
// naming what is missing, and -128 unless a result is set.
bool CheckHostProcs(FormatShellGlobals* g);

// Handlers every module of the shell can take as they are. The shell's fields of new
// globals: initialised, no buffers, no row size.
void InitFormatShellGlobals(FormatShellGlobals* g);
// A prepare selector: the module asks for no memory of the host (maxData 0).
void AskNoFormatMemory(FormatShellGlobals* g);
// OptionsStart of a module whose options are asked when writing: the host procs
// checked, no data.
void CheckFormatOptions(FormatShellGlobals* g);

// The globals of a module that keeps one record of the file from a start selector to
// its finish: Init for the table's initGlobals, Free for the finish selectors (also
// after a refused start, whose finish still runs).
template <class Record> struct FormatGlobalsWithRecord
{
    FormatShellGlobals shell; // first, so that the shell's pointer is these globals'
    Record* record;

    static FormatGlobalsWithRecord& Of(FormatShellGlobals* g)
    {
        return *reinterpret_cast<FormatGlobalsWithRecord*>(g);
    }
    static void Init(FormatShellGlobals* g)
    {
        InitFormatShellGlobals(g);
        Of(g).record = nullptr;
    }
    static void Free(FormatShellGlobals* g)
    {
        delete Of(g).record;
        Of(g).record = nullptr;
    }
};

// Transfers through the data fork; nothing happens once a result is set. A success
// with fewer bytes records -39 (read) or -34 (write).
void ReadFileBytes(FormatShellGlobals* g, int32_t count, void* buffer);
void WriteFileBytes(FormatShellGlobals* g, int32_t count, const void* buffer);
void SeekFile(FormatShellGlobals* g, int32_t offset);

// The row and flip buffers of rowSize bytes (the flip buffer flipFactor times larger)
// and the preview buffer; false (the host's code recorded) when one cannot be had.
bool AllocFormatBuffers(FormatShellGlobals* g, int32_t rowSize, int32_t flipFactor = 1);
void FreeFormatBuffers(FormatShellGlobals* g);

// A four-character resource type ("Hsep") as the resource block's code.
uint32_t FormatResourceType(const char* type);
// Appends a resource to the record's image-resource block; one whose handle cannot be
// made is left out without an error.
void AddFormatResource(FormatRecord* r, const char* type, int16_t id, const uint8_t* bytes, size_t size);
// The bytes of the first resource of the type in the record's block, or nothing.
std::optional<std::vector<uint8_t>> FindFormatResource(const FormatRecord* r, const char* type);

// Sets the record for a transfer of one 8-bit or 1-bit row of `columns` samples a call:
// columns 0..columns, colBytes 1, rowBytes, plane 0, data = the row buffer.
void SetRowTransfer(FormatShellGlobals* g, int32_t columns);
// The row `row` of the transfer, then advanceState: its result.
int16_t TransferRow(FormatShellGlobals* g, int32_t row);

// Asks the host to turn the image (needTranspose): false, with 1099 recorded, when the
// host cannot.
bool RequestTranspose(FormatShellGlobals* g);
