// Every plug-in module links its own copy of the tile library: two modules loaded into
// one process keep separate layer pixel services and buffer pools, and neither reaches
// the program's own copy.

#include "framework/host/tiles/CPSLayerProcs.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

class Probe
{
public:
    explicit Probe(const char* path) : m_handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    bool Loaded() const { return m_handle != nullptr; }
    template <class F> F Get(const char* name) const { return reinterpret_cast<F>(dlsym(m_handle, name)); }

    const void* Start() const { return Get<const void* (*)()>("PoolProbeStart")(); }
    const void* Registered() const { return Get<const void* (*)()>("PoolProbeRegistered")(); }
    int UseBuffer(int planes) const { return Get<int (*)(int)>("PoolProbeUseBuffer")(planes); }
    int Count() const { return Get<int (*)()>("PoolProbeCount")(); }
    void Stop() const { Get<void (*)()>("PoolProbeStop")(); }

private:
    void* m_handle;
};

TEST(ModulePools, TwoModulesInOneProcessKeepTheirOwnServiceAndPool)
{
    const Probe a(POOL_PROBE_A);
    ASSERT_TRUE(a.Loaded()) << dlerror();
    const Probe b(POOL_PROBE_B);
    ASSERT_TRUE(b.Loaded()) << dlerror();
    for (const char* name :
         {"PoolProbeStart", "PoolProbeRegistered", "PoolProbeUseBuffer", "PoolProbeCount", "PoolProbeStop"}) {
        ASSERT_NE(a.Get<void*>(name), nullptr) << name;
        ASSERT_NE(b.Get<void*>(name), nullptr) << name;
    }

    const void* serviceA = a.Start();
    ASSERT_NE(serviceA, nullptr);
    // B has no service of its own yet, so it cannot take from A's pool.
    EXPECT_EQ(b.Registered(), nullptr);
    EXPECT_EQ(b.UseBuffer(3), -108);
    EXPECT_EQ(a.UseBuffer(3), 0);
    EXPECT_EQ(a.UseBuffer(3), 0); // the free buffer is taken again
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(b.Count(), 0);

    const void* serviceB = b.Start();
    ASSERT_NE(serviceB, nullptr);
    EXPECT_NE(serviceB, serviceA);
    EXPECT_EQ(a.Registered(), serviceA);
    EXPECT_EQ(b.UseBuffer(3), 0);
    EXPECT_EQ(b.UseBuffer(5), 0); // more planes than the free buffer: a second one
    EXPECT_EQ(b.Count(), 2);
    EXPECT_EQ(a.Count(), 1);

    // The program's own copy saw none of it.
    EXPECT_EQ(CPSLayerProcs::GetRegistered(), nullptr);
    EXPECT_EQ(CPSLayerProcs::PoolCount(), 0);

    a.Stop();
    EXPECT_EQ(a.Registered(), nullptr);
    EXPECT_EQ(b.Registered(), serviceB);
    EXPECT_EQ(b.Count(), 2);
    b.Stop();
    EXPECT_EQ(b.Registered(), nullptr);
}

} // namespace
