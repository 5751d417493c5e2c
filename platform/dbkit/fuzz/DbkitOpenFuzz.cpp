// A library file of any origin: written to disk, opened, and every table, field and
// record walked and read. Opening must refuse what is not the kit's with an
// fbl::xException, and what it accepts must read without a crash or an overread.
#include "platform/base/Utf.h"
#include "platform/dbkit/Kit.h"
#include "platform/dbkit/fuzz/FuzzFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Feeds arbitrary bytes to the kit as a library file and drives its read paths over whatever
// opens. LLVMFuzzerTestOneInput writes the input through FuzzFile, asks for the version, opens the
// file and passes the database to ReadEverything, which visits tables, records and fields and then
// sorts and searches on field 1. An xException counts as a proper refusal; a broken length rule or
// a leftover kit object aborts.
void ReadEverything(const fbl::smart_ptr<fbl::I_Database>& db)
{
    for (uint16_t t = 1; t <= db->get_TableCount(); ++t) {
        auto table = db->get_Table(t);
        auto all = table->SelectAllRecords();
        auto it = all->get_Iterator();
        for (fbl::REC_ID id = it->First(); id != 0; id = it->Next()) {
            if (!table->put_RecID(id))
                continue;
            for (uint16_t f = 1; f <= table->get_FieldCount(); ++f) {
                auto field = table->get_Field(f);
                auto value = field->get_Value();
                const std::string text = value->get_String().toUtf8();
                if (field->get_Type() == fbl::kTypeString && text.size() > field->get_MaxLength())
                    std::abort();
                // Sized to exactly what the value announces, so that a sanitizer can catch a write
                // past the end; a copy of any other length aborts.
                std::vector<unsigned char> bytes(value->get_ByteLength());
                if (value->CopyToIndirect(bytes.data(), bytes.size()) != bytes.size())
                    std::abort();
                (void)value->get_Double();
                if (field->get_Type() == fbl::kTypeBLOB) {
                    auto blob = fbl::QueryInterface<fbl::I_FldBlob>(field);
                    std::vector<char> data(blob->get_DataSize());
                    (void)blob->ReadData(data.data(), data.size());
                }
            }
        }
        if (table->get_FieldCount() > 0) {
            auto field = table->get_Field(1);
            (void)table->Sort(all.get(), field);
            if (field->get_Type() == fbl::kTypeString) {
                auto pattern = field->get_Value()->Clone();
                pattern->put_String(fbl::String("a%_"));
                (void)field->FindValue(*pattern, fbl::kCompareLike);
                (void)field->FindValue(*pattern);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        const fbl::fuzz::FuzzFile file(data, size);
        if (!file.IsWritten())
            return 0;
        const auto location = [&] {
            return fbl::CreateDiskLocation(tvrk::base::Utf::Utf8ToUtf16(file.Path()));
        };
        // Has its own try, so a file refused here still goes on to Open.
        try {
            (void)fbl::GetDatabaseVersion(location());
        } catch (const fbl::xException&) {
        }
        try {
            auto db = fbl::CreateDatabase(1, false);
            db->put_Location(location());
            db->Open();
            ReadEverything(db);
            db->Close();
        } catch (const fbl::xException&) {
        }
    }
    // The block above has released the file, the database and its handles, also after an
    // xException, so a count other than 0 means this input left a kit object behind.
    if (fbl::LiveObjectCount() != 0)
        std::abort();
    return 0;
}
