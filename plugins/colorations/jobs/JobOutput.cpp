// The "Output" element of a job document: working profiles, output space and profile,
// for multichannel output the ink set, the copied ink-scheme folder and the engine
// configuration, then resolution and the output file.
#include "plugins/colorations/jobs/UXmlCardJob.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "libs/color/InkSchemeTable.h"
#include "libs/color/NChromuxCfg.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"
#include "platform/cmm/jovCMM.h"
#include "plugins/colorations/core/ColorationsLog.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/jobs/JobTexts.h"
#include "plugins/colorations/jobs/JobXml.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr char kSource[] = "legacy/Layout Class/UXmlCardJob";

// Thrown to give up the whole output element and caught in XmlOutput, which logs the stage and
// returns -36. The pointer is not owned; the throws here hand over string literals.
struct StageFailure
{
    const char* stage;
};

std::string StripMark(const std::string& text)
{
    return StripBOM(text);
}

// Where the RIP finds a profile, copying or writing its file where it must go: "" when
// the profile is not listed, the alias of a built-in, "$ProfilesFolder\F" or "<D>\F".
struct ProfileTarget
{
    // Held by reference, so the job-data folder must outlive this object.
    JobDataFolder& data;
    std::string folder; // T: the profiles folder, or the job-data folder
    bool profilesFolder;
    bool copyProfile;

    // A path starting with '@' is returned as it is, with no file touched. Any other profile is
    // loaded first: an unavailable one is exported into the folder, an available one is copied
    // there only when copyProfile is set.
    std::string Resolve(const TProfileEntry& entry) const
    {
        if (entry.m_path.rfind('@', 0) == 0)
            return entry.m_path;
        const std::string file = JobFileName(entry.m_path);
        NProfile profile(NString(entry.m_name, NString::kEncodingUTF8), 0, nullptr);
        profile.Load(NString(entry.m_name, NString::kEncodingUTF8),
                     NPath(entry.m_path, NString::kEncodingUTF8));
        const bool available = profile.IsAvailable();
        // The folder is the job-data path unless the scheme named a profiles folder, so this
        // comparison tells the two destinations apart. Only files put into job data go through
        // Claim or Copy.
        const bool intoData = folder == data.GetPath();
        if (!available) {
            const NString fileName(file, NString::kEncodingUTF8);
            if (profile.ExportTo(NString(folder, NString::kEncodingUTF8), &fileName) == 0 && intoData)
                data.Claim(file, entry.m_path);
        } else if (copyProfile) {
            if (intoData) {
                if (data.Copy(entry.m_path) != 0)
                    throw StageFailure{"Output profile"};
            } else {
                std::error_code ec;
                fs::copy_file(entry.m_path, fs::path(folder) / file, fs::copy_options::overwrite_existing,
                              ec);
            }
        }
        // With copying off, an available "A.icc" becomes "$ProfilesFolder\A.icc" even when the
        // scheme sets no such folder. With copying on and no profiles folder, it is referenced
        // inside the job data instead.
        if (available && (profilesFolder || !copyProfile))
            return "$ProfilesFolder\\" + file;
        return data.Reference(file);
    }

    // An empty or unlisted name gives an empty text, which the caller takes as a sign to leave out
    // the Filename attribute.
    std::string Resolve(const std::string& name) const
    {
        TProfileEntry entry;
        if (name.empty() ||
            !FindProfileInfo(NString(name, NString::kEncodingUTF8), entry, true, kProfileListAll))
            return {};
        return Resolve(entry);
    }
};

std::string WorkingName(int16_t colorType)
{
    NString name;
    GetWorkingProfileName(colorType, name);
    return StripMark(name.GetUtf8());
}

// A missing key and an empty value both come back as "", so callers need only one test for "not
// configured".
std::string Configured(const NChromuxCfg& config, const char* key)
{
    NString text;
    return config.GetString(key, text) ? StripMark(text.GetUtf8()) : std::string();
}

// Colour-space codes of the library that stand for multichannel output profiles.
bool IsMultichannelSpace(int32_t code)
{
    // Codes 5 to 8 and 13 to 16 count; 4, 9 and 12, for example, do not.
    return (code >= 5 && code <= 8) || (code >= 13 && code <= 16);
}

} // namespace

