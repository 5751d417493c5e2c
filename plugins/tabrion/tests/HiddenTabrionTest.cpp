// The import module played by a small stand-in host: the acquire sequence per list
// item, the documents it describes and fills, the answer lists and the result codes.
#include "platform/psapi/ActionSuites.h"
#include "platform/psapi/HostHandle.h"
#include "platform/psapi/PSAcquire.h"
#include "plugins/tabrion/readers/fixtures/TabrionFixtures.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace tvrk::tabrion::fixtures;
using Entry = void (*)(int16_t, void*, intptr_t*, int16_t*);

uint32_t Code(const char* text)
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

// ---- the stand-in host -------------------------------------------------------------
SPErr AcquireSuite(const char* name, int32_t version, const void** suite)
{
    *suite = nullptr;
    if (std::strcmp(name, kPSActionDescriptorSuite) == 0 && version == kPSActionDescriptorSuiteVersion)
        *suite = psapi::GetActionDescriptorSuite();
    else if (std::strcmp(name, kPSActionListSuite) == 0 && version == kPSActionListSuiteVersion)
        *suite = psapi::GetActionListSuite();
    return *suite != nullptr ? 0 : -1;
}
SPErr ReleaseSuite(const char*, int32_t)
{
    return 0;
}
SPBasicSuite g_basic{AcquireSuite, ReleaseSuite, nullptr, nullptr, nullptr, nullptr};

struct Document
{
    std::u16string name;
    int16_t mode = 0, depth = 0, planes = 0;
    int32_t rows = 0, columns = 0, hRes = 0;
    std::vector<std::vector<uint8_t>> channels;
};

struct Host
{
    AcquireRecord record{};
    PIDescriptorParameters parameters{};
    std::vector<Document> documents;
    std::vector<int16_t> codes;
    int abortAfter = -1; // abort-proc calls before the user cancels

    Host() = default;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host()
    {
        if (parameters.descriptor != nullptr)
            psapi::GetHandleProcs()->disposeProc(parameters.descriptor);
    }
};
Host* g_host = nullptr;

uint8_t Abort()
{
    return g_host->abortAfter >= 0 && g_host->abortAfter-- == 0 ? 1 : 0;
}

PSErr AdvanceState()
{
    const AcquireRecord& r = g_host->record;
    Document& d = g_host->documents.back();
    for (int16_t p = r.loPlane; p <= r.hiPlane; ++p)
        for (int32_t row = r.theRect.top; row < r.theRect.bottom; ++row)
            for (int32_t c = r.theRect.left; c < r.theRect.right; ++c)
                d.channels[size_t(p)][size_t(row) * size_t(d.columns) + size_t(c)] =
                    static_cast<const uint8_t*>(r.data)[size_t(row - r.theRect.top) * size_t(r.rowBytes) +
                                                        size_t(c - r.theRect.left) * size_t(r.colBytes) +
                                                        size_t(p - r.loPlane) * size_t(r.planeBytes)];
    return 0;
}

