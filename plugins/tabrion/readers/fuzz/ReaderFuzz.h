#pragma once
// Any bytes as an image file: the header, every property and every row of every
// channel must be read or refused with a code, never past a buffer.

#include "plugins/tabrion/readers/CRWImageFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace tvrk::tabrion::fuzz {

// more(reader) runs after the header was read, for the reader's own operations.
template <class Reader, class More> void ReadAll(const uint8_t* data, size_t size, More more)
{
    char path[] = "/tmp/tabrion-fuzz-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return;
    const bool written = size == 0 || write(fd, data, size) == ssize_t(size);
    close(fd);
    if (written) {
        Reader reader{std::string(path)};
        if (reader.Open(1) == 0 && reader.ReadHeader() == 0) {
            more(reader);
            uint8_t buffer[256];
            for (const char* key : {"Chnl", "Rows", "Cols", "Dpth", "Mode", "HRes", "VRes", "ICCs", "rLUT",
                                    "gLUT", "bLUT", "Cprs", "PlCf"}) {
                const uint32_t k = FourCC({key[0], key[1], key[2], key[3], 0});
                for (int32_t s : {2, 4, 8, 256})
                    reader.GetProperty(k, buffer, s);
            }
            int32_t rows = 0;
            int16_t channels = 0;
            reader.GetProperty(FourCC("Rows"), &rows, 4);
            reader.GetProperty(FourCC("Chnl"), &channels, 2);
            if (reader.PrepareRead() == 0) {
                for (int16_t c = -1; c < (channels > 4 ? 4 : channels < 1 ? 1 : channels); ++c)
                    for (int32_t r = 0; r < rows && r < 4096; ++r) {
                        const uint8_t* row = nullptr;
                        int32_t length = 0;
                        if (reader.ReadRow(r, c, &row, &length) == 0) {
                            volatile uint8_t sink = 0;
                            for (int32_t i = 0; i < length; ++i)
                                sink = uint8_t(sink ^ row[i]);
                        }
                    }
                reader.FinishRead();
            }
        }
        reader.Close();
    }
    std::remove(path);
}

template <class Reader> void ReadAll(const uint8_t* data, size_t size)
{
    ReadAll<Reader>(data, size, [](Reader&) {});
}

} // namespace tvrk::tabrion::fuzz
