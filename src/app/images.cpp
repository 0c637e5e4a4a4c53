/*
 * Makes pixmaps and icons from pictures compiled in as Qt resources, caching each rendered pixmap
 * in QPixmapCache by path and size. One build renders the SVGs directly; the other loads PNGs of
 * the same name that were rendered beforehand and scales them. Each public function calls
 * InitImageResources first, so the resources are registered before any lookup.
 */
#include "app/images.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QString>

#ifndef TALVEX_PRERENDERED_IMAGES
#include <QSvgRenderer>
#endif

// Outside any namespace, as the resource initialiser requires.
static void InitTalvexResources()
{
    Q_INIT_RESOURCE(talvex);
}

namespace talvex {

namespace {

#ifdef TALVEX_PRERENDERED_IMAGES
// This build has no SVG support: the pictures were rendered to PNG at four
// times their size when it was built, and are scaled down here.
QString PicturePath(const QString& svgPath)
{
    // chopped(4) drops the ".svg" ending, so ":/toolbar/undo.svg" becomes ":/toolbar/undo.png";
    // the path must end in those four characters.
    return svgPath.chopped(4) + QStringLiteral(".png");
}

QImage RenderPicture(const QString& svgPath, const QSize& size)
{
    const QImage source(PicturePath(svgPath));
    if (source.isNull())
        return QImage();
    // The aspect ratio is ignored, so the picture is stretched to the exact size asked for, such
    // as 30 x 29 for one toolbar button.
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
#else
QString PicturePath(const QString& svgPath)
{
    return svgPath;
}

QImage RenderPicture(const QString& svgPath, const QSize& size)
{
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so the fill gives the SVG a transparent background.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}
#endif

QPixmap RenderSvg(const QString& path, const QSize& size)
{
    // The key holds both path and size, for example ":/toolbar/button6.svg@30x29", so each size of
    // a picture is cached separately.
    const QString key = QStringLiteral("%1@%2x%3").arg(path).arg(size.width()).arg(size.height());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    const QImage image = RenderPicture(path, size);
    // Failures are not cached, so a missing picture is looked up again on every call.
    if (image.isNull())
        return QPixmap();
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

void InitImageResources()
{
    // A function-local static is initialised only once, and the standard makes that thread-safe,
    // so repeated calls register the resources a single time.
    static const bool done = [] {
        InitTalvexResources();
        return true;
    }();
    (void)done;
}

QPixmap PaletteImage(const char* picture)
{
    InitImageResources();
    return RenderSvg(QStringLiteral(":/") + QString::fromLatin1(picture), QSize(kPaletteImageSize, kPaletteImageSize));
}

QPixmap ToolbarImage(int button, const QSize& size)
{
    // Button numbers outside 1..10 return a null pixmap before any resource is touched.
    if (button < 1 || button > kToolbarButtonCount)
        return QPixmap();
    InitImageResources();
    return RenderSvg(QStringLiteral(":/toolbar/button%1.svg").arg(button), size);
}

QIcon ResourceIcon(const QString& svgPath)
{
    InitImageResources();
    const QString path = PicturePath(svgPath);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

} // namespace talvex
