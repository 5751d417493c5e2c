#pragma once
// The anchor most host benchmarks run beside: a memcpy of a given number of bytes,
// between two buffers made once.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

struct MemcpyAnchor
{
    explicit MemcpyAnchor(size_t bytes) : from(bytes, 1), to(bytes) {}
    void operator()()
    {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    std::vector<uint8_t> from, to;
};
