// The local folder at the end of a run: unchanged colorations are not rewritten, changed
// and new ones are saved (in their own subfolder), a name that cannot be a file keeps its
// coloration in the set, and the files of colorations the user deleted are removed, never
// a file outside the folder or what a link points to.
#include "plugins/colorations/core/LocalColorationsSave.h"

#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "plugins/colorations/core/NColorationsLoadFromFolder.h"
#include "plugins/colorations/tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Text(const NColorBaseXML& record, const char* key)
{
    return colorationstest::RecordText(record, key);
}

NColoration* Named(const NColorations& set, const std::string& name)
{
    for (auto it = set.ColorationsBegin(); it != set.ColorationsEnd(); ++it)
        if (Text(**it, "Name") == name)
            return it->get();
    return nullptr;
}

class LocalColorationsSaveTest : public colorationstest::FolderTest
{
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        m_local = Path("local/");
        m_outside = Path("outside/");
        fs::create_directories(m_local + "sub");
        fs::create_directories(m_outside);
        Write(m_local + "Verano.XCM", "Verano");
        Write(m_local + "Otono.xcm", "Otono");
        Write(m_local + "sub/Invierno.XCM", "Invierno");
        Write(m_local + "Borrado.XCM", "Borrado");
        std::ofstream(m_outside + "precious.xcm") << "keep";
        fs::create_symlink(m_outside + "precious.xcm", m_local + "Enlace.XCM");
        NColorationsLoadFromFolder(m_loaded, 1, false, "").Load(m_local);
    }
    static void Write(const std::string& path, const char* name)
    {
        std::ofstream(path)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Rodovarerov>\n  <Coloration Name=\"" << name
            << "\" Location=\"Local\"/>\n</Rodovarerov>\n";
    }
    // The current set of a run: a copy of what was loaded.
    void CopyLoaded(NColorations& current) const
    {
        for (auto it = m_loaded.ColorationsBegin(); it != m_loaded.ColorationsEnd(); ++it)
            current.AddColoration(it->get(), true);
    }

    std::string m_local;
    std::string m_outside;
    NColorations m_loaded;
};

TEST_F(LocalColorationsSaveTest, SavesWhatChangedAndRemovesWhatWasDeleted)
{
    const std::string verano = colorationstest::ReadTextFile(m_local + "Verano.XCM");
    NColorations current;
    CopyLoaded(current);
    // Otono and Invierno changed, Borrado and Enlace deleted, Nuevo added, Verano untouched.
    Named(current, "Otono")->SetCString("MaxInk", "1200");
    Named(current, "Invierno")->SetCString("MaxInk", "900");
    current.RemoveColoration(Named(current, "Borrado"));
    current.RemoveColoration(Named(current, "Enlace"));
    auto* added = new NColoration(0, nullptr);
    added->SetCString("Name", "Nuevo");
    added->SetCString("Location", "Local");
    current.AddColoration(added, false);
    auto* embedded = new NColoration(0, nullptr);
    embedded->SetCString("Name", "Incrustado");
    current.AddColoration(embedded, false);

    std::vector<std::string> log;
    LocalSaveOptions options;
    options.logSave = [&](const std::string& path, int32_t result) {
        log.push_back(path + " " + std::to_string(result));
    };
    EXPECT_FALSE(SaveLocalColorations(current, m_loaded, m_local, options));

    EXPECT_EQ(colorationstest::ReadTextFile(m_local + "Verano.XCM"), verano)
        << "an unchanged one is not rewritten";
    EXPECT_NE(colorationstest::ReadTextFile(m_local + "Otono.XCM").find("MaxInk=\"1200\""),
              std::string::npos);
    EXPECT_FALSE(fs::exists(m_local + "Otono.xcm")) << "the twin's file is replaced";
    EXPECT_NE(colorationstest::ReadTextFile(m_local + "sub/Invierno.XCM").find("MaxInk=\"900\""),
              std::string::npos)
        << "saved into the folder of its own file";
    EXPECT_TRUE(fs::exists(m_local + "Nuevo.XCM"));
    EXPECT_FALSE(fs::exists(m_local + "Borrado.XCM")) << "deleted by the user";
    EXPECT_TRUE(fs::is_symlink(m_local + "Enlace.XCM")) << "a link is not removed";
    EXPECT_EQ(colorationstest::ReadTextFile(m_outside + "precious.xcm"), "keep");
    // What was saved or left unchanged leaves the set; the embedded one stays.
    ASSERT_EQ(current.GetColorationCount(), 1u);
    EXPECT_EQ(Text(*current.GetColorationAt(0), "Name"), "Incrustado");
    EXPECT_EQ(m_loaded.GetColorationCount(), 0u);
    // In the set's order, which is the folder walk's for the loaded ones.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{m_local + "Nuevo.XCM 0", m_local + "Otono.XCM 0",
                                             m_local + "sub/Invierno.XCM 0"}));
}

