#pragma once
// Counted objects of the database kit. Every kit object (database, table, field,
// value, set, property) derives from I_Unknown and is held through fbl::smart_ptr;
// a lookup or creation hands out a new counted reference, and an object dies with
// its last reference. LiveObjectCount() tells how many kit objects exist, so that a
// caller can prove it released everything it was given.

#include <atomic>
#include <cstddef>
#include <utility>

namespace fbl {

class I_Unknown
{
public:
    I_Unknown();
    I_Unknown(const I_Unknown&) = delete;
    I_Unknown& operator=(const I_Unknown&) = delete;

    void AddRef() const { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() const
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    long get_RefCount() const { return m_refs.load(std::memory_order_relaxed); }

protected:
    virtual ~I_Unknown();

private:
    mutable std::atomic<long> m_refs{0};
};

// The number of kit objects alive in the process.
long LiveObjectCount();

template <class T> class smart_ptr
{
public:
    smart_ptr() = default;
    smart_ptr(std::nullptr_t) {}
    // Takes a reference of its own on p (the object starts with none).
    smart_ptr(T* p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    smart_ptr(const smart_ptr& other) : smart_ptr(other.m_p) {}
    smart_ptr(smart_ptr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    template <class U> smart_ptr(const smart_ptr<U>& other) : smart_ptr(other.get()) {}
    ~smart_ptr()
    {
        if (m_p)
            m_p->Release();
    }
    smart_ptr& operator=(smart_ptr other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset() { *this = smart_ptr(); }

    friend bool operator==(const smart_ptr& a, const smart_ptr& b) { return a.m_p == b.m_p; }

private:
    T* m_p = nullptr;
};

// The other face of a counted object (a field's I_FldBlob or I_Localizable side, a
// database's I_ForeignPlugin side), or null when it has none.
template <class To, class From> smart_ptr<To> QueryInterface(const smart_ptr<From>& p)
{
    return smart_ptr<To>(dynamic_cast<To*>(p.get()));
}

template <class T, class... Args> smart_ptr<T> make_counted(Args&&... args)
{
    return smart_ptr<T>(new T(std::forward<Args>(args)...));
}

} // namespace fbl
