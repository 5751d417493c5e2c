/*
 * Holds what the image file readers have in common: the path, the open file, the header values
 * with palette and profile, and the reason of the last noted failure. A caller opens the file,
 * lets a derived reader fill the values and rows, fetches values by four-letter key and closes it.
 * The row methods here only fail, so pixels depend on the derived class. Methods answer 0 for
 * success and a negative code otherwise.
 */
#include "plugins/tabrion/readers/CRWImageFile.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace tvrk::tabrion {

// Only the path is stored; the disk is not touched before Create or Open.
CRWImageFile::CRWImageFile(std::string path) : m_path(std::move(path)) {}

// Returns the code it was given, so that a method can note the reason and leave in one statement.
int16_t CRWImageFile::Fail(int16_t code, std::string reason)
{
    m_reason = std::move(reason);
    return code;
}

CRWImageFile::~CRWImageFile()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

// Leaves an empty file on disk but no open handle: Open has to follow before anything can be
// written.
int16_t CRWImageFile::Create()
{
    if (m_file != nullptr)
        Close();
    // A file that was not there is no failure; one that cannot be removed is.
    if (std::remove(m_path.c_str()) != 0 && errno != ENOENT)
        return -36;
    std::FILE* f = std::fopen(m_path.c_str(), "wb");
    if (f == nullptr)
        return -36;
    std::fclose(f);
    return 0;
}

int16_t CRWImageFile::Open(int16_t mode)
{
    const char* how = nullptr;
    switch (mode) {
    case 0:
    case 3:
    case 4:
        // Needs an existing file and keeps its contents, while "wb" below empties the file or
        // makes a new one.
        how = "r+b";
        break;
    case 1:
    case 32:
        how = "rb";
        break;
    case 2:
    case 16:
        how = "wb";
        break;
    default:
        // An unknown mode is refused before the file now open is closed.
        return -50;
    }
    if (m_file != nullptr)
        Close();
    m_file = std::fopen(m_path.c_str(), how);
    if (m_file == nullptr) {
        const int error = errno;
        return Fail(-36, std::string("cannot open it: ") + std::strerror(error));
    }
    return 0;
}

int16_t CRWImageFile::Close()
{
    if (m_file != nullptr) {
        std::fflush(m_file);
        std::fclose(m_file);
        m_file = nullptr;
    }
    return 0;
}

