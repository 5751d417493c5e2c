/*
 * Shows wxWidgets' folder, open and save dialogs and translates between their strings and the byte
 * strings and fixed records of the callers. Incoming titles and paths pass through NString or
 * NPath to UTF-8 and then to wxString; a choice goes back through FileDialogResultPath. Both file
 * dialogs share RunFileDialog, and the caller's path is assigned only after a non-empty choice.
 * CenterDialogHook is separate and places an existing dialog over its parent.
 */
#include "libs/utilities/gui/FileDialogs.h"

#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/window.h>

#include <cstring>
#include <vector>

namespace {

wxString FromUtf8(const std::string& bytes)
{
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

wxString TitleText(const char* title)
{
    // Without a title the dialog gets an empty title text, never a null one.
    return title ? FromUtf8(NString(title).GetStdString(NString::kEncodingUTF8)) : wxString();
}

wxString PathText(const std::string& bytes)
{
    return FromUtf8(NPath(bytes).GetStdString(NString::kEncodingUTF8));
}

} // namespace

// Copies all size bytes of the field, so the caller must pass the field's full size; the text
// itself ends at its first zero.
std::string ReadFileDialogFilterText(const char* field, size_t size)
{
    // The record's bytes with two zero bytes after them, so that a text that
    // fills its field still ends (also as UTF-16).
    std::vector<char> text(size + 2, '\0');
    std::memcpy(text.data(), field, size);
    return NString(text.data()).GetStdString(NString::kEncodingUTF8);
}

// One record with TIFF and tif becomes TIFF, 0, *.tif, 0, 0, 0. The zeros are part of the string,
// so a reader must go by its length and not stop at the first zero.
std::u16string BuildFileDialogFilterText(const FileDialogFilter* filters, int count)
{
    std::u16string text;
    for (int i = 0; filters && i < count; ++i) {
        const FileDialogFilter& f = filters[i];
        text += NString(ReadFileDialogFilterText(f.description, sizeof f.description), NString::kEncodingUTF8)
                    .GetWString();
        text += u'\0';
        text += u"*.";
        text += NString(ReadFileDialogFilterText(f.extension, sizeof f.extension), NString::kEncodingUTF8)
                    .GetWString();
        text += u'\0';
    }
    text += u'\0';
    text += u'\0';
    return text;
}

wxString BuildFileDialogWildcard(const FileDialogFilter* filters, int count)
{
    wxString wildcard;
    for (int i = 0; filters && i < count; ++i) {
        const FileDialogFilter& f = filters[i];
        if (i > 0)
            wildcard += '|';
        wildcard += FromUtf8(ReadFileDialogFilterText(f.description, sizeof f.description));
        wildcard += "|*.";
        wildcard += FromUtf8(ReadFileDialogFilterText(f.extension, sizeof f.extension));
    }
    return wildcard;
}

std::string FileDialogResultPath(const wxString& path)
{
    const wxScopedCharBuffer utf8 = path.ToUTF8();
    return std::string("\xEF\xBB\xBF") + std::string(utf8.data(), utf8.length());
}

// With tif, scan becomes scan.tif while scan.png stays as it is. A path that ends in a folder
// separator has no file name and is returned unchanged too.
wxString AddDefaultExtension(const wxString& path, const std::string& extension)
{
    if (extension.empty() || extension == "*")
        return path;
    const wxFileName name(path);
    if (name.HasExt() || name.GetFullName().empty())
        return path;
    return path + "." + FromUtf8(extension);
}

int16_t RunFolderDialog(wxWindow* owner, void* /*module*/, std::string& path, const char* title)
{
    wxDirDialog dialog(owner, TitleText(title), PathText(path), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return kFileDialogCancelled;
    const wxString chosen = dialog.GetPath();
    if (chosen.empty())
        return kFileDialogCancelled;
    path = FileDialogResultPath(chosen);
    return 0;
}

namespace {

// The zero-based record that a one-based filter index names, or -1.
int RecordIndex(int count, int filterIndex)
{
    // With three records, 1 to 3 give 0 to 2, while 0 and 4 give -1.
    return filterIndex >= 1 && filterIndex <= count ? filterIndex - 1 : -1;
}

int16_t RunFileDialog(wxWindow* owner, std::string& path, const FileDialogFilter* filters, int count,
                      int filterIndex, const char* title, bool save)
{
    wxString folder, name;
    // Only the save dialog starts from the caller's path, split into the folder to open and the
    // name to propose.
    if (save) {
        const wxFileName initial(PathText(path));
        folder = initial.GetPath();
        name = initial.GetFullName();
    }
    const long style = save ? wxFD_SAVE : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    wxFileDialog dialog(owner, TitleText(title), folder, name, BuildFileDialogWildcard(filters, count),
                        style);
    const int record = RecordIndex(count, filterIndex);
    if (record >= 0)
        dialog.SetFilterIndex(record);
    if (dialog.ShowModal() != wxID_OK)
        return kFileDialogCancelled;
    wxString chosen = dialog.GetPath();
    if (chosen.empty())
        return kFileDialogCancelled;
    // The extension comes from the record the caller named, even if the user switched to another
    // type in the dialog.
    if (save && record >= 0)
        chosen = AddDefaultExtension(
            chosen, ReadFileDialogFilterText(filters[record].extension, sizeof filters[record].extension));
    path = FileDialogResultPath(chosen);
    return 0;
}

} // namespace

int16_t RunOpenFileDialog(wxWindow* owner, void* /*module*/, std::string& path,
                          const FileDialogFilter* filters, int count, int filterIndex, const char* title)
{
    return RunFileDialog(owner, path, filters, count, filterIndex, title, false);
}

int16_t RunSaveFileDialog(wxWindow* owner, void* /*module*/, std::string& path,
                          const FileDialogFilter* filters, int count, int filterIndex, const char* title)
{
    return RunFileDialog(owner, path, filters, count, filterIndex, title, true);
}

void CenteredDialogPosition(int32_t ownerLeft, int32_t ownerTop, int32_t ownerWidth, int32_t ownerHeight,
                            int32_t dialogWidth, int32_t dialogHeight, int32_t& left, int32_t& top)
{
    // Integer division rounds toward zero, as the halves must.
    left = ownerLeft + ownerWidth / 2 - dialogWidth / 2;
    // Halving each size on its own matters for odd sizes: owner height 800 and dialog height 301
    // give 400 - 150 = 250, whereas half of the difference would be 249.
    top = ownerTop + ownerHeight / 2 - dialogHeight / 2;
}

int32_t CenterDialogHook(wxWindow* dialog)
{
    if (!dialog)
        return 0;
    wxWindow* owner = dialog->GetParent();
    if (!owner)
        return 0;
    const wxRect ownerRect = owner->GetScreenRect();
    const wxRect dialogRect = dialog->GetScreenRect();
    int32_t left = 0, top = 0;
    CenteredDialogPosition(ownerRect.x, ownerRect.y, ownerRect.width, ownerRect.height, dialogRect.width,
                           dialogRect.height, left, top);
    wxPoint position(left, top);
    // A child window is positioned in its parent's client coordinates, a top-level one in screen
    // coordinates.
    if (!dialog->IsTopLevel())
        position = owner->ScreenToClient(position);
    // A dialog larger than its owner can land at -1, which wxWidgets otherwise takes as a request
    // for the default; the flag makes it a real coordinate.
    dialog->SetSize(position.x, position.y, dialogRect.width, dialogRect.height, wxSIZE_ALLOW_MINUS_ONE);
    dialog->Refresh();
    return 1;
}
