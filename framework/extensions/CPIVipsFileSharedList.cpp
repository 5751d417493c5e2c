/*
 * Loads image files through the vips wrapper into layer ports and shares each one among its users
 * by path. Opening only finds or makes an entry and retains it; the pixels, profile and repeat
 * data are read at the first request for information. When the last holder releases an entry its
 * data is freed, but the entry stays listed with its settings and can load again. The records
 * handed out contain plain pointers into the entry, so they are good only while its data stays
 * loaded.
 */
#include "framework/extensions/CPIVipsFileSharedList.h"

#include "libs/utilities/Boundary.h"
#include "platform/psapi/PSCodes.h"
#include "platform/vips/jovVips.h"

#include "framework/host/helpers/RepeatInfo.h"
#include "framework/host/ports/CPILayerPort.h"
#include "libs/rapport/Rapport.h"
#include "libs/rapport/RepeatRecords.h"
#include "platform/psapi/PSTypes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

namespace {

constexpr int16_t kFileMissing = -43;
constexpr int32_t kRepeatDisplayResetVersion = 17;

std::string Utf8(const NPath& path)
{
    return path.GetStdString(NString::kEncodingUTF8);
}

// The repeat records a file's resources may carry, read into the record. size is the
// file's tile size; perInch its resolution in pixels per inch.
void ReadRepeatResources(CPSRsrcController& resources, CPIFileSharedRecord& record, int32_t width,
                         int32_t height, double perInch)
{
    // The caller must hold the resources locked and have put defaults in the record, because a
    // resource that is absent or too short leaves its part unchanged. Data is copied out before
    // use, so nothing refers to it after the unlock.
    int32_t size = 0;
    void* data = nullptr;
    if (resources.GetResource(FourCC("VRap"), 1, nullptr, &size, &data) == 0 && data != nullptr &&
        size >= int32_t(sizeof(VRapport))) {
        // The stored bytes are put into native order before scaling, which has to read the fields
        // as numbers. This format wins when both are present; the older one is tried only if it is
        // absent or too short.
        std::memcpy(&record.repeat, data, sizeof(VRapport));
        rapport::EndianVRapport(&record.repeat);
        ScaleRepeatInfo(&record.repeat, width, height);
    } else if (resources.GetResource(FourCC("Rapp"), 1, nullptr, &size, &data) == 0 && data != nullptr &&
               size >= int32_t(sizeof(Rapport))) {
        Rapport legacy{};
        std::memcpy(&legacy, data, sizeof legacy);
        rapport::EndianRapport(&legacy);
        // The legacy record is converted into the current one, so the rest of the code sees a
        // single format.
        rapport::Rapport2VRapport(&record.repeat, &legacy);
        ScaleRepeatInfo(&record.repeat, width, height);
    }
    if (resources.GetResource(FourCC("RapD"), 1, nullptr, &size, &data) == 0 && data != nullptr &&
        size >= int32_t(sizeof(Repeat))) {
        std::memcpy(&record.display, data, sizeof(Repeat));
        rapport::EndianRepeat(&record.display);
        // From version 17 on, the stored display settings are replaced by the same defaults a file
        // without this resource gets.
        if (record.display.version >= kRepeatDisplayResetVersion)
            rapport::ResetRepeat(&record.display, perInch);
        // Lengths follow their percentages of an inch; without a resolution there is no
        // inch to measure them by.
        if (perInch > 0)
            rapport::UpdateRepeat(&record.display, perInch);
    }
}

} // namespace

// ---- one shared file ----

CPIVipsFileShared::CPIVipsFileShared(const PSChannelPortsSuite3* suite, const NPath& path,
                                     int32_t maximumDocumentSize)
    : m_path(path), m_key(CPIVipsFileSharedList::KeyOf(path)), m_suite(suite),
      m_maximumDocumentSize(maximumDocumentSize)
{
    // The record points at this object's own path member, so the object must keep its address. The
    // list holds entries by unique_ptr, which keeps them in place when its vector grows.
    m_record.path = &m_path;
}

CPIVipsFileShared::~CPIVipsFileShared()
{
    Unload();
}

void CPIVipsFileShared::SetMaxSize(int32_t width, int32_t height)
{
    m_maxWidth = width;
    m_maxHeight = height;
}

void CPIVipsFileShared::SetConversion(const char* profilePath, int32_t kind, int32_t perProfile,
                                      int32_t value1, int32_t value2)
{
    // A null path turns the conversion off. The settings take effect at the next actual load,
    // since Load returns at once when the file is already loaded.
    m_convert = profilePath != nullptr;
    m_convertPath = profilePath != nullptr ? profilePath : "";
    m_convertKind = kind;
    m_convertPerProfile = perProfile;
    m_convertValue1 = value1;
    m_convertValue2 = value2;
}

