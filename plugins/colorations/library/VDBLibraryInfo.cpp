/*
 * Carries out the commands of a colour-library command line and turns a whole library into plain
 * text or JSON. RunColorLibCommand takes the command word off the arguments, handles "new" and
 * "info" here, and offers other words first to the transfer commands and then to the order
 * commands, where a negative status passes the word on. Info opens the database and either
 * measures the stream of one record or prints DescribeLibrary, which makes each record current
 * before ValueText reads its fields. Text collects in the caller's out and err strings, and the
 * integer that comes back is the exit status.
 */
#include "plugins/colorations/library/VDBLibraryInfo.h"

#include "plugins/colorations/library/VDBOrdering.h"
#include "plugins/colorations/library/VDBRecordStream.h"

#include "libs/utilities/NString.h"
#include "plugins/colorations/library/LibraryOrderCommands.h"
#include "plugins/colorations/library/LibraryTransferCommands.h"
#include "plugins/colorations/library/VDBFieldTypes.h"

#include <cstring>
#include <sstream>
#include <vector>

namespace {

std::string Quote(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Where plain char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the
        // test below 0x20; the cast keeps it out of the escapes.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            // An escape is six characters and a NUL, seven bytes in all.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Two digits a byte, high half first, in memory order: the bytes 3A 05 give "3a05". A multi-byte
// number therefore shows in the byte order of the buffer.
std::string Hex(const unsigned char* bytes, size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

// Drops a leading UTF-8 byte order mark. The search with position 0 tests the start of the text
// only, so a mark further in stays. The text must end in a NUL.
std::string WithoutMark(const char* text)
{
    std::string value = text;
    if (value.rfind("\xEF\xBB\xBF", 0) == 0)
        value.erase(0, 3);
    return value;
}

template <class T> std::string Number(const unsigned char* bytes)
{
    T v;
    std::memcpy(&v, bytes, sizeof v);
    std::ostringstream out;
    out.precision(17);
    if constexpr (sizeof(T) == 1)
        out << static_cast<int>(v);
    else
        out << v;
    return out.str();
}

// A field's value of the current record as JSON.
std::string ValueText(const VDBTableRef& table, uint16_t index, int32_t type)
{
    // At least 16 bytes plus 4, all zero, so the fixed reads of up to 8 bytes below stay inside
    // the buffer even when the field reports a smaller or negative size.
    const int32_t size = std::max(VDBGetFieldValueSize(table, index), 16);
    std::vector<unsigned char> buffer(static_cast<size_t>(size) + 4, 0);
    const uint32_t length = type == 19 ? static_cast<uint32_t>(buffer.size()) : 0;
    // The failure value is an unquoted number, which keeps the JSON valid in the place of any
    // value.
    if (VDBReadFieldValue(table, index, type, buffer.data(), length) != 1)
        return "-50";
    const unsigned char* b = buffer.data();
    switch (type) {
    case 2:
    case 3:
        return Number<uint8_t>(b);
    case 4:
        return Number<int16_t>(b);
    case 5:
        return Number<uint16_t>(b);
    case 8:
        return Number<int32_t>(b);
    case 9:
        return Number<uint32_t>(b);
    case 12:
        return Number<float>(b);
    case 13:
        return Number<double>(b);
    case 16:
    case 17: {
        // Dates and times both arrive as one packed 32-bit number. The type is tested twice below,
        // and the two tests must agree, since the three parts mean different things to the date
        // and the time formatter.
        uint32_t packed;
        std::memcpy(&packed, b, 4);
        int32_t x, y, z;
        char text[48];
        type == 16 ? UnpackDate(packed, x, y, z) : UnpackTime(packed, x, y, z);
        type == 16 ? FormatDateText(x, y, z, text, sizeof text) : FormatTimeText(x, y, z, text, sizeof text);
        return Quote(text);
    }
    case 19:
        return Quote(WithoutMark(reinterpret_cast<const char*>(b)));
    case kFieldTypeInkLevels:
        // The first byte is the length and the text follows it: the bytes 3, a, b, c give "abc".
        // No terminating NUL is relied on.
        return Quote(std::string(reinterpret_cast<const char*>(b + 1), b[0]));
    default:
        // Other types are shown raw. The size is asked for again because the buffer is padded: an
        // 8-byte value gives 16 digits, not the 40 of its 20-byte buffer.
        return Quote(Hex(b, static_cast<size_t>(VDBGetFieldValueSize(table, index))));
    }
}

// Looks a text property up by the name it is printed under. An unknown name and a failed read both
// give an empty string, so the caller cannot tell them apart from an empty property.
std::string Property(const VDBDatabaseRef& database, const char* which)
{
    char text[256] = {};
    const std::string name = which;
    bool read = false;
    if (name == "ProfileName")
        read = VDBGetProfileName(database, text, nullptr);
    else if (name == "RipSettingsName")
        read = VDBGetRipSettingsName(database, text, nullptr);
    else if (name == "WorkingProfileNameRGB")
        read = VDBGetWorkingProfileName(database, 0, text, nullptr);
    else if (name == "WorkingProfileNameCMYK")
        read = VDBGetWorkingProfileName(database, 2, text, nullptr);
    return read ? WithoutMark(text) : std::string();
}

} // namespace

// The database must be open already. Properties, field names and types are gathered once and serve
// both output forms; then the records are walked, each made current in turn. Kit exceptions are
// not caught here but go to the caller.
std::string DescribeLibrary(const VDBDatabaseRef& database, bool json)
{
    auto table = VDBGetOrCreateColorLibTable(database);
    std::ostringstream out;
    const std::vector<std::pair<std::string, std::string>> properties = {
        {"Password", VDBHasPassword(database) ? "set" : "none"},
        {"ProfileName", Property(database, "ProfileName")},
        {"WorkingProfileNameRGB", Property(database, "WorkingProfileNameRGB")},
        {"WorkingProfileNameCMYK", Property(database, "WorkingProfileNameCMYK")},
        {"RipSettingsName", Property(database, "RipSettingsName")},
        {"RipSettingsEnable", std::to_string(VDBGetRipSettingsEnable(database))},
        {"IsWorkingProfile", std::to_string(VDBGetIsWorkingProfile(database))},
    };
    const uint16_t count = table->get_FieldCount();
    // Field indexes start at 1, so slot 0 stays unused: three fields need four slots.
    std::vector<std::string> names(count + 1);
    std::vector<int32_t> types(count + 1);
    for (uint16_t i = 1; i <= count; ++i) {
        names[i] = table->get_Field(i)->get_Name().toUtf8();
        types[i] = VDBGetFieldType(table, i);
    }
    auto records = table->SelectAllRecords();
    const auto ids = records->Ids();

    if (!json) {
        out << "properties:\n";
        for (const auto& [key, value] : properties)
            out << "  " << key << ": " << value << "\n";
        out << "fields:\n";
        for (uint16_t i = 1; i <= count; ++i)
            out << "  " << i << " \"" << names[i] << "\" type " << types[i] << " kit "
                << table->get_Field(i)->get_Type() << " size " << VDBGetFieldValueSize(table, i) << "\n";
        out << "records: " << ids.size() << "\n";
        for (const fbl::REC_ID id : ids) {
            // A record that cannot be made current is left out of the list, while the count
            // printed above is that of the ids and still includes it.
            if (!table->put_RecID(id))
                continue;
            out << "  " << id << ":";
            for (uint16_t i = 1; i <= count; ++i)
                out << " " << ValueText(table, i, types[i]);
            out << "\n";
        }
        return out.str();
    }
    out << "{\"properties\":{";
    for (size_t p = 0; p < properties.size(); ++p) {
        // These two values were made with to_string and go out as bare JSON numbers. Another
        // numeric property has to be named here too, or it will appear as a quoted string.
        const bool numeric =
            properties[p].first == "RipSettingsEnable" || properties[p].first == "IsWorkingProfile";
        out << (p ? "," : "") << Quote(properties[p].first) << ":"
            << (numeric ? properties[p].second : Quote(properties[p].second));
    }
    out << "},\"fields\":[";
    for (uint16_t i = 1; i <= count; ++i)
        out << (i > 1 ? "," : "") << "{\"index\":" << i << ",\"name\":" << Quote(names[i])
            << ",\"type\":" << types[i] << ",\"kitType\":" << table->get_Field(i)->get_Type()
            << ",\"size\":" << VDBGetFieldValueSize(table, i) << "}";
    out << "],\"records\":[";
    // The comma depends on whether a record was written, not on its position in the list. If the
    // first id is skipped, a comma by position would start the array with ",{".
    bool first = true;
    for (const fbl::REC_ID id : ids) {
        if (!table->put_RecID(id))
            continue;
        out << (first ? "" : ",") << "{";
        first = false;
        for (uint16_t i = 1; i <= count; ++i)
            out << (i > 1 ? "," : "") << Quote(names[i]) << ":" << ValueText(table, i, types[i]);
        out << "}";
    }
    out << "]}\n";
    return out.str();
}

namespace {

// Goes to err with exit status 2 after wrong arguments, and to out ahead of kHelp when help is
// asked for.
constexpr const char* kUsage =
    "usage: tvrk-colorlib new LIB.vdb --space rgb|hsb|cmyk|lab|gray|hsl|xyz --depth 8|16|32 [--gradient] "
    "[--profile NAME]\n"
    "       tvrk-colorlib info LIB.vdb [--json] [--stream-size CODE]\n"
    "       tvrk-colorlib import BOOK LIB.vdb [--append] [--space rgb|cmyk|lab|...] [--depth 8|16|32]\n"
    "                     [--encoding NAME]\n"
    "       tvrk-colorlib export LIB.vdb BOOK\n"
    "       tvrk-colorlib swatch FILE.aco LIB.vdb\n"
    "       tvrk-colorlib search LIB.vdb --field NAME --value TEXT [--partial]\n"
    "       tvrk-colorlib nearest LIB.vdb --rgb R,G,B [--method 0..4]\n"
    "       tvrk-colorlib sort LIB.vdb --by code|name|colour [--mode 1..4]\n"
    "       tvrk-colorlib convert LIB.vdb --field NAME (--space S [--profile P] | --depth D | --toggle)\n"
    "       tvrk-colorlib --help\n";

constexpr const char* kHelp =
    "\n"
    "import reads a text colour book: UTF-8, or UTF-8 or UTF-16 with its mark. A book in\n"
    "another encoding reads with --encoding NAME (iconv's names: latin1, cp1252, macintosh,\n"
    "...; a marked book is read by its mark). A book that is not text of its encoding is\n"
    "refused, naming the first line and byte that is not; a row with more cells than the\n"
    "header is skipped and named on stderr, never read with its cells shifted.\n"
    "example: tvrk-colorlib import muestras.csv muestras.vdb --encoding latin1\n"
    "\n"
    "exit status: 0 done; 1 the command answered an error (\"import: CODE\" on stdout, the\n"
    "reason on stderr); 2 usage errors.\n";

// args[0] is the path and options start at 1. The file is made first and then filled: a colour or
// gradient field, a "Name" text field, the system fields, the descriptor record and last the
// profile. Any failure after creation ends in closing and removing the file, with status 1.
int NewLibrary(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    // -1 stands for "not given". The check after the loop refuses any negative value, which makes
    // both options mandatory.
    int32_t space = -1, depth = -1;
    bool gradient = false;
    std::string profile;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but stands last matches no branch and ends in the usage
        // text.
        const bool hasValue = i + 1 < args.size();
        if (a == "--space" && hasValue) {
            space = LibrarySpaceFromName(args[++i]);
        } else if (a == "--depth" && hasValue) {
            depth = LibraryDepthFromText(args[++i]);
        } else if (a == "--gradient") {
            gradient = true;
        } else if (a == "--profile" && hasValue) {
            profile = args[++i];
        } else {
            err += kUsage;
            return 2;
        }
    }
    if (space < 0 || depth < 0) {
        err += kUsage;
        return 2;
    }
    const NString path(args[0], NString::kEncodingUTF8);
    // The return for a null database comes before the removal further down, so a file that was
    // already at this path is not deleted.
    auto database = VDBCreateDatabaseAt(path);
    if (!database) {
        err += "tvrk-colorlib: cannot create " + args[0] + " (a file may be there already)\n";
        return 1;
    }
    bool made = false;
    try {
        auto table = VDBGetOrCreateColorLibTable(database);
        const int32_t type = gradient ? GradientTypeCode(space, depth) : ColorTypeCode(space, depth);
        // VDBCreateField answers 0 on failure, and the chain stops at the first step that fails,
        // so later fields are not attempted.
        made = VDBCreateField(table, gradient ? "Gradient" : "Color", type, 0, 0) != 0 &&
               VDBCreateField(table, "Name", 19, 0, 64) != 0 && VDBEnsureSystemFields(table);
        table->Flush();
        table.reset();
        VDBInitDescriptorRecord(database);
        // Testing made first keeps an earlier failure from being overwritten by a profile name
        // that is stored successfully.
        if (!profile.empty())
            made = made && VDBSetProfileName(database, profile.c_str());
    } catch (const fbl::xException& e) {
        err += std::string("tvrk-colorlib: ") + e.what() + "\n";
        made = false;
    }
    // Closing comes before the removal below, so the half-made file is no longer held open by this
    // process when it is deleted.
    VDBCloseDatabase(database);
    if (!made) {
        std::remove(args[0].c_str());
        err += "tvrk-colorlib: the library could not be made\n";
        return 1;
    }
    out += "created " + args[0] + "\n";
    return 0;
}

// The record stream size of the record whose "__Code" is code; -1 when there is none.
int64_t StreamSizeOfCode(const VDBDatabaseRef& database, uint32_t code)
{
    const VDBTableRef table = VDBGetOrCreateColorLibTable(database);
    const uint16_t codeField = table ? VDBGetCodeFieldIndex(table) : 0;
    // Without a code field no record can match. A failed sort gives the same -1, so the caller
    // reports both as a missing code.
    if (codeField == 0)
        return -1;
    VDBArraySetRef sorted;
    if (VDBSortRecordsByCode(sorted, table, nullptr) != 0 || !sorted)
        return -1;
    for (fbl::REC_ID id : sorted->Ids()) {
        uint32_t value = 0;
        // The read must answer 1 before the value counts. Otherwise the starting value 0 would
        // make a record with an unreadable code match a search for code 0.
        if (table->put_RecID(id) && VDBReadField(table, codeField, &value, 4) == 1 && value == code)
            return VDBRecordStreamSize(table.get(), nullptr);
    }
    return -1;
}

int Info(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    bool json = false;
    // -1 means no --stream-size was given, and the whole library is described instead.
    int64_t streamCode = -1;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--stream-size" && i + 1 < args.size() &&
                   args[i + 1].find_first_not_of("0123456789") == std::string::npos && !args[i + 1].empty() &&
                   args[i + 1].size() <= 9) {
            // The tests above let through one to nine digits only, so stoll cannot throw and the
            // largest value, 999999999, fits the 32-bit code. The separate empty test is needed
            // because an empty text also has no character outside the digits.
            streamCode = std::stoll(args[++i]);
        } else {
            err += kUsage;
            return 2;
        }
    }
    // Opening and reading both happen inside the try, so a file the kit refuses and a failure
    // halfway through the records are reported alike, with the kit's code and status 1.
    auto database = VDBNewDatabaseObject();
    try {
        database->put_Location(
            fbl::CreateDiskLocation(NString(args[0], NString::kEncodingUTF8).GetWString()));
        database->Open();
        if (streamCode >= 0) {
            const int64_t size = StreamSizeOfCode(database, static_cast<uint32_t>(streamCode));
            if (size < 0) {
                err += "tvrk-colorlib: no record with code " + std::to_string(streamCode) + "\n";
                // This return leaves the function inside the try and misses the close at its end,
                // so it closes the database itself.
                VDBCloseDatabase(database);
                return 1;
            }
            out +=
                json ? "{\"code\":" + std::to_string(streamCode) + ",\"streamSize\":" + std::to_string(size) +
                           "}\n"
                     : "record " + std::to_string(streamCode) + " stream size " + std::to_string(size) + "\n";
        } else {
            out += DescribeLibrary(database, json);
        }
    } catch (const fbl::xException& e) {
        err += "tvrk-colorlib: " + args[0] + " refused (" + std::to_string(e.get_ErrorCode()) +
               "): " + e.what() + "\n";
        VDBCloseDatabase(database);
        return 1;
    }
    VDBCloseDatabase(database);
    return 0;
}

} // namespace

// argv starts at the command word, without the program name. The answer is the handler's status,
// or 2 with the usage text when nobody takes the word.
int RunColorLibCommand(int argc, char** argv, std::string& out, std::string& err)
{
    std::vector<std::string> args(argv, argv + argc);
    // Help is recognised only as the sole argument. In "new --help" the second word is taken as
    // the path, and the missing space and depth lead to the usage text.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out += std::string(kUsage) + kHelp;
        return 0;
    }
    // Every command needs a word and at least one argument. NewLibrary and Info rely on this when
    // they read args[0] after the command word is erased.
    if (args.size() < 2) {
        err += kUsage;
        return 2;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "new")
        return NewLibrary(args, out, err);
    if (command == "info")
        return Info(args, out, err);
    // A status of 0 or more means the command was recognised and has run, even if it failed; only
    // a negative one lets the next handler try.
    if (const int status = RunTransferCommand(command, args, out, err); status >= 0)
        return status;
    if (const int status = RunOrderCommand(command, args, out, err); status >= 0)
        return status;
    err += kUsage;
    return 2;
}
