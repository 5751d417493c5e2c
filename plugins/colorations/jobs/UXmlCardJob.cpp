/*
 * Writes a card as a job package: a folder with the XML job document and a data folder, zipped
 * into one file when the scheme asks for it. SaveCard leads: it copies the card, lets XmlSources
 * collect and number the files, has the items turned into Object elements that name those numbers,
 * adds output and print scheme and writes the document. XmlSources must run before the item
 * writers, since it renumbers the item indexes to fit the job's own coloration set. Errors travel
 * inside as NException and leave as 16-bit codes, with 0 for success.
 */
#include "plugins/colorations/jobs/UXmlCardJob.h"

#include "framework/cms/CStProfileList.h"
#include "framework/cms/CStRipSettings.h"
#include "framework/extensions/NColorationMarked.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSAliasUtilities.h"
#include "framework/host/docport/PSEventBuilder.h"
#include "framework/layout/CLayoutFilterRectItem.h"
#include "framework/layout/CLayoutHeader.h"
#include "framework/layout/CLayoutImageItem.h"
#include "framework/layout/LayoutKinds.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/color/NChromuxCfg.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NProfile.h"
#include "libs/color/NProofing.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NXML.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/PrivateTemp.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/base/NZipFile.h"
#include "plugins/colorations/cards/CCard.h"
#include "plugins/colorations/cards/CLayoutEnvelopItem.h"
#include "plugins/colorations/cards/CardFillers.h"
#include "plugins/colorations/core/ColorationsLog.h"
#include "plugins/colorations/core/SavedDocumentFormat.h"
#include "plugins/colorations/jobs/JobTexts.h"
#include "plugins/colorations/jobs/JobXml.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr char kSource[] = "legacy/Layout Class/UXmlCardJob";
constexpr char kColorationsFile[] = "Rodovarerov.xcm";

JobHost g_defaultHost;
// Not owned: a host that is set must live until another one or null takes its place, since
// GetJobHost hands out a reference to it. Null stands for g_defaultHost.
JobHost* g_host = nullptr;

// An exception of this family: the operation and what failed, with its code.
NException Failure(const std::string& operation, const std::string& message, int32_t code)
{
    return NException(operation + (message.empty() ? std::string() : ": " + message), 0, kSource, code);
}

// The code of what a writer operation caught, logged as one line and told.
int16_t Caught(const std::string& operation)
{
    try {
        // Throws the exception in flight again to sort it by type, so this function may only be
        // called from inside a catch block; elsewhere a bare throw ends the program.
        throw;
    } catch (const NException& e) {
        tvrk::TellCurrentFailure(operation.c_str());
        LogException(e);
        return static_cast<int16_t>(e.GetCode());
    } catch (...) {
        tvrk::TellCurrentFailure(operation.c_str());
        LogException(Failure(operation, "", -36));
        return -36;
    }
}

std::string StripMark(const std::string& text)
{
    return StripBOM(text);
}

bool SameBytes(const std::string& a, const std::string& b)
{
    std::error_code ec;
    // A size that cannot be read counts as a difference: file_size then answers the largest
    // possible value, which differs from a real size, and if both calls fail ec is still set.
    if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec)
        return false;
    std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(left), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(right), std::istreambuf_iterator<char>());
}

bool IsFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// The coloration an item shows in the job set (-109 raised when the set lacks it) and the
// attributes every object starts with; only envelopes hold their left at 0 too.
NColoration& ItemColoration(NColorations& jobSet, int32_t index, const char* operation)
{
    NColoration* coloration = jobSet.GetColorationAt(index);
    if (coloration == nullptr)
        throw Failure(operation, "no coloration at the item's index", -109);
    return *coloration;
}

JobElement ObjectOf(const CLayoutElement& item, int32_t objectId, int32_t sourceId, bool clampLeft)
{
    JobElement object("Object");
    object.Set("Id", std::to_string(objectId))
        .Set("SourceID", std::to_string(sourceId))
        .Set("top", JobLengthText(std::max(0.0, item.GetTop(1.0))))
        .Set("left", JobLengthText(clampLeft ? std::max(0.0, item.GetLeft(1.0)) : item.GetLeft(1.0)))
        .Set("width", JobLengthText(item.GetWidth(1.0)))
        .Set("height", JobLengthText(item.GetHeight(1.0)));
    return object;
}

std::string Flag(bool value)
{
    return value ? "Y" : "N";
}

