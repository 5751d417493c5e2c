// The exported C interface: argument checks, the process-wide lookups, and a catch
// of everything so that no exception crosses into the callers.
#include "platform/cmm/jovCMM.h"

#include "platform/cmm/BuiltinProfiles.h"
#include "platform/cmm/CmmState.h"
#include "platform/cmm/ColorMath.h"
#include "platform/cmm/HandleCounter.h"
#include "platform/cmm/ProfileHandle.h"
#include "platform/cmm/TextUtil.h"
#include "platform/cmm/TransformCache.h"
#include "platform/cmm/TransformHandle.h"
#include "platform/cmm/jovCMMDebug.h"

#include <lcms2.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>

using namespace jovcmm;
namespace fs = std::filesystem;

namespace {

// Runs the body of a profile-returning entry point and turns an exception into null. The function
// is noexcept, so anything thrown past the catch-all would end the host process through
// std::terminate.
template <typename F> jovCMMProfile GuardProfile(F f) noexcept
{
    try {
        return f();
    } catch (...) { // no exception leaves the C face: no profile is its answer
        return nullptr;
    }
}

template <typename F> jovCMMTransform GuardTransform(F f) noexcept
{
    try {
        return f();
    } catch (...) { // no exception leaves the C face: no transform is its answer
        return nullptr;
    }
}

// Status version of the guards. The bad_alloc handler has to stand before the catch-all, since the
// first matching handler wins: running out of memory gives -108, while other exceptions give -109.
template <typename F> int GuardStatus(F f) noexcept
{
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return kJovCMMMemErr;
    } catch (...) { // no exception leaves the C face: its code is the answer
        return kJovCMMException;
    }
}

// A new caller handle over loaded content, also kept in the profile cache.
jovCMMProfile Hand(std::shared_ptr<const ProfileData> data, std::string path, int builtin = -1)
{
    // The index is -1 for content from a file, a buffer or the catalogue, and the built-in's
    // number otherwise. jovCMM_GetStandardProfileIndex reads it back to skip a checksum lookup.
    jovCMMProfileRec* handle = jovCMMProfileRec::Create(std::move(data), std::move(path), builtin);
    // Remembering the handle is what lets jovCMM_GetProfileFromCache find by checksum a profile
    // opened through any of the load functions.
    CmmState::Instance().Remember(handle);
    return handle;
}

jovCMMProfile Builtin(int index)
{
    // Callers pass the answer of an alias or name lookup straight in, so the range check also
    // turns a failed lookup (a negative index) into a null profile.
    if (index < 0 || index >= BuiltinProfiles::kCount)
        return nullptr;
    return Hand(BuiltinProfiles::Get(index), BuiltinProfiles::Alias(index), index);
}

// Searches the installed profiles with the given test and the caller's search value, and wraps a
// match in a new handle whose path is the one the catalogue reports. The tests passed in capture
// locals of the caller by reference, so they must not be kept beyond the call.
jovCMMProfile FromCatalogue(const std::function<bool(const CatalogueEntry&)>& test, uint32_t search)
{
    std::string path;
    auto data = CmmState::Instance().Catalogue().Find(test, search, &path);
    return data ? Hand(std::move(data), std::move(path)) : nullptr;
}

