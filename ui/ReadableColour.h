#pragma once
// Text that can be read on a background of a fixed colour (the highlight yellow), whatever the
// colour scheme chose for text.

#include <QColor>

// The contrast ratio of two colours, from 1 (the same lightness) to 21 (black and white), by
// their relative luminance in sRGB.
double ContrastRatio(const QColor& a, const QColor& b);

// text itself when it stands out from background as well as body text must (a ratio of at least
// 4.5), otherwise black or white, whichever stands out more.
QColor ReadableOn(const QColor& background, const QColor& text);
