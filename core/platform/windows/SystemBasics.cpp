// rand_s, the C runtime's call for the system's random numbers, is declared only on request.
#define _CRT_RAND_S
#include "SystemBasics.h"

#include <cstdlib>

std::tm LocalTimeOf(std::time_t when)
{
    std::tm local {};
    ::localtime_s(&local, &when);
    return local;
}

std::uint32_t RandomBelow(std::uint32_t bound)
{
    // Drawing again above the largest multiple of bound keeps every value equally likely.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    for (;;) {
        unsigned int value = 0;
        if (::rand_s(&value) == 0 && value < limit)
            return value % bound;
    }
}

// Windows has neither hint for an ordinary allocation: its large pages must be asked for when the
// memory is reserved, with a privilege the user seldom holds.
void AdviseHugePages(const void* /*data*/, std::size_t /*bytes*/) { }

void PopulateForWriting(const void* /*data*/, std::size_t /*bytes*/) { }
