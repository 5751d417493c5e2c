// The colorations a document carries, read and written through the resources helper in a
// host document: the marks of old binary colorations, their removal, the XML resource and
// the information container. This test program is the calling plug-in.
#include "framework/extensions/records/tests/BinaryColorationWriter.h"
#include "framework/host/AutoPluginMain.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "libs/color/NColorBaseXML.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NXML.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"
#include "plugins/colorations/core/DocumentColorationsIO.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The shell asks for a plug-in object; the test makes none.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

namespace IO = DocumentColorationsIO;

std::string Text(const NColoration& coloration, const char* key)
{
    NString value;
    return coloration.GetString(key, value) ? value.GetStdString() : std::string("<none>");
}

std::vector<std::string> Names(const NColorations& set)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < set.GetColorationCount(); ++i)
        names.push_back(Text(*set.GetColorationAt(int32_t(i)), "Name"));
    return names;
}

int32_t SizeOf(ResType type, int32_t id)
{
    int32_t size = 0;
    const int32_t status = TvrkRdWrRsrcCaller::GetResourceSize(&size, type, id);
    return status == 0 ? size : status;
}

void Put(ResType type, const std::vector<uint8_t>& bytes)
{
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteResource(bytes.data(), int32_t(bytes.size()), type, false), 0);
}

void PutOld(const std::string& name, bool extension)
{
    fixture::Coloration c;
    c.name = name;
    Put(FourCC("Colo"), fixture::ColorationRecord(c));
    if (extension) {
        fixture::Extension x;
        x.name = name;
        Put(FourCC("Clxo"), fixture::ExtensionRecord(x));
    }
}

void PutXML(const std::string& text)
{
    NXML xml;
    ASSERT_TRUE(NColorBaseXML::ParseText(text.data(), uint32_t(text.size()), xml));
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteStreamResource(xml, FourCC("XCM ")), 0);
}

class DocumentResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_unique<tvrk::host::Host>();
        ASSERT_TRUE(m_host->Modules().LoadModule(RESOVA_MODULE));
        sSPBasic = m_host->BasicSuite();
        NewDocument("colorations");
    }
    void TearDown() override
    {
        ReleaseShellSuites();
        sSPBasic = nullptr;
        m_host->Modules().UnloadAll();
        m_host.reset();
    }
    void NewDocument(const std::string& title)
    {
        m_host->NewDocument(tvrk::host::Document::kRGB, 4, 4, 8, 72.0, title);
    }

    // The names of the old binary colorations the document holds, read unmarked; the
    // information container into info.
    static std::vector<std::string> OldNames(CDataContainer& info)
    {
        NColorations old(0);
        bool binary = false;
        DocumentColorationsOptions plain;
        plain.updating = true;
        EXPECT_EQ(IO::Read(old, binary, info, plain), 0);
        return Names(old);
    }

    std::unique_ptr<tvrk::host::Host> m_host;
    CNewDataController m_memory;
};