// A coloration's profile records that name a listed profile file (not a built-in).
std::vector<TProfileEntry> ListedProfiles(NColoration& coloration)
{
    std::vector<NString> names;
    NString name;
    coloration.GetProfile().GetProfileName(name);
    names.push_back(name);
    coloration.GetProofing().GetProfileName(name);
    names.push_back(name);
    for (size_t i = 0; i < coloration.GetItemCount(); ++i)
        if (NColorationItem* item = coloration.GetItemAt(static_cast<int32_t>(i))) {
            item->GetProfile().GetProfileName(name);
            names.push_back(name);
        }
    std::vector<TProfileEntry> out;
    for (const NString& each : names) {
        TProfileEntry entry;
        if (each.GetUtf8().empty() || !FindProfileInfo(each, entry, false, kProfileListAll))
            continue;
        if (entry.m_path.rfind('@', 0) == 0)
            continue;
        out.push_back(entry);
    }
    return out;
}

// The configuration text of an ink scheme's engine version (version 1: "BaseConfig",
// version 2: "Configuration", others: none).
std::string EngineConfiguration(const NInkScheme& scheme)
{
    const NChromuxCfg config = scheme.GetChromuxCfg();
    const char* key = config.GetVersion() == 1   ? "BaseConfig"
                      : config.GetVersion() == 2 ? "Configuration"
                                                 : nullptr;
    NString text;
    if (key == nullptr || !config.GetString(key, text))
        return {};
    return StripMark(text.GetUtf8());
}

} // namespace

// ---- sources, folders and the host -------------------------------------------------

int32_t JobSourceList::Add(const std::string& path)
{
    // The index is the Id that XmlSources writes for the path, so entries may not be removed or
    // reordered once it is given out. Adding a, b and a again gives 0, 1 and 0.
    const auto found = std::find(m_paths.begin(), m_paths.end(), path);
    if (found != m_paths.end())
        return static_cast<int32_t>(found - m_paths.begin());
    m_paths.push_back(path);
    return static_cast<int32_t>(m_paths.size() - 1);
}

bool JobSourceList::Contains(const std::string& path) const
{
    return std::find(m_paths.begin(), m_paths.end(), path) != m_paths.end();
}

// Lives as long as the program and is handed out by reference, so that XmlSources can compare and
// replace it. It holds the destination of the last document copy that succeeded, which spares a
// second save when the next job has the same destination in a sources folder.
std::string& LastSourceCopyPath()
{
    static std::string path;
    return path;
}

int16_t JobHost::SaveDocumentCopy(const std::string& path, const JobDocumentInfo& info)
{
    const fs::path target(path);
    std::string extension = target.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    return SaveDocumentCopyThroughHost(target.stem().string(), target.parent_path().string(), extension,
                                       info);
}

bool JobHost::AskSaveDocument(const std::string& question)
{
    return static_cast<int32_t>(jovADMBasicSuite4().YesNoAlert(question.c_str(), nullptr)) == 1;
}

JobHost& GetJobHost()
{
    return g_host != nullptr ? *g_host : g_defaultHost;
}

void SetJobHost(JobHost* host)
{
    g_host = host;
}

// Saves the open document by playing the host's save event without a dialog. Answers the event's
// result cut to 16 bits, or -43 when the path gives no alias; nothing is played then.
int16_t SaveDocumentCopyThroughHost(const std::string& name, const std::string& folder,
                                    const std::string& extension, const JobDocumentInfo& info)
{
    const std::string path =
        (fs::path(folder) / (extension.empty() ? name : name + "." + extension)).string();
    const std::u16string wide = NString(path, NString::kEncodingUTF8).GetWString();
    PSHandle alias = nullptr;
    PSPathToAlias(wide.c_str(), &alias);
    if (alias == nullptr)
        return -43;
    PSEventBuilder event(ActionControlSuite(), DescriptorSuite());
    PSEventBuilder format = event.Nested();
    const bool large = SavedAsLargeDocument(info.width, info.height);
    // Saved as a copy, so the open document keeps its own path and unsaved state, and without
    // layers. The format depends on the same width and height as the file extension in XmlSources,
    // so the two have to change together.
    event.Object(FourCC("As  "), large ? FourCC("Pht8") : FourCC("Pht3"), format)
        .Alias(FourCC("In  "), alias)
        .Boolean(FourCC("Cpy "), true)
        .Boolean(FourCC("LwCs"), true)
        .Boolean(FourCC("Lyrs"), false);
    const SPErr result = event.Play(FourCC("save"), psapi::kDialogSilent);
    // The alias handle is this function's to release. That comes after Play, whatever Play
    // answers, so that the handle holds for the whole event.
    if (const PSHandleSuite2* handles = HandleSuite())
        handles->Dispose(alias);
    return static_cast<int16_t>(result);
}

