// Bringing colours into a library from colour books and swatch files, and writing a
// library out as a colour book.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/AlertFunctions.h"
#include "libs/color/InkSchemeTable.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/gui/FileDialogs.h"
#include "plugins/colorations/browser/ColorLibraryViewContainerPane.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/SwatchFile.h"
#include "plugins/colorations/library/TextColorBook.h"
#include "plugins/colorations/library/VDBOrdering.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <string>
#include <unordered_set>
#include <vector>
#include <wx/dialog.h>

namespace {

// Both codes travel through the same failure variable as the codes the importers return, where 0
// means success, and end up in the same alert.
constexpr int16_t kUnknownKind = -39;
constexpr int16_t kImportException = -38;
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

FileDialogFilter Filter(const char* text)
{
    // The zeroed struct supplies the terminators: strncpy adds none when the text fills the size
    // it is given, hence the size minus one in both copies.
    FileDialogFilter f{};
    std::strncpy(f.description, text, sizeof(f.description) - 1);
    std::strncpy(f.extension, std::strcmp(text, "*.*") == 0 ? "*" : text, sizeof(f.extension) - 1);
    return f;
}

std::string WithoutMark(std::string path)
{
    // With position 0 rfind tests the start of the path and nothing further, so the three mark
    // bytes are dropped there and kept anywhere else.
    if (path.rfind(kUtf8Mark, 0) == 0)
        path.erase(0, 3);
    return path;
}

// The extension after the file name's last dot, in lower case; empty without one.
std::string LowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/books.v2/reds" has no extension, while
    // "/books/reds.CSV" gives "csv".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of a UTF-8 path can be where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Cuts from the last dot under the same folder rule: "/books.v2/reds" comes back whole and
// "/books/reds.csv" becomes "/books/reds".
std::string WithoutExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

NPath PathOf(const std::string& utf8)
{
    return NPath(NString(utf8, NString::kEncodingUTF8));
}

// The ink table of the ink set the library uses ("Generic RGB Inkset" when it names
// none), filled into table; null when it uses none or the set is not installed.
const InkSchemeTable* LibraryInkTable(const VDBDatabaseRef& database, InkSchemeTable& table)
{
    const CVDBColorManagementInfo* info = database ? VDBGetForeignPluginObject(database) : nullptr;
    if (!info || info->GetRipSettingsEnable() == 0)
        return nullptr;
    const char* name = info->GetRipSettingsName();
    const NInkScheme* scheme = NInkSchemeFolder::FindGlobal(
        NString(name && name[0] != 0 ? std::string(name) : std::string("Generic RGB Inkset"),
                NString::kEncodingUTF8));
    if (!scheme)
        return nullptr;
    scheme->GetInkTable(table);
    // The result points at the caller's table, so it is valid no longer than that table;
    // ImportColors declares both in one try block for this reason.
    return &table;
}

// Kind 1 is the swatch file; 0 and 2 (csv and txt) share the text reader, which gets the same
// field list that ExportColors writes with. The ink table matters to the text reader alone. The
// importer's code is returned unchanged, 0 for success.
int16_t ReadIntoLibrary(int32_t kind, const VDBTableRef& table, const std::string& path,
                        const InkSchemeTable* inks, const char* caption)
{
    if (kind == 1) {
        SwatchFieldPair fields;
        FindSwatchTargetFields(table.get(), fields);
        return ImportSwatchFile(table.get(), PathOf(path), true, fields.colorField != 0 ? &fields : nullptr,
                                caption);
    }
    std::vector<int32_t> fields;
    const int32_t count = ListLibraryExportFields(table.get(), fields, nullptr);
    return ImportTextColorBook(table.get(), PathOf(path), true, fields.data(), count, caption, inks);
}

std::vector<fbl::REC_ID> AllRecords(const VDBTableRef& table)
{
    VDBArraySetRef all;
    if (VDBSortRecordsByCode(all, table, nullptr) != 0 || !all)
        return {};
    return all->Ids();
}

} // namespace

