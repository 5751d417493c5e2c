/*
 * Runs the search, nearest, sort and convert commands on a colour library given by its path. A
 * command first checks its options and answers -1 for wrong usage before the library is opened.
 * The work is then done in a function passed to WithLibrary, which opens the library, catches
 * database exceptions and closes it again. The status is 0 on success and 1 on failure; records
 * and result codes go to out, error messages to err.
 */
#include "plugins/colorations/library/LibraryOrderCommands.h"

#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/library/LibraryTransferCommands.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFormulas.h"
#include "plugins/colorations/library/VDBLibrary.h"
#include "plugins/colorations/library/VDBOrdering.h"
#include "plugins/colorations/library/VDBSearch.h"

#include <charconv>
#include <functional>
#include <map>

namespace {

// The start of a minimum pass: above any squared colour difference.
constexpr double kStartDistance = 2139062400.0;

using Options = std::map<std::string, std::string>;

// "--name value" pairs and the flags named in flags; false for anything else.
bool ParseOptions(const std::vector<std::string>& args, const std::vector<std::string>& flags,
                  Options& options)
{
    // The loop starts at 1 because args[0] is the library path.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0)
            return false;
        if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
            options[a] = "1";
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value whatever it looks like, and the index moves
            // past it. If an option is repeated, the last value stays.
            options[a] = args[++i];
        } else {
            return false;
        }
    }
    return true;
}

