/*
 * Turns print scheme XML into CRipSettings and NInkScheme objects and back, for a file holding one
 * scheme or several under a HostSettings root. Reading runs from LoadFromFile or ReadHostFile into
 * ReadPrintScheme, which passes the parts of the document to helper steps in order. A step rejects
 * content by throwing Refused, and ReadPrintScheme's catch turns that into a status code. Writing
 * builds small documents from the inside out and appends them to their parents. Nothing is
 * remembered between calls: results live in the settings and lists passed in, and the module's own
 * data are constant texts.
 */
#include "framework/cms/PrintSchemeXML.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NDataContainerArray.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NPath.h"
#include "platform/base/Utf.h"

#include <Poco/NumberParser.h>
#include <Poco/String.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The index is the option number given to SetOption and GetOption, and the text is the element
// name under ProcessingOptions. Reordering this table would attach values in existing files to
// other options.
constexpr const char* kOptionNames[CRipSettings::kOptionCount] = {
    "RunEngine", "CopySource", "CopyProfile", "CreateXJB", "LogColoFiles", "ExportPreview"};

// A refusal of the content with its reason, carried out of the reading steps to the
// catch that tells it and answers kPrintSchemeRefused.
struct Refused : NException
{
    // The argument is just the reason, worded to follow the prefix added here.
    explicit Refused(const std::string& why) : NException("the print scheme is refused: " + why) {}
};

NString Utf8(const std::string& text)
{
    return NString(text, NString::kEncodingUTF8);
}

// Ignores case, so a root written "printscheme" passes. An unavailable root name counts as no
// match.
bool RootIs(const NXML& document, const char* name)
{
    std::string root;
    return document.GetRootName(&root) && Poco::icompare(root, std::string(name)) == 0;
}

// An attribute of the root matched without regard to case.
bool Attribute(const NXML& element, const char* name, std::string& value)
{
    return element.GetRootAttribute(name, &value);
}

// An attribute of the root matched exactly.
bool ExactAttribute(const NXML& element, const char* name, std::string& value)
{
    const NAttributeList* attributes = element.GetRootAttributes();
    if (attributes == nullptr)
        return false;
    // A walk over the name and value pairs; when no key matches, value keeps what the caller had
    // in it, so callers test the result before using it.
    for (const auto& [key, text] : *attributes) {
        if (key == name) {
            value = text;
            return true;
        }
    }
    return false;
}

// The text as an integer; 0 when it is none.
int ToInt(const std::string& text)
{
    // Callers cannot tell a written 0 from unreadable text. Both lead to a refusal for the engine
    // version and the channel count, and to 0 for a timeout.
    int value = 0;
    return Poco::NumberParser::tryParse(Poco::trim(text), value) ? value : 0;
}

// Comma-separated decimal integers into at most four colour bytes (the rest 0); an
// empty or non-numeric item refuses the ink.
void ParseColor(const std::string& text, uint8_t (&color)[4])
{
    // For "0,174,239" the three passes store 0, 174 and 239, and the fourth byte keeps the value
    // it had in the caller's table. A trailing comma leaves one more, empty item, which is
    // refused.
    size_t index = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string item =
            Poco::trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // Testing for digits first also shuts out signs and decimal points, so "-1" and "1.5" are
        // refused before any parsing.
        if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos)
            throw Refused("the ink colour \"" + text + "\" is not a list of numbers");
        unsigned value = 0;
        if (!Poco::NumberParser::tryParseUnsigned(item, value))
            throw Refused("the ink colour \"" + text + "\" holds a number out of range");
        // Items past the fourth are still checked but not stored. The low eight bits are kept, so
        // 255 stays 255 and 256 becomes 0.
        if (index < 4)
            color[index] = static_cast<uint8_t>(value & 0xFF);
        ++index;
        if (comma == std::string::npos)
            return;
        start = comma + 1;
    }
}

