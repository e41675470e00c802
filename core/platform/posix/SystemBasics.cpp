/*
 * Fetches local time, random numbers and memory hints from the system, with each memory hint left
 * out where the build's headers lack its flag.
 */
#include "SystemBasics.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

std::tm LocalTimeOf(std::time_t when)
{
    std::tm local {};
    ::localtime_r(&when, &local);
    return local;
}

std::uint32_t RandomBelow(std::uint32_t bound)
{
    return ::arc4random_uniform(bound);
}

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t { 2 } << 20;

} // namespace

void AdviseHugePages(const void* data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    // Rounded inward to 2 MiB steps: memory from 1 to 5 MiB is advised from 2 to 4, and a range
    // without a full step is skipped.
    const std::uintptr_t hugeBegin = (at + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t hugeEnd = (at + bytes) & ~(kHugePage - 1);
    if (hugeEnd > hugeBegin)
        ::madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void PopulateForWriting(const void* data, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Rounded outward, since madvise needs a page-aligned start: with 4096-byte pages, 100 bytes
    // at 5000 give 4096..8192.
    const std::uintptr_t begin = at & ~(page - 1);
    const std::uintptr_t end = (at + bytes + page - 1) & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}
