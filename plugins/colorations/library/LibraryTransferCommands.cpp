/*
 * Runs the import, export and swatch commands, which move colours between a library and a book or
 * swatch file. Import and Swatch wrap the actual reading in an ImportStep and give it to
 * ImportIntoLibrary, which runs it inside a transaction on an existing library or on a new file
 * that is put in place afterwards. The step gets the open table and whether the library existed,
 * and its result decides whether anything is kept. Result codes are printed on out and
 * explanations on err; the exit status is 0 for success, 1 for a failed run, 2 for an unknown
 * encoding and -1 for wrong arguments.
 */
#include "plugins/colorations/library/LibraryTransferCommands.h"

#include "plugins/colorations/library/ImportNotes.h"
#include "plugins/colorations/library/LibraryTransfer.h"
#include "plugins/colorations/library/SwatchFile.h"
#include "plugins/colorations/library/TextColorBook.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

// The position is the space number that LibrarySpaceFromName answers and ColorTypeCode is given,
// so the order must not change: "cmyk" is 2.
constexpr const char* kSpaces[] = {"rgb", "hsb", "cmyk", "lab", "gray", "hsl", "xyz"};

using ImportStep = std::function<int16_t(fbl::I_Table*, bool exists)>;

// A kit error told on err, and its code as the result.
int16_t KitFailure(const fbl::xException& e, std::string& err)
{
    err += std::string("tvrk-colorlib: ") + e.what() + "\n";
    return colorlib::KitErrorCode(e.get_ErrorCode(), -3108);
}

// Imports into the library itself, in one transaction of the kit: other programs see
// all of the import or nothing of it, a second import waits for the first (as long as
// the kit's busy timeout, then fails saying the library is in use), and a failed import
// is rolled back, leaving the library as it was.
int16_t ImportInPlace(const std::string& library, const ImportStep& import, std::string& err)
{
    VDBDatabaseRef database = VDBNewDatabaseObject();
    if (!database)
        return -108;
    try {
        database->put_Location(
            fbl::CreateDiskLocation(NString(library, NString::kEncodingUTF8).GetWString()));
        database->Open();
    } catch (const fbl::xException& e) {
        // A file the kit does not recognise gets a message naming the library; other errors keep
        // the kit's own text and code.
        if (e.get_ErrorCode() != fbl::kErrNotOurFormat)
            return KitFailure(e, err);
        err += "tvrk-colorlib: " + library + " is not a colour library of this version\n";
        return -43;
    }
    int16_t result = 0;
    try {
        database->BeginTransaction();
        auto table = VDBGetOrCreateColorLibTable(database);
        result = import(table.get(), true);
        table.reset();
        // The step's result alone decides: anything but 0 rolls back, even when nothing was
        // thrown.
        if (result == 0)
            database->CommitTransaction();
        else
            database->RollbackTransaction();
    } catch (const fbl::xException& e) {
        const int16_t failure = KitFailure(e, err);
        // Keeps the import's own code when the rollback throws as well; if the step had not
        // failed, as when the commit throws, the kit's code becomes the result.
        result = result != 0 ? result : failure;
    }
    VDBCloseDatabase(database); // rolls back a transaction still open
    return result;
}

// Puts a new library where there is none, never over one: another program may have
// made the library while this import ran, and its records must stay.
int16_t PutNewLibraryInPlace(const std::string& made, const std::string& library, std::string& err)
{
    int placed = ::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, library.c_str(), RENAME_NOREPLACE);
    // link also fails with EEXIST when the name is taken, so the promise not to overwrite holds
    // here too. It leaves the name made behind, which ImportIntoNew removes.
    if (placed != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP))
        placed = ::link(made.c_str(), library.c_str()); // a file system without the flag
    if (placed != 0) {
        // Saved at once, because building the message may change errno.
        const int error = errno;
        if (error == EEXIST) {
            err += "tvrk-colorlib: " + library +
                   " was made by another program during the import; nothing was changed\n";
            return -48;
        }
        err += "tvrk-colorlib: cannot put " + library + " in place: " + std::strerror(error) + "\n";
        return -43;
    }
    // The library's bytes are on the disk (SQLite syncs each commit); its name is once
    // the folder is.
    const std::string folder = std::filesystem::path(library).parent_path().string();
    // A bare name such as "my.vdb" has an empty parent path, which stands for the current folder.
    // A folder that cannot be opened does not fail the import, as the library is already in place.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return 0;
}