// A name cut to its field (width - 1 bytes, never inside a character), zero-ended.
template <size_t N> void PutName(char (&field)[N], const std::string& text)
{
    // Zeroing the whole field first supplies the end mark: the copy takes at most N - 1 bytes, so
    // at least one zero remains after it.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), tvrk::base::Utf::Utf8Cut(text, N - 1));
}

// A relative engine file joined to the scheme file's folder (or the current folder),
// made absolute; it must exist.
std::string EngineFile(const std::string& stored, const NString* schemeFile)
{
    std::string relative = stored;
    // Backslashes are separators on Windows alone, so without this step "cfg\hue.txt" would be a
    // single file name on other systems.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::filesystem::path path(relative);
    if (path.is_relative()) {
        // With the scheme in /jobs/a.xml, a stored cfg/hue.txt becomes /jobs/cfg/hue.txt. Schemes
        // taken from under a HostSettings root come without a scheme file and so resolve against
        // the current folder.
        const std::filesystem::path base = schemeFile != nullptr && !schemeFile->IsEmpty()
                                               ? std::filesystem::path(schemeFile->GetUtf8()).parent_path()
                                               : std::filesystem::current_path();
        path = base / path;
    }
    // Normalising works on the text alone: "." and ".." are folded away without following symbolic
    // links on disk.
    path = std::filesystem::absolute(path).lexically_normal();
    std::error_code error;
    // This overload reports a failed lookup through the error code instead of throwing, so a path
    // that cannot be examined ends in the same refusal as a missing one.
    if (!std::filesystem::exists(path, error))
        throw Refused("the engine file \"" + path.string() + "\" does not exist");
    return path.string();
}

// The key starts with the name of the document's own root, as in "PrintScheme.Chromux". Callers
// use out only after a true answer, which matters where one NXML variable is reused for several
// lookups.
bool Child(const NXML& document, const std::string& key, NXML& out)
{
    return document.GetNode(key, &out, -1);
}

// The version decides what the two engine texts mean: in version 1 they are stored as written, in
// version 2 they name files that must exist and are stored as absolute paths. The input colour
// space is read in version 2 alone.
void ReadChromux(CRipSettings& settings, const NXML& chromux, const NString* schemeFile)
{
    std::string text;
    // A missing version means 1, but one that is present and not a number becomes 0 and is refused
    // in the last branch.
    const int version = Attribute(chromux, "Version", text) ? ToInt(text) : 1;
    settings.SetEngineVersion(version);
    if (version == 1) {
        if (Attribute(chromux, "BaseConfig", text))
            settings.SetBaseConfig(text.c_str());
        if (Attribute(chromux, "ExtraParams", text))
            settings.SetExtraParams(text.c_str());
    } else if (version == 2) {
        if (Attribute(chromux, "InputColorspace", text)) {
            const std::string space = Poco::toUpper(text);
            if (space == "RGB")
                settings.SetInputColorspace(CRipSettings::kInkRGB);
            else if (space == "CMYK")
                settings.SetInputColorspace(CRipSettings::kInkCMYK);
            else
                throw Refused("the input colour space \"" + text + "\" is neither RGB nor CMYK");
        }
        if (Attribute(chromux, "Configuration", text))
            settings.SetBaseConfig(EngineFile(text, schemeFile).c_str());
        if (Attribute(chromux, "Variables", text))
            settings.SetExtraParams(EngineFile(text, schemeFile).c_str());
    } else {
        throw Refused("the engine version " + std::to_string(version) + " is not 1 or 2");
    }
}

