/*
 * Turns the bytes of an ICC profile into an object that does not change once made. FromFile reads
 * as many bytes as the header declares and hands them to FromBytes, which checks the header, opens
 * the profile with LittleCMS and derives the class bit, space bit, space code, pixel space,
 * description and checksum. The two bits are laid out to match the masks that SearchFilter cuts
 * from a search value. The object owns its LittleCMS handle and closes it when the last owner lets
 * go.
 */
#include "platform/cmm/ProfileData.h"
#include "platform/cmm/jovCMM.h"

#include <lcms2.h>
#include <zlib.h>

#include <cwchar>
#include <fstream>

namespace jovcmm {

namespace {

// Each class has one bit within 0x7F000000, the class part of a search value. An unknown class
// gives 0, which fails any class mask but passes a search that sets none.
uint32_t ClassBitOf(uint32_t c)
{
    switch (c) {
    case cmsSigInputClass:
        return 0x01000000u;
    case cmsSigDisplayClass:
        return 0x02000000u;
    case cmsSigOutputClass:
        return 0x04000000u;
    case cmsSigLinkClass:
        return 0x08000000u;
    case cmsSigColorSpaceClass:
        return 0x10000000u;
    case cmsSigAbstractClass:
        return 0x20000000u;
    case cmsSigNamedColorClass:
        return 0x40000000u;
    default:
        return 0;
    }
}

// The two signature families for a channel count are treated alike. Only 5 to 12 channels are
// answered; 0 means another kind of space, and IsKnownColorSpace and FromBytes both rely on that.
int ChannelsOf(uint32_t s)
{
    switch (s) {
    case cmsSigMCH5Data:
    case cmsSig5colorData:
        return 5;
    case cmsSigMCH6Data:
    case cmsSig6colorData:
        return 6;
    case cmsSigMCH7Data:
    case cmsSig7colorData:
        return 7;
    case cmsSigMCH8Data:
    case cmsSig8colorData:
        return 8;
    case cmsSigMCH9Data:
    case cmsSig9colorData:
        return 9;
    case cmsSigMCHAData:
    case cmsSig10colorData:
        return 10;
    case cmsSigMCHBData:
    case cmsSig11colorData:
        return 11;
    case cmsSigMCHCData:
    case cmsSig12colorData:
        return 12;
    default:
        return 0;
    }
}

// The colour spaces a profile header may name. The header's fields are read as plain
// numbers and checked against this list before they are taken as LittleCMS's
// signatures, whose enumeration cannot hold every 32-bit value.
bool IsKnownColorSpace(uint32_t s)
{
    switch (s) {
    case cmsSigXYZData:
    case cmsSigLabData:
    case cmsSigLuvData:
    case cmsSigYCbCrData:
    case cmsSigYxyData:
    case cmsSigRgbData:
    case cmsSigGrayData:
    case cmsSigHsvData:
    case cmsSigHlsData:
    case cmsSigCmykData:
    case cmsSigCmyData:
    case cmsSigMCH1Data:
    case cmsSigMCH2Data:
    case cmsSigMCH3Data:
    case cmsSigMCH4Data:
    case cmsSigMCHDData:
    case cmsSigMCHEData:
    case cmsSigMCHFData:
    case cmsSigNamedData:
    case cmsSig1colorData:
    case cmsSig2colorData:
    case cmsSig3colorData:
    case cmsSig4colorData:
    case cmsSig13colorData:
    case cmsSig14colorData:
    case cmsSig15colorData:
    case cmsSigLuvKData:
        return true;
    default:
        return ChannelsOf(s) != 0;
    }
}

// Reads a big-endian number: bytes 00 00 02 0C give 524. There is no bounds check, so callers
// first make sure of 132 bytes.
uint32_t HeaderField(const std::vector<uint8_t>& bytes, size_t offset)
{
    return (uint32_t{bytes[offset]} << 24) | (uint32_t{bytes[offset + 1]} << 16) |
           (uint32_t{bytes[offset + 2]} << 8) | uint32_t{bytes[offset + 3]};
}

// U+20AC takes the three-byte branch and becomes E2 82 AC. Values from 0x110000 up are outside
// Unicode and append nothing.
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string DescriptionOf(cmsHPROFILE h)
{
    // Without a buffer the call only tells the size needed, in bytes rather than characters.
    const cmsUInt32Number bytes = cmsGetProfileInfo(h, cmsInfoDescription, "en", "US", nullptr, 0);
    if (bytes == 0)
        return {};
    // The extra zeroed element ensures a terminator after the text.
    std::vector<wchar_t> wide(bytes / sizeof(wchar_t) + 1, L'\0');
    cmsGetProfileInfo(h, cmsInfoDescription, "en", "US", wide.data(), bytes);
    std::string out;
    for (wchar_t w : wide) {
        if (w == L'\0')
            break;
        AppendUtf8(out, static_cast<uint32_t>(w));
    }
    return out;
}

} // namespace

SearchFilter::SearchFilter(uint32_t search)
{
    // Only bits 24 to 30 (class) and 0 to 7 (space) are accepted; any other bit leaves both masks
    // 0, which passes everything. 0x02000010 gives class mask 0x02000000 and space mask 0x10:
    // display profiles in RGB.
    if ((search & 0x80FFFF00u) != 0)
        return;
    classMask = search & 0x7F000000u;
    spaceMask = search & 0x000000FFu;
}

bool SearchFilter::Passes(uint32_t classBit, uint32_t spaceBit) const
{
    // Bits within one mask are alternatives, while class and space must both pass: space mask 0x90
    // takes RGB (0x10) or CMYK (0x80).
    return (classMask == 0 || (classMask & classBit) != 0) && (spaceMask == 0 || (spaceMask & spaceBit) != 0);
}

std::mutex& ProfileData::LcmsMutex()
{
    // A local static is built on first use, and the language makes that thread-safe.
    static std::mutex mutex;
    return mutex;
}

uint32_t ProfileData::ChecksumOf(const std::vector<uint8_t>& bytes)
{
    // The fields are cleared in a copy, so the caller's bytes stay as they are. Profiles that
    // differ only in these fields get the same checksum.
    std::vector<uint8_t> copy(bytes);
    auto zero = [&copy](size_t from, size_t to) {
        for (size_t i = from; i < to && i < copy.size(); ++i)
            copy[i] = 0;
    };
    zero(44, 48);  // profile flags
    zero(64, 68);  // rendering intent
    zero(84, 100); // profile ID
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, copy.data(), static_cast<uInt>(copy.size()));
    return static_cast<uint32_t>(crc);
}