void CPIVipsFileShared::Retain()
{
    ++m_record.refCount;
}

int32_t CPIVipsFileShared::Release()
{
    // A release without a holder is ignored, so the count cannot become negative.
    if (m_record.refCount == 0)
        return 0;
    if (--m_record.refCount == 0)
        Unload();
    return m_record.refCount;
}

void CPIVipsFileShared::Unload()
{
    // The record's pointers are cleared along with the objects they refer to. Path, size limit and
    // conversion survive, which is what allows a later Load to start afresh.
    m_record.loaded = 0;
    m_record.image = nullptr;
    m_record.resources = nullptr;
    m_record.profile = nullptr;
    m_record.profileSize = 0;
    m_port.reset();
    m_resources.reset();
    std::free(m_profile);
    m_profile = nullptr;
}

int16_t CPIVipsFileShared::GetInfo(CPIFileSharedRecord& record) const
{
    record = m_record;
    return 0;
}

// Loads on demand and copies the record only on success; after a failure the caller's record is
// untouched.
int16_t CPIVipsFileShared::LoadInfo(CPIFileSharedRecord& record)
{
    const int16_t status = Load();
    if (status == 0)
        record = m_record;
    return status;
}

int16_t CPIVipsFileShared::Load()
{
    // Reading happens once per loaded period; later calls cost only this test.
    if (m_record.loaded != 0)
        return 0;
    JovVImage* image = nullptr;
    try {
        // The port and resource controller are made only when absent, so a retry after a failed
        // load reuses those of the earlier attempt.
        if (!m_port)
            m_port = std::make_unique<CPILayerPort>(m_suite, 1, "", 8);
        if (!m_resources)
            m_resources = std::make_unique<CPSRsrcController>(&m_data, CPSRsrcController::kDefaultBase);
        // With the error code the check does not throw; a missing path and a directory both give
        // -43.
        std::error_code error;
        const std::string utf8 = Utf8(m_path);
        if (!std::filesystem::is_regular_file(utf8, error))
            return kFileMissing;
        if (const int16_t status = m_vips.OpenImage(utf8.c_str(), &image, "r"))
            return status;
        // Ownership moves to the unique_ptr and the raw pointer is cleared, so the deletes in the
        // handlers below cannot free the image a second time.
        std::unique_ptr<JovVImage> opened(image);
        image = nullptr;
        JovVImage source = *opened;
        if (m_maxWidth > 0 && m_maxHeight > 0) {
            // Reduced only when larger than the box in both directions, and then just
            // enough to cover it.
            const double scale =
                std::max(double(m_maxWidth) / source.Xsize(), double(m_maxHeight) / source.Ysize());
            // For a 1000 by 1000 box, a 4000 by 2000 file gives max(0.25, 0.5) = 0.5 and becomes
            // 2000 by 1000. A 4000 by 800 file gives 1.25 and is left alone. Shrinking first also
            // spares the conversion the extra pixels.
            if (scale < 1.0)
                source = source.affine(scale, scale, 3);
        }
        if (m_convert) {
            // The kinds as the image library's colour-space codes: RGB, CMYK, Lab, grey.
            const int kind = m_convertKind == 2 ? 4 : m_convertKind == 3 ? 2 : m_convertKind == 4 ? 1 : 0;
            const char* names[] = {m_convertPath.c_str()};
            const int perProfile[] = {m_convertPerProfile};
            const int kinds[] = {kind};
            JovVImage converted;
            if (const int status = jovProfileCMM(source, converted, names, perProfile, kinds, 1,
                                                 m_convertValue2, 0.0, m_convertValue1))
                return static_cast<int16_t>(status);
            source = converted;
        }
        int32_t h = 0, v = 0;
        void* profile = nullptr;
        size_t profileSize = 0;
        const int16_t status =
            m_vips.Read(source, m_port.get(), &h, &v, &profile, &profileSize, m_resources.get());
        // On failure the member has not yet taken over the profile, so it is freed here.
        if (status != 0) {
            std::free(profile);
            return status;
        }
        std::free(m_profile);
        // This member owns the buffer, which is released with std::free; the record's pointer is
        // only a second view of it.
        m_profile = profile;
        m_record.profile = profile;
        m_record.profileSize = profileSize;
        m_record.resolutionH = h;
        m_record.resolutionV = v;
        const VRect bounds = m_port->GetRect();
        const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
        // The resolution is 16.16 fixed point: 19660800 / 65536 is 300 pixels per inch.
        const double perInch = h / 65536.0;
        // The defaults go in first and the file's resources then overwrite what they provide, so a
        // file without repeat data still has a usable record.
        rapport::ResetVRapport(&m_record.repeat, width, height, m_maximumDocumentSize);
        rapport::ResetRepeat(&m_record.display, perInch);
        if (m_resources->Lock() != nullptr) {
            ReadRepeatResources(*m_resources, m_record, width, height, perInch);
            m_resources->Unlock();
        }
        m_record.image = m_port.get();
        m_record.resources = m_resources.get();
        // Marked as loaded last, so any earlier exit leaves the entry to be tried again.
        m_record.loaded = 1;
        return 0;
    } catch (const JovVipsError& e) {
        delete image;
        // A status of 0 would read as success, so an exception without a code is turned into the
        // memory error.
        return e.Status() != 0 ? e.Status() : psapi::kPSMemFullErr;
    } catch (...) {
        tvrk::TellCurrentFailure("CPIVipsFileShared::Load");
        delete image;
        return psapi::kPSMemFullErr;
    }
}

