#pragma once
// The calling side of the helpers' tests: a host with the helper modules loaded and one
// document open, and this test program as the calling plug-in. Requests are built and
// played through the host's suites exactly as a plug-in plays them (unique string,
// silent play), and the answer is read back; the number of live descriptors tells
// whether a helper freed what it was handed.

#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/psapi/ActionDescriptor.h"
#include "platform/psapi/ActionSuites.h"
#include "platform/psapi/Address.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSSuites.h"
#include "plugins/helperframe/HelperCodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace helpertest {

constexpr const char* kPixlane = "TvrkRdWrChannelPixels_UniqueString";
constexpr const char* kRepixa = "TvrkRdWrRapportPixels_UniqueString";
constexpr const char* kResova = "TvrkRdWrResources_UniqueString";

inline std::string CodeText(uint32_t code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

// A request descriptor, built key by key.
class Request
{
public:
    Request() = default;
    explicit Request(const char* command) { Enumerated("Cmd ", command, "TCmd"); }

    Request& Enumerated(const char* key, const char* value, const char* type = "TCmd")
    {
        Suite().PutEnumerated(&m_d, Code(key), Code(type), Code(value));
        return *this;
    }
    Request& Address(const char* key, const void* address)
    {
        Suite().PutFloat(&m_d, Code(key), psapi::AddressToDouble(address));
        return *this;
    }
    Request& Integer(const char* key, int32_t value)
    {
        Suite().PutInteger(&m_d, Code(key), value);
        return *this;
    }
    Request& Integer64(const char* key, uint64_t value)
    {
        Suite().PutInteger64(&m_d, Code(key), int64_t(value));
        return *this;
    }
    Request& Boolean(const char* key, bool value)
    {
        Suite().PutBoolean(&m_d, Code(key), value ? 1 : 0);
        return *this;
    }
    Request& String(const char* key, const char* text)
    {
        Suite().PutString(&m_d, Code(key), text);
        return *this;
    }
    Request& Rect(const char* key, VRect r)
    {
        psapi::ActionDescriptor o;
        Suite().PutInteger(&o, Code("Top "), r.top);
        Suite().PutInteger(&o, Code("Left"), r.left);
        Suite().PutInteger(&o, Code("Btom"), r.bottom);
        Suite().PutInteger(&o, Code("Rght"), r.right);
        Suite().PutObject(&m_d, Code(key), Code("Rctn"), &o);
        return *this;
    }
    Request& Point(const char* key, int32_t h, int32_t v)
    {
        psapi::ActionDescriptor o;
        Suite().PutInteger(&o, Code("Hrzn"), h);
        Suite().PutInteger(&o, Code("Vrtc"), v);
        Suite().PutObject(&m_d, Code(key), Code("Pnt "), &o);
        return *this;
    }
    Request& Object(const char* key, const char* cls, const Request& inner)
    {
        psapi::ActionDescriptor o = inner.m_d;
        Suite().PutObject(&m_d, Code(key), Code(cls), &o);
        return *this;
    }
    Request& Erase(const char* key)
    {
        m_d.Erase(Code(key));
        return *this;
    }
    const psapi::ActionDescriptor& Get() const { return m_d; }
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        for (const auto& [key, value] : m_d.Entries())
            keys.push_back(CodeText(key));
        return keys;
    }

    static constexpr uint32_t Code(const char* text)
    {
        return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
               (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
    }

private:
    static const PSActionDescriptorSuite5& Suite() { return *psapi::GetActionDescriptorSuite(); }
    psapi::ActionDescriptor m_d;
};

// A channel-pixels transfer request with every key, as the callers send it: the seven
// masks with only the target composite one set.
inline Request TransferRequest(const char* command, const void* layerPort, const void* repeat,
                               const void* display, VRect from, VRect to, uint64_t composite)
{
    return Request(command)
        .Address("Pntr", layerPort)
        .Address("Rapp", repeat)
        .Address("RapD", display)
        .Address("Prgs", nullptr)
        .Rect("From", from)
        .Rect("T   ", to)
        .Boolean("DOrg", false)
        .Boolean("CrCh", false)
        .Point("DOff", 0, 0)
        .Integer64("CMCm", composite)
        .Integer64("CMLM", 0)
        .Integer64("CMTr", 0)
        .Integer64("CMMC", 0)
        .Integer64("CMMT", 0)
        .Integer64("CMAC", 0)
        .Integer64("CMSl", 0);
}

// What a play gave back.
struct Answer
{
    SPErr played = 0;
    bool answered = false;         // the result carries 'Rslt'
    std::string result;            // 'Rslt' as text
    std::optional<int32_t> error;  // 'Errr'
    int64_t leakedDescriptors = 0; // descriptors alive after the play beyond those before it
};

class HelperProbe
{
public:
    // Loads the modules (paths) and opens a document.
    void Start(const std::vector<std::string>& modules, int16_t mode = tvrk::host::Document::kRGB,
               int32_t width = 64, int32_t height = 48, int depth = 8)
    {
        m_host = std::make_unique<tvrk::host::Host>();
        for (const std::string& m : modules)
            ASSERT_TRUE(m_host->Modules().LoadModule(m)) << m;
        for (const auto& m : m_host->PluginMessages())
            ADD_FAILURE() << m;
        m_host->NewDocument(mode, width, height, depth, 72.0, "helpers");
        // The host makes a descriptor of its own once, on its first play: play once
        // here, so the count of live descriptors around a helper's play sees only the
        // helper's.
        m_host->Play(FourCC("none"), nullptr, psapi::kDialogSilent, nullptr);
    }

    void Stop()
    {
        if (m_host)
            m_host->Modules().UnloadAll();
        m_host.reset();
    }

    tvrk::host::Host& Host() { return *m_host; }
    tvrk::host::Document& Doc() { return *m_host->TargetDocument()->doc; }

    // Plays the helper's event silently with the request, as a plug-in does.
    Answer Play(const char* unique, const Request& request)
    {
        Answer answer;
        const void* suite = nullptr;
        EXPECT_EQ(
            m_host->BasicSuite()->AcquireSuite(kPSActionControlSuite, kPSActionControlSuiteVersion, &suite),
            0);
        const auto* control = static_cast<const PSActionControlSuite6*>(suite);
        const auto& d = *psapi::GetActionDescriptorSuite();
        DescriptorTypeID event = 0;
        EXPECT_EQ(control->StringIDToTypeID(unique, &event), 0) << unique;
        const int64_t before = psapi::ActionDescriptor::LiveCount();
        const size_t logged = m_host->EventLog().size();
        PIActionDescriptor result = nullptr;
        answer.played = control->Play(&result, event, const_cast<psapi::ActionDescriptor*>(&request.Get()),
                                      psapi::kDialogSilent);
        if (result) {
            DescriptorEnumTypeID type = 0;
            DescriptorEnumID value = 0;
            if (d.GetEnumerated(result, helper::kKeyResult, &type, &value) == 0) {
                answer.answered = true;
                answer.result = CodeText(value);
                EXPECT_EQ(type, helper::kTypeResult);
            }
            int32_t error = 0;
            if (d.GetInteger(result, helper::kKeyError, &error) == 0)
                answer.error = error;
            d.Free(result);
        }
        // The host's event log keeps copies of what was played and answered.
        int64_t kept = 0;
        for (size_t i = logged; i < m_host->EventLog().size(); ++i) {
            const auto& entry = m_host->EventLog()[i];
            kept += Descriptors(entry.descriptor) + (entry.answer ? Descriptors(*entry.answer) : 0);
        }
        answer.leakedDescriptors = psapi::ActionDescriptor::LiveCount() - before - kept;
        EXPECT_EQ(answer.leakedDescriptors, 0) << "descriptors left behind";
        m_host->BasicSuite()->ReleaseSuite(kPSActionControlSuite, kPSActionControlSuiteVersion);
        return answer;
    }

private:
    static int64_t Descriptors(const psapi::ActionDescriptor& d)
    {
        int64_t n = 1;
        for (const auto& [key, value] : d.Entries())
            if (value.object)
                n += Descriptors(*value.object);
        return n;
    }

    std::unique_ptr<tvrk::host::Host> m_host;
};

} // namespace helpertest
