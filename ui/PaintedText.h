#pragma once
// The text that a grid cell paints. Laying out a text costs time in its whole length, however
// little of it a 64-pixel cell shows, so a cell paints only the head of its text: no word, however
// long, can stall a repaint.

#include <QString>

#include <algorithm>
#include <string_view>

// The most UTF-16 units of a cell's text that are painted; far more than a cell can show.
inline constexpr std::size_t kMaxPaintedUnits = 512;

// The first kMaxPaintedUnits units of text, one fewer where the cut would split a surrogate pair.
inline QString PaintedText(std::u16string_view text)
{
    std::size_t length = std::min(text.size(), kMaxPaintedUnits);
    if (length < text.size() && QChar::isHighSurrogate(text[length - 1])
        && QChar::isLowSurrogate(text[length]))
        --length;
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(length));
}