// Appends its elements to output as it goes, so after a non-zero result output may already hold
// the first of them. The result is 0, -36 for a failed stage or an unknown exception, or the code
// of an NException.
int16_t UXmlCardJob::XmlOutput(JobDataFolder& data, NInkScheme* scheme, const std::string& jobName,
                               int16_t colorType, const std::string& outputProfileName, double resolution,
                               int32_t bitsPerComponent, NInkScheme* inkScheme,
                               const std::string& inkSchemeFolder, JobElement& output)
{
    // Moved on before each larger step, so that a StageFailure thrown from here names the step
    // that was running.
    const char* stage = "CStRipSettings";
    try {
        scheme = JobSchemeOrFirst(scheme);
        const bool copyProfile = JobOption(scheme, "CopyProfile", false);
        // Starts as the job-data folder and is replaced only if the scheme sets "$ProfilesFolder",
        // which is then created when missing and must exist before profiles are resolved.
        std::string folder = data.GetPath();
        const bool profilesFolder = JobWorkingPath(scheme, "$ProfilesFolder", folder);
        if (profilesFolder) {
            std::error_code ec;
            fs::create_directories(folder, ec);
            if (!fs::is_directory(folder, ec))
                throw StageFailure{stage};
        }
        const ProfileTarget target{data, folder, profilesFolder, copyProfile};

        JobElement working("WorkingProfile");
        // Type 0 is RGB and 2 is CMYK. Both Profile elements are written even if no working
        // profile is set; only Description and Filename are then left out.
        for (const int16_t type : {int16_t(0), int16_t(2)}) {
            stage = type == 0 ? "RGB Working profile" : "CMYK Working profile";
            const std::string name = WorkingName(type);
            JobElement& profile = working.Add("Profile");
            profile.Set("Space", type == 0 ? "RGB" : "CMYK");
            if (!name.empty())
                profile.Set("Description", name);
            if (const std::string reference = target.Resolve(name); !reference.empty())
                profile.Set("Filename", reference);
        }
        const int32_t engine = ColorationsProcessSettings::Module().GetColorEngine();
        // Engine 1 is "adobe" and 2 is "native"; any other value is written as "lcms". It has to
        // be set before working is moved into output.
        working.Set("CMM", engine == 1 ? "adobe" : engine == 2 ? "native" : "lcms");
        output.Add(std::move(working));

        stage = "Output space";
        const NChromuxCfg config = inkScheme != nullptr ? inkScheme->GetChromuxCfg() : NChromuxCfg();
        const int version = config.GetVersion();
        // Needs an ink scheme, version 1 or 2, and a value under the key of that version:
        // "BaseConfig" for 1, "Configuration" for 2. Further down, a multichannel job that is not
        // version 1 is therefore version 2.
        const bool multichannel =
            inkScheme != nullptr &&
            !Configured(config, version == 1 ? "BaseConfig" : "Configuration").empty() &&
            (version == 1 || version == 2);
        std::string space;
        if (multichannel) {
            std::string wanted = JobOptionText(scheme, "OutputMultichannelSpace");
            // The parameter is unsigned char because toupper is undefined for negative values,
            // which a plain char can hold for non-ASCII bytes. "cmyk" matches this way; any other
            // text, an empty one included, gives MULTICHANNEL.
            std::transform(wanted.begin(), wanted.end(), wanted.begin(),
                           [](unsigned char c) { return char(std::toupper(c)); });
            space = wanted == "CMYK" ? "CMYK" : "MULTICHANNEL";
        } else {
            space = colorType == 0 ? "RGB" : colorType == 2 ? "CMYK" : colorType == 3 ? "LAB" : "";
        }
        output.AddText("Space", space);

        stage = "Output profile";
        std::string name = outputProfileName;
        // A missing name is filled from the working profile for types 0, 2 and 3. For type 3 the
        // working profile also replaces a name that was given, while types 0 and 2 keep theirs.
        if (name.empty() && (colorType == 0 || colorType == 2 || colorType == 3))
            name = WorkingName(colorType);
        else if (!name.empty() && colorType == 3)
            name = WorkingName(3);
        NString schemeProfileName;
        if (inkScheme != nullptr)
            inkScheme->GetProfile().GetProfileName(schemeProfileName);
        const bool withFolder =
            multichannel && !inkSchemeFolder.empty() && !schemeProfileName.GetUtf8().empty();
        TProfileEntry entry;
        bool found = false;
        bool travelsWithFolder = false;
        // For a multichannel job with a scheme folder, the scheme's own profile takes precedence
        // over the name chosen above. If it is not among the output profiles, the general lookup
        // below runs with that name.
        if (withFolder && FindProfileInfo(schemeProfileName, entry, false, kProfileListOutput)) {
            name = entry.m_name;
            found = travelsWithFolder = true;
        }
        if (!found && !name.empty())
            found = FindProfileInfo(NString(name, NString::kEncodingUTF8), entry, true, kProfileListAll);
        std::string reference;
        // The scheme's profile is referenced inside the scheme folder that is copied further down,
        // so Resolve is not called and makes no second copy. Other profiles go through Resolve,
        // which may write files.
        if (found)
            reference = travelsWithFolder
                            ? JobReference(JobReference(data.GetName(), JobFileName(inkSchemeFolder)),
                                           JobFileName(entry.m_path))
                            : target.Resolve(entry);
        bool writeProfile = true;
        // A multichannel job names its profile only if the file loads and its space code is a
        // multichannel one. The profile is closed even when the query for the code fails.
        if (multichannel) {
            writeProfile = false;
            if (found) {
                jovCMMProfile handle = jovCMM_LoadProfileFromFile(entry.m_path.c_str());
                int32_t code = 0;
                if (handle != nullptr &&
                    jovCMM_GetProfileInformation(handle, kJovCMMInfoSpace, &code, sizeof code) == 0)
                    writeProfile = IsMultichannelSpace(code);
                if (handle != nullptr)
                    jovCMM_CloseProfile(&handle);
            }
        }
        // These elements are held back so that InkSet, though built after some of them, comes
        // before them in output. The order is then InkSet, OutputProfile, RipSettings and the
        // Chromux element.
        std::vector<JobElement> built;
        if (writeProfile && (!name.empty() || !reference.empty())) {
            // This reference is good only until the next emplace_back on built, which may move the
            // elements, so it is used up within this block.
            JobElement& outputProfile = built.emplace_back("OutputProfile");
            if (!name.empty())
                outputProfile.Set("Description", name);
            if (!reference.empty())
                outputProfile.Set("Filename", reference);
        }

        if (multichannel) {
            stage = "Color special";
            InkSchemeTable inks{};
            inkScheme->GetInkTable(inks);
            const std::string folderName = JobFileName(inkSchemeFolder);
            if (!inkSchemeFolder.empty()) {
                std::error_code ec;
                // The whole folder goes into the job data under its own name, over files already
                // there. An error ends the output, since the references below point into this
                // copy.
                fs::copy(inkSchemeFolder, fs::path(data.GetPath()) / folderName,
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
                if (ec)
                    throw StageFailure{stage};
                built.emplace_back("RipSettings").Set("Foldername", JobReference(data.GetName(), folderName));
            }
            // Version 1 writes its two values as they are. Version 2 takes only the file names of
            // its settings and variables and points them into the copied scheme folder.
            if (version == 1) {
                built.emplace_back("Chromux")
                    .Set("BaseConfig", Configured(config, "BaseConfig"))
                    .Set("ExtraParams", Configured(config, "ExtraParams"));
            } else {
                const std::string base = JobReference(data.GetName(), folderName);
                built.emplace_back("ChromuxCMM")
                    .Set("ChromuxCMMSettings",
                         JobReference(base, JobFileName(Configured(config, "Configuration"))))
                    .Set("ChromuxCMMVariables",
                         JobReference(base, JobFileName(Configured(config, "Variables"))));
            }
            JobElement inkSet("InkSet");
            // The count comes from the scheme's table and is used as an array bound, so it is held
            // between 0 and kMaxInks; a negative one gives no inks.
            const int count = std::clamp<int>(inks.count, 0, InkSchemeTable::kMaxInks);
            for (int i = 0; i < count; ++i) {
                JobElement& ink = inkSet.Add("Ink");
                // The names are read with a length limit, 64 characters for the long and 4 for the
                // short one, so a name that fills its field without a final zero is not read past
                // it.
                ink.Set("Id", std::to_string(inks.ids[i]))
                    .Set("LongName", std::string(inks.longNames[i], strnlen(inks.longNames[i], 64)))
                    .Set("ShortName", std::string(inks.shortNames[i], strnlen(inks.shortNames[i], 4)))
                    .Set("RGB", std::to_string(inks.colors[i][0]) + "," + std::to_string(inks.colors[i][1]) +
                                    "," + std::to_string(inks.colors[i][2]));
                // An ink without a position gets no attribute, so the marker value never reaches
                // the job file.
                if (inks.positions[i] != InkSchemeTable::kNoPosition)
                    ink.Set("ChromuxPosition", std::to_string(inks.positions[i]));
            }
            // Uses the limited count, so it matches the number of Ink elements above.
            inkSet.Set("NumChannels", std::to_string(count));
            output.Add(std::move(inkSet));
        }
        for (JobElement& element : built)
            output.Add(std::move(element));

        output.AddText("BitsPerComponent", std::to_string(bitsPerComponent));
        output.AddText("ResolutionX", JobNumberText(resolution));
        output.AddText("ResolutionY", JobNumberText(resolution));
        output.AddText("ResolutionUnits", "dpi");
        output.AddText("OutputFileName", JobWithExtension(jobName, JobOptionText(scheme, "OutputFormat")));
        // Without a compression type the whole OutputEncodingOptions element is left out, not
        // written empty.
        if (const std::string compression = JobOptionText(scheme, "OutputCompressionType");
            !compression.empty())
            output.Add("OutputEncodingOptions").AddText("CompressionType", compression);
        return 0;
    } catch (const StageFailure& failure) {
        LogException(NException(std::string("UXmlCardJob::XmlOutput: ") + failure.stage, 0, kSource, -36));
        return -36;
    } catch (const NException& e) {
        LogException(e);
        // The exception's own code is passed on, narrowed to 16 bits, where the other two handlers
        // return -36.
        return static_cast<int16_t>(e.GetCode());
    } catch (...) {
        tvrk::TellCurrentFailure("UXmlCardJob::XmlOutput");
        LogException(NException("UXmlCardJob::XmlOutput", 0, kSource, -36));
        return -36;
    }
}
