#pragma once
// The entry object of the separation recipe engine: finds and loads a recipe (a
// built-in parameter set by name, or a recipe file), lays extra parameters over
// it, optionally keeps a cache file with the separation of every 8-bit colour,
// and separates colours and runs of pixels.
//
// Statuses are int32: 0 success, -1 a bad argument or an unreadable source or
// cache, -108 out of memory, other values as the recipe's readers return them.
//
// Several threads may separate through one manager at once (the colour picker
// and the band workers of a filter): each call borrows a separator of its own,
// and all of them read the one recipe and cache. Load, the setters and the
// destructor must not run while another thread separates.

#include "framework/recipe/CChromuxIF.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

class CChromux;

// Called with each built-in set name and a null pointer.
using ChromuxEnumCallback = void (*)(const char* name, void* reserved);

class CChromuxManager
{
public:
    // Flag bit 0: build and use the cache file.
    static constexpr int32_t kUseCache = 1;
    // The cache folder holds at most this many characters.
    static constexpr size_t kMaxCacheFolder = 259;

    // No recipe; the cache folder is the user's cache folder (see
    // DefaultCacheFolder), flags 0, no callback.
    CChromuxManager();
    virtual ~CChromuxManager();
    CChromuxManager(const CChromuxManager&) = delete;
    CChromuxManager& operator=(const CChromuxManager&) = delete;

    // Loads `source`: a path with an extension is a recipe file ("CFG" read,
    // "XML" accepted and not read, others -1); without one its base name is a
    // built-in set. The extra parameters (may be null) are read over it. With
    // UseCache the cache file is read, or built and written first. A null source
    // gives -1 and keeps the recipe; any other failure leaves no recipe.
    virtual int32_t Load(const char* source, const char* extraParams, ChromuxProgressCallback callback,
                         void* data);
    // Copies the two stored texts (up to 100 and 1,024 bytes with their
    // terminators) into whichever destination is not null; 0.
    virtual int32_t GetTexts(char* first, char* second) const;
    // One colour into channels bytes; -1 for a null `out`.
    virtual int32_t SeparateColor(uint8_t r, uint8_t g, uint8_t b, uint8_t* out);
    // `count` pixels of 3 bytes in, count x channels bytes out. -1 for null
    // buffers or a count of 0; 0 and nothing written without a recipe.
    virtual int32_t SeparateRGB8(const uint8_t* in, uint8_t* out, uint32_t count);
    // The same for 16-bit samples.
    virtual int32_t SeparateRGB16(const uint16_t* in, uint16_t* out, uint32_t count);
    virtual void SetFlags(int32_t flags);
    virtual int32_t GetFlags() const;
    // -1 (the folder unchanged) for a null path or one of more than 259
    // characters, else 0.
    virtual int32_t SetCacheFolder(const char* path);
    // Copies the folder when it is shorter than `capacity`.
    virtual bool GetCacheFolder(char* dst, size_t capacity) const;
    // The recipe's channel count (at most 16), 0 without a recipe.
    virtual int32_t GetChannels() const;
    // "<CRC-32 of source, or of source + '+' + extra, as %d>.dat", copied when it
    // is shorter than `capacity`.
    virtual bool GetCacheFileName(const char* source, const char* extraParams, char* dst,
                                  size_t capacity) const;
    // Calls `callback` for the 57 built-in names in table order; false for a
    // null callback.
    virtual bool EnumBuiltinSets(ChromuxEnumCallback callback) const;
    // Exact, case-sensitive lookup. With `dst` null the text's length is stored in
    // `length`; with `dst` the text (no terminator) is copied when `length` is at
    // least its length. False only when the name is not a built-in set.
    virtual bool GetBuiltinSet(const char* name, int32_t& length, char* dst) const;
    // The manager owns what it is given.
    virtual void SetSeparator(CChromuxIF* separator);
    virtual CChromuxIF* GetSeparator() const;
    virtual void SetRecipe(CChromux* recipe);
    virtual CChromux* GetRecipe() const;
    virtual void SetProgressCallback(ChromuxProgressCallback callback);
    virtual ChromuxProgressCallback GetProgressCallback() const;
    virtual void SetProgressData(void* data);
    virtual void* GetProgressData() const;

    // The per-user cache folder: $XDG_CACHE_HOME (else ~/.cache) + "/tvrk/recipes/";
    // made with mode 0700 when the cache is first written.
    static std::string DefaultCacheFolder();

private:
    class Lease;
    // Separates through a borrowed separator with the stored callback.
    template <typename Sample> int32_t Separate(const Sample* in, Sample* out, uint32_t count);
    int32_t LoadLocked(const char* source, const char* extraParams);
    int32_t AttachCache(const char* source, const char* extraParams);
    // Forgets the separators made for other threads.
    void DropSpareSeparators();

    std::unique_ptr<CChromuxIF> m_separator;
    std::unique_ptr<CChromux> m_recipe;
    std::string m_first;
    std::string m_second;
    std::string m_cacheFolder;
    int32_t m_flags = 0;
    ChromuxProgressCallback m_callback = nullptr;
    void* m_data = nullptr;

    // Load and the setters hold it alone, separations share it.
    mutable std::shared_mutex m_stateLock;
    // Guards the borrowing of separators.
    std::mutex m_poolLock;
    bool m_separatorBusy = false;
    std::vector<std::unique_ptr<CChromuxIF>> m_spare;
};
