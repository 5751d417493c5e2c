#pragma once
// Owners of what a coloration filter's prepared plan holds: the colour engines of the
// first kind (one handle per thread at a time, so a pool that Apply borrows from), the
// engine transform of the second kind (shared by every thread), and lists whose copy
// is a deep one, so that a plan copied for a filter of its own owns what it holds.
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "platform/colorengine/Chromux.h"
#include "platform/colorengine/chromuxCMM.h"

namespace tvrk::coloration {

// The engines of one configuration. A copy starts its own first engine; one that cannot
// be made throws NException -301.
class EnginePool
{
public:
    EnginePool() = default;
    EnginePool(const EnginePool& other);
    EnginePool& operator=(const EnginePool&) = delete;
    ~EnginePool();

    // Makes the first engine from the configuration; false when it cannot be made.
    bool Start(const NString& baseConfig, const NString& extraParams);
    // The first engine (nullptr before Start).
    jovChromux First() const { return m_first; }

    // An engine for one thread while the loan lives: a free one, else a new one
    // (nullptr when none can be made).
    class Loan
    {
    public:
        explicit Loan(EnginePool& pool) : m_pool(pool), m_engine(pool.Borrow()) {}
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;
        ~Loan() { m_pool.Return(m_engine); }
        jovChromux Get() const { return m_engine; }

    private:
        EnginePool& m_pool;
        jovChromux m_engine;
    };

private:
    jovChromux Make() const;
    jovChromux Borrow();
    void Return(jovChromux engine);

    NString m_baseConfig;
    NString m_extraParams;
    jovChromux m_first = nullptr;
    std::mutex m_mutex;
    std::vector<jovChromux> m_free; // the first one among them when it is free
    std::vector<jovChromux> m_made; // every engine but the first, ended with the pool
};

// The engine transform of the second kind, made from its two files; a copy makes its
// own from the same files (NException -301 when it cannot).
class EngineTransform
{
public:
    EngineTransform() = default;
    EngineTransform(const EngineTransform& other);
    EngineTransform& operator=(const EngineTransform&) = delete;
    ~EngineTransform();

    bool Make(const NPath& configuration, const NPath& variables);
    cmxTransform Get() const { return m_transform; }
    const NPath& GetConfigurationPath() const { return m_configurationPath; }
    const NPath& GetVariablesPath() const { return m_variablesPath; }
    void SetPaths(const NPath& configuration, const NPath& variables)
    {
        m_configurationPath = configuration;
        m_variablesPath = variables;
    }

private:
    NPath m_configurationPath;
    NPath m_variablesPath;
    cmxTransform m_transform = nullptr;
};

// Shared items whose copy holds copies of each.
template <class T> struct DeepList
{
    std::vector<std::shared_ptr<T>> items;

    DeepList() = default;
    DeepList(const DeepList& other)
    {
        items.reserve(other.items.size());
        for (const std::shared_ptr<T>& item : other.items)
            items.push_back(std::make_shared<T>(*item));
    }
    DeepList& operator=(const DeepList&) = delete;
};

// One owned object (or none) whose copy holds a copy of it.
template <class T> struct DeepOne
{
    std::unique_ptr<T> item;

    DeepOne() = default;
    DeepOne(const DeepOne& other)
    {
        // A copy that belongs to nothing, where the type knows owners.
        if constexpr (std::is_constructible_v<T, const T&, std::nullptr_t>)
            item = other.item ? std::make_unique<T>(*other.item, nullptr) : nullptr;
        else
            item = other.item ? std::make_unique<T>(*other.item) : nullptr;
    }
    DeepOne& operator=(const DeepOne&) = delete;
    T* get() const { return item.get(); }
    T* operator->() const { return item.get(); }
    explicit operator bool() const { return item != nullptr; }
};

} // namespace tvrk::coloration
