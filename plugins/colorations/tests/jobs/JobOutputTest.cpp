// The "Output" element of a job: the space by colour type, the output profile's name and
// where the RIP finds each profile file, and multichannel output, whose profile is
// written only when the colour-management library reads it as a multichannel profile (a
// five-colour profile made here with LittleCMS).
#include "plugins/colorations/jobs/JobXml.h"
#include "plugins/colorations/jobs/UXmlCardJob.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/CStRipSettings.h"
#include "libs/color/NInkColor.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NWPath.h"
#include "libs/utilities/NString.h"

#include "platform/cmm/jovCMM.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The attribute of the first element of that name below root (depth first), or "<none>".
std::string AttributeOf(const JobElement& root, const std::string& element, const std::string& attribute)
{
    for (const JobElement& child : root.children) {
        if (child.name == element) {
            for (const auto& [name, value] : child.attributes)
                if (name == attribute)
                    return value;
            return "<none>";
        }
        if (std::string found = AttributeOf(child, element, attribute); found != "<absent>")
            return found;
    }
    return "<absent>";
}

// Looks at direct children only, unlike AttributeOf. The pointer leads into root's own children,
// so it is valid only while root lives; a call on a temporary has to use the result within the
// same expression.
const JobElement* ChildOf(const JobElement& root, const std::string& element)
{
    for (const JobElement& child : root.children)
        if (child.name == element)
            return &child;
    return nullptr;
}

// A five-colour output profile (device to Lab through a small table).
void WriteFiveColourProfile(const std::string& path, const char* name)
{
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 2.1); // written as lut16Type, which takes a bare table
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    // The five-channel signature has to agree with the five inputs of the pipeline below, as Lab
    // has to agree with its three outputs.
    cmsSetColorSpace(profile, cmsSig5colorData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", name);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    // cmsWriteTag keeps its own copy, so the description can be freed here, and the pipeline
    // further down likewise.
    cmsMLUfree(description);
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 5, 3);
    // Two grid points for each of five inputs make 32 nodes of three values. No values are passed,
    // as the tests need the profile's channel count and name, not its colours.
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 2, 5, 3, nullptr);
    // The pipeline now owns the stage, and cmsPipelineFree releases both.
    cmsPipelineInsertStage(lut, cmsAT_BEGIN, table);
    cmsWriteTag(profile, cmsSigAToB0Tag, lut);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(lut);
    // The folder of path must exist already; the library creates the file but no directories.
    cmsSaveProfileToFile(profile, path.c_str());
    cmsCloseProfile(profile);
}

// Gives each test an empty folder tree for the job and a "Local settings" scheme to change. Output
// runs UXmlCardJob::XmlOutput on them and hands back the element tree, which the tests then search
// with AttributeOf and ChildOf.
class JobOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share the path, hence the removal before the folders are made.
        m_root = fs::temp_directory_path() / ("tvrk-job-output-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "schemes");
        fs::create_directories(m_root / "J" / "J Data");
        // The schemes folder is empty at this point, and loading it must still succeed and leave a
        // "Local settings" scheme to be found. A failed assertion here skips the test body, while
        // TearDown still removes the folders.
        ASSERT_EQ(CStRipSettings::LoadLocalHostSchemes(NString((m_root / "schemes").string())), 0);
        m_local = CStRipSettings::FindHostScheme(NString("Local settings"));
        ASSERT_NE(m_local, nullptr);
    }
    void TearDown() override { fs::remove_all(m_root); }

    JobElement Output(int16_t colorType, const std::string& profile, NInkScheme* inks = nullptr,
                      const std::string& inkFolder = "")
    {
        JobDataFolder data((m_root / "J" / "J Data").string());
        JobElement output("Output");
        // A result other than 0 marks the test as failed but does not stop it, so the caller still
        // gets whatever was written. The job name "J.B", 150.0 and 16 are the same for all tests;
        // the expected "J.tif" and "16" derive from them.
        EXPECT_EQ(UXmlCardJob::XmlOutput(data, m_local, "J.B", colorType, profile, 150.0, 16, inks, inkFolder,
                                         output),
                  0);
        return output;
    }

    fs::path m_root;
    // Members are built before SetUp and destroyed after TearDown, so these three exist during
    // every static or free call a test makes.
    CStPrefColorSettings m_settings;
    CStProfileList m_lists{false};
    CStRipSettings m_list;
    // Looked up again in SetUp for each test and not deleted here.
    NInkScheme* m_local = nullptr;
};