// Measures by seeking to the end and then returns to the old position, so it can be called in the
// middle of reading. It answers 0 for a closed file or a failed seek as well as for an empty file.
uint64_t CRWImageFile::FileLength() const
{
    if (m_file == nullptr)
        return 0;
    const long here = std::ftell(m_file);
    if (std::fseek(m_file, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(m_file);
    std::fseek(m_file, here < 0 ? 0 : here, SEEK_SET);
    return end < 0 ? 0 : uint64_t(end);
}

namespace {

// The size must match exactly: asking for a 2-byte field with a 4-byte buffer gives -50 rather
// than a half-filled value.
template <class T> int16_t Give(const T& value, void* buffer, int32_t size)
{
    if (buffer == nullptr || size != int32_t(sizeof(T)))
        return -50;
    std::memcpy(buffer, &value, sizeof(T));
    return 0;
}

// The counterpart of Give; a refused call leaves the field as it was.
template <class T> int16_t Take(T& value, const void* buffer, int32_t size)
{
    if (buffer == nullptr || size != int32_t(sizeof(T)))
        return -50;
    std::memcpy(&value, buffer, sizeof(T));
    return 0;
}

// Position of a palette key in m_lut, or -1 for a key that is not one.
int LutIndex(uint32_t key)
{
    if (key == FourCC("rLUT"))
        return 0;
    if (key == FourCC("gLUT"))
        return 1;
    if (key == FourCC("bLUT"))
        return 2;
    return -1;
}

} // namespace

int16_t CRWImageFile::GetProperty(uint32_t key, void* buffer, int32_t size)
{
    switch (key) {
    case FourCC("Chnl"):
        return Give(m_channels, buffer, size);
    case FourCC("Rows"):
        return Give(m_rows, buffer, size);
    case FourCC("Cols"):
        return Give(m_columns, buffer, size);
    case FourCC("Dpth"):
        return Give(m_depth, buffer, size);
    case FourCC("Mode"):
        return Give(m_mode, buffer, size);
    case FourCC("HRes"):
        return Give(m_hRes, buffer, size);
    case FourCC("VRes"):
        return Give(m_vRes, buffer, size);
    case FourCC("ICCs"):
        // Gives the byte count a caller needs to size its buffer for 'ICCp'.
        return Give(int32_t(m_icc.size()), buffer, size);
    case FourCC("ICCp"):
        // A larger buffer is accepted, and its remainder is not written.
        if (buffer == nullptr || size < 0 || size_t(size) < m_icc.size())
            return -50;
        // An empty vector may have a null data pointer, which memcpy must not be given even for 0
        // bytes.
        if (!m_icc.empty())
            std::memcpy(buffer, m_icc.data(), m_icc.size());
        return 0;
    case FourCC("Cprs"):
        return Give(m_compressionCode, buffer, size);
    case FourCC("PlCf"):
        return Give(m_planar, buffer, size);
    default:
        break;
    }
    const int lut = LutIndex(key);
    // Keys not handled above end here, so an unknown one gets the same -50 as a wrong size.
    if (lut < 0 || buffer == nullptr || size != 256)
        return -50;
    std::memcpy(buffer, m_lut[lut], 256);
    return 0;
}

int16_t CRWImageFile::SetProperty(uint32_t key, const void* buffer, int32_t size)
{
    switch (key) {
    case FourCC("Chnl"):
        return Take(m_channels, buffer, size);
    case FourCC("Rows"):
        return Take(m_rows, buffer, size);
    case FourCC("Cols"):
        return Take(m_columns, buffer, size);
    case FourCC("Dpth"):
        return Take(m_depth, buffer, size);
    case FourCC("Mode"):
        return Take(m_mode, buffer, size);
    case FourCC("HRes"):
        return Take(m_hRes, buffer, size);
    case FourCC("VRes"):
        return Take(m_vRes, buffer, size);
    case FourCC("ICCs"):
        // The length follows from the profile itself and cannot be set apart from it.
        return -50;
    case FourCC("ICCp"):
        // Size 0 with a null buffer is allowed and empties the profile.
        if (size < 0 || (size > 0 && buffer == nullptr))
            return -50;
        // The size comes from the caller, so a failed allocation is answered as a code instead of
        // being thrown.
        try {
            const auto* p = static_cast<const uint8_t*>(buffer);
            m_icc.assign(p, p + size);
        } catch (const std::bad_alloc&) {
            return -50;
        }
        return 0;
    case FourCC("Cprs"):
        return Take(m_compressionCode, buffer, size);
    case FourCC("PlCf"):
        return Take(m_planar, buffer, size);
    default:
        break;
    }
    const int lut = LutIndex(key);
    if (lut < 0 || buffer == nullptr || size != 256)
        return -50;
    std::memcpy(m_lut[lut], buffer, 256);
    return 0;
}

int16_t CRWImageFile::ReadRow(int32_t, int16_t, const uint8_t**, int32_t*)
{
    return -1;
}

int16_t CRWImageFile::WriteRow(int32_t, int16_t, const uint8_t*, int32_t)
{
    return -1;
}

// Looks only at the two byte-order letters; whether the rest is a readable TIFF is left to the
// reader. The size test comes first, so an empty head is not read.
bool CRWImageFile::IsTiff(const uint8_t* head, size_t size)
{
    return size >= 2 && ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M'));
}

bool CRWImageFile::IsPsd(const uint8_t* head, size_t size)
{
    return size >= 4 && std::memcmp(head, "8BPS", 4) == 0;
}

} // namespace tvrk::tabrion
