#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>

#include <array>

namespace talvex {

// Line numbers as glyph runs of digits shaped once per font. A view that
// jumps a page paints a page of numbers it has never shown, and shaping each
// of them anew was the larger part of painting a gutter.
class DigitGlyphs {
  public:
    void SetFont(const QFont& font);
    // Whether the font has every digit; without, numbers are text.
    bool Ready() const { return m_raw.isValid(); }
    // The digits of a number (0 or more) from the start of their baseline,
    // and their advance as QFontMetrics::horizontalAdvance gives a text's.
    QGlyphRun Run(int number, int& width) const;

  private:
    QFont m_font;
    bool m_set = false;
    QRawFont m_raw;
    std::array<quint32, 10> m_glyphs{};
    std::array<qreal, 10> m_advances{};
};

} // namespace talvex