bool ParseInt(const std::string& text, long& value)
{
    // The whole text must be a number: "12x", " 12" and the empty string fail, and so does a value
    // too large for long.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Runs body on the open library's colour table; 1 when the library cannot be opened.
int WithLibrary(const std::string& path, std::string& err,
                const std::function<int(const VDBDatabaseRef&, const VDBTableRef&)>& body)
{
    auto database = VDBOpenDatabaseAt(NString(path, NString::kEncodingUTF8));
    if (!database) {
        err += "tvrk-colorlib: " + path + " is not a colour library of this version\n";
        return 1;
    }
    // The status starts as failure and changes only when body returns.
    int status = 1;
    try {
        // The table reference lives inside the try block, so it is released before the database is
        // closed. Catching the exception here also lets the close below run after a failed body.
        const VDBTableRef table = VDBGetOrCreateColorLibTable(database);
        status = body(database, table);
    } catch (const fbl::xException& e) {
        err += std::string("tvrk-colorlib: ") + e.what() + "\n";
        status = 1;
    }
    VDBCloseDatabase(database);
    return status;
}

uint16_t FieldNamed(const VDBTableRef& table, const std::string& name)
{
    // The three bytes are the UTF-8 byte order mark, put ahead of a name typed by the user. Fixed
    // ASCII names such as "Name" are looked up without it. An index of 0 means that there is no
    // such field.
    const std::string utf8 = "\xEF\xBB\xBF" + name;
    return VDBFindFieldByName(table, utf8.c_str(), false);
}

// "<code>\t<name>" of every record of the set, in code order.
void PrintRecords(const VDBTableRef& table, const fbl::Set* set, std::string& out)
{
    VDBArraySetRef ordered;
    // If the records cannot be sorted, nothing is printed and the caller is not told.
    if (VDBSortRecordsByCode(ordered, table, set) != 0 || !ordered)
        return;
    const VDBFieldRef code = VDBGetCodeField(table);
    const uint16_t nameIndex = VDBFindFieldByName(table, "Name", false);
    // A library without a Name field still gets its codes listed, with nothing after the tab.
    const VDBFieldRef name = nameIndex != 0 ? VDBGetFieldAt(table, nameIndex) : VDBFieldRef();
    const auto it = ordered->get_Iterator();
    // A record id of 0 marks the end of the set.
    for (fbl::REC_ID id = it->First(); id != 0; id = it->Next()) {
        // This makes the record current in the table, and the field values read below are those of
        // the current record. An id that cannot be selected is skipped.
        if (!table->put_RecID(id))
            continue;
        out += std::to_string(code->get_Value(fbl::forRead)->get_ULong()) + "\t" +
               (name ? name->get_Value(fbl::forRead)->get_String().toUtf8() : std::string()) + "\n";
    }
}

int Search(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    Options o;
    if (args.empty() || !ParseOptions(args, {"--partial"}, o) || !o.count("--field") || !o.count("--value"))
        return -1;
    return WithLibrary(args[0], err, [&](const VDBDatabaseRef&, const VDBTableRef& table) {
        const uint16_t index = FieldNamed(table, o["--field"]);
        if (index == 0) {
            err += "tvrk-colorlib: the library has no field " + o["--field"] + "\n";
            return 1;
        }
        std::string text = o["--value"];
        // The value is put in the form the field type is searched by. For ink levels the first
        // byte is the length, capped at 255, so "abc" becomes 03 followed by abc; longer text is
        // cut to match. Other types get the byte order mark instead.
        if (VDBGetFieldType(table, index) == kFieldTypeInkLevels) {
            // Ink-level values are length-prefixed.
            text =
                std::string(1, static_cast<char>(std::min<size_t>(text.size(), 255))) + text.substr(0, 255);
        } else {
            text = "\xEF\xBB\xBF" + text;
        }
        const auto found = VDBSelectByFieldValue(table, index, text.c_str(), o.count("--partial") != 0);
        // A null result means that the field cannot be searched and is an error. A search without
        // matches gives an empty set, prints nothing and still returns 0.
        if (!found) {
            err += "tvrk-colorlib: the field " + o["--field"] + " is not searched\n";
            return 1;
        }
        PrintRecords(table, found.get(), out);
        return 0;
    });
}

int Nearest(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    Options o;
    if (args.empty() || !ParseOptions(args, {}, o) || !o.count("--rgb"))
        return -1;
    long method = 0;
    if (o.count("--method") && (!ParseInt(o["--method"], method) || method < 0 || method > 4))
        return -1;
    uint8_t rgb[3] = {};
    // The added comma lets the three numbers be read alike, each up to its comma. "10,20,30"
    // becomes "10,20,30," and is used up after three rounds; "10,20" has no comma left in the
    // third round and fails.
    std::string text = o["--rgb"] + ",";
    for (int i = 0; i < 3; ++i) {
        const size_t comma = text.find(',');
        long v = -1;
        if (comma == std::string::npos || !ParseInt(text.substr(0, comma), v) || v < 0 || v > 255)
            return -1;
        rgb[i] = static_cast<uint8_t>(v);
        text.erase(0, comma + 1);
    }
    // Text left over means more than three numbers: "1,2,3,4" leaves "4,".
    if (!text.empty())
        return -1;
    return WithLibrary(args[0], err, [&](const VDBDatabaseRef& database, const VDBTableRef& table) {
        // The library may hold its colours in a Color field or a Gradient field; Color is
        // preferred when both exist.
        uint16_t index = VDBFindFieldByName(table, "Color", false);
        if (index == 0)
            index = VDBFindFieldByName(table, "Gradient", false);
        const VDBFieldRef status = VDBGetStatusField(table);
        if (index == 0 || !status) {
            err += "tvrk-colorlib: the library has no colour field\n";
            return 1;
        }
        const VDBFieldRef field = VDBGetFieldAt(table, index);
        const auto type = static_cast<uint8_t>(VDBGetFieldType(table, index));
        const int32_t depth = ColorFieldTypeBitDepth(type);
        char profile[256] = {};
        VDBGetProfileName(database, profile, nullptr);
        const NColor reference(kSpaceRGB, 3, rgb);
        const auto all = table->SelectAllRecords();
        // The nearest records are found in two passes over the same set. This one just measures
        // and lowers the distance from kStartDistance to the smallest one met.
        const auto minimum = CreateCalcMinColorDistance(
            type, profile, reference, static_cast<int32_t>(method), field, depth, 0, nullptr, kStartDistance);
        VDBVisitSetForFormula(field, *minimum, all.get(), 0);
        // The second pass needs the final minimum, so it is created after the first has run.
        // Records at that same distance are marked in the status field, so a tie gives several
        // results. Both passes must use the same method and reference, or the distances would not
        // match.
        const auto select =
            CreateSelEqualColorDistance(type, profile, reference, static_cast<int32_t>(method),
                                        minimum->GetDistance(), field, status, depth, 0, nullptr);
        VDBVisitSetForFormula(field, *select, all.get(), 0);
        // The marks are flushed before the status field is searched for them. They are written to
        // the library itself, so this command is not a pure query.
        table->Flush();
        // A clone of the field's own value has the right type for FindValue and can be set to true
        // without changing the current record.
        fbl::smart_ptr<fbl::I_Value> yes = status->get_Value(fbl::forRead)->Clone();
        yes->put_Boolean(true);
        const auto marked = status->FindValue(*yes);
        PrintRecords(table, marked.get(), out);
        return 0;
    });
}

// The library's result code is printed on success as well as on failure; the exit status reduces
// it to 0 or 1.
int Report(const char* command, int16_t result, std::string& out)
{
    out += std::string(command) + ": " + std::to_string(result) + "\n";
    return result == 0 ? 0 : 1;
}

int Sort(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    Options o;
    if (args.empty() || !ParseOptions(args, {}, o) || !o.count("--by"))
        return -1;
    const std::string by = o["--by"];
    // The mode is checked for every sort but used for colours alone; 2 applies when it is not
    // given.
    long mode = 2;
    if (o.count("--mode") && (!ParseInt(o["--mode"], mode) || mode < 1 || mode > 4))
        return -1;
    if (by != "code" && by != "name" && by != "colour" && by != "color")
        return -1;
    return WithLibrary(args[0], err, [&](const VDBDatabaseRef&, const VDBTableRef& table) {
        VDBArraySetRef sorted;
        // This code stands if the field to sort by does not exist, so the command then reports -50
        // and returns 1.
        int16_t result = -50;
        if (by == "code") {
            // A null field renumbers by the present codes, while the name branch passes the Name
            // field as the sort key.
            result = VDBRenumberCodes(sorted, table, nullptr);
        } else if (by == "name") {
            const uint16_t index = VDBFindFieldByName(table, "Name", false);
            if (index != 0)
                result = VDBRenumberCodes(sorted, table, VDBGetFieldAt(table, index));
        } else {
            uint16_t index = VDBFindFieldByName(table, "Color", false);
            if (index == 0)
                index = VDBFindFieldByName(table, "Gradient", false);
            if (index != 0)
                result =
                    VDBSortColors(sorted, table, VDBGetFieldAt(table, index), static_cast<uint8_t>(mode));
        }
        return Report("sort", result, out);
    });
}

int Convert(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    Options o;
    if (args.empty() || !ParseOptions(args, {"--toggle"}, o) || !o.count("--field"))
        return -1;
    // count gives 0 or 1 for a map key, so the sum is the number of conversions asked for. Exactly
    // one is allowed, and a profile makes sense just with a change of space.
    const int kinds = static_cast<int>(o.count("--space") + o.count("--depth") + o.count("--toggle"));
    if (kinds != 1 || (o.count("--profile") && !o.count("--space")))
        return -1;
    // Without --space the value is 0, which passes the test for an unknown name below and is not
    // used afterwards.
    const int32_t space = o.count("--space") ? LibrarySpaceFromName(o["--space"]) : 0;
    long depth = 8;
    if (space < 0 || (o.count("--depth") && !ParseInt(o["--depth"], depth)))
        return -1;
    return WithLibrary(args[0], err, [&](const VDBDatabaseRef& database, const VDBTableRef& table) {
        const uint16_t index = FieldNamed(table, o["--field"]);
        if (index == 0) {
            err += "tvrk-colorlib: the library has no field " + o["--field"] + "\n";
            return 1;
        }
        // Toggling and changing the depth finish here, and the profile handling below applies to a
        // change of space alone.
        if (o.count("--toggle"))
            return Report("convert", VDBToggleColorGradientField(table, index), out);
        if (o.count("--depth"))
            return Report("convert", VDBChangeFieldDepth(table, index, static_cast<int32_t>(depth)), out);
        const int32_t type = VDBGetFieldType(table, index);
        const int32_t bits = ColorFieldTypeBitDepth(type);
        // The new type keeps the field's depth and its kind: a 16-bit gradient stays a 16-bit
        // gradient and just gets the new space.
        const int32_t target =
            GradientTypeSpaceIndex(type) >= 0 ? GradientTypeCode(space, bits) : ColorTypeCode(space, bits);
        char source[256] = {};
        // The colours are read through the profile the library names. If it names none, the
        // default profile for the field's present space is used.
        const bool hadProfile = VDBGetProfileName(database, source, nullptr) && source[0] != 0;
        const std::string from =
            hadProfile ? std::string(source) : GetLibraryDefaultProfileName(VDBFieldSpaceIndex(type));
        const std::string to = o.count("--profile") ? o["--profile"] : GetLibraryDefaultProfileName(space);
        VDBArraySetRef sorted;
        const int16_t result = VDBConvertColorField(sorted, table, VDBGetFieldAt(table, index), target,
                                                    from.c_str(), to.c_str(), -1, -1);
        // The library's colours are now in the target profile: so is its property.
        if (result == 0 && (hadProfile || o.count("--profile")))
            VDBSetProfileName(database, to.c_str());
        return Report("convert", result, out);
    });
}

} // namespace

int RunOrderCommand(const std::string& command, const std::vector<std::string>& args, std::string& out,
                    std::string& err)
{
    if (command == "search")
        return Search(args, out, err);
    if (command == "nearest")
        return Nearest(args, out, err);
    if (command == "sort")
        return Sort(args, out, err);
    if (command == "convert")
        return Convert(args, out, err);
    // An unknown command gets the same answer as wrong options, and no library is opened for it.
    return -1;
}
