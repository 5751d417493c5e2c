#pragma once
// A running host whose suites the document port calls in-process, handed out through a
// recording wrapper of its basic suite: the wrapper counts Get calls and handle
// disposals, refuses suites by name and makes descriptor reads of one key fail, so that
// tests reach the failure paths without a second host.

#include "platform/host/Host.h"
#include "platform/psapi/PSCodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace docport::test {

struct SuiteFaults
{
    // Suite names AcquireSuite answers 'S!Fd' for.
    std::set<std::string> missing;
    // Typed descriptor reads of this key fail with failCode (0: none).
    DescriptorKeyID failKey = 0;
    SPErr failCode = 0;
    // MakeFromUnicode fails (a text the host cannot take).
    bool failMakeString = false;
    // Counts: Get calls and handle disposals since the fixture started.
    int gets = 0;
    int disposals = 0;
};

SuiteFaults& Faults();

class DocPortFixture : public ::testing::Test
{
protected:
    explicit DocPortFixture(const tvrk::host::HostSettings& settings = {});
    ~DocPortFixture() override;

    // Gives back every suite the port holds and starts a new host (one per process).
    void Restart(const tvrk::host::HostSettings& settings);
    tvrk::host::Host& host() { return *m_host; }

    // Adds a document to the host and makes it the target.
    int32_t Add(tvrk::host::Document doc, const std::string& title, const std::string& path = {});
    // Events played from the given log position on.
    std::vector<const tvrk::host::EventLogEntry*> EventsSince(size_t mark) const;
    // The keys of a descriptor in order, as text.
    static std::vector<std::string> Keys(const psapi::ActionDescriptor& d);
    // One key as Keys writes it.
    static std::string KeyText(uint32_t key);

private:
    void Stop();
    std::unique_ptr<tvrk::host::Host> m_host;
};

} // namespace docport::test
