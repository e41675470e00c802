#pragma once
// The few other system services the core needs, behind the same POSIX and Windows sides as the
// file calls (SystemFiles.h): the local time, random numbers, and hints for large buffers.
#include <cstddef>
#include <cstdint>
#include <ctime>

// The local time of when, as the user's time zone gives it.
std::tm LocalTimeOf(std::time_t when);

// A random number below bound (bound > 0), evenly spread and not predictable by another
// program: the letters of a temporary file's name.
std::uint32_t RandomBelow(std::uint32_t bound);

// Hints for a large buffer that is about to be filled once, front to back: huge pages, so that
// its first touch faults far fewer times, and its pages made present in one call. Only hints:
// where the system refuses them or has none, nothing changes.
void AdviseHugePages(const void* data, std::size_t bytes);
void PopulateForWriting(const void* data, std::size_t bytes);