// m_name is read from the member m_path, since the parameter has been moved from by then; m_path
// therefore has to be declared before m_name.
JobDataFolder::JobDataFolder(std::string path) : m_path(std::move(path)), m_name(JobFileName(m_path)) {}

// The folder is flat, so the file name alone decides. A taken name answers 0 without copying when
// the source is the same or the bytes are equal; "/a/Logo.tif" and "/b/Logo.tif" with different
// content give a log line and -36, and the first file stays.
int16_t JobDataFolder::Copy(const std::string& source)
{
    const std::string file = JobFileName(source);
    const std::string target = (fs::path(m_path) / file).string();
    const auto taken = m_sources.find(file);
    if (taken != m_sources.end()) {
        if (taken->second == source || SameBytes(taken->second, source))
            return 0;
        LogLine(NString("Job data clash: " + taken->second + " and " + source + " are both " + file,
                        NString::kEncodingUTF8));
        return -36;
    }
    std::error_code ec;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec)
        return -36;
    m_sources[file] = source;
    return 0;
}

// Records a file that was written straight into the folder. A later Copy of another file with that
// name then meets the clash test instead of overwriting it; a name already recorded keeps its
// first source.
void JobDataFolder::Claim(const std::string& fileName, const std::string& source)
{
    m_sources.emplace(fileName, source);
}

// Looks on the disk too, so a file left by an earlier save into the same package folder counts as
// held.
bool JobDataFolder::Holds(const std::string& fileName) const
{
    std::error_code ec;
    return m_sources.count(fileName) != 0 || fs::exists(fs::path(m_path) / fileName, ec);
}

std::string JobDataFolder::Reference(const std::string& fileName) const
{
    return JobReference(m_name, fileName);
}

// ---- print scheme options ----------------------------------------------------------

NInkScheme* JobSchemeOrFirst(NInkScheme* scheme)
{
    // Without a CStRipSettings instance null goes back, so callers still have to test the result:
    // SaveCard raises -1, and JobOption falls back to its default.
    if (scheme != nullptr || CStRipSettings::GetInstanceCount() == 0)
        return scheme;
    return CStRipSettings::FindHostScheme(NString(""));
}

bool JobOption(NInkScheme* scheme, const char* key, bool absent)
{
    bool value = absent;
    // value is set back after a failed GetBool, so whatever the call may have left in it does not
    // count.
    if (scheme != nullptr &&
        !scheme->GetJobSettingsPtr()->GetProcessingOptions().GetBool(NString(key), value))
        value = absent;
    return value;
}

std::string JobOptionText(NInkScheme* scheme, const char* key)
{
    NString text;
    if (scheme == nullptr ||
        !scheme->GetJobSettingsPtr()->GetProcessingOptions().GetString(NString(key), text))
        return {};
    return StripMark(text.GetUtf8());
}

void SetJobOption(NInkScheme* scheme, const char* key, bool value)
{
    if (scheme != nullptr)
        scheme->GetJobSettingsPtr()->GetProcessingOptions().SetBool(NString(key), value);
}

bool JobWorkingPath(NInkScheme* scheme, const char* variable, std::string& url)
{
    if (scheme == nullptr)
        return false;
    NWPath* entry = scheme->GetJobSettingsPtr()->GetWorkingPaths().FindByVar(NString(variable));
    NString value;
    if (entry == nullptr || !entry->GetString("URL", value))
        return false;
    url = StripMark(value.GetUtf8());
    return !url.empty();
}

// ---- the writer ----------------------------------------------------------------------