class HiddenTabrion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_module = dlopen(TABRION_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_module, nullptr) << dlerror();
        m_entry = reinterpret_cast<Entry>(dlsym(m_module, "PluginMain"));
        ASSERT_NE(m_entry, nullptr);
        m_dir = fs::temp_directory_path() / ("tabrion-module-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        fs::remove_all(m_dir);
        if (m_module != nullptr)
            dlclose(m_module);
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // The request: one 'idxS' item per (command, path).
    static PSHandle Request(const std::vector<std::pair<const char*, std::string>>& items)
    {
        const auto* d = psapi::GetActionDescriptorSuite();
        const auto* l = psapi::GetActionListSuite();
        PIActionDescriptor outer = nullptr;
        PIActionList list = nullptr;
        d->Make(&outer);
        l->Make(&list);
        for (const auto& [command, path] : items) {
            PIActionDescriptor item = nullptr;
            d->Make(&item);
            d->PutEnumerated(item, FourCC("Cmd "), FourCC("Cmd "), Code(command));
            d->PutString(item, FourCC("Path"), path.c_str());
            l->PutObject(list, FourCC("idxS"), item);
            d->Free(item);
        }
        d->PutList(outer, FourCC("idxK"), list);
        l->Free(list);
        PSHandle h = nullptr;
        d->AsHandle(outer, &h);
        d->Free(outer);
        return h;
    }

    // Plays the import as a host does: prepare, start, continue, finish while the module
    // asks again, then finalize.
    void Play(Host& host, PSHandle request, bool finalize = true)
    {
        g_host = &host;
        host.parameters.descriptor = request;
        AcquireRecord& r = host.record;
        r.version = kAcquireRecordVersion;
        r.canFinalize = finalize ? 1 : 0;
        r.abortProc = Abort;
        r.advanceState = AdvanceState;
        r.handleProcs = psapi::GetHandleProcs();
        r.bufferProcs = psapi::GetBufferProcs();
        r.descriptorParameters = &host.parameters;
        r.sSPBasic = &g_basic;
        intptr_t data = 0;
        int16_t result = 0;
        for (int run = 0; run < 60; ++run) {
            r.acquireAgain = 0;
            m_entry(kAcquireSelectorPrepare, &r, &data, &result);
            if (result == 0) {
                m_entry(kAcquireSelectorStart, &r, &data, &result);
            }
            if (result == 0) {
                Document d;
                d.name = r.documentName != nullptr ? std::u16string(r.documentName) : u"";
                d.mode = r.imageMode;
                d.depth = r.depth;
                d.planes = r.planes;
                d.rows = r.imageSize.v;
                d.columns = r.imageSize.h;
                d.hRes = r.imageHRes;
                d.channels.assign(size_t(d.planes),
                                  std::vector<uint8_t>(size_t(d.rows) * size_t(d.columns), 7));
                host.documents.push_back(std::move(d));
                m_entry(kAcquireSelectorContinue, &r, &data, &result);
            }
            host.codes.push_back(result);
            int16_t finished = 0;
            m_entry(kAcquireSelectorFinish, &r, &data, &finished);
            if (!r.acquireAgain)
                break;
        }
        if (finalize) {
            m_entry(kAcquireSelectorFinalize, &r, &data, &result);
            host.codes.push_back(result);
        }
        EXPECT_EQ(data, 0) << "the module keeps no data after the sequence";
    }

    // The 'idxK' answer: for each item its RLUT, GLUT and BLUT.
    static std::vector<std::vector<std::string>> Answer(PSHandle h)
    {
        std::vector<std::vector<std::string>> out;
        const auto* d = psapi::GetActionDescriptorSuite();
        const auto* l = psapi::GetActionListSuite();
        PIActionDescriptor outer = nullptr;
        if (h == nullptr || d->HandleToDescriptor(h, &outer) != 0)
            return out;
        PIActionList list = nullptr;
        if (d->GetList(outer, FourCC("idxK"), &list) == 0) {
            uint32_t n = 0;
            l->GetCount(list, &n);
            for (uint32_t i = 0; i < n; ++i) {
                DescriptorClassID type = 0;
                PIActionDescriptor item = nullptr;
                l->GetObject(list, i, &type, &item);
                std::vector<std::string> lists;
                for (const char* key : {"RLUT", "GLUT", "BLUT"}) {
                    char text[512] = {};
                    d->GetString(item, Code(key), text, sizeof text);
                    lists.emplace_back(text);
                }
                out.push_back(lists);
                d->Free(item);
            }
            l->Free(list);
        }
        d->Free(outer);
        return out;
    }

    void* m_module = nullptr;
    Entry m_entry = nullptr;
    fs::path m_dir;
};

// The expected RGB list of one table: the used entries 0, 3, 6, ... in index order.
std::string ListOf(const IndexedImage& image, int table, int used)
{
    std::string s;
    for (int i = 0; i < used; ++i)
        s += (i ? "," : "") + std::to_string(image.palette[table][i * 3]);
    return s;
}

TEST_F(HiddenTabrion, UsedColoursBecomeMaskChannelsForEveryFileKind)
{
    const IndexedImage image = Pattern(9, 14, 8);
    const IndexedImage image4 = Pattern(9, 14, 5);
    WriteFile(Path("raw.psd"), WritePsd(image));
    WriteFile(Path("rle.psd"), WritePsd(image, {.runLength = true, .layerSection = true}));
    ASSERT_TRUE(WriteTiff(Path("lzw.tif"), image, {.compression = COMPRESSION_LZW}));
    ASSERT_TRUE(WriteTiff(Path("four.tif"), image4, {.bits = 4, .compression = COMPRESSION_PACKBITS}));
    struct Case
    {
        const char* file;
        const IndexedImage* image;
        int used;
    };
    for (const Case c : {Case{"raw.psd", &image, 8}, Case{"rle.psd", &image, 8}, Case{"lzw.tif", &image, 8},
                         Case{"four.tif", &image4, 5}}) {
        SCOPED_TRACE(c.file);
        Host host;
        Play(host, Request({{"Writ", Path(c.file)}}));
        ASSERT_EQ(host.codes, (std::vector<int16_t>{0, 0}));
        ASSERT_EQ(host.documents.size(), 1u);
        const Document& d = host.documents[0];
        EXPECT_EQ(d.mode, 7);
        EXPECT_EQ(d.depth, 8);
        EXPECT_EQ(d.planes, c.used);
        EXPECT_EQ(d.hRes, 150 << 16);
        EXPECT_EQ(d.name, fs::path(c.file).stem().u16string());
        for (int j = 0; j < c.used; ++j)
            for (size_t p = 0; p < c.image->index.size(); ++p)
                ASSERT_EQ(d.channels[size_t(j)][p], c.image->index[p] == j * 3 ? 0 : 255) << "plane " << j;
        const auto answer = Answer(host.parameters.descriptor);
        ASSERT_EQ(answer.size(), 1u);
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(answer[0][size_t(t)], ListOf(*c.image, t, c.used));
    }
}

