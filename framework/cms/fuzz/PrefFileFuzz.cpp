// The preferences file is the user's to edit, copy and break: any bytes must open as
// a document or a status (0, -43, -999, -36), every accessor must answer within the
// caller's buffer, and what is open when the file closes must be what opens again.
// A value written from the input's last bytes shows that a broken file is replaced
// once something is written, and left alone otherwise. The file lies in a folder of
// the process's own (the profile library's test folders, linked in).
#include "framework/cms/CStPrefFileXML.h"

#include "libs/utilities/NXML.h"
#include "libs/utilities/NXMLFile.h"
#include "platform/cmm/tests/TestFolders.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Reading turns the line ends of the file's own text into line feeds, as XML reads
// them (a carriage return in a value is written as a character reference and reads
// back as itself): documents are compared with their line ends so.
std::string LineFeeds(std::string text)
{
    for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at)) {
        if (at + 1 < text.size() && text[at + 1] == '\n')
            text.erase(at, 1);
        else
            text[at] = '\n';
    }
    return text;
}

// Blank text between elements is layout: the file is written indented and read back
// without it, so a document is compared without it too.
std::string Snapshot()
{
    NXMLFile* file = PrefGetContainer();
    if (file == nullptr)
        __builtin_trap();
    const std::string text = LineFeeds(file->GetDocument().ToString(0));
    std::string compact;
    for (size_t at = 0; at < text.size();) {
        const size_t blank = text.find_first_not_of(" \t\n", at);
        if (at > 0 && text[at - 1] == '>' && blank != std::string::npos && blank > at && text[blank] == '<') {
            at = blank;
            continue;
        }
        compact += text[at++];
    }
    return compact;
}

// Every getter on a key, each output buffer one byte larger than it may fill.
void ReadAll(const char* key)
{
    uint8_t boolean = 0;
    bool flag = false;
    int8_t c = 0;
    int16_t s = 0;
    int32_t l = 0;
    uint8_t uc = 0;
    uint16_t us = 0;
    uint32_t ul = 0;
    double d = 0;
    float f = 0;
    (void)PrefGetBoolean(key, &boolean);
    (void)PrefGetBool(key, &flag);
    (void)PrefGetChar(key, &c);
    (void)PrefGetShort(key, &s);
    (void)PrefGetLong(key, &l);
    (void)PrefGetUChar(key, &uc);
    (void)PrefGetUShort(key, &us);
    (void)PrefGetULong(key, &ul);
    (void)PrefGetDouble(key, &d);
    (void)PrefGetFloat(key, &f);
    for (size_t capacity : {size_t{1}, size_t{2}, size_t{5}, size_t{64}}) {
        char buffer[65];
        std::memset(buffer, 0x7F, sizeof buffer);
        if (PrefGetText(key, buffer, capacity) &&
            (buffer[capacity] != 0x7F || std::memchr(buffer, 0, capacity) == nullptr))
            __builtin_trap();
    }
    unsigned char pascal[257];
    pascal[256] = 0x7F;
    if (PrefGetPString(key, pascal) && pascal[256] != 0x7F)
        __builtin_trap();
    std::string text;
    (void)PrefGetString(key, &text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static const std::string path = cmmtest::TempRoot() + "/prefs.xprf";
    if (!(std::ofstream(path, std::ios::binary)
              .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size))))
        return 0;

    int16_t status = 0;
    bool written = false;
    std::string saved;
    std::string stored; // the value as the file holds it (bytes that are not UTF-8 are replaced)
    // The value written: the input's last bytes, up to 16.
    const size_t tail = std::min<size_t>(size, 16);
    const std::string value(reinterpret_cast<const char*>(data) + size - tail, tail);
    {
        CStPrefFileXML prefs{NPath(path)};
        status = PrefGetFileStatus();
        if (status != 0 && status != -43 && status != -999 && status != -36)
            __builtin_trap();
        for (const char* key : {"General.Languaje", "General", "A", "A.B", "A.B.C", " . a . ", "T.Name"})
            ReadAll(key);
        written = PrefSetString("Fuzz.Value", value);
        if (written && !PrefGetString("Fuzz.Value", &stored))
            __builtin_trap();
        saved = Snapshot();
    } // the file is saved here
    CStPrefFileXML again{NPath(path)};
    if (!written && status != 0) {
        // Nothing was written to a file that did not open: it stays as it was.
        if (PrefGetFileStatus() != status)
            __builtin_trap();
        return 0;
    }
    if (PrefGetFileStatus() != 0 || Snapshot() != saved)
        __builtin_trap();
    std::string back;
    if (written && (!PrefGetString("Fuzz.Value", &back) || back != stored))
        __builtin_trap();
    return 0;
}