int16_t UXmlCardJob::XmlLayoutFilterRectItem(CLayoutFilterRectItem& item, NColorations& jobSet,
                                             int32_t objectId, int32_t sourceId, int32_t colorationsId,
                                             int32_t layoutInfoId, std::vector<JobElement>& objects,
                                             bool& written)
{
    // Set first, so that an early way out reports no object. SaveCard raises the object id only
    // after a written one, which keeps the ids without gaps: items with indexes 0, -1 and 1 get
    // the ids 0, none and 1.
    written = false;
    try {
        const int32_t index = item.GetDataIndex();
        if (index == -1)
            return 0;
        NColoration* coloration = &ItemColoration(jobSet, index, "UXmlCardJob::XmlLayoutFilterRectItem");
        JobElement object = ObjectOf(item, objectId, sourceId, false);
        object.Set("iccID", "0");
        JobElement& transformations = object.Add("Transformations");
        JobElement& colorationElement = transformations.Add("Coloration");
        colorationElement.Set("coloID", std::to_string(colorationsId));
        if (layoutInfoId != -1)
            colorationElement.Set("idatID", std::to_string(layoutInfoId));
        colorationElement.Set("specialcolor", "0").Set("index", std::to_string(index));
        if (coloration->GetInkSetting().HasName()) {
            // This Add may move the children of transformations, so colorationElement must not be
            // used from here on; the object.Add calls below do the same to transformations.
            JobElement& special = transformations.Add("Colorspecial");
            special.Set("coloID", std::to_string(colorationsId));
            if (layoutInfoId != -1)
                special.Set("idatID", std::to_string(layoutInfoId));
            special.Set("originalID", std::to_string(sourceId)).Set("index", std::to_string(index));
        }
        // The rectangle runs top, left, bottom, right: {10, 20, 110, 220} gives x "20.00 point", y
        // "10.00 point", h "200 point" and v "100 point".
        const std::array<double, 4> source = item.GetSourceRect(1.0);
        object.Add("SourceOffset").Set("x", JobOffsetText(source[1])).Set("y", JobOffsetText(source[0]));
        object.Add("SourceSize")
            .Set("h", JobLengthText(source[3] - source[1]))
            .Set("v", JobLengthText(source[2] - source[0]));
        objects.push_back(std::move(object));
        written = true;
        return 0;
    } catch (...) { // Caught tells it
        return Caught("UXmlCardJob::XmlLayoutFilterRectItem");
    }
}

// Works like XmlLayoutFilterRectItem, with a layout in place of a source rectangle. layoutId is
// the source number of the item's layout file; a systemId or layoutInfoId of -1 leaves its
// attribute out.
int16_t UXmlCardJob::XmlLayoutEnvelopItemItem(CLayoutEnvelopItem& item, NColorations& jobSet,
                                              int32_t objectId, int32_t sourceId, int32_t colorationsId,
                                              int32_t layoutInfoId, int32_t systemId, int32_t layoutId,
                                              double resolution, std::vector<JobElement>& objects,
                                              bool& written)
{
    written = false;
    try {
        const int32_t index = item.GetDataIndex();
        if (index == -1)
            return 0;
        NColoration* coloration = &ItemColoration(jobSet, index, "UXmlCardJob::XmlLayoutEnvelopItemItem");
        // Both elements share this attribute list and its order; the special one leaves out
        // specialcolor and sysID. A reference handed in holds only until the next Add to
        // transformations, so each element is filled at once.
        const auto fill = [&](JobElement& element, bool special) {
            element.Set("coloID", std::to_string(colorationsId));
            if (layoutInfoId != -1)
                element.Set("idatID", std::to_string(layoutInfoId));
            if (!special) {
                element.Set("specialcolor", "0");
                if (systemId != -1)
                    element.Set("sysID", std::to_string(systemId));
            }
            // factor is a percentage: a rate of 0.75 is written as "75".
            element.Set("lytID", std::to_string(layoutId))
                .Set("index", std::to_string(index))
                .Set("factor", JobNumberText(item.GetRate() * 100.0))
                .Set("header", Flag(item.GetIncludeHeader()))
                .Set("bodyDir", item.GetHorizontal() ? "H" : "V")
                .Set("bodyCompact", Flag(item.GetCompact()))
                .Set("bodyHideBack", Flag(item.GetHideBack()))
                .Set("resolution", JobNumberText(resolution));
        };
        JobElement object = ObjectOf(item, objectId, sourceId, true);
        JobElement& transformations = object.Add("Transformations");
        fill(transformations.Add("Colorlayout"), false);
        if (coloration->GetInkSetting().HasName())
            fill(transformations.Add("Layoutspecial"), true);
        objects.push_back(std::move(object));
        written = true;
        return 0;
    } catch (...) { // Caught tells it
        return Caught("UXmlCardJob::XmlLayoutEnvelopItemItem");
    }
}