TEST_F(DocumentResources, OldBinaryColorationsAreMarkedUnlessUpdating)
{
    struct Case
    {
        const char* what;
        bool updating;
        std::vector<std::string> names;
        const char* location;
        const char* lock;
        const char* password;
        const char* id;
    };
    const Case cases[] = {
        {"marked, locked and named with a star", false, {"Ocre*", "Azul*"}, "Binary", "Y", "Otra.9", "12"},
        {"updating takes them as they are", true, {"Ocre", "Azul"}, "Embeded", "N", "<none>", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewDocument(c.what);
        PutOld("Ocre", false);
        PutOld("Azul", false);
        NColorations set(0);
        CDataContainer info(&m_memory);
        bool binary = false;
        DocumentColorationsOptions options;
        options.updating = c.updating;
        options.oldPassword = "Otra.9";
        ASSERT_EQ(IO::Read(set, binary, info, options), 0);
        EXPECT_TRUE(binary);
        ASSERT_EQ(Names(set), c.names);
        std::string ids;
        for (size_t i = 0; i < set.GetColorationCount(); ++i) {
            const NColoration& coloration = *set.GetColorationAt(int32_t(i));
            EXPECT_EQ(Text(coloration, "Location"), c.location);
            EXPECT_EQ(Text(coloration, "LockEdit"), c.lock);
            EXPECT_EQ(Text(coloration, "Password"), c.password);
            const std::string id = Text(coloration, "PS_RSRC_ID");
            ids += id == "<none>" && !ids.empty() ? "" : id;
        }
        EXPECT_EQ(ids, c.updating ? "<none>" : c.id) << "the identifier of each 'Colo'";
    }
}

TEST_F(DocumentResources, WhatTheDocumentHoldsReadsWithoutError)
{
    struct Case
    {
        const char* what;
        const char* xml; // null: no 'XCM '
        std::vector<std::string> names;
        std::vector<std::string> locations;
    };
    const Case cases[] = {
        {"no resource of the plug-in", nullptr, {}, {}},
        {"folder colorations become embedded ones",
         "<Colorations><Coloration Name=\"A\" Location=\"Local\"/><Coloration Name=\"B\" "
         "Location=\"Remote\"/>"
         "<Coloration Name=\"C\" Location=\"Binary\"/></Colorations>",
         {"A", "B", "C"},
         {"Embeded", "Embeded", "Binary"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewDocument(c.what);
        if (c.xml)
            PutXML(c.xml);
        NColorations set(0);
        CDataContainer info(&m_memory);
        bool binary = true;
        ASSERT_EQ(IO::Read(set, binary, info, {}), 0);
        EXPECT_FALSE(binary);
        EXPECT_TRUE(info.IsEmpty());
        EXPECT_EQ(Names(set), c.names);
        for (size_t i = 0; i < c.locations.size(); ++i)
            EXPECT_EQ(Text(*set.GetColorationAt(int32_t(i)), "Location"), c.locations[i]);
    }
}

TEST_F(DocumentResources, AnOldColorationThatDoesNotReadFailsTheRunAndIsNotKept)
{
    fixture::Coloration c;
    c.name = "Cut";
    std::vector<uint8_t> record = fixture::ColorationRecord(c);
    record.resize(record.size() / 2);
    Put(FourCC("Colo"), record);
    NColorations set(0);
    CDataContainer info(&m_memory);
    bool binary = false;
    EXPECT_NE(IO::Read(set, binary, info, {}), 0);
    EXPECT_EQ(set.GetColorationCount(), 0u);
    EXPECT_FALSE(binary);
}

TEST_F(DocumentResources, WritingStoresTheSetAndRemovesOldColorations)
{
    struct Case
    {
        const char* what;
        bool updating;
        const char* converted;            // the name given a "v80tov81" entry (null: none)
        std::vector<std::string> remains; // the old colorations left, by name
    };
    const Case cases[] = {
        {"updating removes every old coloration", true, nullptr, {}},
        {"a converted coloration removes its own pair only", false, "Azul", {"Ocre", "Rojo"}},
        {"names compare byte for byte", false, "azul", {"Ocre", "Azul", "Rojo"}},
        {"nothing converted removes nothing", false, nullptr, {"Ocre", "Azul", "Rojo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewDocument(c.what);
        for (const char* name : {"Ocre", "Azul", "Rojo"})
            PutOld(name, true);
        NColorations set(0);
        auto* kept = new NColoration(0, nullptr);
        kept->SetCString("Name", c.converted ? c.converted : "Nueva");
        if (c.converted)
            kept->SetCString("v80tov81", "Y");
        set.AddColoration(kept, false);
        CDataContainer info(&m_memory);
        const char payload[] = "design data";
        ASSERT_EQ(info.AddRecord(FourCC("Desg"), 1, "info", payload, sizeof payload), 0);
        DocumentColorationsOptions options;
        options.updating = c.updating;
        ASSERT_EQ(IO::Write(set, info, options), 0);
        EXPECT_GT(SizeOf(FourCC("XCM "), 1), 0);

        // Read back without the XML: only the old pairs that remain, and the container.
        ASSERT_EQ(TvrkRdWrRsrcCaller::ClearResource(FourCC("XCM "), 0), 0);
        CDataContainer read(&m_memory);
        EXPECT_EQ(OldNames(read), c.remains);
        EXPECT_EQ(SizeOf(FourCC("Clxo"), int32_t(c.remains.size()) + 1), IO::kResourceMissing)
            << "the extension goes with its record";
        EXPECT_TRUE(read.IsEqual(info));
    }
}

TEST_F(DocumentResources, WrittenColorationsComeBackFromTheDocument)
{
    NColorations set(0);
    for (const char* name : {"Primera", "Segunda"}) {
        auto* coloration = new NColoration(0, nullptr);
        coloration->SetCString("Name", name);
        coloration->SetCString("Location", "Local");
        set.AddColoration(coloration, false);
    }
    CDataContainer info(&m_memory);
    ASSERT_EQ(IO::Write(set, info, {}), 0);
    NColorations back(0);
    bool binary = false;
    ASSERT_EQ(IO::Read(back, binary, info, {}), 0);
    EXPECT_EQ(Names(back), (std::vector<std::string>{"Primera", "Segunda"}));
    EXPECT_EQ(Text(*back.GetColorationAt(0), "Location"), "Embeded");
}

TEST_F(DocumentResources, XMLThatDoesNotParseLeavesTheSetEmpty)
{
    const std::string text = "<Colorations><Coloration Name=";
    Put(FourCC("XCM "), std::vector<uint8_t>(text.begin(), text.end()));
    NColorations set(0);
    CDataContainer info(&m_memory);
    bool binary = false;
    EXPECT_EQ(IO::Read(set, binary, info, {}), 0);
    EXPECT_EQ(set.GetColorationCount(), 0u);
}

TEST_F(DocumentResources, InformationThatDoesNotLoadLeavesTheContainer)
{
    CDataContainer info(&m_memory);
    const char payload[] = "kept";
    ASSERT_EQ(info.AddRecord(FourCC("Desg"), 1, "info", payload, sizeof payload), 0);
    const std::vector<uint8_t> bad = {0x7F, 0xFF, 0xFF, 0xFF, 1, 2};
    EXPECT_NE(IO::LoadInformation(bad.data(), bad.size(), info), 0);
    CDataContainer expected(&m_memory);
    ASSERT_EQ(expected.AddRecord(FourCC("Desg"), 1, "info", payload, sizeof payload), 0);
    EXPECT_TRUE(info.IsEqual(expected));
}

// A resource's identifier is its position among those of its type: removing the first
// makes the second the first (the clean-up of converted colorations counts on it).
TEST_F(DocumentResources, RemovingTheFirstOfATypeShiftsTheNext)
{
    Put(FourCC("Colo"), {1, 2, 3});
    Put(FourCC("Colo"), {4, 5, 6, 7, 8});
    ASSERT_EQ(TvrkRdWrRsrcCaller::ClearResource(FourCC("Colo"), 1), 0);
    EXPECT_EQ(SizeOf(FourCC("Colo"), 1), 5);
    EXPECT_EQ(SizeOf(FourCC("Colo"), 2), IO::kResourceMissing);
}

TEST_F(DocumentResources, DeletedOldColorationsLoseTheirResourcesAndKeptOnesKeepThem)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> kept; // the "PS_RSRC_ID" of the old colorations still in the set
        std::vector<std::string> remains;
    };
    const Case cases[] = {
        {"the middle one deleted", {1, 3}, {"Ocre", "Rojo"}},
        {"the first two deleted: the third moves down twice", {3}, {"Rojo"}},
        {"all kept", {1, 2, 3}, {"Ocre", "Azul", "Rojo"}},
        {"none kept", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewDocument(c.what);
        for (const char* name : {"Ocre", "Azul", "Rojo"})
            PutOld(name, true);
        NColorations set(0);
        for (const int32_t id : c.kept) {
            auto* old = new NColoration(0, nullptr);
            old->SetCString("Location", "Binary");
            old->SetInt("PS_RSRC_ID", id);
            set.AddColoration(old, false);
        }
        auto* other = new NColoration(0, nullptr);
        other->SetCString("Name", "Embebido");
        set.AddColoration(other, false);
        ASSERT_EQ(IO::RemoveDeletedBinaryColorations(set), 0);
        EXPECT_EQ(Names(set), (std::vector<std::string>{"Embebido"})) << "the old ones leave the set";
        CDataContainer read(&m_memory);
        EXPECT_EQ(OldNames(read), c.remains);
        EXPECT_EQ(SizeOf(FourCC("Clxo"), int32_t(c.remains.size()) + 1), IO::kResourceMissing);
    }
}

} // namespace
