// A whole 10 000-record RGB library converted to CMYK and to Lab through ConvertLibraryColors
// (the field walk, the database's formula over every record and the colour-management
// record), beside the same colours converted with one LittleCMS transform made beforehand:
// x_anchor shows what the kit and the record layer add to the colour conversion itself.
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "platform/base/Utf.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/cmm/jovCMM.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/LibraryColorManagement.h"
#include "plugins/colorations/library/VDBFields.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <lcms2.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Both benchmarks go through ConvertLibrary, which times the library conversion against one
// LittleCMS call on the same colours. Channel supplies those colours to the library records and to
// the anchor's input array alike. A conversion changes the library, so the set-up closure makes a
// new one. The callers open the target profile and close it afterwards; the CMYK one comes from
// the colour engine by name, so both sides convert to the same profile.
constexpr int kRecords = 10000;

// The factors 3, 4 and 5 for slots 0 to 2 make the channels run differently. Record 2, slot 1
// gives 2 * 4 * 37 = 296, which the mask cuts to 40.
uint8_t Channel(int record, int slot)
{
    return static_cast<uint8_t>((record * (slot + 3) * 37) & 0xFF);
}

// A fresh library of kRecords RGB colours in its own folder.
class BenchLibrary
{
public:
    BenchLibrary()
    {
        // mkdtemp writes the unique name over the X characters, so the pattern has to be a
        // writable array and not a literal.
        char pattern[] = "/tmp/tvrk-libconvert-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp");
        m_folder = pattern;
    }
    ~BenchLibrary()
    {
        // The database is closed before its folder is deleted. The error_code overload reports
        // failure without throwing, as a destructor must not let an exception out.
        Close();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    // The previous library is closed first, and the serial number gives the new one a path of its
    // own. Earlier files stay in the folder until the destructor removes it.
    void Make()
    {
        Close();
        const std::string path = m_folder + "/library" + std::to_string(m_serial++) + ".vdb";
        db = fbl::CreateDatabase(1, false);
        db->put_Location(fbl::CreateDiskLocation(tvrk::base::Utf::Utf8ToUtf16(path)));
        db->Create();
        table = db->CreateTable(fbl::String("VDBMS ColorLib"), 0, 0, 1);
        VDBInitDescriptorRecord(db);
        VDBSetProfileName(db, "sRGB IEC61966-2.1");
        const uint16_t colour = VDBCreateField(table, "Color", 100, fbl::fNullable, 0);
        VDBEnsureSystemFields(table);
        for (int i = 0; i < kRecords; ++i) {
            table->SetBlank(2);
            const uint8_t rgb[4] = {Channel(i, 0), Channel(i, 1), Channel(i, 2), 0};
            VDBWriteField(table, colour, 1, rgb, 0);
            table->AddRecord();
        }
    }
    void Close()
    {
        // Make calls this before the first library exists, when db is empty and there is nothing
        // to do.
        if (db) {
            // The attached object is reached through the database, so it is deleted while db is
            // still open. Deleting a null pointer does nothing.
            delete VDBGetForeignPluginObject(db);
            table.reset();
            VDBCloseDatabase(db);
        }
    }

    VDBDatabaseRef db;
    VDBTableRef table;

private:
    std::string m_folder;
    int m_serial = 0;
};

// The output profile stays the caller's and must live until this returns. outputFormat and
// outputChannels must agree, since the output buffer is sized from the channel count.
void ConvertLibrary(benchmark::State& state, int16_t space, const char* target, cmsHPROFILE output,
                    cmsUInt32Number outputFormat, size_t outputChannels)
{
    // Declared before the library, the profile lists are destroyed after it.
    CStProfileList lists(false);
    BenchLibrary library;
    cmsHPROFILE rgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(rgb, TYPE_RGB_8, output, outputFormat, INTENT_PERCEPTUAL, 0);
    std::vector<uint8_t> in(size_t(kRecords) * 3);
    for (int i = 0; i < kRecords; ++i)
        for (int slot = 0; slot < 3; ++slot)
            in[size_t(i) * 3 + size_t(slot)] = Channel(i, slot);
    // Eight bytes a channel fit the widest format used: Lab doubles fill 10000 * 3 * 8 = 240000
    // bytes. 8-bit CMYK needs 40000 of its 320000.
    std::vector<uint8_t> out(size_t(kRecords) * outputChannels * 8);

    tvrk::bench::SideBySide(
        state,
        [&] {
            // A failed conversion would end early and look fast, so any result but 0 stops the
            // benchmark.
            if (ConvertLibraryColors(library.db, library.table, space, "", target, 0, 0) != 0)
                throw std::runtime_error("not converted");
        },
        [&] {
            cmsDoTransform(transform, in.data(), out.data(), kRecords);
            benchmark::DoNotOptimize(out.data());
        },
        [&] { library.Make(); });
    cmsDeleteTransform(transform);
    cmsCloseProfile(rgb);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The bytes of the profile the colour engine knows by the name, opened by LittleCMS.
cmsHPROFILE EngineProfile(const char* name, int16_t type)
{
    jovCMMProfile handle = OpenProfileByName(NString(name), type);
    uint32_t size = 0;
    const void* data = nullptr;
    cmsHPROFILE opened = nullptr;
    // The && chain stops at the first failure, so size and data are used only after both queries
    // have succeeded.
    if (handle != nullptr &&
        jovCMM_GetProfileInformation(handle, kJovCMMInfoDataSize, &size, sizeof size) == 0 &&
        jovCMM_GetProfileInformation(handle, kJovCMMInfoDataPointer, &data, sizeof data) == 0)
        opened = cmsOpenProfileFromMem(data, size);
    // LittleCMS copies the block when it opens a profile from memory, so the engine's handle can
    // be closed here. Closing before the throw releases it on failure too.
    jovCMM_CloseProfile(&handle);
    if (opened == nullptr)
        throw std::runtime_error(std::string("no profile ") + name);
    return opened;
}

void BM_LibraryToCMYK(benchmark::State& state)
{
    // The same name goes to the engine here and to ConvertLibraryColors below, so both sides aim
    // at one profile.
    cmsHPROFILE cmyk = EngineProfile("Generic CMYK Profile", 2);
    ConvertLibrary(state, 2, "Generic CMYK Profile", cmyk, TYPE_CMYK_8, 4);
    cmsCloseProfile(cmyk);
}

void BM_LibraryToLab(benchmark::State& state)
{
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // TYPE_Lab_DBL makes the anchor write three doubles per colour, the case the output buffer is
    // sized for.
    ConvertLibrary(state, 3, "Generic Lab Profile", lab, TYPE_Lab_DBL, 3);
    cmsCloseProfile(lab);
}

} // namespace

BENCHMARK(BM_LibraryToCMYK)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryToLab)->UseManualTime()->Unit(benchmark::kMillisecond);
