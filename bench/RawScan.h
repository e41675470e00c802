#pragma once
// The lower bound of any filter pass: one read of the whole buffer comparing every code unit with
// one value, doing nothing with the hits but counting them.

#include <cstddef>
#include <string_view>

// The number of units in text equal to unit. Uses the widest vector compare the processor has.
std::size_t CountUnit(std::u16string_view text, char16_t unit);
