#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <QSize>
#include <QString>

#include <memory>

class QIODevice;

namespace talvex {

class SvgPaintEngine;

// A paint device that writes what a QPainter draws on it as SVG, element by
// element, straight into an output device: filled and outlined rectangles,
// lines, paths, polygons, ellipses, images and text runs, in solid colours.
// Text names the font's own faces followed by the Chinese fallback faces and
// a generic family, so a viewer without "宋体" still draws it. It needs no
// SVG module, so every platform exports the same way.
class SvgPicture : public QPaintDevice {
  public:
    // size is the picture's size in pixels (width, height and viewBox).
    SvgPicture(QIODevice& out, QSize size, QString title);
    ~SvgPicture() override;
    SvgPicture(const SvgPicture&) = delete;
    SvgPicture& operator=(const SvgPicture&) = delete;

    QPaintEngine* paintEngine() const override;
    // True when every byte so far reached the output device; the picture is
    // complete once the painter has ended and this is still true.
    bool WriteOk() const;

  protected:
    int metric(PaintDeviceMetric metric) const override;

  private:
    std::unique_ptr<SvgPaintEngine> m_engine;
    QSize m_size;
};

// The text as SVG character data: markup escaped, characters XML cannot hold
// (control characters, lone surrogates) left out.
QByteArray SvgEscape(const QString& text);

} // namespace talvex
