/*
 * Turns a recipe source into a loaded recipe with a separator on it, then separates colours for
 * several threads at once. Load works under the exclusive state lock: it reads the recipe, stores
 * the callback and, when the flag asks for it, attaches the cache file, building it first if
 * needed. The public separation calls end in Separate, which holds the state lock shared and
 * borrows a separator through Lease under the short pool lock. Where both locks are held, the
 * state lock is taken first. Load and the destructor drop the separators before the recipe they
 * point to.
 */
#include "framework/recipe/CChromuxManager.h"

#include "framework/recipe/CChromux.h"
#include "framework/recipe/ChromuxBuiltinSets.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NChecksum.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NPath.h"
#include "platform/base/UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int32_t kOutOfMemory = -108;

// Makes each missing folder of `path` with mode 0700; true when the folder
// exists afterwards.
bool MakeFolders(const std::string& path)
{
    // Cuts the path at each slash and at its end: "/a/b" makes "/a", then "/a/b". Starting at 1
    // skips the root slash, and a trailing slash only repeats the last folder, which then counts
    // as existing.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also reported when a plain file has the name, so the last word is left to stat. An
    // empty path skips the loop and fails here.
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Adds a slash only where one is needed: "/x" and "/x/" both give "/x/name". An empty folder gives
// the bare name, which is relative to the working directory.
std::string JoinFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Copies `text` with its terminator into `dst` when it fits in `capacity` bytes.
bool CopyOut(const std::string& text, char* dst, size_t capacity)
{
    // The terminator needs a byte of its own, so 99 characters fit in 100 bytes and 100 do not. On
    // refusal `dst` is left as it was.
    if (dst == nullptr || text.size() >= capacity)
        return false;
    std::memcpy(dst, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

// A separator borrowed for one call: the manager's own when it is free, else a
// spare one on the same recipe and cache, made when none is idle.
class CChromuxManager::Lease
{
public:
    explicit Lease(CChromuxManager& manager) : m_manager(manager)
    {
        // The busy flag and the spare list change together under this lock, so no two leases can
        // get the same separator.
        const std::lock_guard<std::mutex> lock(manager.m_poolLock);
        if (!manager.m_separatorBusy) {
            manager.m_separatorBusy = true;
            m_separator = manager.m_separator.get();
            return;
        }
        // A spare is moved out of the list while it is lent. New ones are made only when none is
        // idle, so between drops the list never outgrows the peak number of simultaneous calls
        // less one.
        if (!manager.m_spare.empty()) {
            m_spare = std::move(manager.m_spare.back());
            manager.m_spare.pop_back();
        } else {
            m_spare = std::make_unique<CChromuxIF>();
            // The spare takes its recipe and cache from the manager's own separator, so it works
            // on the same data; this is also why spares must go when that separator is replaced.
            m_spare->SetRecipe(manager.m_separator->GetRecipe());
            m_spare->ShareCache(manager.m_separator->GetCache());
        }
        m_separator = m_spare.get();
    }
    ~Lease()
    {
        const std::lock_guard<std::mutex> lock(m_manager.m_poolLock);
        // m_spare is set only when the constructor took the spare path, so it tells which of the
        // two loans has to be given back.
        if (m_spare)
            m_manager.m_spare.push_back(std::move(m_spare));
        else
            m_manager.m_separatorBusy = false;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    CChromuxIF& operator*() const { return *m_separator; }

private:
    CChromuxManager& m_manager;
    CChromuxIF* m_separator = nullptr;
    std::unique_ptr<CChromuxIF> m_spare;
};

CChromuxManager::CChromuxManager() : m_cacheFolder(DefaultCacheFolder()) {}

CChromuxManager::~CChromuxManager()
{
    // The separators hold a plain pointer to the recipe, so the recipe goes last.
    m_spare.clear();
    m_separator.reset();
    m_recipe.reset();
}

std::string CChromuxManager::DefaultCacheFolder()
{
    std::string base = tvrk::base::UserFolderPath(tvrk::base::UserFolder::kCache);
    // Without a user cache folder the system's temporary folder takes its place.
    if (base.empty())
        base = NPath::GetTempFolder().GetUtf8();
    return JoinFolder(base, "tvrk/recipes/");
}

// Callers hold the state lock exclusively, so no lease is out and every spare is in the list at
// this point.
void CChromuxManager::DropSpareSeparators()
{
    const std::lock_guard<std::mutex> lock(m_poolLock);
    m_spare.clear();
}

int32_t CChromuxManager::Load(const char* source, const char* extraParams, ChromuxProgressCallback callback,
                              void* data)
{
    // Checked before anything is dropped, which is what lets a null source keep the loaded recipe.
    if (source == nullptr)
        return -1;
    const std::unique_lock<std::shared_mutex> lock(m_stateLock);
    // Everything tied to the old recipe goes before the recipe itself, and before the new source
    // is known to be readable.
    DropSpareSeparators();
    m_separator.reset();
    m_recipe.reset();
    int32_t status = 0;
    try {
        status = LoadLocked(source, extraParams);
        if (status == 0) {
            // Stored only once the recipe has been read, but ahead of AttachCache, which passes
            // both on while it builds the table. A source that cannot be read leaves the earlier
            // callback in place.
            m_callback = callback;
            m_data = data;
            if ((m_flags & kUseCache) != 0)
                status = AttachCache(source, extraParams);
        }
    } catch (...) {
        status = tvrk::StatusOfFailure(std::current_exception(), "CChromuxManager::Load", -1);
    }
    if (status != 0) {
        // A failed load leaves no half-read recipe behind.
        m_separator.reset();
        m_recipe.reset();
    }
    return status;
}

// Runs under Load's exclusive lock and leaves cleaning up after a failure to Load.
int32_t CChromuxManager::LoadLocked(const char* source, const char* extraParams)
{
    m_separator = std::make_unique<CChromuxIF>();
    m_recipe = std::make_unique<CChromux>();
    m_separator->SetRecipe(m_recipe.get());

    const NPath path(source);
    const std::string extension = path.GetExtension().GetUtf8();
    int32_t status = 0;
    // Only the extension decides: a built-in name must have none, and a file without one is looked
    // up as a built-in set rather than opened.
    if (!extension.empty()) {
        status = m_recipe->LoadFile(path);
    } else {
        // The first call, with a null destination, only asks for the length; the second copies the
        // text into a buffer of that size. The extra zero byte ends the text, which GetBuiltinSet
        // copies without a terminator.
        int32_t length = 0;
        if (!GetBuiltinSet(path.GetBaseName().GetUtf8().c_str(), length, nullptr))
            return -1;
        std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
        GetBuiltinSet(path.GetBaseName().GetUtf8().c_str(), length, text.data());
        status = m_recipe->Parse(text.data(), length);
    }
    if (status != 0)
        return status;
    // Parsed into the same recipe after the main text, so the order matters: the extra parameters
    // are laid over values already read.
    if (extraParams != nullptr) {
        status = m_recipe->Parse(extraParams,
                                 static_cast<int32_t>(std::min<size_t>(std::strlen(extraParams), INT32_MAX)));
        if (status != 0)
            return status;
    }
    return 0;
}

// Runs inside Load with the state lock held exclusively. It therefore uses m_separator directly:
// going through Separate would ask for the same lock again on the same thread.
int32_t CChromuxManager::AttachCache(const char* source, const char* extraParams)
{
    const int32_t channels = m_separator->GetComputedChannels();
    // With no computed channels there is nothing to store, and the load still succeeds.
    if (channels == 0)
        return 0;
    char name[32];
    if (!GetCacheFileName(source, extraParams, name, sizeof name))
        return -1;
    const std::string path = JoinFolder(m_cacheFolder, name);
    // One byte for each channel of each entry; the size is the whole test for whether an existing
    // file can be used.
    const uint64_t expected = uint64_t(channels) * CChromuxCacheContainer::kEntries;
    // A file of any other size is from another recipe of the same name, cut short
    // or planted: it is rebuilt, never trusted.
    const auto valid = [&] {
        const NFile file(path);
        return file.Exists() && file.IsFile() && file.GetSize() == expected;
    };
    if (!valid()) {
        // The nothrow form turns a failed allocation into a null pointer, so it is reported as
        // kOutOfMemory like a failed table allocation.
        auto colours =
            std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[3 * CChromuxCacheContainer::kEntries]);
        CChromuxCache table;
        if (!colours || table.Allocate(expected) != 0)
            return kOutOfMemory;
        // Fills in the colour that belongs to each table index. The low byte is the first sample,
        // bits 12 to 19 the second, and the third joins bits 8 to 11 as its low half with bits 20
        // and up as its high half: k = 0xABCDEF gives 0xEF, 0xBC, 0xAD. Existing files are read by
        // this order, so changing it makes them wrong without changing their size.
        for (uint32_t k = 0; k < CChromuxCacheContainer::kEntries; ++k) {
            uint8_t* c = colours.get() + 3 * size_t(k);
            c[0] = static_cast<uint8_t>(k & 255u);
            c[1] = static_cast<uint8_t>((k >> 12) & 255u);
            c[2] = static_cast<uint8_t>(((k >> 8) & 15u) + 16u * (k >> 20));
        }
        uint32_t processed = 0;
        // No cache is attached yet, so these values are computed from the recipe. A non-zero
        // status ends here, before anything is written, and makes Load drop the recipe.
        const int32_t status = m_separator->SeparateRGB8(colours.get(), table.GetData(),
                                                         uint32_t(CChromuxCacheContainer::kEntries),
                                                         processed, m_callback, m_data);
        if (status != 0)
            return status;
        // The results of both calls are ignored on purpose of the check below, which looks at the
        // file itself.
        MakeFolders(m_cacheFolder);
        table.Save(path);
    }
    // A cache that could not be written is no error: the recipe stays loaded and colours are
    // separated without it.
    if (!valid())
        return 0;
    auto cache = std::make_unique<CChromuxCache>(path, expected);
    auto container = std::make_unique<CChromuxCacheContainer>();
    container->SetChannels(channels);
    container->SetCache(std::move(cache));
    // Release gives up ownership here, so the container must not be touched afterwards. Spares
    // made later pick the cache up from this separator.
    m_separator->SetCache(container.release());
    return 0;
}

int32_t CChromuxManager::GetTexts(char* first, char* second) const
{
    const std::shared_lock<std::shared_mutex> lock(m_stateLock);
    // Cutting to one less than the buffer size leaves room for the terminator, so a long text is
    // shortened instead of refused; a null destination is skipped by CopyOut.
    CopyOut(m_first.substr(0, 99), first, 100);
    CopyOut(m_second.substr(0, 1023), second, 1024);
    return 0;
}

// The shared path of the 8-bit and 16-bit calls. Arguments are checked before any lock is taken,
// and exceptions become a status, so none reaches the caller.
template <typename Sample> int32_t CChromuxManager::Separate(const Sample* in, Sample* out, uint32_t count)
{
    if (in == nullptr || out == nullptr || count == 0)
        return -1;
    try {
        // Declared before the lease, so it is released after it: once a writer gets the lock,
        // every borrowed separator is back. A progress callback run from here is under this lock
        // and must not call Load or a setter.
        const std::shared_lock<std::shared_mutex> lock(m_stateLock);
        if (!m_recipe || !m_separator)
            return 0;
        Lease separator(*this);
        uint32_t processed = 0;
        // Chosen at compile time, so each instantiation contains only the call that accepts its
        // sample type.
        if constexpr (sizeof(Sample) == 1)
            return (*separator).SeparateRGB8(in, out, count, processed, m_callback, m_data);
        else
            return (*separator).SeparatePixels(in, out, count, count, processed, m_callback, m_data);
    } catch (...) {
        return tvrk::StatusOfFailure(std::current_exception(), "CChromuxManager::Separate", kOutOfMemory);
    }
}

// A run of one pixel; the null check on `out` happens in Separate.
int32_t CChromuxManager::SeparateColor(uint8_t r, uint8_t g, uint8_t b, uint8_t* out)
{
    const uint8_t rgb[3] = {r, g, b};
    return SeparateRGB8(rgb, out, 1);
}

int32_t CChromuxManager::SeparateRGB8(const uint8_t* in, uint8_t* out, uint32_t count)
{
    return Separate(in, out, count);
}

int32_t CChromuxManager::SeparateRGB16(const uint16_t* in, uint16_t* out, uint32_t count)
{
    return Separate(in, out, count);
}

// Only Load looks at the cache bit, so a change takes effect at the next Load and does not attach
// or detach a cache now.
void CChromuxManager::SetFlags(int32_t flags)
{
    const std::unique_lock<std::shared_mutex> lock(m_stateLock);
    m_flags = flags;
}

int32_t CChromuxManager::GetFlags() const
{
    const std::shared_lock<std::shared_mutex> lock(m_stateLock);
    return m_flags;
}

int32_t CChromuxManager::SetCacheFolder(const char* path)
{
    // The limit counts bytes without the terminator: 259 pass, 260 do not. The folder is used by
    // the next Load that wants a cache.
    if (path == nullptr || std::strlen(path) > kMaxCacheFolder)
        return -1;
    const std::unique_lock<std::shared_mutex> lock(m_stateLock);
    m_cacheFolder = path;
    return 0;
}

bool CChromuxManager::GetCacheFolder(char* dst, size_t capacity) const
{
    const std::shared_lock<std::shared_mutex> lock(m_stateLock);
    return CopyOut(m_cacheFolder, dst, capacity);
}

int32_t CChromuxManager::GetChannels() const
{
    const std::shared_lock<std::shared_mutex> lock(m_stateLock);
    return m_recipe ? m_recipe->GetChannels() : 0;
}

bool CChromuxManager::GetCacheFileName(const char* source, const char* extraParams, char* dst,
                                       size_t capacity) const
{
    if (source == nullptr)
        return false;
    // A null extra text and an empty one give different names, because the empty one still adds
    // the plus sign.
    std::string hashed = source;
    if (extraParams != nullptr)
        hashed += std::string("+") + extraParams;
    NChecksum crc(NChecksum::kCRC32);
    crc.Update(hashed);
    char name[32];
    // The checksum is printed as a signed number, so names may start with a minus: 0xFFFFFFFF
    // gives "-1.dat". The longest, "-2147483648.dat", has 15 characters and fits easily.
    std::snprintf(name, sizeof name, "%d.dat", static_cast<int32_t>(crc.GetValue()));
    return CopyOut(name, dst, capacity);
}

bool CChromuxManager::EnumBuiltinSets(ChromuxEnumCallback callback) const
{
    if (callback == nullptr)
        return false;
    for (int32_t i = 0; i < ChromuxBuiltinSets::kCount; ++i)
        callback(ChromuxBuiltinSets::Name(i), nullptr);
    return true;
}

bool CChromuxManager::GetBuiltinSet(const char* name, int32_t& length, char* dst) const
{
    if (name == nullptr)
        return false;
    const int32_t position = ChromuxBuiltinSets::Find(name);
    if (position < 0)
        return false;
    const std::string& text = ChromuxBuiltinSets::Text(position);
    const auto size = static_cast<int32_t>(text.size());
    // Meant to be called twice, first for the length and then for the text. With a destination but
    // too small a `length`, nothing is copied and the result is still true, so callers must pass
    // the length from the first call.
    if (dst == nullptr)
        length = size;
    else if (length >= size)
        std::memcpy(dst, text.data(), text.size());
    return true;
}

void CChromuxManager::SetSeparator(CChromuxIF* separator)
{
    const std::unique_lock<std::shared_mutex> lock(m_stateLock);
    // The spares carry the recipe and cache of the separator being replaced.
    DropSpareSeparators();
    m_separator.reset(separator);
}

// The manager keeps ownership, and the lock covers only the reading of the pointer. It is valid
// until the next Load or SetSeparator.
CChromuxIF* CChromuxManager::GetSeparator() const
{
    const std::shared_lock<std::shared_mutex> lock(m_stateLock);
    return m_separator.get();
}

void CChromuxManager::SetRecipe(CChromux* recipe)
{
    const std::unique_lock<std::shared_mutex> lock(m_stateLock);
    DropSpareSeparators();
    m_recipe.reset(recipe);
}

CChromux* CChromuxManager::GetRecipe() const
{
    const std::shared_lock<std::shared_mutex> lock(m_stateLock);
    return m_recipe.get();
}

void CChromuxManager::SetProgressCallback(ChromuxProgressCallback callback)
{
    const std::unique_lock<std::shared_mutex> lock(m_stateLock);
    m_callback = callback;
}

ChromuxProgressCallback CChromuxManager::GetProgressCallback() const
{
    const std::shared_lock<std::shared_mutex> lock(m_stateLock);
    return m_callback;
}

void CChromuxManager::SetProgressData(void* data)
{
    const std::unique_lock<std::shared_mutex> lock(m_stateLock);
    m_data = data;
}

void* CChromuxManager::GetProgressData() const
{
    const std::shared_lock<std::shared_mutex> lock(m_stateLock);
    return m_data;
}