// Inks are collected in a local table and handed to the settings after the count has been checked,
// so a refused ink set leaves the settings' previous inks in place.
void ReadInks(CRipSettings& settings, const NXML& inkSet)
{
    std::string text;
    if (!Attribute(inkSet, "NumChannels", text))
        throw Refused("the ink set gives no channel count");
    const int channels = ToInt(text);
    if (channels == 0)
        throw Refused("the ink set's channel count \"" + text + "\" gives no channels");
    NDataContainerArray children;
    // A set that states its channels but lists no inks is accepted, and the settings' inks are not
    // touched.
    if (!inkSet.GetChildren(inkSet.GetRootName(), &children) || children.IsEmpty())
        return;
    InkTable table;
    CRipSettings::EmptyInkTable(table, 0);
    for (const NDataContainer* entry : children) {
        const auto* ink = dynamic_cast<const NXML*>(entry);
        if (ink == nullptr)
            throw Refused("an ink of the set is not an element");
        // Checked before the entry is written, because table.count is also the index into the
        // fixed arrays below.
        if (table.count >= InkTable::kMaxInks)
            throw Refused("the ink set has more than " + std::to_string(InkTable::kMaxInks) + " inks");
        const int i = table.count;
        // A missing Id gives 255, while an Id that is not a number gives 0. ChromuxPosition below
        // follows the same rule. Attribute names of an ink are matched exactly, unlike NumChannels
        // on the set itself.
        table.ids[i] = static_cast<uint8_t>(ExactAttribute(*ink, "Id", text) ? ToInt(text) & 0xFF : 255);
        if (ExactAttribute(*ink, "ShortName", text))
            PutName(table.shortNames[i], text);
        if (ExactAttribute(*ink, "LongName", text))
            PutName(table.longNames[i], text);
        if (ExactAttribute(*ink, "RGB", text))
            ParseColor(text, table.colors[i]);
        table.positions[i] =
            static_cast<uint8_t>(ExactAttribute(*ink, "ChromuxPosition", text) ? ToInt(text) & 0xFF : 255);
        ++table.count;
    }
    // The stated count must equal the inks found: NumChannels="4" with three Ink elements is
    // refused.
    if (table.count != channels)
        throw Refused("the ink set holds " + std::to_string(table.count) + " inks for " +
                      std::to_string(channels) + " channels");
    settings.SetInkSet(table);
}

// The whole section is optional, and children that are not elements are skipped, where ReadInks
// would refuse them.
void ReadWorkingPaths(CRipSettings& settings, const NXML& document)
{
    NXML paths;
    if (!Child(document, "PrintScheme.JobSettings.WorkingPaths", paths))
        return;
    NDataContainerArray children;
    if (!paths.GetChildren(paths.GetRootName(), &children))
        return;
    for (const NDataContainer* entry : children) {
        const auto* path = dynamic_cast<const NXML*>(entry);
        if (path == nullptr)
            continue;
        // Declared inside the loop so that a path lacking an attribute gets an empty text and not
        // the value of the path before it.
        std::string variable;
        std::string location;
        std::string text;
        ExactAttribute(*path, "var", variable);
        ExactAttribute(*path, "URL", location);
        // A missing timeout gives 10; one that is not a number gives 0.
        const int timeout = ExactAttribute(*path, "timeout", text) ? ToInt(text) : 10;
        // Remote colorations are not created unless the file says so.
        bool create = variable != "$RemoteColoration";
        if (ExactAttribute(*path, "create", text)) {
            // The first letter decides, in either case: "no" and "N" switch creation off, "yes"
            // and "Y" switch it on. Other text leaves the default chosen above, so create="yes" is
            // what enables a $RemoteColoration path.
            const std::string upper = Poco::toUpper(text);
            if (!upper.empty() && upper[0] == 'N')
                create = false;
            else if (!upper.empty() && upper[0] == 'Y')
                create = true;
        }
        settings.AddWorkingPath(Utf8(variable), Utf8(location), timeout, create);
    }
}

