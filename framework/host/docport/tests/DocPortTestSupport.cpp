/*
 * Runs the port against a real in-process host while letting a test inject failures and count
 * calls. Restart builds the host and points sSPBasic at a copy of its basic suite whose
 * AcquireSuite is replaced. That replacement refuses the suites a test has marked missing and
 * hands out altered copies of four others, whose changed entries fail or count before forwarding
 * to the host. The state is file-wide because the suite entries are plain functions with no
 * context argument, so only one fixture can be live at a time. Stop returns every suite before the
 * host is destroyed.
 */
#include "framework/host/docport/tests/DocPortTestSupport.h"

#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "platform/host/events/StringIds.h"

#include <cstring>

namespace docport::test {

namespace {

SuiteFaults g_faults;
// Each real pointer is paired with an altered copy. The pointers lead into the current host's
// tables, while the copies are static, so the addresses given to the port do not move.
const SPBasicSuite* g_real = nullptr;
SPBasicSuite g_basic;
const PSActionDescriptorSuite5* g_realDescriptors = nullptr;
PSActionDescriptorSuite5 g_descriptors;
const PSActionControlSuite6* g_realControl = nullptr;
PSActionControlSuite6 g_control;
const ASZStringSuite1* g_realStrings = nullptr;
ASZStringSuite1 g_strings;
const PSHandleSuite2* g_realHandles = nullptr;
PSHandleSuite2 g_handles;

// Key 0 means that no failure is armed. An armed key fails in every descriptor and for each
// wrapped type until the test changes it.
bool Fails(DescriptorKeyID key)
{
    return g_faults.failKey != 0 && key == g_faults.failKey;
}

// The wrapped reads: the armed key fails, every other read goes to the host.
SPErr GetInteger(PIActionDescriptor d, DescriptorKeyID k, int32_t* v)
{
    // A failing read returns before the host is called and leaves the output unwritten.
    return Fails(k) ? g_faults.failCode : g_realDescriptors->GetInteger(d, k, v);
}
SPErr GetBoolean(PIActionDescriptor d, DescriptorKeyID k, uint8_t* v)
{
    return Fails(k) ? g_faults.failCode : g_realDescriptors->GetBoolean(d, k, v);
}
SPErr GetUnitFloat(PIActionDescriptor d, DescriptorKeyID k, DescriptorUnitID* u, double* v)
{
    return Fails(k) ? g_faults.failCode : g_realDescriptors->GetUnitFloat(d, k, u, v);
}
SPErr GetFloat(PIActionDescriptor d, DescriptorKeyID k, double* v)
{
    return Fails(k) ? g_faults.failCode : g_realDescriptors->GetFloat(d, k, v);
}
SPErr GetEnumerated(PIActionDescriptor d, DescriptorKeyID k, DescriptorEnumTypeID* t, DescriptorEnumID* v)
{
    return Fails(k) ? g_faults.failCode : g_realDescriptors->GetEnumerated(d, k, t, v);
}
SPErr GetZString(PIActionDescriptor d, DescriptorKeyID k, ASZString* v)
{
    return Fails(k) ? g_faults.failCode : g_realDescriptors->GetZString(d, k, v);
}
SPErr GetObject(PIActionDescriptor d, DescriptorKeyID k, DescriptorClassID* c, PIActionDescriptor* v)
{
    return Fails(k) ? g_faults.failCode : g_realDescriptors->GetObject(d, k, c, v);
}
SPErr GetList(PIActionDescriptor d, DescriptorKeyID k, PIActionList* v)
{
    return Fails(k) ? g_faults.failCode : g_realDescriptors->GetList(d, k, v);
}

SPErr Get(PIActionDescriptor* result, PIActionReference reference)
{
    // Counted before forwarding, so a get that the host refuses is included.
    ++g_faults.gets;
    return g_realControl->Get(result, reference);
}

SPErr MakeFromUnicode(const char16_t* src, size_t length, ASZString* out)
{
    return g_faults.failMakeString ? psapi::kErrParm : g_realStrings->MakeFromUnicode(src, length, out);
}

void Dispose(PSHandle handle)
{
    // Counts only disposals made through the wrapped table, not those the host makes by itself.
    ++g_faults.disposals;
    g_realHandles->Dispose(handle);
}

SPErr AcquireSuite(const char* name, int32_t version, const void** suite)
{
    // Refused before the host is asked, so its acquire count does not rise and nothing is owed
    // back.
    if (g_faults.missing.count(name)) {
        *suite = nullptr;
        return psapi::kErrSuiteNotFound;
    }
    const SPErr err = g_real->AcquireSuite(name, version, suite);
    // A failure or a null table from the host is passed on as it is, since there is nothing to
    // copy.
    if (err || !*suite)
        return err;
    if (std::strcmp(name, kPSActionDescriptorSuite) == 0) {
        g_realDescriptors = static_cast<const PSActionDescriptorSuite5*>(*suite);
        // The whole table is copied first and single entries are replaced afterwards, so every
        // other entry still goes straight to the host. The same order holds for the three suites
        // below.
        g_descriptors = *g_realDescriptors;
        g_descriptors.GetInteger = GetInteger;
        g_descriptors.GetBoolean = GetBoolean;
        g_descriptors.GetUnitFloat = GetUnitFloat;
        g_descriptors.GetFloat = GetFloat;
        g_descriptors.GetEnumerated = GetEnumerated;
        g_descriptors.GetZString = GetZString;
        g_descriptors.GetObject = GetObject;
        g_descriptors.GetList = GetList;
        *suite = &g_descriptors;
    } else if (std::strcmp(name, kPSActionControlSuite) == 0) {
        g_realControl = static_cast<const PSActionControlSuite6*>(*suite);
        g_control = *g_realControl;
        g_control.Get = Get;
        *suite = &g_control;
    } else if (std::strcmp(name, kASZStringSuite) == 0) {
        g_realStrings = static_cast<const ASZStringSuite1*>(*suite);
        g_strings = *g_realStrings;
        g_strings.MakeFromUnicode = MakeFromUnicode;
        *suite = &g_strings;
    } else if (std::strcmp(name, kPSHandleSuite) == 0) {
        g_realHandles = static_cast<const PSHandleSuite2*>(*suite);
        g_handles = *g_realHandles;
        g_handles.Dispose = Dispose;
        *suite = &g_handles;
    }
    return psapi::kNoErr;
}

} // namespace

// Tests change the returned record in place. Restart and Stop both reset it, so faults must be
// armed after the host is up.
SuiteFaults& Faults()
{
    return g_faults;
}

DocPortFixture::DocPortFixture(const tvrk::host::HostSettings& settings)
{
    Restart(settings);
}

DocPortFixture::~DocPortFixture()
{
    Stop();
}

// Stops first, so suites taken from the old host go back to that host and not to the new one.
void DocPortFixture::Restart(const tvrk::host::HostSettings& settings)
{
    Stop();
    m_host = std::make_unique<tvrk::host::Host>(settings);
    g_faults = SuiteFaults{};
    g_real = m_host->BasicSuite();
    g_basic = *g_real;
    g_basic.AcquireSuite = AcquireSuite;
    sSPBasic = &g_basic;
    // This global outlives the host, so a value left by an earlier test would carry over.
    gCurrentDocumentIndex = 0;
}

void DocPortFixture::Stop()
{
    // Makes a repeated call harmless, including the one from the constructor, when no host exists
    // yet.
    if (!m_host)
        return;
    // Disarmed first, so an injected failure cannot disturb the releases that follow.
    g_faults = SuiteFaults{};
    ReleasePluginSuites();
    ReleaseHostSuites();
    ReleaseShellSuites();
    // Cleared only after the three releases, which still have a live host to give their suites
    // back to.
    sSPBasic = nullptr;
    // Every suite the port took is given back.
    for (const char* name : {kPSActionDescriptorSuite, kPSActionControlSuite, kPSActionReferenceSuite,
                             kPSActionListSuite, kASZStringSuite, kPSHandleSuite, kPSAliasSuite})
        EXPECT_EQ(m_host->AcquireCount(name), 0) << name;
    // Destroyed last because the acquire counts above are read from it.
    m_host.reset();
}

int32_t DocPortFixture::Add(tvrk::host::Document doc, const std::string& title, const std::string& path)
{
    doc.SetTitle(title);
    doc.SetFilePath(path);
    // Set after the title and path, so the document starts unmodified whatever those setters did.
    doc.SetDirty(false);
    return m_host->AddDocument(std::make_unique<tvrk::host::Document>(std::move(doc)));
}

// The pointers lead into the host's own log, so read them before playing more events or
// restarting. A mark equal to the log's size gives an empty result.
std::vector<const tvrk::host::EventLogEntry*> DocPortFixture::EventsSince(size_t mark) const
{
    std::vector<const tvrk::host::EventLogEntry*> out;
    const auto& log = m_host->EventLog();
    for (size_t k = mark; k < log.size(); ++k)
        out.push_back(&log[k]);
    return out;
}

// Keeps the descriptor's own entry order, which callers compare exactly.
std::vector<std::string> DocPortFixture::Keys(const psapi::ActionDescriptor& d)
{
    std::vector<std::string> keys;
    for (const auto& entry : d.Entries())
        keys.push_back(KeyText(entry.first));
    return keys;
}

std::string DocPortFixture::KeyText(uint32_t k)
{
    // Takes the highest byte first, so 0x6E756C6C gives "null". The result has four characters in
    // every case, with padding spaces kept.
    return std::string{char(k >> 24), char(k >> 16), char(k >> 8), char(k)};
}

} // namespace docport::test
