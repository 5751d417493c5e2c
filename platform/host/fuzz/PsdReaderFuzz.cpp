// Document files come from anywhere: reading one must answer any bytes with a document,
// a FileFormatError naming the section or a NotSupportedError, never with a read past
// the data or a half-built document. A small document that was read is written again,
// and what is written must read back.
#include "platform/base/FileFormatError.h"
#include "platform/host/io/NotSupportedError.h"
#include "platform/host/io/PsdReader.h"
#include "platform/host/io/PsdWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)tvrk::host::PsdReader::Sniff(data, size);
    std::unique_ptr<tvrk::host::Document> doc;
    try {
        doc = tvrk::host::PsdReader::Read(data, size);
    } catch (const tvrk::base::FileFormatError&) {
    } catch (const tvrk::host::NotSupportedError&) {
    } catch (const std::bad_alloc&) { // a document larger than memory allows
    }
    if (doc && int64_t(doc->Width()) * doc->Height() <= 4096) {
        const std::vector<uint8_t> bytes = tvrk::host::PsdWriter::Write(*doc);
        try {
            (void)tvrk::host::PsdReader::Read(bytes.data(), bytes.size());
        } catch (const std::exception&) {
            std::abort(); // the host wrote a file it cannot read
        }
    }
    return 0;
}
