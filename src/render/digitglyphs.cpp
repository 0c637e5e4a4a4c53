/*
 * Shapes the ten digits of a font once in SetFont, keeping each digit's glyph index and horizontal
 * advance, and Run then builds a number's glyph run by looking those up instead of shaping text.
 * SetFont must come before Run; when the font lacks any digit the raw font is left invalid, and
 * Run returns an empty run with width 0.
 */
#include "render/digitglyphs.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <cmath>

namespace talvex {

void DigitGlyphs::SetFont(const QFont& font)
{
    // Setting the same font again keeps the digits already shaped.
    if (m_set && font == m_font)
        return;
    m_font = font;
    m_set = true;
    m_raw = QRawFont::fromFont(font);
    const QList<quint32> glyphs = m_raw.glyphIndexesForString(QStringLiteral("0123456789"));
    const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(glyphs);
    // Glyph index 0 is the missing glyph, so one absent digit makes the font unusable and Ready
    // false.
    if (glyphs.size() != 10 || advances.size() != 10 || glyphs.contains(0u)) {
        m_raw = QRawFont();
        return;
    }
    for (int digit = 0; digit < 10; ++digit) {
        m_glyphs[static_cast<size_t>(digit)] = glyphs[digit];
        m_advances[static_cast<size_t>(digit)] = advances[digit].x();
    }
}

QGlyphRun DigitGlyphs::Run(int number, int& width) const
{
    QGlyphRun run;
    width = 0;
    if (!Ready() || number < 0)
        return run;
    char digits[16];
    int count = 0;
    // Digits come out least significant first: 407 gives 7, 0, 4, which the loop below reads back
    // as 4, 0, 7. The do-while gives 0 its one digit.
    do {
        digits[count++] = static_cast<char>(number % 10);
        number /= 10;
    } while (number > 0 && count < 16);
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(count);
    positions.reserve(count);
    qreal x = 0;
    for (int i = count - 1; i >= 0; --i) {
        const auto digit = static_cast<size_t>(digits[i]);
        glyphs.append(m_glyphs[digit]);
        positions.append(QPointF(x, 0));
        x += m_advances[digit];
    }
    run.setRawFont(m_raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    width = static_cast<int>(std::lround(x));
    return run;
}

} // namespace talvex
