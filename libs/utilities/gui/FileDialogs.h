#pragma once
// Folder, open and save dialogs for plug-ins, over wxWidgets' dialogs (the
// GTK file chooser). Paths travel as byte strings: an input path is read by
// the path class (a byte-order mark selects its encoding, otherwise UTF-8);
// a chosen path is written as EF BB BF followed by its UTF-8 bytes. Every
// dialog answers 0 for a choice and -43 when it was cancelled or failed, and
// then leaves the caller's path untouched.
//
// File types come from a table of fixed 288-byte records.

#include <cstdint>
#include <string>

class wxWindow;
class wxString;

// One file type: description (as shown in the type list) and extension
// without the dot ("tif", or "*" for all files). Both are zero-terminated
// texts; a leading byte-order mark selects UTF-8 or UTF-16LE, otherwise UTF-8.
struct FileDialogFilter
{
    char description[256];
    char extension[32];
};
static_assert(sizeof(FileDialogFilter) == 288);

constexpr int16_t kFileDialogCancelled = -43;

// The folder dialog, opened on the folder in path. The module handle is not used.
int16_t RunFolderDialog(wxWindow* owner, void* module, std::string& path, const char* title);
// The open dialog; filterIndex 1 selects the first record. No initial file.
int16_t RunOpenFileDialog(wxWindow* owner, void* module, std::string& path, const FileDialogFilter* filters,
                          int count, int filterIndex, const char* title);
// The save dialog, opened on the name and folder in path. A name chosen
// without an extension receives the extension of record filterIndex (unless
// that is "*"). There is no overwrite prompt.
int16_t RunSaveFileDialog(wxWindow* owner, void* module, std::string& path, const FileDialogFilter* filters,
                          int count, int filterIndex, const char* title);

// Centres the dialog over its owner (its parent window), keeping its size:
// left = owner left + owner width / 2 - dialog width / 2, and likewise
// vertically, each half rounded toward zero. 1 after centring, 0 when the
// dialog or its owner is missing.
int32_t CenterDialogHook(wxWindow* dialog);
// The position CenterDialogHook gives a dialog of the given size.
void CenteredDialogPosition(int32_t ownerLeft, int32_t ownerTop, int32_t ownerWidth, int32_t ownerHeight,
                            int32_t dialogWidth, int32_t dialogHeight, int32_t& left, int32_t& top);

// The filter list of the table: for each record its description and then
// "*." and its extension, each followed by a zero unit; two more zero units
// end the list.
std::u16string BuildFileDialogFilterText(const FileDialogFilter* filters, int count);
// The same list in wxWidgets' form: "description|*.ext|..." (empty for no records).
wxString BuildFileDialogWildcard(const FileDialogFilter* filters, int count);
// The text of one record field (description or extension) as UTF-8.
std::string ReadFileDialogFilterText(const char* field, size_t size);
// The path bytes a dialog hands back for a chosen path: EF BB BF and UTF-8.
std::string FileDialogResultPath(const wxString& path);
// A chosen save path with the default extension added when its file name has
// none; "*" and empty extensions add nothing.
wxString AddDefaultExtension(const wxString& path, const std::string& extension);