// Brings the files of the job together and lists them in sources; ids hands their numbers to
// SaveCard for the objects. The card is changed on the way: its items get indexes into jobSet and
// pointers into markers, so the caller passes a copy and keeps markers alive while the items are
// in use. Files copied before an error stay.
int16_t UXmlCardJob::XmlSources(JobDataFolder& data, NInkScheme* scheme, CCard& card, NColorations& jobSet,
                                JobMarkers& markers, const JobDocumentInfo& info,
                                const std::string& documentPath, const std::string& systemInfoPath,
                                const std::string& layoutInfoPath, NColorations& colorations,
                                JobElement& sources, JobSourceIds& ids)
{
    ids = JobSourceIds();
    JobSourceList list;
    // Names the part in progress for the error text; fail captures it by reference and so reports
    // the value it has at the moment of the call.
    std::string stage = "CStRipSettings";
    try {
        const auto fail = [&](int32_t code) { throw Failure("UXmlCardJob::XmlSources", stage, code); };
        scheme = JobSchemeOrFirst(scheme);
        const bool copySource = JobOption(scheme, "CopySource", true);
        const bool copyProfile = JobOption(scheme, "CopyProfile", false);
        std::string copyFolder = data.GetPath();
        const bool sourcesFolder = JobWorkingPath(scheme, "$SourcesFolder", copyFolder);
        if (sourcesFolder) {
            std::error_code ec;
            fs::create_directories(copyFolder, ec);
            if (!fs::is_directory(copyFolder, ec))
                fail(-36);
        }

        stage = "Document file";
        std::string base = JobBaseName(documentPath);
        std::string reference = documentPath;
        // A copy is made when the scheme wants one, and also when the document has no file name
        // yet and so nothing to refer to. With CopySource off, a path such as "/d/Card.psd" itself
        // becomes the reference.
        if (base.empty() || copySource) {
            if (base.empty())
                base = "Untitled";
            const std::string file = base + "." + SavedDocumentExtension(info.width, info.height);
            const std::string destination = (fs::path(copyFolder) / file).string();
            // In a sources folder the copy of the job before is used again when the destination is
            // the same; in the data folder the document is saved for each job, as each package
            // needs its own.
            if (!sourcesFolder || destination != LastSourceCopyPath()) {
                const int16_t saved = GetJobHost().SaveDocumentCopy(destination, info);
                if (saved != 0) {
                    LogException(Failure("UXmlCardJob::XmlSources", "SaveDocumentCopy error", saved));
                    fail(saved);
                }
                LastSourceCopyPath() = destination;
            }
            if (sourcesFolder) {
                reference = "$SourcesFolder\\" + file;
            } else {
                // Claimed before other files arrive, so that a different one of the same name
                // clashes instead of replacing the document copy. A copy in the sources folder
                // lies outside the data folder and needs no claim.
                data.Claim(file, destination);
                reference = data.Reference(file);
            }
        }
        ids.document = list.Add(reference);

        stage = "SysIData file";
        // Optional: without the file no source is listed and ids.system keeps its initial value. A
        // file that is there but cannot be copied ends the job.
        if (IsFile(systemInfoPath)) {
            if (data.Copy(systemInfoPath) != 0)
                fail(-36);
            ids.system = list.Add(data.Reference(JobFileName(systemInfoPath)));
        }

        stage = "Coloration file";
        std::vector<int32_t> used;
        // Collects each coloration once, in order of first use, filter items before envelopes.
        // With filter items at 5 and 2 and envelopes at 5 and 7, used is {5, 2, 7}; the filter
        // items then get 0 and 1, the envelopes 0 and 2.
        const auto use = [&](int32_t index) {
            if (index != -1 && std::find(used.begin(), used.end(), index) == used.end())
                used.push_back(index);
        };
        for (const auto& item : card.GetFilterItems())
            use(item->GetDataIndex());
        for (const auto& item : card.GetEnvelopeItems())
            use(item->GetDataIndex());
        const auto position = [&](int32_t index) {
            return static_cast<int32_t>(std::find(used.begin(), used.end(), index) - used.begin());
        };
        // Starts only when used is complete: it must hold the old indexes, and an item that has
        // its new one can no longer be looked up in colorations.
        for (const auto& item : card.GetFilterItems())
            if (item->GetDataIndex() != -1)
                item->SetItemDataIndex(position(item->GetDataIndex()));
        for (const auto& item : card.GetEnvelopeItems())
            if (item->GetDataIndex() != -1)
                item->SetDataIndex(position(item->GetDataIndex()));
        for (const int32_t index : used) {
            NColoration* coloration = colorations.GetColorationAt(index);
            if (coloration == nullptr)
                fail(-2);
            // Has to follow the order of used, since the items already carry these places as their
            // indexes.
            jobSet.AddColoration(coloration, true);
        }
        const std::string colorationsFile = (fs::path(data.GetPath()) / kColorationsFile).string();
        if (const int saved = jobSet.SaveFile(NPath(colorationsFile, NString::kEncodingUTF8), -1, 0);
            saved != 0)
            fail(saved);
        data.Claim(kColorationsFile, colorationsFile);
        ids.colorations = list.Add(data.Reference(kColorationsFile));
        // Reads the original set, so with the old indexes, but again in the order of used: marker
        // n belongs to the items whose new index is n. A null is pushed too, so that the others
        // would not shift.
        for (const int32_t index : used) {
            NColoration* coloration = colorations.GetColorationAt(index);
            auto marker = coloration != nullptr ? std::make_unique<NColorationMarked>(coloration) : nullptr;
            if (marker != nullptr)
                for (size_t j = 0; j < coloration->GetItemCount(); ++j) {
                    NColorationItem* channel = coloration->GetItemAt(static_cast<int32_t>(j));
                    NString method;
                    // A channel without a Method text, or with another method than disable, has
                    // the mark taken off, so the marker follows the present state of the channel.
                    const bool disabled = channel != nullptr && channel->GetString("Method", method) &&
                                          NColorationItem::ParseChannelMethod(StripMark(method.GetUtf8())) ==
                                              NColorationItem::kMethodDisable;
                    if (disabled)
                        marker->Mark(static_cast<int32_t>(j), 4);
                    else
                        marker->Unmark(static_cast<int32_t>(j), 4);
                }
            // elements holds plain pointers for SetElements, owned the objects behind them. Moving
            // the unique_ptr leaves the object where it is, so the pointer taken first stays good.
            markers.elements.push_back(marker.get());
            markers.owned.push_back(std::move(marker));
        }
        std::vector<std::string> profilePaths;
        for (size_t i = 0; i < jobSet.GetColorationCount(); ++i) {
            NColoration* coloration = jobSet.GetColorationAt(static_cast<int32_t>(i));
            if (coloration == nullptr)
                continue;
            for (const TProfileEntry& entry : ListedProfiles(*coloration)) {
                std::string path = entry.m_path;
                // A listed profile without a file is looked for in the data folder and, if it is
                // not there, loaded and exported into it. An exported file is listed even with
                // CopyProfile off. A failed export is passed over here; with CopyProfile on, the
                // copying below misses the file and ends the job with -36.
                if (!IsFile(path)) {
                    const std::string file = JobFileName(path);
                    path = (fs::path(data.GetPath()) / file).string();
                    if (!IsFile(path)) {
                        NProfile profile(NString(entry.m_name, NString::kEncodingUTF8), 0, nullptr);
                        profile.Load(NString(entry.m_name, NString::kEncodingUTF8),
                                     NPath(entry.m_path, NString::kEncodingUTF8));
                        const NString fileName(file, NString::kEncodingUTF8);
                        if (profile.ExportTo(NString(data.GetPath(), NString::kEncodingUTF8), &fileName) ==
                            0) {
                            data.Claim(file, path);
                            list.Add(data.Reference(file));
                        }
                    }
                }
                if (std::find(profilePaths.begin(), profilePaths.end(), path) == profilePaths.end())
                    profilePaths.push_back(path);
            }
        }
        if (copyProfile)
            for (const std::string& path : profilePaths) {
                const std::string file = JobFileName(path);
                // An exported profile already lies in the data folder, and copy_file reports an
                // error when source and target are one file; Holds keeps it from being copied onto
                // itself.
                if (!data.Holds(file) && data.Copy(path) != 0)
                    fail(-36);
                list.Add(data.Reference(file));
            }

        stage = "IDLyt file";
        if (IsFile(layoutInfoPath)) {
            if (data.Copy(layoutInfoPath) != 0)
                fail(-36);
            ids.layoutInfo = list.Add(data.Reference(JobFileName(layoutInfoPath)));
        }

        stage = "Layout file";
        // Here a missing file is an error. ids.layouts gets one entry per envelope in card order,
        // even for one without a coloration, because SaveCard takes one off for each envelope. Two
        // envelopes with the same layout get the same number from list.Add.
        for (const auto& item : card.GetEnvelopeItems()) {
            const std::string layoutPath = StripMark(item->GetPath());
            if (!IsFile(layoutPath) || data.Copy(layoutPath) != 0)
                fail(-36);
            const std::string layoutReference = data.Reference(JobFileName(layoutPath));
            if (CLayoutHeader* header = item->GetHeader())
                for (int32_t i = 0; i < header->GetChildCount(); ++i) {
                    auto* image = dynamic_cast<CLayoutImageItem*>(header->GetChild(i));
                    if (image == nullptr || image->GetKind() != kLayoutKindImage)
                        continue;
                    std::string imagePath = image->GetFullPath().GetUtf8();
                    if (imagePath.empty())
                        continue;
                    // A relative image path counts from the folder of the layout file: "img/a.tif"
                    // in "/l/Card.xml" becomes "/l/img/a.tif".
                    if (fs::path(imagePath).is_relative())
                        imagePath = (fs::path(layoutPath).parent_path() / imagePath).string();
                    const std::string imageReference = data.Reference(JobFileName(imagePath));
                    if (!list.Contains(imageReference)) {
                        list.Add(imageReference);
                        if (data.Copy(imagePath) != 0)
                            fail(-36);
                    }
                }
            ids.layouts.push_back(list.Add(layoutReference));
        }
        // The items get a pointer into the vector's buffer, so this comes after the last
        // push_back; a later one could move the buffer and leave them with a dangling pointer.
        for (const auto& item : card.GetEnvelopeItems())
            item->SetElements(markers.elements.empty() ? nullptr : markers.elements.data());

        stage = "Insert sources";
        // Written when the list is complete. Id is the place in the list, the same number that ids
        // holds.
        for (size_t i = 0; i < list.GetPaths().size(); ++i)
            sources.Add("Source").Set("Id", std::to_string(i)).Set("URL", list.GetPaths()[i]);
        return 0;
    } catch (const NException& e) {
        LogException(e);
        return static_cast<int16_t>(e.GetCode());
    } catch (...) {
        tvrk::TellCurrentFailure("UXmlCardJob::XmlSources");
        LogException(Failure("UXmlCardJob::XmlSources", stage, -36));
        return -36;
    }
}

