#pragma once
// A new colour library in a folder of its own for one fuzz run, with "Color" of a space
// and depth, "Name" and the system fields; the folder (on the memory file system when
// there is one) goes when the object does.

#include "platform/base/Utf.h"
#include "platform/dbkit/Kit.h"
#include "platform/dbkit/fuzz/FuzzFile.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFields.h"

#include <cstdlib>
#include <filesystem>
#include <string>

class FuzzLibrary
{
public:
    FuzzLibrary(int32_t space, int32_t depth)
    {
        std::string pattern = fbl::fuzz::TempFolder() + "/tvrk-colorlib-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        m_dir = pattern;
        m_db = fbl::CreateDatabase(1, false);
        m_db->put_Location(fbl::CreateDiskLocation(tvrk::base::Utf::Utf8ToUtf16(m_dir + "/library.vdb")));
        m_db->Create();
        m_table = m_db->CreateTable(fbl::String("VDBMS ColorLib"), 0, 0, 1);
        VDBCreateField(m_table, "Color", ColorTypeCode(space, depth), 0, 0);
        VDBCreateField(m_table, "Name", 19, 0, 64);
        VDBEnsureSystemFields(m_table);
    }
    ~FuzzLibrary()
    {
        m_table.reset();
        if (m_db)
            m_db->Close();
        m_db.reset();
        std::error_code ec;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ec);
    }
    FuzzLibrary(const FuzzLibrary&) = delete;
    FuzzLibrary& operator=(const FuzzLibrary&) = delete;

    fbl::I_Table* Table() const { return m_table.get(); }
    const fbl::smart_ptr<fbl::I_Database>& Database() const { return m_db; }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

private:
    std::string m_dir;
    fbl::smart_ptr<fbl::I_Database> m_db;
    fbl::smart_ptr<fbl::I_Table> m_table;
};