TEST_F(LocalColorationsSaveTest, FilesNeverLeaveTheLocalFolder)
{
    NColorations current;
    CopyLoaded(current);
    current.RemoveColoration(Named(current, "Borrado"));
    current.RemoveColoration(Named(current, "Enlace"));
    // A name that cannot be a file name keeps its coloration (to be embedded); one whose
    // file lies outside is saved into the local folder; a "deleted" one whose file lies
    // outside keeps its file.
    auto* refused = new NColoration(0, nullptr);
    refused->SetCString("Name", "..");
    refused->SetCString("Location", "Local");
    current.AddColoration(refused, false);
    Named(current, "Verano")->SetPath(NPath(m_outside + "Verano.XCM"));
    Named(current, "Verano")->SetCString("MaxInk", "700");
    auto* stray = new NColoration(0, nullptr);
    stray->SetCString("Name", "Fuera");
    stray->SetPath(NPath(m_outside + "precious.xcm"));
    m_loaded.AddColoration(stray, false);

    EXPECT_TRUE(SaveLocalColorations(current, m_loaded, m_local, LocalSaveOptions{}));
    ASSERT_EQ(current.GetColorationCount(), 1u);
    EXPECT_EQ(Text(*current.GetColorationAt(0), "Name"), "..");
    EXPECT_NE(colorationstest::ReadTextFile(m_local + "Verano.XCM").find("MaxInk=\"700\""),
              std::string::npos);
    EXPECT_FALSE(fs::exists(m_outside + "Verano.XCM"));
    EXPECT_EQ(colorationstest::ReadTextFile(m_outside + "precious.xcm"), "keep");
    std::vector<std::string> outside;
    for (const auto& entry : fs::directory_iterator(m_outside))
        outside.push_back(entry.path().filename().string());
    EXPECT_EQ(outside, (std::vector<std::string>{"precious.xcm"}));
}

TEST_F(LocalColorationsSaveTest, AFileOfSeveralColorationsIsNeverRemoved)
{
    // Another program's file with three colorations: one changed, one deleted, one kept.
    std::ofstream(m_local + "Varios.xcm") << "<Rodovarerov><Coloration Name=\"Uno\" Location=\"Local\"/>"
                                             "<Coloration Name=\"Dos\" Location=\"Local\"/>"
                                             "<Coloration Name=\"Tres\" Location=\"Local\"/></Rodovarerov>";
    NColorations loaded;
    NColorationsLoadFromFolder(loaded, 1, false, "").ReadFile(m_local + "Varios.xcm");
    NColorations current;
    for (auto it = loaded.ColorationsBegin(); it != loaded.ColorationsEnd(); ++it)
        current.AddColoration(it->get(), true);
    Named(current, "Uno")->SetCString("MaxInk", "1000");
    current.RemoveColoration(Named(current, "Dos"));
    const std::string before = colorationstest::ReadTextFile(m_local + "Varios.xcm");
    EXPECT_FALSE(SaveLocalColorations(current, loaded, m_local, LocalSaveOptions{}));
    EXPECT_EQ(colorationstest::ReadTextFile(m_local + "Varios.xcm"), before) << "\"Tres\" lives only there";
    EXPECT_NE(colorationstest::ReadTextFile(m_local + "Uno.XCM").find("MaxInk=\"1000\""), std::string::npos)
        << "the changed one gets its own file";
}

} // namespace