// Saves the card as a package at the place jobPath names and, on success, puts the path of the
// document or archive into jobPath; on an error jobPath stays as it was. A zipped package is built
// in a private folder, which keeps its loose files away from the target.
int16_t UXmlCardJob::SaveCard(std::string& jobPath, NInkScheme* scheme, const CCard& card, int16_t colorType,
                              const std::string& outputProfileName, double resolution,
                              int32_t bitsPerComponent, const JobDocumentInfo& info,
                              const std::string& documentPath, const std::string& systemInfoPath,
                              const std::string& layoutInfoPath, NColorations& colorations)
{
    const std::string operation = "UXmlCardJob::SaveCard";
    std::string privateFolder;
    // A folder that cannot be removed is told but does not fail the save, since the archive is
    // complete when this runs.
    const auto cleanUp = [&] {
        if (!privateFolder.empty())
            try {
                tvrk::base::PrivateTemp::RemoveTree(privateFolder);
            } catch (...) {
                tvrk::TellCurrentFailure("UXmlCardJob::SaveCard");
            }
    };
    try {
        CCard working(card, true);
        NColorations jobSet(colorations.GetXMLDocument(-2, 0), -1, nullptr, nullptr, colorations.GetSpace());
        scheme = JobSchemeOrFirst(scheme);
        if (scheme == nullptr)
            throw Failure(operation, "no print scheme", -1);
        // A scheme without the option zips, like both built-in schemes.
        const bool zipped = JobOption(scheme, "CreateXJB", true);

        const std::string name = JobBaseName(jobPath);
        // For "/out/Card.xjb" name is "Card" and stem "/out/Card". Unzipped, the job becomes
        // "/out/Card/Card.xml" with its files in "/out/Card/Card Data"; zipped, the same tree lies
        // below the private folder and the archive is "/out/Card.xjb".
        const std::string stem = (fs::path(jobPath).parent_path() / name).string();
        std::string package = stem;
        if (zipped) {
            privateFolder = tvrk::base::PrivateTemp::MakeUniqueFolder("job-");
            package = (fs::path(privateFolder) / name).string();
        }
        std::error_code ec;
        fs::create_directories(package, ec);
        if (!fs::is_directory(package, ec))
            throw Failure(operation, package + "(PackageFolder create error)", -43);
        const std::string document = (fs::path(package) / JobWithExtension(name, "xml")).string();
        JobDataFolder data((fs::path(package) / (JobBaseName(package) + " Data")).string());
        fs::create_directories(data.GetPath(), ec);
        if (!fs::is_directory(data.GetPath(), ec))
            throw Failure(operation, data.GetPath() + "(JobDataFolder create error)", -43);

        // Asked before XmlSources, while the item indexes still count in colorations; afterwards
        // they count in jobSet.
        NInkScheme* inkScheme = GetCardInkScheme(working, &colorations);

        JobElement job("Job");
        // This reference holds only until the next job.Add, so XmlSources has to fill the element
        // before Layout is added. For the same reason output is filled before the print scheme is
        // added.
        JobElement& sources = job.Add("Sources");
        JobMarkers markers;
        JobSourceIds ids;
        if (const int16_t result = XmlSources(data, scheme, working, jobSet, markers, info, documentPath,
                                              systemInfoPath, layoutInfoPath, colorations, sources, ids);
            result != 0)
            throw Failure(operation, "sources", result);

        std::vector<JobElement> objects;
        // Counts on across filter items and envelopes, so an Id occurs once on the page.
        int32_t objectId = 0;
        if (working.GetShowFilterItems())
            for (const auto& item : working.GetFilterItems()) {
                bool written = false;
                if (const int16_t result =
                        XmlLayoutFilterRectItem(*item, jobSet, objectId, ids.document, ids.colorations,
                                                ids.layoutInfo, objects, written);
                    result != 0)
                    throw Failure(operation, "filter item", result);
                objectId += written ? 1 : 0;
            }
        if (working.GetShowEnvelopeItems())
            for (const auto& item : working.GetEnvelopeItems()) {
                int32_t layoutId = -1;
                // A number is taken off for each envelope, also for one that writes no object;
                // otherwise the next envelope would get the wrong layout.
                if (!ids.layouts.empty()) {
                    layoutId = ids.layouts.front();
                    ids.layouts.pop_front();
                }
                bool written = false;
                if (const int16_t result = XmlLayoutEnvelopItemItem(
                        *item, jobSet, objectId, ids.document, ids.colorations, ids.layoutInfo, ids.system,
                        layoutId, resolution, objects, written);
                    result != 0)
                    throw Failure(operation, "envelope item", result);
                objectId += written ? 1 : 0;
            }
        const double width = working.GetWidth(1.0), height = working.GetHeight(1.0);
        JobElement& page = job.Add("Layout").Add("Page");
        // A rotated card swaps its sides: 242 by 153 is written as width "153 point" and height
        // "242 point".
        page.Set("Id", "0")
            .Set("width", JobLengthText(working.IsRotated() ? height : width))
            .Set("height", JobLengthText(working.IsRotated() ? width : height));
        page.Add("Objects").children = std::move(objects);

        std::string inkSchemeFolder;
        // The folder is filled only when the engine has a configuration text and the ink scheme a
        // path of its own; otherwise XmlOutput gets an empty one.
        if (inkScheme != nullptr && !EngineConfiguration(*inkScheme).empty()) {
            const std::string own = inkScheme->GetPath().GetUtf8();
            if (!own.empty())
                inkSchemeFolder = fs::path(own).parent_path().string();
        }
        JobElement& output = job.Add("Output");
        if (const int16_t result = XmlOutput(data, scheme, name, colorType, outputProfileName, resolution,
                                             bitsPerComponent, inkScheme, inkSchemeFolder, output);
            result != 0)
            throw Failure(operation, "output", result);

        const NXML printScheme = scheme->GetXML();
        if (printScheme.IsEmpty() || printScheme.GetRootName().empty())
            throw Failure(operation, "empty print scheme", -1);
        job.Add(JobElementFromXML(printScheme));
        try {
            // Comes after the sources, objects and output are done, so an error in one of them
            // writes no document.
            tvrk::base::AtomicFile::Write(document, WriteJobDocument(job));
        } catch (...) {
            tvrk::TellCurrentFailure("UXmlCardJob::SaveCard");
            return -43; // without a log line; the folders stay as far as they were written
        }

        if (zipped) {
            const std::string archiveFile = JobWithExtension(stem, "xjb");
            fs::remove(archiveFile, ec);
            int32_t added = 0;
            {
                // The block destroys zip before the archive is tested and the package folder
                // removed, so the object no longer works on either.
                NZipFile zip(archiveFile, false);
                added = zip.Add(package, -1);
            }
            if (added != 0)
                throw Failure(operation, "zip", added);
            if (!fs::is_regular_file(archiveFile, ec))
                throw Failure(operation, archiveFile + "(archive write error)", -43);
            cleanUp();
            privateFolder.clear();
            jobPath = archiveFile;
        } else {
            jobPath = document;
        }
        return 0;
    } catch (const NException& e) {
        // The folders stay as far as they were written.
        LogException(e);
        return static_cast<int16_t>(e.GetCode());
    } catch (...) {
        tvrk::TellCurrentFailure("UXmlCardJob::SaveCard");
        LogException(Failure(operation, "", -36));
        return -36;
    }
}
