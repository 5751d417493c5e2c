#pragma once
// A library database per test in a folder of its own, with the colour table made, and
// the check that every database-kit object was released when the test ends.

#include "platform/base/Utf.h"
#include "platform/dbkit/Kit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace colorlibtest {

class LibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tvrk-colorlib-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_db = fbl::CreateDatabase(1, false);
        m_db->put_Location(fbl::CreateDiskLocation(tvrk::base::Utf::Utf8ToUtf16(Path("library.vdb"))));
        m_db->Create();
        m_table = m_db->CreateTable(fbl::String("VDBMS ColorLib"), 0, 0, 1);
    }
    void TearDown() override
    {
        m_table.reset();
        m_db.reset();
        EXPECT_EQ(fbl::LiveObjectCount(), 0) << "a database-kit object was not released";
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    std::string m_dir;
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