TEST_F(JobOutput, SpaceAndProfileByColourType)
{
    // The expected names are asked for at run time, so the test does not depend on which working
    // profiles are set. The numbers are the colour types of the cases below: 0 RGB, 2 CMYK, 3 Lab.
    NString rgb, cmyk, lab;
    GetWorkingProfileName(0, rgb);
    GetWorkingProfileName(2, cmyk);
    GetWorkingProfileName(3, lab);
    struct Case
    {
        const char* what;
        int16_t type;
        const char* profile;
        const char* space;
        std::string description; // "<absent>": no "OutputProfile"
    };
    const Case cases[] = {
        {"RGB takes the working RGB profile", 0, "", "RGB", rgb.GetUtf8()},
        {"CMYK takes the working CMYK profile", 2, "", "CMYK", cmyk.GetUtf8()},
        {"a name given with Lab gives way to the Lab working profile", 3, "Any Other", "LAB", lab.GetUtf8()},
        {"colour type 1 has no space and no default profile", 1, "", "", "<absent>"},
        {"a name given is kept for RGB", 0, "Press Proof", "RGB", "Press Proof"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const JobElement output = Output(c.type, c.profile);
        // Stops the test before children[0] and children[1] are read from a shorter list.
        ASSERT_GE(output.children.size(), 2u);
        EXPECT_EQ(output.children[0].name, "WorkingProfile");
        EXPECT_EQ(output.children[1].name, "Space");
        EXPECT_EQ(output.children[1].text, c.space);
        EXPECT_EQ(AttributeOf(output, "OutputProfile", "Description"), c.description);
        // No inks are passed in these cases, so there must be no ink list.
        EXPECT_EQ(ChildOf(output, "InkSet"), nullptr);
        EXPECT_EQ(ChildOf(output, "OutputFileName")->text, "J.tif");
        EXPECT_EQ(ChildOf(output, "BitsPerComponent")->text, "16");
        // "Profile" is matched by its whole name and so is a different element from
        // "OutputProfile". Its space stays RGB in every case, also when the output is CMYK or Lab.
        EXPECT_EQ(AttributeOf(output, "Profile", "Space"), "RGB");
    }
    EXPECT_EQ(AttributeOf(Output(0, ""), "Profile", "Description"), rgb.GetUtf8());
    EXPECT_EQ(AttributeOf(Output(0, ""), "CompressionType", "x"), "<none>")
        << "the option's element is there";
}

TEST_F(JobOutput, ListedProfilesAreFoundInTheProfilesFolderOrThePackage)
{
    // One profile installed (where the library finds profiles by checksum), one not.
    const std::string installed = (m_root / "icc" / "Five.icc").string();
    const std::string loose = (m_root / "loose" / "Loose.icc").string();
    fs::create_directories(m_root / "icc");
    fs::create_directories(m_root / "loose");
    WriteFiveColourProfile(installed, "Five Inks Test");
    WriteFiveColourProfile(loose, "Loose Five");
    // Both profiles enter the output list, so being listed does not tell them apart; what differs
    // is whether the file lies in the folder that TVRK_ICC_PATH names.
    for (const auto& [name, path] :
         {std::pair{"Five Inks Test", installed}, std::pair{"Loose Five", loose}}) {
        TProfileEntry entry;
        entry.m_name = name;
        entry.m_path = path;
        AppendProfileEntry(entry, kProfileListOutput);
    }
    jovCMMProfile opened = jovCMM_LoadProfileFromFile(installed.c_str());
    ASSERT_NE(opened, nullptr);
    // Starts at -1 so that a call that writes nothing cannot pass for a channel count.
    int32_t code = -1;
    jovCMM_GetProfileInformation(opened, kJovCMMInfoSpace, &code, sizeof code);
    EXPECT_EQ(code, 5) << "the library reads it as a five-channel profile";
    jovCMM_CloseProfile(&opened);
    const fs::path data = m_root / "J" / "J Data";

    struct Case
    {
        const char* what;
        const char* profile;
        bool copyProfile;
        bool profilesFolder;
        const char* filename;
        fs::path written; // where the profile file then is (empty: nowhere new)
    };
    const Case cases[] = {
        {"installed, no copy: the scheme's profiles folder",
         "Five Inks Test",
         false,
         false,
         "$ProfilesFolder\\Five.icc",
         {}},
        {"installed and copied into the package", "Five Inks Test", true, false, "J Data\\Five.icc",
         data / "Five.icc"},
        {"not installed: its data written into the package", "Loose Five", false, false, "J Data\\Loose.icc",
         data / "Loose.icc"},
        {"installed and copied into the profiles folder", "Five Inks Test", true, true,
         "$ProfilesFolder\\Five.icc", m_root / "profiles" / "Five.icc"},
    };
    ::setenv("TVRK_ICC_PATH", (m_root / "icc").c_str(), 1);
    // The order of the cases matters. The working path added for the last one stays in the scheme,
    // so a case placed after it would run with that path too. CopyProfile, in contrast, is set
    // anew each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, as a file left by an earlier one would break the check that
        // nothing was written.
        fs::remove_all(data);
        fs::create_directories(data);
        m_local->GetJobSettingsPtr()->GetProcessingOptions().SetBool(NString("CopyProfile"), c.copyProfile);
        if (c.profilesFolder) {
            // The pointer is handed to the working paths and not deleted here.
            auto* path = new NWPath();
            path->SetCString("var", "$ProfilesFolder");
            // The test does not create this folder, yet expects the copied profile in it
            // afterwards.
            path->SetCString("URL", (m_root / "profiles").c_str());
            m_local->GetJobSettingsPtr()->GetWorkingPaths().Add(path);
        }
        // The job names the file with backslashes, relative to the folder that holds "J Data" or
        // starting with the variable, while c.written is the real path on disk.
        EXPECT_EQ(AttributeOf(Output(0, c.profile), "OutputProfile", "Filename"), c.filename);
        if (c.written.empty())
            EXPECT_TRUE(fs::is_empty(data));
        else
            EXPECT_TRUE(fs::is_regular_file(c.written));
    }
    ::unsetenv("TVRK_ICC_PATH");
}