uint32_t Crc(const std::string& text)
{
    // Called with a null buffer, zlib's crc32 returns the required starting value, which the
    // second call then carries over the text.
    uLong crc = crc32(0L, Z_NULL, 0);
    return static_cast<uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

// One engine serves all direct transforms. The local static is built on first use, with the
// language guarding against two threads building it at once, and the returned reference stays
// valid for the life of the process.
const std::shared_ptr<const TransformEngine>& DirectEngine()
{
    static const std::shared_ptr<const TransformEngine> engine = TransformEngine::MakeDirect();
    return engine;
}

// Shared body of the profile-transform entry points. It checks the arguments, builds a text key
// from everything that identifies the chain, asks the cache for that key, and links a new engine
// on a miss. The CRC of the same key becomes the transform's checksum, so equal arguments give
// equal checksums with or without a cache.
jovCMMTransform CreateProfileTransform(const jovCMMProfile* profiles, const int* intents, int count,
                                       int flags, int option, int depth, jovCMMTransformCache cache)
{
    // Intents belong to the links between profiles, so a single profile needs none and the pointer
    // may then be null. From two profiles on it must hold count - 1 values.
    if (!profiles || count < 1 || (count > 1 && !intents))
        return nullptr;
    // No cache is a valid choice, but a non-null handle that fails its check refuses the whole
    // call instead of quietly working uncached.
    jovCMMTransformCacheRec* c = cache ? jovCMMTransformCacheRec::Check(cache) : nullptr;
    if (cache && !c)
        return nullptr;
    std::vector<std::shared_ptr<const ProfileData>> chain;
    std::vector<int> linkIntents;
    // The leading P keeps these keys apart from the key D of the direct transform, because one
    // cache may hold both kinds. Example: profiles with checksums 1A2B3C4D and 00000042, intent 1,
    // flags 1, option 0 and depth 0 give P:1A2B3C4D:00000042/1|1|0|0.
    std::string key = "P";
    char part[32];
    for (int i = 0; i < count; ++i) {
        jovCMMProfileRec* p = jovCMMProfileRec::Check(profiles[i]);
        if (!p)
            return nullptr;
        // The chain shares the profile content, not the handle, so the caller may close its
        // profiles as soon as the transform exists.
        chain.push_back(p->data);
        std::snprintf(part, sizeof part, ":%08X", p->data->Checksum());
        key += part;
        // The first profile has no link before it. Profile i is reached through intent i - 1,
        // which is added to both the link list and the key.
        if (i > 0) {
            linkIntents.push_back(intents[i - 1]);
            std::snprintf(part, sizeof part, "/%d", intents[i - 1]);
            key += part;
        }
    }
    // Flags go in unmasked, so two calls that differ just in an ignored flag bit are still cached
    // as different transforms. Option and depth have their effect here alone: they are not passed
    // to the engine.
    std::snprintf(part, sizeof part, "|%d|%d|%d", flags, option, depth);
    key += part;
    if (c) {
        // The lookup comes before the engine is built, so a hit saves the cost of linking the
        // chain. The reference handed out belongs to the caller, as with a new transform.
        if (jovCMMTransformRec* hit = c->Find(key))
            return hit;
    }
    auto engine = TransformEngine::MakeProfile(std::move(chain), linkIntents, flags);
    jovCMMTransformRec* t = jovCMMTransformRec::Create(std::move(engine), Crc(key));
    // A failed creation is never stored, so a later call with the same arguments tries again.
    if (t && c)
        c->Insert(key, t);
    return t;
}

bool IsLabFormat(int format)
{
    const PixelFormat* f = PixelFormat::Find(format);
    // The upper bound of 54 keeps this to the format codes published in the header, even if the
    // table finds a Lab entry with a higher code.
    return f && f->code <= 54 && f->space.kind == SpaceKind::Lab;
}

} // namespace

