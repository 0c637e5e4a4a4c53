#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace talvex {

constexpr int kPaletteImageSize = 38;
constexpr int kToolbarButtonCount = 10;

// Registers the pictures compiled into the widget library. Safe to call more
// than once; everything below calls it.
void InitImageResources();

// A palette picture as a kind's row names it ("palette/icon00.svg"), 38 x 38;
// a null pixmap when there is no such picture.
QPixmap PaletteImage(const char* picture);
// The picture of SpeedButton<n> (1..10) at the given size; null outside.
QPixmap ToolbarImage(int button, const QSize& size);
// The icon of a picture compiled in as ":/folder/name.svg"; null when there is none.
QIcon ResourceIcon(const QString& svgPath);

} // namespace talvex