// Makes a new library beside its place and puts it there only when the import
// succeeded: a failed import leaves no half-made library.
int16_t ImportIntoNew(const std::string& library, int32_t space, int32_t depth, const ImportStep& import,
                      std::string& err)
{
    // Lies in the library's own folder, because neither a rename nor a hard link can cross file
    // systems; the process number keeps simultaneous imports apart.
    const std::string made = library + ".import-" + std::to_string(::getpid());
    std::error_code ec;
    std::filesystem::remove(made, ec); // left by an earlier process of this number
    VDBDatabaseRef database = VDBCreateDatabaseAt(NString(made, NString::kEncodingUTF8));
    if (!database) {
        std::filesystem::remove(made, ec);
        return -43;
    }
    int16_t result = 0;
    try {
        auto table = VDBGetOrCreateColorLibTable(database);
        // Import passes a space and gets its Color and Name fields made before the step runs;
        // Swatch passes -1, so none are made here.
        if (space >= 0) {
            // A 0 from VDBCreateField means no field was made. The first failure ends the chain,
            // and the -3108 then keeps the step from running.
            if (VDBCreateField(table, "Color", ColorTypeCode(space, depth), 0, 0) == 0 ||
                VDBCreateField(table, "Name", 19, 0, 64) == 0 || !VDBEnsureSystemFields(table))
                result = -3108;
            table->Flush();
        }
        if (result == 0)
            result = import(table.get(), false);
        table.reset();
        VDBInitDescriptorRecord(database);
        // Closed inside the try, and before the file gets its final name, so an error on closing
        // still counts as a failed import and the file is not put in place.
        database->Close();
    } catch (const fbl::xException& e) {
        const int16_t failure = KitFailure(e, err);
        result = result != 0 ? result : failure;
    }
    VDBCloseDatabase(database);
    if (result == 0)
        result = PutNewLibraryInPlace(made, library, err);
    // Runs on success and failure alike: it deletes a failed library or the second name left by
    // link, and finds nothing after a rename.
    std::filesystem::remove(made, ec);
    return result;
}

// space and depth matter only for a new library; an existing one keeps the fields it has.
int16_t ImportIntoLibrary(const std::string& library, bool exists, int32_t space, int32_t depth,
                          const ImportStep& import, std::string& err)
{
    return exists ? ImportInPlace(library, import, err) : ImportIntoNew(library, space, depth, import, err);
}

// A result of -43 from an import prints "import: -43" and gives exit status 1.
int Report(const char* command, int16_t result, std::string& out)
{
    out += std::string(command) + ": " + std::to_string(result) + "\n";
    return result == 0 ? 0 : 1;
}

// What an import of a file told: the rows it left out, and why it failed.
void TellNotes(const std::string& file, int16_t result, const ImportNotes& notes, std::string& err)
{
    for (const std::string& row : notes.skipped)
        err += "tvrk-colorlib: " + file + ": " + row + "\n";
    // The notes may count more rows than they describe: with 25 skipped and 20 described, 20 lines
    // are followed by "5 more rows skipped" and then the total of 25.
    if (notes.skippedCount > notes.skipped.size())
        err += "tvrk-colorlib: " + file + ": " + std::to_string(notes.skippedCount - notes.skipped.size()) +
               " more rows skipped\n";
    if (notes.skippedCount > 0)
        err += "tvrk-colorlib: " + file + ": " + std::to_string(notes.skippedCount) +
               (notes.skippedCount == 1 ? " row" : " rows") + " with more cells than the header skipped\n";
    if (result != 0 && !notes.reason.empty())
        err += "tvrk-colorlib: " + file + ": " + notes.reason + "\n";
}