extern "C" {

// --- Profiles -------------------------------------------------------------------

JOVCMM_API jovCMMProfile jovCMM_LoadProfileFromFile(const char* path)
{
    return GuardProfile([&]() -> jovCMMProfile {
        const std::string text = TextUtil::FromC(path);
        if (text.empty())
            return nullptr;
        // A leading @ marks a built-in alias, and an unknown alias gives null without trying the
        // disk. A real file whose name starts with @ can still be reached as ./@name.
        if (text[0] == '@')
            return Builtin(BuiltinProfiles::FromAlias(text));
        auto data = ProfileData::FromFile(text);
        if (!data)
            return nullptr;
        std::error_code ec;
        // The error-code overload does not throw for a file-system error; if it fails, the path is
        // kept as given. Normalising works on the text alone: from /home/u, icc/../x.icc becomes
        // /home/u/x.icc, and symbolic links are not resolved.
        fs::path absolute = fs::absolute(text, ec);
        return Hand(std::move(data), ec ? text : absolute.lexically_normal().string());
    });
}

JOVCMM_API jovCMMProfile jovCMM_LoadProfileFromName(const char* name, uint32_t search)
{
    return GuardProfile([&]() -> jovCMMProfile {
        const std::string text = TextUtil::FromC(name);
        if (text.empty())
            return nullptr;
        // Built-in names are tried first, so an installed profile with the same description cannot
        // replace them.
        const int builtin = BuiltinProfiles::FromName(text);
        if (builtin >= 0)
            return Builtin(builtin);
        const std::string folded = TextUtil::Fold(text);
        if (jovCMMProfile p = FromCatalogue(
                [&folded](const CatalogueEntry& e) { return TextUtil::Fold(e.description) == folded; },
                search))
            return p;
        return Builtin(BuiltinProfiles::FromFallbackName(text));
    });
}

JOVCMM_API jovCMMProfile jovCMM_LoadProfileFromFileName(const char* fileName, uint32_t search)
{
    return GuardProfile([&]() -> jovCMMProfile {
        std::string text = TextUtil::FromC(fileName);
        // Cuts to the last component before the alias test, so /old/place/Press.icc is searched as
        // Press.icc and icc/@sRGB still reaches the built-in. A text ending in a slash leaves
        // nothing and gives null.
        const size_t slash = text.find_last_of('/');
        if (slash != std::string::npos)
            text.erase(0, slash + 1);
        if (text.empty())
            return nullptr;
        if (text[0] == '@')
            return Builtin(BuiltinProfiles::FromAlias(text));
        const std::string folded = TextUtil::Fold(text);
        return FromCatalogue(
            [&folded](const CatalogueEntry& e) {
                return TextUtil::Fold(fs::path(e.path).filename().string()) == folded;
            },
            search);
    });
}

JOVCMM_API jovCMMProfile jovCMM_LoadProfileFromBuffer(const void* data, uint32_t size)
{
    return jovCMM_LoadProfileFromBufferWithName(data, size, nullptr);
}

JOVCMM_API jovCMMProfile jovCMM_LoadProfileFromBufferWithName(const void* data, uint32_t size,
                                                              const char* name)
{
    return GuardProfile([&]() -> jovCMMProfile {
        if (!data || size == 0)
            return nullptr;
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The bytes are copied before parsing, so the caller may free or change its buffer once
        // the call returns.
        auto profile = ProfileData::FromBytes(std::vector<uint8_t>(bytes, bytes + size));
        if (!profile)
            return nullptr;
        return Hand(std::move(profile), TextUtil::FromC(name));
    });
}

JOVCMM_API jovCMMProfile jovCMM_LoadProfileFromChecksum(uint32_t checksum, uint32_t search)
{
    return GuardProfile([&]() -> jovCMMProfile {
        const int builtin = BuiltinProfiles::FromChecksum(checksum);
        if (builtin >= 0)
            return Builtin(builtin);
        return FromCatalogue([checksum](const CatalogueEntry& e) { return e.checksum == checksum; }, search);
    });
}

JOVCMM_API jovCMMProfile jovCMM_LoadStandardProfile(int index)
{
    return GuardProfile([&] { return Builtin(index); });
}

JOVCMM_API jovCMMProfile jovCMM_LoadMonitorProfile(void)
{
    return GuardProfile([&]() -> jovCMMProfile {
        const char* setting = std::getenv("TVRK_MONITOR_PROFILE");
        // A variable that is set but empty counts as not set.
        return setting && *setting ? jovCMM_LoadProfileFromFile(setting) : nullptr;
    });
}

JOVCMM_API jovCMMProfile jovCMM_GetProfileFromCache(uint32_t checksum)
{
    return GuardProfile([&]() -> jovCMMProfile {
        CmmState& state = CmmState::Instance();
        // Returned without a Retain, because the reference belongs to the cache. The caller must
        // not close it.
        if (jovCMMProfileRec* cached = state.Cached(checksum))
            return cached;
        // Loading has the side effect of remembering the profile in the cache. The search value 0
        // sets no class or space bits, so no installed profile is filtered out.
        jovCMMProfile loaded = jovCMM_LoadProfileFromChecksum(checksum, 0);
        if (!loaded)
            return nullptr;
        // The handle is fetched from the cache again because the caller must get the cache's
        // borrowed one. The loaded handle carries a reference of its own, which has to be dropped
        // here or it would leak.
        jovCMMProfile cached = state.Cached(checksum);
        jovCMM_CloseProfile(&loaded);
        return cached;
    });
}

JOVCMM_API jovCMMProfile jovCMM_RetainProfile(jovCMMProfile profile)
{
    jovCMMProfileRec* p = jovCMMProfileRec::Check(profile);
    if (!p)
        return nullptr;
    // The same handle comes back with one more reference, so the caller owes one more close.
    p->Retain();
    return p;
}

JOVCMM_API int jovCMM_CloseProfile(jovCMMProfile* profile)
{
    if (!profile)
        return kJovCMMNullArgument;
    // The handle is read before the caller's variable is cleared. Clearing happens even when the
    // check fails, so the variable never keeps a pointer whose reference has been given up.
    jovCMMProfileRec* p = jovCMMProfileRec::Check(*profile);
    *profile = nullptr;
    if (!p)
        return kJovCMMErr;
    jovCMMProfileRec::Release(p);
    return kJovCMMNoErr;
}

JOVCMM_API int jovCMM_GetProfileInformation(jovCMMProfile profile, int item, void* buffer, uint32_t size)
{
    return GuardStatus([&]() -> int {
        const jovCMMProfileRec* p = jovCMMProfileRec::Check(profile);
        if (!p)
            return kJovCMMErr;
        if (!buffer)
            return kJovCMMNullArgument;
        const ProfileData& d = *p->data;
        // Copies a fixed-size answer whole or not at all: with a size of 3, a four-byte item
        // returns kJovCMMBufferTooSmall and the buffer stays as it was. A larger buffer is
        // accepted, and the bytes past the answer are not written.
        auto put = [buffer, size](const void* value, uint32_t bytes) {
            if (size < bytes)
                return static_cast<int>(kJovCMMBufferTooSmall);
            std::memcpy(buffer, value, bytes);
            return static_cast<int>(kJovCMMNoErr);
        };
        switch (item) {
        case kJovCMMInfoSpace: {
            const int32_t space = d.SpaceCode();
            return space < 0 ? static_cast<int>(kJovCMMErr) : put(&space, 4);
        }
        case kJovCMMInfoDataSize: {
            const auto bytes = static_cast<uint32_t>(d.Bytes().size());
            return put(&bytes, 4);
        }
        case kJovCMMInfoDataPointer: {
            // The answer is the address itself, so the pointer's own bytes are copied. It points
            // into the profile's data and must not be used after the profile is gone.
            const void* pointer = d.Bytes().data();
            return put(&pointer, sizeof pointer);
        }
        case kJovCMMInfoXYZWhite:
        case kJovCMMInfoMediaWhite: {
            float white[3];
            d.MediaWhite(white);
            // Both white items start from the same media white with Y = 1; item 6 scales it by
            // 100, so 0.96, 1, 0.82 becomes 96, 100, 82.
            if (item == kJovCMMInfoXYZWhite)
                for (float& v : white)
                    v *= 100.0f;
            return put(white, sizeof white);
        }
        case kJovCMMInfoDescription:
            // The last argument allows a long description to be cut to the buffer. The path below
            // passes false, since a shortened path would name another file.
            return TextUtil::CopyOut(d.Description(), buffer, size, true);
        case kJovCMMInfoClass: {
            const uint32_t bit = d.ClassBit();
            return bit == 0 ? static_cast<int>(kJovCMMErr) : put(&bit, 4);
        }
        case kJovCMMInfoPath:
            return p->path.empty() ? static_cast<int>(kJovCMMErr)
                                   : TextUtil::CopyOut(p->path, buffer, size, false);
        default:
            return kJovCMMParamErr;
        }
    });
}

JOVCMM_API int jovCMM_CompareProfiles(jovCMMProfile a, jovCMMProfile b)
{
    const jovCMMProfileRec* pa = jovCMMProfileRec::Check(a);
    const jovCMMProfileRec* pb = jovCMMProfileRec::Check(b);
    // When neither handle passes its check, the raw pointers decide: two nulls are equal, but a
    // null and a bad handle are not.
    if (!pa && !pb)
        return a == b ? 0 : 1;
    if (!pa || !pb)
        return 1;
    return pa->data->Checksum() == pb->data->Checksum() ? 0 : 1;
}

JOVCMM_API uint32_t jovCMM_ChecksumProfile(jovCMMProfile profile)
{
    const jovCMMProfileRec* p = jovCMMProfileRec::Check(profile);
    return p ? p->data->Checksum() : 0;
}

JOVCMM_API int jovCMM_GetStandardProfileIndex(jovCMMProfile profile)
{
    return GuardStatus([&]() -> int {
        const jovCMMProfileRec* p = jovCMMProfileRec::Check(profile);
        if (!p)
            return -1;
        // A profile loaded from a file or buffer has no recorded index, but is still recognised as
        // a built-in when its checksum matches one.
        return p->builtin >= 0 ? p->builtin : BuiltinProfiles::FromChecksum(p->data->Checksum());
    });
}

// --- Working profiles, defaults, folders, catalogue ---------------------------------

JOVCMM_API jovCMMProfile jovCMM_GetWorkingProfile(int space)
{
    return GuardProfile([&]() -> jovCMMProfile { return CmmState::Instance().Working(space); });
}

JOVCMM_API int jovCMM_SetWorkingProfile(int space, jovCMMProfile profile)
{
    return GuardStatus([&]() -> int {
        jovCMMProfileRec* p = jovCMMProfileRec::Check(profile);
        // Null is a real request here, to restore the default, so a bad handle has to be told
        // apart from it before both become a null record.
        if (profile && !p)
            return kJovCMMErr;
        return CmmState::Instance().SetWorking(space, p);
    });
}

JOVCMM_API int jovCMM_DefaultColorSettings(jovCMMProfile source, jovCMMProfile destination, int* intent,
                                           int* flags)
{
    return GuardStatus([&]() -> int {
        // The source is left out of this test because it is optional. Both outputs are written at
        // the very end, so an early return leaves them untouched.
        if (!destination || !intent || !flags)
            return kJovCMMNullArgument;
        const jovCMMProfileRec* dst = jovCMMProfileRec::Check(destination);
        const jovCMMProfileRec* src = source ? jovCMMProfileRec::Check(source) : nullptr;
        if (!dst || (source && !src))
            return kJovCMMErr;
        int suggested = 2; // relative colorimetric
        if (dst->data->IsOutputClass()) {
            // The lcms handle sits in profile data that several handles and threads can share, so
            // the query runs under the library's lcms lock, which is released at the end of this
            // block.
            std::lock_guard lock(ProfileData::LcmsMutex());
            if (cmsIsIntentSupported(static_cast<cmsHPROFILE>(dst->data->Handle()), INTENT_PERCEPTUAL,
                                     LCMS_USED_AS_OUTPUT))
                suggested = 0;
        }
        // Black-point compensation is suggested when both ends are device profiles, with a missing
        // source not counting against it. For example, RGB into a CMYK output profile with a
        // perceptual table gives intent 0 and flags 1, while the same source into a Lab profile
        // gives flags 0.
        auto device = [](const jovCMMProfileRec* p) {
            return !p->data->IsAbstractOrLink() && !p->data->IsPcsSpace();
        };
        *intent = suggested;
        *flags = device(dst) && (!src || device(src)) ? 1 : 0;
        return kJovCMMNoErr;
    });
}

JOVCMM_API int jovCMM_GetSystemProfilesFolder(char* buffer, uint32_t size, int kind, int /*reserved*/)
{
    return GuardStatus([&]() -> int {
        if (!buffer)
            return kJovCMMNullArgument;
        std::string folder;
        const int status = ProfileCatalogue::Folder(kind, folder);
        return status != kJovCMMNoErr ? status : TextUtil::CopyOut(folder, buffer, size, false);
    });
}

// Walks the folders and loads each profile file in turn, so the cost grows with the number of
// files, and the callback runs on the caller's thread between loads.
JOVCMM_API int jovCMM_EnumerateProfiles(const char* folder, uint32_t filter, jovCMMEnumerateProc proc,
                                        void* userData)
{
    return GuardStatus([&]() -> int {
        if (!proc)
            return kJovCMMNullArgument;
        std::vector<std::string> folders;
        if (folder) {
            const std::string text = TextUtil::FromC(folder);
            std::error_code ec;
            if (!fs::is_directory(text, ec))
                return kJovCMMFolderErr;
            folders.push_back(text);
        } else {
            folders = ProfileCatalogue::SearchFolders();
        }
        const SearchFilter passes(filter);
        for (const std::string& f : folders) {
            for (const std::string& file : ProfileCatalogue::ProfileFiles(f)) {
                auto data = ProfileData::FromFile(file);
                // A file that does not load as a profile is skipped like one the filter rejects;
                // neither ends the walk.
                if (!data || !passes.Passes(data->ClassBit(), data->SpaceBit()))
                    continue;
                // The handle is created directly, not through Hand, so a long walk does not push
                // recently opened profiles out of the cache.
                jovCMMProfileRec* handle = jovCMMProfileRec::Create(std::move(data), file);
                int answer = 0;
                // Without this inner catch, an exception from the callback would go straight to
                // GuardStatus, pass over the Release below and leak the handle.
                try {
                    answer = proc(handle, file.c_str(), userData);
                } catch (...) { // a callback that throws stops the enumeration with -1, its answer
                    answer = -1;
                }
                jovCMMProfileRec::Release(handle);
                // A stop asked for by the callback counts as success, so the status does not tell
                // a stopped walk from a finished one.
                if (answer != 0)
                    return kJovCMMNoErr;
            }
        }
        return kJovCMMNoErr;
    });
}

JOVCMM_API int jovCMM_LoadProfileListFromFile(const char* path)
{
    return GuardStatus([&] { return CmmState::Instance().Catalogue().LoadList(TextUtil::FromC(path)); });
}

JOVCMM_API int jovCMM_SaveProfileListToFile(const char* path)
{
    return GuardStatus([&] { return CmmState::Instance().Catalogue().SaveList(TextUtil::FromC(path)); });
}

// --- Transforms -----------------------------------------------------------------------

JOVCMM_API jovCMMTransformCache jovCMM_CreateLRUTransformCache(int capacity)
{
    // Has its own try because the guard templates answer profiles, transforms and statuses, not
    // caches. A capacity of zero or less gives null.
    try {
        return capacity > 0 ? new jovCMMTransformCacheRec(capacity) : nullptr;
    } catch (...) { // no exception leaves the C face: no cache is its answer
        return nullptr;
    }
}

JOVCMM_API int jovCMM_DeleteLRUTransformCache(jovCMMTransformCache* cache)
{
    if (!cache)
        return kJovCMMNullArgument;
    jovCMMTransformCacheRec* c = jovCMMTransformCacheRec::Check(*cache);
    *cache = nullptr;
    if (!c)
        return kJovCMMErr;
    // The cache is destroyed at once, with no reference count to drop. Transforms that callers
    // still hold survive through their own references.
    delete c;
    return kJovCMMNoErr;
}

JOVCMM_API jovCMMTransform jovCMM_CreateDirectColorTrans(jovCMMTransformCache cache)
{
    return GuardTransform([&]() -> jovCMMTransform {
        static const std::string key = "D";
        // Unlike in CreateProfileTransform, a cache handle that fails its check is treated as no
        // cache, and the transform is still made.
        jovCMMTransformCacheRec* c = cache ? jovCMMTransformCacheRec::Check(cache) : nullptr;
        if (c) {
            if (jovCMMTransformRec* hit = c->Find(key))
                return hit;
        }
        // A fresh handle with its own count, over the engine all direct transforms share. They all
        // carry the same checksum, that of the key D.
        jovCMMTransformRec* t = jovCMMTransformRec::Create(DirectEngine(), Crc(key));
        if (t && c)
            c->Insert(key, t);
        return t;
    });
}

JOVCMM_API jovCMMTransform jovCMM_CreateProfileColorTrans(const jovCMMProfile* profiles, const int* intents,
                                                          int count, int flags, int option,
                                                          jovCMMTransformCache cache)
{
    // Depth is fixed at 0, so this call and jovCMM_CreateProfileColorTrans2 with depth 0 find each
    // other's transforms in a shared cache.
    return GuardTransform(
        [&] { return CreateProfileTransform(profiles, intents, count, flags, option, 0, cache); });
}

JOVCMM_API jovCMMTransform jovCMM_CreateProfileColorTransEx(const jovCMMProfile* profiles, const int* intents,
                                                            int count, int flags, double /*reserved*/,
                                                            int option)
{
    return GuardTransform(
        [&] { return CreateProfileTransform(profiles, intents, count, flags, option, 0, nullptr); });
}

JOVCMM_API jovCMMTransform jovCMM_CreateProfileColorTrans2(const jovCMMProfile* profiles, const int* intents,
                                                           int count, int flags, double /*reserved*/,
                                                           int option, int depth, jovCMMTransformCache cache)
{
    // The double is not passed on, so it does not enter the key: calls that differ in it alone
    // give the same checksum and the same cached transform.
    return GuardTransform(
        [&] { return CreateProfileTransform(profiles, intents, count, flags, option, depth, cache); });
}

JOVCMM_API jovCMMTransform jovCMM_RetainTransform(jovCMMTransform transform, jovCMMTransformCache /*cache*/)
{
    jovCMMTransformRec* t = jovCMMTransformRec::Check(transform);
    if (!t)
        return nullptr;
    t->Retain();
    return t;
}

JOVCMM_API jovCMMTransform jovCMM_DuplicateTransform(jovCMMTransform transform)
{
    return GuardTransform([&]() -> jovCMMTransform {
        const jovCMMTransformRec* t = jovCMMTransformRec::Check(transform);
        // The engine is shared, not copied, so a duplicate costs little. It is not entered in a
        // cache, and closing either handle leaves the other usable.
        return t ? jovCMMTransformRec::Create(t->engine, t->checksum) : nullptr;
    });
}

JOVCMM_API int jovCMM_CloseTransform(jovCMMTransform* transform, jovCMMTransformCache /*cache*/)
{
    if (!transform)
        return kJovCMMNullArgument;
    jovCMMTransformRec* t = jovCMMTransformRec::Check(*transform);
    *transform = nullptr;
    if (!t)
        return kJovCMMErr;
    // Drops the caller's reference. A cached transform lives on through the cache's own reference,
    // which is why the cache argument is not needed here.
    jovCMMTransformRec::Release(t);
    return kJovCMMNoErr;
}

JOVCMM_API uint32_t jovCMM_ChecksumTransform(jovCMMTransform transform)
{
    const jovCMMTransformRec* t = jovCMMTransformRec::Check(transform);
    return t ? t->checksum : 0;
}

// --- Conversions ------------------------------------------------------------------------

JOVCMM_API int jovCMM_ConvertColors(jovCMMTransform transform, const void* source, int sourceFormat,
                                    void* destination, int destinationFormat, int count,
                                    const void* gamutColor)
{
    return GuardStatus([&]() -> int {
        const jovCMMTransformRec* t = jovCMMTransformRec::Check(transform);
        if (!t)
            return kJovCMMErr;
        if (!source || !destination)
            return kJovCMMNullArgument;
        if (count <= 0)
            return kJovCMMParamErr;
        // Formats are left for the engine to check against the transform. The final false selects
        // plain ink amounts for format 40, where jovCMM_ConvertPS passes true.
        return t->engine->Convert(source, sourceFormat, destination, destinationFormat, count, gamutColor,
                                  false);
    });
}

JOVCMM_API int jovCMM_ConvertLab2Lab(const void* source, int sourceFormat, void* destination,
                                     int destinationFormat, int count)
{
    return GuardStatus([&]() -> int {
        if (!source || !destination)
            return kJovCMMNullArgument;
        // Both sides must be Lab encodings. The direct conversion below would also accept other
        // spaces, so this test is what keeps the function to Lab.
        if (count <= 0 || !IsLabFormat(sourceFormat) || !IsLabFormat(destinationFormat))
            return kJovCMMParamErr;
        return TransformEngine::ConvertDirect(source, sourceFormat, destination, destinationFormat, count,
                                              false);
    });
}

JOVCMM_API int jovCMM_ConvertPS(const void* source, int sourceFormat, void* destination,
                                int destinationFormat, int count)
{
    return GuardStatus([&]() -> int {
        if (!source || !destination)
            return kJovCMMNullArgument;
        if (count <= 0)
            return kJovCMMParamErr;
        // The final true selects the host's stored form for format 40: an ink amount of 8192 is
        // written as 32768 - 8192 = 24576, and no ink as 32768.
        return TransformEngine::ConvertDirect(source, sourceFormat, destination, destinationFormat, count,
                                              true);
    });
}

JOVCMM_API int jovCMM_ChromaticAdaptation(const float* xyz, const float* sourceWhite, float* destination,
                                          const float* destinationWhite, int count)
{
    return GuardStatus([&]() -> int {
        if (!xyz || !sourceWhite || !destination || !destinationWhite)
            return kJovCMMNullArgument;
        if (count <= 0)
            return kJovCMMParamErr;
        // Count is in triples, so both buffers must hold 3 * count floats, while each white is a
        // single triple.
        ColorMath::Adapt(xyz, sourceWhite, destination, destinationWhite, count);
        return kJovCMMNoErr;
    });
}

JOVCMM_API int jovCMM_DebugHandleCounts(int* profiles, int* transforms, int* caches)
{
#ifdef JOVCMM_COUNT_HANDLES
    // Each output is optional, so a caller can ask for one count and pass null for the others.
    if (profiles)
        *profiles = HandleCounter::Get(HandleCounter::kProfile);
    if (transforms)
        *transforms = HandleCounter::Get(HandleCounter::kTransform);
    if (caches)
        *caches = HandleCounter::Get(HandleCounter::kCache);
    return kJovCMMNoErr;
#else
    (void)profiles;
    (void)transforms;
    (void)caches;
    // Without JOVCMM_COUNT_HANDLES there is nothing to report: the outputs stay untouched and the
    // error tells the caller not to read them.
    return kJovCMMErr;
#endif
}

} // extern "C"