void ColorLibraryViewContainerPane::ImportColors()
{
    const VDBTableRef table = Table();
    if (!table || !IsEditable())
        return;
    std::string path;
    if (m_fileChooser) {
        if (!m_fileChooser(false, path))
            return;
    } else {
        const FileDialogFilter filters[] = {Filter("csv"), Filter("aco"), Filter("txt"), Filter("*.*")};
        if (RunOpenFileDialog(sADMItem.GetDialog(m_item), nullptr, path, filters, 4, 1, nullptr) != 0)
            return;
    }
    // The mark comes off before the extension is taken, so the path handed to the importer is
    // clean of it too.
    path = WithoutMark(path);
    const std::string ext = LowerExtension(path);
    int16_t failure = 0;
    if (ext != "csv" && ext != "aco" && ext != "txt") {
        failure = kUnknownKind;
    } else {
        // What the library held before: a failed import takes everything else out again.
        const std::vector<fbl::REC_ID> before = AllRecords(table);
        const int32_t kind = ext == "csv" ? 0 : ext == "aco" ? 1 : 2;
        // Exceptions of the import and of the clean-up are caught inside, so a failed import still
        // reaches the matching Busy(false).
        Busy(true);
        try {
            InkSchemeTable inkTable;
            const InkSchemeTable* inks = LibraryInkTable(Database(), inkTable);
            // The string from Caption is a temporary that lives until the whole call has returned,
            // so its c_str pointer holds for the entire import.
            failure = m_importer ? m_importer(kind, table, path, inks)
                                 : ReadIntoLibrary(kind, table, path, inks, Caption(2).c_str());
        } catch (...) {
            tvrk::TellCurrentFailure("ColorLibraryViewContainerPane::ImportColors");
            // Turning the exception into a code sends it down the same clean-up path as a failure
            // the importer returned.
            failure = kImportException;
        }
        if (failure != 0) {
            try {
                // The table is listed again and compared with the earlier ids: with 1 and 2 before
                // and 1, 2, 7 and 8 now, records 7 and 8 are deleted. The hash set keeps the
                // comparison quick for large libraries.
                const std::unordered_set<fbl::REC_ID> kept(before.begin(), before.end());
                fbl::ArraySet added;
                for (const fbl::REC_ID id : AllRecords(table))
                    if (!kept.count(id))
                        added.Append(id);
                if (added.get_Count() > 0)
                    table->DeleteRecords(added);
                table->Flush();
            } catch (...) {
                tvrk::TellCurrentFailure("ColorLibraryViewContainerPane::ImportColors");
                // The alert below still tells the import's own code.
            }
        } else if (ResetVisibleSet()) {
            // The listeners are told after the visible set has been rebuilt, because m_records is
            // handed to them as the message's parameter.
            int32_t anchor = -1;
            Tell(kSwatchAdded, &anchor);
            Tell(kLibraryChanged, m_records);
            Tell(kLibraryReplaced, nullptr);
            UpdateScrollBars();
            ScrollToCell(0);
            Redraw();
        }
        Busy(false);
    }
    if (failure == 0)
        return;
    Alert(kImportFailedText, failure);
}

// Unlike the import this does not ask IsEditable, so a library that cannot be edited can still be
// written out.
void ColorLibraryViewContainerPane::ExportColors()
{
    const VDBTableRef table = Table();
    if (!table)
        return;
    // The library's own path without its extension is the name proposed to the chooser or the
    // dialog.
    std::string path = WithoutExtension(WithoutMark(m_libraryPath.GetUtf8()));
    if (m_fileChooser) {
        if (!m_fileChooser(true, path))
            return;
    } else {
        const FileDialogFilter filters[] = {Filter("csv")};
        if (RunSaveFileDialog(sADMItem.GetDialog(m_item), nullptr, path, filters, 1, 1, nullptr) != 0)
            return;
    }
    // Dropping the extension first keeps a chosen "reds.csv" from becoming "reds.csv.csv"; a
    // chosen "reds.txt" is written as "reds.csv".
    path = WithoutExtension(WithoutMark(path)) + ".csv";
    Busy(true);
    int16_t failure = 0;
    try {
        std::vector<int32_t> fields;
        const int32_t count = ListLibraryExportFields(table.get(), fields, nullptr);
        failure = ExportTextColorBook(table.get(), PathOf(path), fields.data(), count, Caption(3).c_str());
    } catch (const std::exception&) {
        // The exception becomes a failure code so that Busy(false) and the alert below are still
        // reached.
        failure = -108;
    }
    Busy(false);
    if (failure == 0)
        return;
    Alert(kExportFailedText, failure);
}