TEST_F(JobOutput, MultichannelOutput)
{
    const fs::path inkFolder = m_root / "Inkset";
    fs::create_directories(inkFolder);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(inkFolder / "engine.cfg") << "settings";
    std::ofstream(inkFolder / "vars.cfg") << "variables";
    const std::string five = (m_root / "Five.icc").string();
    WriteFiveColourProfile(five, "Five Inks Test");
    TProfileEntry entry;
    entry.m_name = "Five Inks Test";
    entry.m_path = five;
    AppendProfileEntry(entry, kProfileListOutput);

    // Inks whose own profile is the five-colour one, and inks without a profile.
    const std::string text = "<PrintScheme Name=\"Five\"><OutputProfile Filename=\"" + five +
                             "\"/><Chromux Version=\"2\" Configuration=\"" +
                             (inkFolder / "engine.cfg").string() + "\" Variables=\"" +
                             (inkFolder / "vars.cfg").string() +
                             "\"/><InkSet><Ink ID=\"3\" LongName=\"Cyan\" ShortName=\"C\" RGB=\"0,174,239\" "
                             "ChromuxPosition=\"2\"/></InkSet></PrintScheme>";
    // The scheme takes its profile from the file named in the text, so the profile must have been
    // written before this line.
    NInkScheme fiveInks(text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    NString own;
    fiveInks.GetProfile().GetProfileName(own);
    // Makes sure that the profile was really read; otherwise the first case below would fail for a
    // reason unrelated to the output.
    ASSERT_EQ(own.GetUtf8(), "Five Inks Test");
    NInkScheme plainInks(text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    // Clearing and then adding the one ink back leaves a scheme with the same ink but without the
    // profile, so the two cases differ in the profile alone.
    plainInks.Clear();
    plainInks.AddInk(fiveInks.GetInk(0));

    struct Case
    {
        const char* what;
        NInkScheme* inks;
        std::string filename; // "<absent>": no "OutputProfile"
    };
    const Case cases[] = {
        {"the inks' five-colour profile travels with their folder", &fiveInks, "J Data\\Inkset\\Five.icc"},
        {"an RGB profile is not written", &plainInks, "<absent>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Colour type 0 alone would give "RGB", as in the first test; passing inks is what turns
        // the space into "MULTICHANNEL".
        const JobElement output = Output(0, "", c.inks, inkFolder.string());
        EXPECT_EQ(ChildOf(output, "Space")->text, "MULTICHANNEL");
        // On failure the whole element is printed as a job document, which shows what was written
        // instead.
        EXPECT_EQ(AttributeOf(output, "OutputProfile", "Filename"), c.filename) << WriteJobDocument(output);
        // The absolute ink folder is rewritten to its last name below "J Data", and the paths of
        // both configuration files follow it.
        EXPECT_EQ(AttributeOf(output, "RipSettings", "Foldername"), "J Data\\Inkset");
        EXPECT_EQ(AttributeOf(output, "ChromuxCMM", "ChromuxCMMSettings"), "J Data\\Inkset\\engine.cfg");
        EXPECT_EQ(AttributeOf(output, "ChromuxCMM", "ChromuxCMMVariables"), "J Data\\Inkset\\vars.cfg");
        // The number counts the inks of the scheme, one here, and not the five colours of the
        // profile.
        EXPECT_EQ(AttributeOf(output, "InkSet", "NumChannels"), "1");
        EXPECT_EQ(AttributeOf(output, "Ink", "LongName"), "Cyan");
        EXPECT_EQ(AttributeOf(output, "Ink", "ChromuxPosition"), "2");
        EXPECT_EQ(AttributeOf(output, "Ink", "RGB"), "0,174,239");
        EXPECT_TRUE(fs::is_regular_file(m_root / "J" / "J Data" / "Inkset" / "engine.cfg"))
            << "the folder travels";
        // The order of the format.
        std::vector<std::string> names;
        for (const JobElement& child : output.children)
            names.push_back(child.name);
        // Gives the position among the direct children. A name that is not found gives the size of
        // the list, beyond every real position, so an element missing on the left of a comparison
        // makes it fail.
        const auto at = [&](const char* name) {
            return std::find(names.begin(), names.end(), name) - names.begin();
        };
        // Each comparison starts where the one before ended, so together they fix the order of all
        // five elements.
        EXPECT_LT(at("Space"), at("InkSet"));
        EXPECT_LT(at("InkSet"), at("RipSettings"));
        EXPECT_LT(at("RipSettings"), at("ChromuxCMM"));
        EXPECT_LT(at("ChromuxCMM"), at("BitsPerComponent"));
    }
    // Set after the loop because the option stays in the scheme, and the cases above expect
    // "MULTICHANNEL". The value is given in lower case and is written as "CMYK".
    m_local->GetJobSettingsPtr()->GetProcessingOptions().SetString(NString("OutputMultichannelSpace"),
                                                                   NString("cmyk"));
    EXPECT_EQ(ChildOf(Output(0, "", &fiveInks, inkFolder.string()), "Space")->text, "CMYK");
}

} // namespace
