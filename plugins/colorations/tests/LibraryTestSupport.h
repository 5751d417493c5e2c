#pragma once
// Library tests' folders and databases.

#include "platform/base/Utf.h"
#include "platform/dbkit/Kit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace colorlibtest {

// A folder of its own per test, and the check that every database-kit object was
// released when the test ends.
class FolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tvrk-colorlib-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        EXPECT_EQ(fbl::LiveObjectCount(), 0) << "a database-kit object was not released";
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    std::string m_dir;
};

// With a library database whose colour table is made.
class LibraryTest : public FolderTest
{
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        m_db = fbl::CreateDatabase(1, false);
        m_db->put_Location(fbl::CreateDiskLocation(tvrk::base::Utf::Utf8ToUtf16(Path("library.vdb"))));
        m_db->Create();
        m_table = m_db->CreateTable(fbl::String("VDBMS ColorLib"), 0, 0, 1);
    }
    void TearDown() override
    {
        m_table.reset();
        m_db.reset();
        FolderTest::TearDown();
    }

    fbl::smart_ptr<fbl::I_Database> m_db;
    fbl::smart_ptr<fbl::I_Table> m_table;
};

// A length-prefixed copy of a text.
inline std::string Pascal(const std::string& text)
{
    return std::string(1, static_cast<char>(text.size())) + text;
}
inline const unsigned char* P(const std::string& pascal)
{
    return reinterpret_cast<const unsigned char*>(pascal.data());
}

} // namespace colorlibtest
