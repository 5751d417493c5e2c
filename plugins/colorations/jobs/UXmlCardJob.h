#pragma once
// Job packages: one card page handed to the RIP as an XML job document ("Job" with
// "Sources", "Layout", "Output" and "PrintScheme") beside a data folder "<N> Data" holding
// a copy of every file the document refers to, written as a folder or zipped into an
// ".xjb" archive whose entries are "N/...". The format is read by the RIP monitor and its
// engine, which never see our objects, so every element, attribute, order and number
// form is fixed (JobTexts.h); paths inside the document use "\" and the variables
// "$SourcesFolder" and "$ProfilesFolder" even here.
//
// Packages that are zipped are built in a fresh folder inside this user's private
// temporary folder and removed from there (links never followed). A file name taken into
// the data folder twice from different files with different bytes would make the RIP
// use the wrong one: the job fails with -36 and a log line naming both.
//
// Every operation answers a 16-bit code (0 success) and logs its failure as one line of
// the colorations log; nothing is thrown to the caller. Host thread only.

#include "framework/extensions/NColorationMarked.h"
#include "plugins/colorations/jobs/JobXml.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CCard;
class CLayoutEnvelopItem;
class CLayoutFilterRectItem;
class NColorations;
class NInkScheme;
struct JobElement;

// The open document as the job needs it.
struct JobDocumentInfo
{
    int32_t width = 0;
    int32_t height = 0;
    double resolution = 72.0;
};

// The files of a job, each with its identifier: the position at which it was first
// added (paths compared byte for byte, case matters).
class JobSourceList
{
public:
    int32_t Add(const std::string& path);
    bool Contains(const std::string& path) const;
    const std::vector<std::string>& GetPaths() const { return m_paths; }

private:
    std::vector<std::string> m_paths;
};

// The last document copy this process saved (or the document the user chose not to
// save): a copy saved into the print scheme's sources folder is not saved again.
std::string& LastSourceCopyPath();

// What the writer asks of the host.
class JobHost
{
public:
    virtual ~JobHost() = default;
    // A flattened copy of the open document at the path ("psd", or "psb" past 30000
    // pixels), the document itself unchanged: the host's result.
    virtual int16_t SaveDocumentCopy(const std::string& path, const JobDocumentInfo& info);
    // The question whether the document is to be saved before the job; true for yes.
    virtual bool AskSaveDocument(const std::string& question);
};
// The host the writer uses (the running plug-in's by default; null restores it).
JobHost& GetJobHost();
void SetJobHost(JobHost* host);

// The host's 'save' of a copy (as 'Pht8' past 30000 pixels, else 'Pht3'; 'Cpy ', 'LwCs'
// true, 'Lyrs' false) to the folder, name and extension: the first non-zero host result,
// -43 when no alias results.
int16_t SaveDocumentCopyThroughHost(const std::string& name, const std::string& folder,
                                    const std::string& extension, const JobDocumentInfo& info);

// The identifiers XmlSources hands the writer (-1: none).
struct JobSourceIds
{
    int32_t document = -1;
    int32_t system = -1;
    int32_t colorations = -1;
    int32_t layoutInfo = -1;
    std::deque<int32_t> layouts;
};

// The job-data folder: files are copied in under their own names, and a name already
// taken by another file with other bytes is a clash (-36, logged with both paths).
class JobDataFolder
{
public:
    explicit JobDataFolder(std::string path);
    const std::string& GetPath() const { return m_path; }
    const std::string& GetName() const { return m_name; }
    // 0 with the file copied (or the same file or bytes there already); -36 for a clash
    // or a copy that fails.
    int16_t Copy(const std::string& source);
    // A file written into the folder by other means is taken as coming from source.
    void Claim(const std::string& fileName, const std::string& source);
    bool Holds(const std::string& fileName) const;
    std::string Reference(const std::string& fileName) const;

private:
    std::string m_path;
    std::string m_name;
    std::map<std::string, std::string> m_sources;
};

// One marker per coloration the page uses (null for one the set lacks), in the order of
// the job's colorations file: what the envelope items are handed as their elements.
struct JobMarkers
{
    std::vector<std::unique_ptr<NColorationMarked>> owned;
    std::vector<NColorationMarked*> elements;
};

class UXmlCardJob
{
public:
    // Writes the card as a package for the job path (in: the path chosen; out: the job
    // file written, the archive or the job document). scheme null: the first scheme.
    static int16_t SaveCard(std::string& jobPath, NInkScheme* scheme, const CCard& card, int16_t colorType,
                            const std::string& outputProfileName, double resolution, int32_t bitsPerComponent,
                            const JobDocumentInfo& info, const std::string& documentPath,
                            const std::string& systemInfoPath, const std::string& layoutInfoPath,
                            NColorations& colorations);

    static int16_t XmlSources(JobDataFolder& data, NInkScheme* scheme, CCard& card, NColorations& jobSet,
                              JobMarkers& markers, const JobDocumentInfo& info,
                              const std::string& documentPath, const std::string& systemInfoPath,
                              const std::string& layoutInfoPath, NColorations& colorations,
                              JobElement& sources, JobSourceIds& ids);

    static int16_t XmlLayoutFilterRectItem(CLayoutFilterRectItem& item, NColorations& jobSet,
                                           int32_t objectId, int32_t sourceId, int32_t colorationsId,
                                           int32_t layoutInfoId, std::vector<JobElement>& objects,
                                           bool& written);
    static int16_t XmlLayoutEnvelopItemItem(CLayoutEnvelopItem& item, NColorations& jobSet, int32_t objectId,
                                            int32_t sourceId, int32_t colorationsId, int32_t layoutInfoId,
                                            int32_t systemId, int32_t layoutId, double resolution,
                                            std::vector<JobElement>& objects, bool& written);

    static int16_t XmlOutput(JobDataFolder& data, NInkScheme* scheme, const std::string& jobName,
                             int16_t colorType, const std::string& outputProfileName, double resolution,
                             int32_t bitsPerComponent, NInkScheme* inkScheme,
                             const std::string& inkSchemeFolder, JobElement& output);
};

// The processing options and working paths of a print scheme.
bool JobOption(NInkScheme* scheme, const char* key, bool absent);
std::string JobOptionText(NInkScheme* scheme, const char* key);
void SetJobOption(NInkScheme* scheme, const char* key, bool value);
// The "URL" of the working path of that variable; false when the scheme has none.
bool JobWorkingPath(NInkScheme* scheme, const char* variable, std::string& url);
// The scheme given, else the first scheme of the list (null when there is none).
NInkScheme* JobSchemeOrFirst(NInkScheme* scheme);