std::shared_ptr<const ProfileData> ProfileData::FromFile(const std::string& path)
{
    // The header says how many bytes the profile has; a file that is no profile is
    // not read beyond it, and one shorter than it claims is refused before any
    // room is made for the claim.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The stream was opened at its end, so tellg gives the size; -1 marks a failed open and fails
    // the next test.
    const std::streamoff fileSize = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    std::vector<uint8_t> bytes(132);
    if (fileSize < 132 || !in.seekg(0) ||
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return nullptr;
    const uint32_t declared = HeaderField(bytes, 0);
    // The declared size must cover the header, stay within 1 GiB and fit the file: a 500-byte file
    // declaring 600 is refused, one declaring 400 is read up to byte 400.
    if (declared < 132 || declared > (1u << 30) || declared > fileSize || bytes[36] != 'a' ||
        bytes[37] != 'c' || bytes[38] != 's' || bytes[39] != 'p')
        return nullptr;
    // resize keeps the 132 bytes already read, and the stream stands right behind them.
    bytes.resize(declared);
    if (!in.read(reinterpret_cast<char*>(bytes.data()) + 132, static_cast<std::streamsize>(declared - 132)))
        return nullptr;
    return FromBytes(std::move(bytes));
}

std::shared_ptr<const ProfileData> ProfileData::FromBytes(std::vector<uint8_t> bytes)
{
    // A header of 128 bytes, the tag count, the 'acsp' signature and a size field
    // that does not exceed the data are the least a profile must have.
    if (bytes.size() < 132 || bytes[36] != 'a' || bytes[37] != 'c' || bytes[38] != 's' || bytes[39] != 'p')
        return nullptr;
    const uint32_t declared = HeaderField(bytes, 0);
    if (declared < 132 || declared > bytes.size())
        return nullptr;
    // Bytes past the declared size are dropped, so trailing padding does not alter the checksum.
    bytes.resize(declared);
    // A colour space or connection space outside the known ones is refused here,
    // before it is taken as a signature.
    const uint32_t cls = HeaderField(bytes, 12);
    const uint32_t space = HeaderField(bytes, 16);
    const uint32_t pcs = HeaderField(bytes, 20);
    if (!IsKnownColorSpace(space) || (pcs != cmsSigLabData && pcs != cmsSigXYZData))
        return nullptr;

    // make_shared cannot reach the private constructor.
    std::shared_ptr<ProfileData> data(new ProfileData());
    data->m_bytes = std::move(bytes);
    cmsHPROFILE h =
        cmsOpenProfileFromMem(data->m_bytes.data(), static_cast<cmsUInt32Number>(data->m_bytes.size()));
    if (!h)
        return nullptr;
    // From here the destructor closes the handle; before this m_profile is null and it closes
    // nothing.
    data->m_profile = h;
    data->m_classBit = ClassBitOf(cls);
    data->m_abstractOrLink = cls == cmsSigAbstractClass || cls == cmsSigLinkClass;
    // CMY, HSV, HLS, YCbCr, Luv and Yxy share bit 0x20 and leave m_space at None: a search can
    // find such profiles, but no pixel format carries them.
    switch (space) {
    case cmsSigRgbData:
        data->m_spaceCode = kJovCMMSpaceRGB;
        data->m_spaceBit = 0x10;
        data->m_space = {SpaceKind::RGB, 3};
        break;
    case cmsSigGrayData:
        data->m_spaceCode = kJovCMMSpaceGrey;
        data->m_spaceBit = 0x01;
        data->m_space = {SpaceKind::Gray, 1};
        break;
    case cmsSigLabData:
        data->m_spaceCode = kJovCMMSpaceLab;
        data->m_spaceBit = 0x40;
        data->m_space = {SpaceKind::Lab, 3};
        break;
    case cmsSigCmyData:
        data->m_spaceCode = kJovCMMSpaceCMY;
        data->m_spaceBit = 0x20;
        break;
    case cmsSigCmykData:
        data->m_spaceCode = kJovCMMSpaceCMYK;
        data->m_spaceBit = 0x80;
        data->m_space = {SpaceKind::CMYK, 4};
        break;
    case cmsSigHsvData:
        data->m_spaceCode = kJovCMMSpaceHSB;
        data->m_spaceBit = 0x20;
        break;
    case cmsSigHlsData:
        data->m_spaceCode = kJovCMMSpaceHSL;
        data->m_spaceBit = 0x20;
        break;
    case cmsSigXYZData:
        data->m_spaceCode = kJovCMMSpaceXYZ;
        data->m_spaceBit = 0x02;
        data->m_space = {SpaceKind::XYZ, 3};
        break;
    case cmsSigYCbCrData:
    case cmsSigLuvData:
    case cmsSigYxyData:
        data->m_spaceBit = 0x20;
        break;
    default: {
        const int n = ChannelsOf(space);
        if (n != 0) {
            // Five to eight channels take 5..8, nine to twelve 13..16.
            data->m_spaceCode = n <= 8 ? n : n + (kJovCMMSpaceNChannelWideFirst - 9);
            data->m_space = {SpaceKind::NChannel, n};
        }
        // Known spaces outside 5 to 12 channels, such as named colour, also land here; they get
        // this bit but keep space code -1 and kind None.
        data->m_spaceBit = 0x08;
        break;
    }
    }
    data->m_description = DescriptionOf(h);
    data->m_checksum = ChecksumOf(data->m_bytes);
    return data;
}

ProfileData::~ProfileData()
{
    if (m_profile)
        cmsCloseProfile(static_cast<cmsHPROFILE>(m_profile));
}

void ProfileData::MediaWhite(float xyz[3]) const
{
    // LittleCMS loads a tag on first request and keeps it in the profile, so even this const
    // method can change state that other threads share.
    std::lock_guard lock(LcmsMutex());
    const auto* w = static_cast<const cmsCIEXYZ*>(
        cmsReadTag(static_cast<cmsHPROFILE>(m_profile), cmsSigMediaWhitePointTag));
    // The tag's memory belongs to the profile, so the value is copied out. Without the tag, D50
    // stands in, the white of the ICC connection space.
    const cmsCIEXYZ white = w ? *w : *cmsD50_XYZ();
    xyz[0] = static_cast<float>(white.X);
    xyz[1] = static_cast<float>(white.Y);
    xyz[2] = static_cast<float>(white.Z);
}

bool ProfileData::Passes(uint32_t search) const
{
    return SearchFilter(search).Passes(m_classBit, m_spaceBit);
}

} // namespace jovcmm