TEST_F(HiddenTabrion, OtherCommandsMakeOneChannelAndTwoItemsRunTwice)
{
    const IndexedImage a = Pattern(4, 6, 3);
    const IndexedImage b = Pattern(5, 7, 4);
    WriteFile(Path("a.psd"), WritePsd(a));
    ASSERT_TRUE(WriteTiff(Path("b.tif"), b));
    Host host;
    Play(host, Request({{"WriD", Path("a.psd")}, {"Writ", Path("b.tif")}}));
    EXPECT_EQ(host.codes, (std::vector<int16_t>{0, 0, 0}));
    ASSERT_EQ(host.documents.size(), 2u);
    EXPECT_EQ(host.documents[0].planes, 1); // the lowest used entry's mask
    for (size_t p = 0; p < a.index.size(); ++p)
        ASSERT_EQ(host.documents[0].channels[0][p], a.index[p] == 0 ? 0 : 255);
    EXPECT_EQ(host.documents[1].planes, 4);
    const auto answer = Answer(host.parameters.descriptor);
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0][0], ListOf(a, 0, 3)); // every used colour, one channel or not
    EXPECT_EQ(answer[1][2], ListOf(b, 2, 4));
}

TEST_F(HiddenTabrion, ResultCodes)
{
    const IndexedImage many = Pattern(2, 180, 57);
    // 57 used entries spread every 3 need indices up to 168: fine for a palette.
    WriteFile(Path("many.psd"), WritePsd(many));
    std::vector<uint8_t> rgb = WritePsd(Pattern(3, 3, 2));
    rgb[25] = 3; // the mode field: RGB
    WriteFile(Path("rgb.psd"), rgb);
    WriteFile(Path("photo.jpg"), {0xFF, 0xD8, 0xFF, 0xE0, 0, 16});
    std::vector<uint8_t> cut = WritePsd(Pattern(6, 6, 2));
    cut.resize(cut.size() - 10);
    WriteFile(Path("cut.psd"), cut);
    struct Case
    {
        const char* file;
        int16_t code;
    };
    for (const Case c : {Case{"photo.jpg", -30000}, Case{"rgb.psd", -30001}, Case{"many.psd", -30005},
                         Case{"cut.psd", -36}, Case{"absent.psd", -43}}) {
        SCOPED_TRACE(c.file);
        Host host;
        Play(host, Request({{"Writ", Path(c.file)}}));
        ASSERT_FALSE(host.codes.empty());
        EXPECT_EQ(host.codes.front(), c.code);
        EXPECT_EQ(host.codes.back(), c.code) << "finalize reports the last failure";
    }
    // The same 57 colours with one channel only are fine.
    Host one;
    Play(one, Request({{"WriD", Path("many.psd")}}));
    EXPECT_EQ(one.codes.front(), 0);
}

TEST_F(HiddenTabrion, CancelDuringEitherPass)
{
    const IndexedImage image = Pattern(10, 10, 4);
    WriteFile(Path("c.psd"), WritePsd(image, {.runLength = true}));
    // The histogram asks once per row (10), the channel pass once more per row.
    for (int after : {3, 14}) {
        SCOPED_TRACE(after);
        Host host;
        host.abortAfter = after;
        Play(host, Request({{"Writ", Path("c.psd")}}));
        EXPECT_EQ(host.codes.front(), -128);
    }
}

TEST_F(HiddenTabrion, WithoutFinalizeTheAnswerComesWithFinish)
{
    const IndexedImage image = Pattern(3, 4, 2);
    WriteFile(Path("f.psd"), WritePsd(image));
    Host host;
    Play(host, Request({{"Writ", Path("f.psd")}}), false);
    EXPECT_EQ(host.codes, (std::vector<int16_t>{0}));
    const auto answer = Answer(host.parameters.descriptor);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0][1], ListOf(image, 1, 2));
}

} // namespace
