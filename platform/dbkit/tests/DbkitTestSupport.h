#pragma once
// A folder per test for library files, and the check that every kit object a test was
// handed has been released when it ends.

#include "platform/base/Utf.h"
#include "platform/dbkit/Kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fbl::test {

class DbkitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tvrk-dbkit-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        EXPECT_EQ(LiveObjectCount(), 0) << "a kit object was not released";
        std::error_code ec;
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_dir, ec);
    }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    static smart_ptr<I_Location> Location(const std::string& path)
    {
        return CreateDiskLocation(tvrk::base::Utf::Utf8ToUtf16(path));
    }
    static smart_ptr<I_Database> NewDatabase(const std::string& path)
    {
        auto db = CreateDatabase(1, false);
        db->put_Location(Location(path));
        return db;
    }
    smart_ptr<I_Database> CreateAt(const std::string& name) const
    {
        auto db = NewDatabase(Path(name));
        db->Create();
        return db;
    }
    smart_ptr<I_Database> OpenAt(const std::string& path) const
    {
        auto db = NewDatabase(path);
        db->Open();
        return db;
    }
    std::vector<std::string> Entries(const std::string& dir) const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Every record id of a set, in the set's order.
    static std::vector<REC_ID> Ids(const Set& set)
    {
        std::vector<REC_ID> ids;
        auto it = set.get_Iterator();
        for (REC_ID id = it->First(); id != 0; id = it->Next())
            ids.push_back(id);
        return ids;
    }

    std::string m_dir;
};

// A library with one table "Colors" of a name and a code field and two records.
inline void FillSmallLibrary(const smart_ptr<I_Database>& db)
{
    auto table = db->CreateTable(String("Colors"));
    auto name = CreateStringField(table.get(), String("Name"), 32);
    auto code = CreateNumericField(table.get(), String("__Code"), kTypeULong);
    for (const char* text : {"Red", "Dark Blue 2"}) {
        table->SetBlank(2);
        name->get_Value(forAdd)->put_String(String(text));
        code->get_Value(forAdd)->put_ULong(static_cast<uint32_t>(table->get_RecordCount() + 1));
        table->AddRecord();
    }
    table->Flush();
}

// The code of the xException that f throws, or 0.
template <class F> ERR_TYPE ErrorOf(F&& f)
{
    try {
        f();
    } catch (const xException& e) {
        return e.get_ErrorCode();
    }
    return 0;
}

} // namespace fbl::test
