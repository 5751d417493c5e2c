#include "plugins/colorations/library/LibraryTransferCommands.h"

#include "plugins/colorations/library/SwatchFile.h"
#include "plugins/colorations/library/TextColorBook.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <unistd.h>

#include <filesystem>
#include <functional>

namespace {

constexpr const char* kSpaces[] = {"rgb", "hsb", "cmyk", "lab", "gray", "hsl", "xyz"};

std::string TempBeside(const std::string& path)
{
    return path + ".import-" + std::to_string(::getpid());
}

// Runs an import into a working copy of the library (or a new library) beside it, and
// puts the copy in place only when the import succeeded: a failed import leaves the
// library as it was, and no half-made library where there was none.
int16_t ImportIntoCopy(const std::string& library, bool exists, int32_t space, int32_t depth,
                       const std::function<int16_t(fbl::I_Table*, bool exists)>& import, std::string& err)
{
    const std::string temp = TempBeside(library);
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    VDBDatabaseRef database;
    if (exists) {
        auto original = VDBOpenDatabaseAt(NString(library, NString::kEncodingUTF8));
        if (!original) {
            err += "tvrk-colorlib: " + library + " is not a colour library of this version\n";
            return -43;
        }
        const bool copied = VDBDuplicateDatabase(original, NString(temp, NString::kEncodingUTF8), true);
        VDBCloseDatabase(original);
        if (!copied)
            return -43;
        database = VDBOpenDatabaseAt(NString(temp, NString::kEncodingUTF8));
    } else {
        database = VDBCreateDatabaseAt(NString(temp, NString::kEncodingUTF8));
    }
    if (!database) {
        std::filesystem::remove(temp, ec);
        return -43;
    }
    int16_t result = 0;
    try {
        auto table = VDBGetOrCreateColorLibTable(database);
        if (!exists && space >= 0) {
            if (VDBCreateField(table, "Color", ColorTypeCode(space, depth), 0, 0) == 0 ||
                VDBCreateField(table, "Name", 19, 0, 64) == 0 || !VDBEnsureSystemFields(table))
                result = -3108;
            table->Flush();
        }
        if (result == 0)
            result = import(table.get(), exists);
        table.reset();
        if (!exists)
            VDBInitDescriptorRecord(database);
    } catch (const fbl::xException& e) {
        err += std::string("tvrk-colorlib: ") + e.what() + "\n";
        result = result != 0 ? result : -3108;
    }
    VDBCloseDatabase(database);
    if (result == 0) {
        std::filesystem::rename(temp, library, ec);
        if (ec)
            result = -43;
    }
    if (result != 0)
        std::filesystem::remove(temp, ec);
    return result;
}

int Report(const char* command, int16_t result, std::string& out)
{
    out += std::string(command) + ": " + std::to_string(result) + "\n";
    return result == 0 ? 0 : 1;
}

int Import(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    if (args.size() < 2)
        return -1;
    bool append = false;
    int32_t space = -1, depth = 8;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--append") {
            append = true;
        } else if (a == "--space" && hasValue) {
            space = LibrarySpaceFromName(args[++i]);
            if (space < 0)
                space = -2;
        } else if (a == "--depth" && hasValue) {
            depth = LibraryDepthFromText(args[++i]);
        } else {
            return -1;
        }
    }
    if (space == -2 || depth < 0)
        return -1;
    const std::string& book = args[0];
    const std::string& library = args[1];
    std::error_code ec;
    const bool exists = std::filesystem::exists(library, ec);
    if (!exists && space < 0) {
        // A new library takes the book's space; ink levels alone make an RGB library.
        const int16_t detected = DetectTextColorBookSpace(NPath(book));
        space = detected >= 0 && detected < 7 ? detected : 0;
    }
    const int16_t result = ImportIntoCopy(
        library, exists, space, depth,
        [&](fbl::I_Table* table, bool opened) -> int16_t {
            if (opened && append) {
                std::vector<int32_t> fields;
                ListLibraryExportFields(table, fields, nullptr);
                return ImportTextColorBook(table, NPath(book), true, fields.data(),
                                           static_cast<int32_t>(fields.size()), nullptr, nullptr);
            }
            return ImportTextColorBook(table, NPath(book), false, nullptr, 0, nullptr, nullptr);
        },
        err);
    return Report("import", result, out);
}

int Export(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    if (args.size() != 2)
        return -1;
    auto database = VDBOpenDatabaseAt(NString(args[0], NString::kEncodingUTF8));
    if (!database) {
        err += "tvrk-colorlib: " + args[0] + " is not a colour library of this version\n";
        return Report("export", -43, out);
    }
    int16_t result = 0;
    try {
        auto table = VDBGetOrCreateColorLibTable(database);
        result = ExportTextColorBook(table.get(), NPath(args[1]), nullptr, 0, nullptr);
    } catch (const fbl::xException& e) {
        err += std::string("tvrk-colorlib: ") + e.what() + "\n";
        result = -3108;
    }
    VDBCloseDatabase(database);
    return Report("export", result, out);
}

int Swatch(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    if (args.size() != 2)
        return -1;
    const std::string& file = args[0];
    std::error_code ec;
    const bool exists = std::filesystem::exists(args[1], ec);
    const int16_t result = ImportIntoCopy(
        args[1], exists, -1, 32,
        [&](fbl::I_Table* table, bool opened) -> int16_t {
            if (!opened)
                return ImportSwatchFile(table, NPath(file), false, nullptr, nullptr);
            SwatchFieldPair fields;
            FindSwatchTargetFields(table, fields);
            return ImportSwatchFile(table, NPath(file), true, &fields, nullptr);
        },
        err);
    return Report("swatch", result, out);
}

} // namespace

int32_t LibrarySpaceFromName(const std::string& name)
{
    for (int32_t s = 0; s < 7; ++s)
        if (name == kSpaces[s])
            return s;
    return -1;
}

int32_t LibraryDepthFromText(const std::string& text)
{
    return text == "8" ? 8 : text == "16" ? 16 : text == "32" ? 32 : -1;
}

int RunTransferCommand(const std::string& command, const std::vector<std::string>& args, std::string& out,
                       std::string& err)
{
    if (command == "import")
        return Import(args, out, err);
    if (command == "export")
        return Export(args, out, err);
    if (command == "swatch")
        return Swatch(args, out, err);
    return -1;
}