// Answers -1 for wrong arguments, before any library is touched, and 2 for an unknown encoding,
// which has its own message. Options may come in any order after the book and the library, and a
// repeated one replaces the earlier value.
int Import(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    if (args.size() < 2)
        return -1;
    bool append = false;
    int32_t space = -1, depth = 8;
    std::string encoding;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but stands last matches none of the branches and ends in
        // the -1 below.
        const bool hasValue = i + 1 < args.size();
        if (a == "--append") {
            append = true;
        } else if (a == "--encoding" && hasValue) {
            encoding = args[++i];
            if (encoding.empty() || !IsTextBookEncoding(encoding)) {
                err += "tvrk-colorlib: no text encoding \"" + encoding +
                       "\" is known (for example latin1, cp1252, macintosh, utf-16)\n";
                return 2;
            }
        } else if (a == "--space" && hasValue) {
            space = LibrarySpaceFromName(args[++i]);
            // -1 already means that no space was given, so an unknown name needs a value of its
            // own to be refused after the loop.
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
        const int16_t detected = DetectTextColorBookSpace(NPath(book), encoding);
        // A detected value outside 0 to 6, error codes included, falls back to 0, which is rgb.
        space = detected >= 0 && detected < 7 ? detected : 0;
    }
    ImportNotes notes;
    const int16_t result = ImportIntoLibrary(
        library, exists, space, depth,
        [&](fbl::I_Table* table, bool opened) -> int16_t {
            notes = ImportNotes{};
            // Appending needs a library that was there before; for a new one --append changes
            // nothing. The fields to fill are listed from the library itself and passed with their
            // count.
            if (opened && append) {
                std::vector<int32_t> fields;
                ListLibraryExportFields(table, fields, nullptr);
                return ImportTextColorBook(table, NPath(book), true, fields.data(),
                                           static_cast<int32_t>(fields.size()), nullptr, nullptr, encoding,
                                           &notes);
            }
            return ImportTextColorBook(table, NPath(book), false, nullptr, 0, nullptr, nullptr, encoding,
                                       &notes);
        },
        err);
    TellNotes(book, result, notes, err);
    // The hint is given only when the book did not read as text and no encoding was named, since
    // naming one is then the thing to try.
    if (result != 0 && notes.notText && encoding.empty())
        err += "tvrk-colorlib: " + book +
               ": a book in another encoding reads with it named: --encoding latin1 (or cp1252, macintosh, "
               "...)\n";
    return Report("import", result, out);
}

// Takes exactly the library and the book, in that order. A library that does not open answers -43
// and a kit error -3108, both with exit status 1.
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
    // Reached after a caught error too, so the library is closed on both paths.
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
    ImportNotes notes;
    const int16_t result = ImportIntoLibrary(
        args[1], exists, -1, 32,
        [&](fbl::I_Table* table, bool opened) -> int16_t {
            notes = ImportNotes{};
            if (!opened)
                return ImportSwatchFile(table, NPath(file), false, nullptr, nullptr, &notes);
            // An existing library has its target fields looked up first, and the swatches go into
            // that pair; a new one gets no pair.
            SwatchFieldPair fields;
            FindSwatchTargetFields(table, fields);
            return ImportSwatchFile(table, NPath(file), true, &fields, nullptr, &notes);
        },
        err);
    TellNotes(file, result, notes, err);
    return Report("swatch", result, out);
}

} // namespace

// The match is exact and in lower case: "lab" gives 3, "Lab" gives -1.
int32_t LibrarySpaceFromName(const std::string& name)
{
    for (int32_t s = 0; s < 7; ++s)
        if (name == kSpaces[s])
            return s;
    return -1;
}

// Compares text instead of parsing a number, so "016" or "16 " gives -1, which Import refuses.
int32_t LibraryDepthFromText(const std::string& text)
{
    return text == "8" ? 8 : text == "16" ? 16 : text == "32" ? 32 : -1;
}

// An unknown command answers the same -1 as wrong arguments, so a caller cannot tell the two apart
// from the status.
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