// ---- the list ----

CPIVipsFileSharedList::CPIVipsFileSharedList(const PSChannelPortsSuite3* suite, int32_t maximumDocumentSize)
    : m_suite(suite), m_maximumDocumentSize(maximumDocumentSize)
{
    // The files of this list are chosen by users and may come from anywhere.
    jov_vips_block_untrusted_loaders();
}

CPIVipsFileSharedList::~CPIVipsFileSharedList() = default;

// Different spellings of one file must give the same key or it would be loaded twice. Links and
// dot segments are resolved where possible, so /a/./b.tif becomes /a/b.tif; if that fails the path
// is only tidied as text, and without an absolute form it is used as given.
std::string CPIVipsFileSharedList::KeyOf(const NPath& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(Utf8(path)), error);
    if (error)
        return Utf8(path);
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : canonical).string();
}

// The settings are copied into entries made after this call. A path already listed keeps its
// earlier ones, even when it is opened again after its last release.
void CPIVipsFileSharedList::SetConversion(const char* profilePath, int32_t kind, int32_t perProfile,
                                          int32_t value1, int32_t value2)
{
    m_convert = profilePath != nullptr;
    m_profilePath = profilePath != nullptr ? profilePath : "";
    m_kind = kind;
    m_perProfile = perProfile;
    m_value1 = value1;
    m_value2 = value2;
}

void CPIVipsFileSharedList::SetMaxSize(int32_t width, int32_t height)
{
    m_maxWidth = width;
    m_maxHeight = height;
}

CPIVipsFileShared* CPIVipsFileSharedList::Find(const NPath& path) const
{
    // The key is computed once per search and compared with the stored keys. The returned pointer
    // stays owned by the list.
    const std::string key = KeyOf(path);
    for (const auto& entry : m_entries)
        if (entry->Key() == key)
            return entry.get();
    return nullptr;
}

int16_t CPIVipsFileSharedList::Open(const NPath& path)
{
    CPIVipsFileShared* entry = Find(path);
    if (entry == nullptr) {
        try {
            auto made = std::make_unique<CPIVipsFileShared>(m_suite, path, m_maximumDocumentSize);
            if (m_convert)
                made->SetConversion(m_profilePath.c_str(), m_kind, m_perProfile, m_value1, m_value2);
            made->SetMaxSize(m_maxWidth, m_maxHeight);
            // The raw pointer is taken before the move, which empties the unique_ptr.
            entry = made.get();
            m_entries.push_back(std::move(made));
        } catch (...) {
            tvrk::TellCurrentFailure("CPIVipsFileSharedList::Open");
            return psapi::kPSMemFullErr;
        }
    }
    // Each successful Open adds one holder and needs its own Release. The file itself has not been
    // touched yet, so a missing one is reported only when its information is asked for.
    entry->Retain();
    return 0;
}

void CPIVipsFileSharedList::Release(const NPath& path)
{
    // Releasing a path that was not opened does nothing.
    if (CPIVipsFileShared* entry = Find(path))
        entry->Release();
}

int16_t CPIVipsFileSharedList::GetInfo(const NPath& path, CPIFileSharedRecord& record) const
{
    CPIVipsFileShared* entry = Find(path);
    if (entry == nullptr)
        return -1;
    // Despite being const this may read the file: it goes through LoadInfo, so the record
    // describes a loaded image or the load's error code is returned.
    return entry->LoadInfo(record);
}

int16_t CPIVipsFileSharedList::LoadInfo(const NPath& path, CPIFileSharedRecord& record)
{
    CPIVipsFileShared* entry = Find(path);
    if (entry == nullptr)
        return -1;
    return entry->LoadInfo(record);
}