// An option whose element is absent keeps the value the settings already had, so reading into
// settings that were used before mixes old and new options.
void ReadOptions(CRipSettings& settings, const NXML& document)
{
    const std::string base = "PrintScheme.JobSettings.ProcessingOptions.";
    NXML element;
    for (int i = 0; i < CRipSettings::kOptionCount; ++i) {
        if (!Child(document, base + kOptionNames[i], element))
            continue;
        const std::string value = element.GetRootValue();
        // Anything that does not begin with n or N switches the option on, including an element
        // without text: <RunEngine/> means yes, "No" means off.
        settings.SetOption(i, value.empty() || (value[0] != 'n' && value[0] != 'N'));
    }
    if (Child(document, base + "OutputFormat", element) &&
        !settings.SetOutputFormat(element.GetRootValue().c_str()))
        throw Refused("the output format \"" + element.GetRootValue() + "\" is refused");
    // An absent compression element still calls the setter, so the earlier choice is replaced. The
    // format and the multichannel space are left alone when their elements are absent.
    if (!Child(document, base + "OutputCompressionType", element))
        settings.SetOutputCompression("");
    else if (!settings.SetOutputCompression(element.GetRootValue().c_str()))
        throw Refused("the output compression \"" + element.GetRootValue() + "\" is refused");
    if (Child(document, base + "OutputMultichannelSpace", element) &&
        !settings.SetMultichannelSpace(element.GetRootValue().c_str()))
        throw Refused("the multichannel space \"" + element.GetRootValue() + "\" is refused");
}

// Exceptions end here as false after being told, so callers outside a try block can test the
// result. A plain false from LoadFile is passed on without a message.
bool LoadDocument(const NString& path, NXML& document)
{
    try {
        return document.LoadFile(path.GetUtf8(), true);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

// A false from SaveFile and an exception give the same status; the exception is also told.
int16_t SaveDocument(const NXML& document, const NString& path)
{
    try {
        return document.SaveFile(path.GetUtf8()) ? 0 : kPrintSchemeFileError;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kPrintSchemeFileError;
    }
}

// The "PrintScheme" children of a "HostSettings" root, or none.
bool HostChildren(const NXML& document, NDataContainerArray& children)
{
    // The tests run left to right, so children are fetched for a matching root alone. A
    // HostSettings root without children answers false, and ReadHostFile then treats the document
    // as a single scheme, which ReadPrintScheme refuses because of its root name.
    return RootIs(document, "HostSettings") && document.GetChildren(document.GetRootName(), &children) &&
           !children.IsEmpty();
}

// Hands each "PrintScheme" child of a "HostSettings" file to read (without a scheme file),
// or the whole document when the root holds none (with the file). -43 when the file
// does not load, else the last status read gives; -36 for an exception.
template <typename Read> int16_t ReadHostFile(const NString& path, Read read)
{
    try {
        NXML document;
        if (!LoadDocument(path, document))
            return kPrintSchemeFileError;
        NDataContainerArray children;
        if (!HostChildren(document, children))
            return read(document, &path);
        // Stays 0 when no child is a PrintScheme. Each child read overwrites it, so a refused
        // scheme followed by a good one gives 0.
        int16_t status = 0;
        for (const NDataContainer* entry : children) {
            const auto* element = dynamic_cast<const NXML*>(entry);
            // Compared exactly, unlike the case-blind root test, so a child spelled "printscheme"
            // is passed over.
            if (element != nullptr && element->GetRootName() == "PrintScheme")
                status = read(*element, nullptr);
        }
        return status;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kPrintSchemeRefused;
    }
}

// An empty array still produces a file, holding the bare HostSettings root; the append is skipped
// in that case.
int16_t SaveUnderHostSettings(NDataContainerArray& elements, const NString& path)
{
    NXML document;
    if (document.CreateDocument("HostSettings") != 0)
        return kPrintSchemeRefused;
    if (!elements.IsEmpty() && !document.AppendChildren("HostSettings", elements))
        return kPrintSchemeRefused;
    return SaveDocument(document, path);
}

} // namespace

// Settings are filled in place as the document is read. A refusal part way leaves the values
// already set, so a caller that needs all or nothing must read into a fresh object, as
// LoadHostSettings does.
int16_t ReadPrintScheme(CRipSettings& settings, const NXML& document, const NString* schemeFile)
{
    try {
        // This test and the one for the name refuse without a message, before anything in the
        // settings has changed.
        if (!RootIs(document, "PrintScheme"))
            return kPrintSchemeRefused;
        std::string text;
        if (!Attribute(document, "Name", text))
            return kPrintSchemeRefused;
        settings.SetName(Utf8(text));
        NXML element;
        if (Child(document, "PrintScheme.OutputProfile", element)) {
            if (Attribute(element, "Description", text))
                settings.SetProfileDescription(Utf8(text));
            if (Attribute(element, "Filename", text))
                settings.SetProfileFile(Utf8(text));
        } else {
            // Without an OutputProfile element the profile file is replaced, so one from an
            // earlier read does not linger; the description is left as it was.
            settings.SetProfileFile(NString());
        }
        if (Child(document, "PrintScheme.Chromux", element))
            ReadChromux(settings, element, schemeFile);
        if (Child(document, "PrintScheme.InkSet", element))
            ReadInks(settings, element);
        ReadWorkingPaths(settings, document);
        ReadOptions(settings, document);
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kPrintSchemeRefused;
    }
}

// The document receives the name and a JobSettings element with the processing options and working
// paths. Profile, engine and ink data are not written here, and SaveToFile carries them over from
// the file on disk.
int16_t WritePrintScheme(const CRipSettings& settings, NXML& document)
{
    try {
        NString name;
        settings.GetName(name);
        if (document.CreateDocument("PrintScheme") != 0 ||
            !document.SetAttribute("PrintScheme", "Name", name.GetUtf8()))
            return kPrintSchemeRefused;

        NDataContainerArray paths;
        for (const CRipSettings::WorkingPath& entry : settings.GetWorkingPaths()) {
            auto path = std::make_unique<NXML>();
            if (path->CreateDocument("Path") != 0 || !path->SetAttribute("Path", "var", entry.variable) ||
                !path->SetAttribute("Path", "URL", entry.location))
                return kPrintSchemeRefused;
            // Until release the unique_ptr frees the element on an early return; from here on the
            // array holds it. The later release calls follow the same pattern.
            paths.Append(path.release());
        }
        auto workingPaths = std::make_unique<NXML>();
        // With no paths the append is skipped and an empty WorkingPaths element is written.
        if (workingPaths->CreateDocument("WorkingPaths") != 0 ||
            (!paths.IsEmpty() && !workingPaths->AppendChildren("WorkingPaths", paths)))
            return kPrintSchemeRefused;

        auto options = std::make_unique<NXML>();
        if (options->CreateDocument("ProcessingOptions") != 0)
            return kPrintSchemeRefused;
        // Shorter than the prefix in ReadOptions because this element is still its own root; it
        // goes under JobSettings and PrintScheme further down.
        const std::string base = "ProcessingOptions.";
        bool written = true;
        // The &= does not stop at the first failure: every option is attempted, and the single
        // test after the last value catches an earlier false.
        for (int i = 0; i < CRipSettings::kOptionCount; ++i)
            written &= options->SetValue(base + kOptionNames[i], settings.GetOption(i) ? "yes" : "no");
        // One buffer serves three getters in turn, so each text has to be written out before the
        // next call. The format is written even when blank, the other two just when they hold
        // text.
        char field[32] = {};
        settings.GetOutputFormat(field, sizeof field);
        written &= options->SetValue(base + "OutputFormat", std::string(field));
        settings.GetOutputCompression(field, sizeof field);
        if (field[0] != '\0')
            written &= options->SetValue(base + "OutputCompressionType", std::string(field));
        settings.GetMultichannelSpace(field, sizeof field);
        if (field[0] != '\0')
            written &= options->SetValue(base + "OutputMultichannelSpace", std::string(field));
        if (!written)
            return kPrintSchemeRefused;

        NDataContainerArray jobChildren;
        jobChildren.Append(options.release());
        jobChildren.Append(workingPaths.release());
        auto job = std::make_unique<NXML>();
        if (job->CreateDocument("JobSettings") != 0 || !job->AppendChildren("JobSettings", jobChildren))
            return kPrintSchemeRefused;
        NDataContainerArray top;
        top.Append(job.release());
        if (!document.AppendChildren("PrintScheme", top))
            return kPrintSchemeRefused;
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kPrintSchemeRefused;
    }
}

// Passing the path lets version 2 engine files resolve against the scheme's folder. The source
// file is recorded after a successful read, so a refused file does not become the source of these
// settings.
int16_t CRipSettings::LoadFromFile(const NString& path)
{
    NXML document;
    if (!LoadDocument(path, document))
        return kPrintSchemeFileError;
    const int16_t status = ReadPrintScheme(*this, document, &path);
    if (status == 0)
        SetSourceFile(path);
    return status;
}

int16_t CRipSettings::SaveToFile(const NString& path) const
{
    NXML written;
    // The new content is built before the disk is touched, so settings that cannot be written
    // leave an existing file as it is.
    if (const int16_t status = WritePrintScheme(*this, written))
        return status;
    // The writer gives the name and the job settings only. Over an existing scheme file
    // the printer's driver, output profile, engine configuration and inks are kept, so
    // that saving a folder's scheme does not erase them.
    NXML existing;
    NDataContainerArray kept;
    std::error_code error;
    // Testing for existence first keeps a brand-new path from being told as a load failure. An
    // existing file that does not load, or has another root, contributes nothing and is replaced
    // by the new content.
    if (std::filesystem::exists(path.GetUtf8(), error) && LoadDocument(path, existing) &&
        RootIs(existing, "PrintScheme")) {
        NDataContainerArray children;
        if (existing.GetChildren(existing.GetRootName(), &children)) {
            for (const NDataContainer* entry : children) {
                const auto* child = dynamic_cast<const NXML*>(entry);
                if (child == nullptr)
                    continue;
                const std::string name = child->GetRootName();
                for (const char* keep : {"DriverName", "OutputProfile", "Chromux", "InkSet"})
                    if (Poco::icompare(name, std::string(keep)) == 0)
                        kept.Append(new NXML(*child));
            }
        }
    }
    if (kept.IsEmpty())
        return SaveDocument(written, path);
    try {
        NXML merged;
        NString name;
        GetName(name);
        NXML job;
        NDataContainerArray tail;
        // The merged document is new, so its name is set again from the settings. Kept elements go
        // in before JobSettings, the order the templates below also use.
        if (merged.CreateDocument("PrintScheme") != 0 ||
            !merged.SetAttribute("PrintScheme", "Name", name.GetUtf8()) ||
            !merged.AppendChildren("PrintScheme", kept) ||
            !written.GetNode("PrintScheme.JobSettings", &job, -1))
            return kPrintSchemeRefused;
        tail.Append(new NXML(job));
        if (!merged.AppendChildren("PrintScheme", tail))
            return kPrintSchemeRefused;
        return SaveDocument(merged, path);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kPrintSchemeRefused;
    }
}

// Accepted schemes are appended to the list, which is not cleared first. Those added before a
// refused one stay, so a non-zero status does not mean that nothing was loaded.
int16_t LoadHostSettings(RipSettingsList& list, const NString& path)
{
    return ReadHostFile(path, [&](const NXML& element, const NString* schemeFile) {
        auto scheme = std::make_unique<CRipSettings>(NString(), nullptr);
        // Set for each scheme before reading, because schemeFile is null for those under a
        // HostSettings root and could not supply the path.
        scheme->SetSourceFile(path);
        const int16_t status = ReadPrintScheme(*scheme, element, schemeFile);
        if (status == 0)
            list.push_back(std::move(scheme));
        return status;
    });
}

// A scheme that cannot be written is left out and the others are still saved. A failure to save
// the file takes precedence over the status of the last scheme.
int16_t SaveHostSettings(const RipSettingsList& list, const NString& path)
{
    try {
        NDataContainerArray elements;
        int16_t status = 0;
        for (const auto& scheme : list) {
            auto element = std::make_unique<NXML>();
            status = WritePrintScheme(*scheme, *element);
            if (status == 0)
                elements.Append(element.release());
        }
        const int16_t saved = SaveUnderHostSettings(elements, path);
        return saved != 0 ? saved : status;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kPrintSchemeRefused;
    }
}

int16_t LoadHostSchemes(InkSchemeList& list, const NString& path)
{
    const int16_t status = ReadHostFile(path, [&](const NXML& element, const NString*) {
        list.push_back(std::make_unique<NInkScheme>(element, &path, 0u));
        return int16_t{0};
    });
    // Only a file that does not load is reported. An exception while building a scheme has already
    // been told by ReadHostFile; it ends the reading, the schemes added so far stay, and the
    // answer is 0.
    return status == kPrintSchemeFileError ? status : 0;
}

// The elements are copies of each scheme's XML, so the list keeps its own documents.
int16_t SaveHostSchemes(const InkSchemeList& list, const NString& path)
{
    try {
        NDataContainerArray elements;
        for (const auto& scheme : list)
            elements.Append(new NXML(scheme->GetXML()));
        return SaveUnderHostSettings(elements, path);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kPrintSchemeRefused;
    }
}

// The file lies beside the given folder and not in it: /jobs/queue gives
// /jobs/TvrkLocalHostRipSetting.xml.
NString GetHostSettingsFileName(const NString& folderPath)
{
    const NPath parent = NPath(folderPath).GetParent();
    return NPath(parent, "TvrkLocalHostRipSetting.xml");
}

// ---- templates ------------------------------------------------------------------

namespace {

// NumChannels must stay equal to the number of Ink elements or ReadInks refuses the text. With no
// Version attribute it reads as version 1, so BaseConfig and ExtraParams are plain texts and no
// engine file has to exist.
constexpr const char* kGenericRGB =
    "<?xml version='1.0' encoding='utf-8'?>\t<PrintScheme Name=\"Generic RGB Inkset\">\t"
    "<DriverName>Generic RGB</DriverName>\t<OutputProfile Filename=\"@sRGB\"/>\t"
    "<Chromux InputColorspace=\"RGB\" BaseConfig=\"HUE_PARAM_CMYK\" ExtraParams=\"MAXINK=300;\"/>\t"
    "<InkSet NumChannels=\"4\">\t"
    "<Ink Id=\"0\" LongName=\"Cyan\" ShortName=\"C\" RGB=\"0,174,239\" ChromuxPosition=\"0\"/>\t"
    "<Ink Id=\"1\" LongName=\"Magenta\" ShortName=\"M\" RGB=\"236,0,140\" ChromuxPosition=\"1\"/>\t"
    "<Ink Id=\"2\" LongName=\"Yellow\" ShortName=\"Y\" RGB=\"255,242,0\" ChromuxPosition=\"2\"/>\t"
    "<Ink Id=\"3\" LongName=\"Black\" ShortName=\"K\" RGB=\"35,31,32\" ChromuxPosition=\"3\"/>\t"
    "</InkSet>\t<JobSettings>\t<WorkingPaths/>\t<ProcessingOptions>\t<RunEngine>no</RunEngine>\t"
    "<CopyProfile>no</CopyProfile>\t<CopySource>no</CopySource>\t</ProcessingOptions>\t</JobSettings>\t"
    "</PrintScheme>";

// Has the structure of kGenericRGB with other names, output profile, input colour space and ink
// colours; the same rules on channel count and version apply.
constexpr const char* kGenericCMYK =
    "<?xml version='1.0' encoding='utf-8'?>\t<PrintScheme Name=\"Generic CMYK Inkset\">\t"
    "<DriverName>Generic CMYK</DriverName>\t<OutputProfile Filename=\"@EuroscaleCoated\"/>\t"
    "<Chromux InputColorspace=\"CMYK\" BaseConfig=\"HUE_PARAM_CMYK\" ExtraParams=\"MAXINK=300;\"/>\t"
    "<InkSet NumChannels=\"4\">\t"
    "<Ink Id=\"0\" LongName=\"Cyan\" ShortName=\"C\" RGB=\"0,166,235\" ChromuxPosition=\"0\"/>\t"
    "<Ink Id=\"1\" LongName=\"Magenta\" ShortName=\"M\" RGB=\"229,0,131\" ChromuxPosition=\"1\"/>\t"
    "<Ink Id=\"2\" LongName=\"Yellow\" ShortName=\"Y\" RGB=\"255,237,0\" ChromuxPosition=\"2\"/>\t"
    "<Ink Id=\"3\" LongName=\"Black\" ShortName=\"K\" RGB=\"27,28,32\" ChromuxPosition=\"3\"/>\t"
    "</InkSet>\t<JobSettings>\t<WorkingPaths/>\t<ProcessingOptions>\t<RunEngine>no</RunEngine>\t"
    "<CopyProfile>no</CopyProfile>\t<CopySource>no</CopySource>\t</ProcessingOptions>\t</JobSettings>\t"
    "</PrintScheme>";

// Has no profile, engine or ink elements, which ReadPrintScheme accepts as optional. It spells out
// all six options and the three output values, so none of them depends on what the settings held
// before.
constexpr const char* kLocalSettings =
    "<?xml version='1.0' encoding='utf-8'?>\t<PrintScheme Name=\"Local settings\">\t<JobSettings>\t"
    "<WorkingPaths/>\t<ProcessingOptions>\t<RunEngine>yes</RunEngine>\t<CopySource>no</CopySource>\t"
    "<CopyProfile>no</CopyProfile>\t<CreateXJB>yes</CreateXJB>\t<LogColoFiles>no</LogColoFiles>\t"
    "<ExportPreview>yes</ExportPreview>\t<OutputFormat>tif</OutputFormat>\t"
    "<OutputCompressionType>lzw</OutputCompressionType>\t"
    "<OutputMultichannelSpace>MULTICHANNEL</OutputMultichannelSpace>\t</ProcessingOptions>\t"
    "</JobSettings>\t</PrintScheme>";

// Differs from kLocalSettings, apart from the name, in three options: the engine is off, and
// source and profile are copied.
constexpr const char* kPresviaSettings =
    "<?xml version='1.0' encoding='utf-8'?>\t<PrintScheme Name=\"Presvia settings\">\t<JobSettings>\t"
    "<WorkingPaths/>\t<ProcessingOptions>\t<RunEngine>no</RunEngine>\t<CopySource>yes</CopySource>\t"
    "<CopyProfile>yes</CopyProfile>\t<CreateXJB>yes</CreateXJB>\t<LogColoFiles>no</LogColoFiles>\t"
    "<ExportPreview>yes</ExportPreview>\t<OutputFormat>tif</OutputFormat>\t"
    "<OutputCompressionType>lzw</OutputCompressionType>\t"
    "<OutputMultichannelSpace>MULTICHANNEL</OutputMultichannelSpace>\t</ProcessingOptions>\t"
    "</JobSettings>\t</PrintScheme>";

} // namespace

// The returned text is a string literal that lives as long as the program; callers must not free
// it.
const char* GetPrintSchemeTemplate(PrintSchemeTemplate which)
{
    switch (which) {
    case PrintSchemeTemplate::GenericRGB:
        return kGenericRGB;
    case PrintSchemeTemplate::GenericCMYK:
        return kGenericCMYK;
    case PrintSchemeTemplate::LocalSettings:
        return kLocalSettings;
    case PrintSchemeTemplate::PresviaSettings:
        return kPresviaSettings;
    }
    // Reached by a value outside the four enumerators, such as one cast from an integer. Leaving
    // default out of the switch lets the compiler warn when a new enumerator has no case.
    return kLocalSettings;
}

std::unique_ptr<NInkScheme> MakeTemplateScheme(PrintSchemeTemplate which)
{
    const char* text = GetPrintSchemeTemplate(which);
    // The length excludes the terminating zero.
    return std::make_unique<NInkScheme>(text, static_cast<int>(std::strlen(text)), nullptr, 0u);
}
