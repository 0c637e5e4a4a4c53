// Renders SVG pictures to PNG at build time, so that neither the package nor
// the Windows build needs SVG support at run time:
//   talvex-iconrender ICON.svg SIZE OUT.png     one square PNG
//   talvex-iconrender --ico ICON.svg OUT.ico    a Windows icon of the usual sizes
//   talvex-iconrender --tree DIR SCALE OUTDIR   every SVG under DIR at SCALE
//                                               times its own size, as PNG
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {

// The image starts fully transparent and is drawn antialiased. QSvgRenderer::render without bounds
// scales the SVG to the whole image. painter.end() finishes drawing before the image is returned.
QImage Render(QSvgRenderer& renderer, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}

// The PNG is encoded into memory rather than a file, so WriteIco can store its size and bytes in
// the icon.
QByteArray PngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An icon file whose entries are PNG images, as Windows reads them since Vista.
bool WriteIco(QSvgRenderer& renderer, const QString& out)
{
    // Each size gives one square PNG and one directory entry, in this order.
    const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    std::vector<QByteArray> images;
    for (int size : sizes)
        images.push_back(PngBytes(Render(renderer, QSize(size, size))));
    QByteArray ico;
    // ICO fields are little-endian: the low byte is written first, and put32 writes the low half
    // first.
    auto put16 = [&ico](quint16 v) { ico.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) {
        put16(quint16(v & 0xFFFF));
        put16(quint16(v >> 16));
    };
    // The header fields are reserved 0, type 1 (icon) and the image count.
    put16(0);
    put16(1);
    put16(quint16(images.size()));
    // The first image follows the 6-byte header and one 16-byte entry per image. For 7 images that
    // is 6 + 112 = 118.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int size = sizes[i];
        // The width and height fields are single bytes, so 256 cannot be stored and is written as
        // 0.
        ico.append(char(size >= 256 ? 0 : size)).append(char(size >= 256 ? 0 : size));
        // The colour count and the reserved byte are both 0.
        ico.append(char(0)).append(char(0));
        // The planes field is 1 and the bit depth is 32.
        put16(1);
        put16(32);
        put32(quint32(images[i].size()));
        // Each entry records where its PNG starts. The offset then grows by this image's size, so
        // the next entry points just past it.
        put32(offset);
        offset += quint32(images[i].size());
    }
    // The PNGs are appended in the same order as the entries, which matches the offsets computed
    // above.
    for (const QByteArray& image : images)
        ico.append(image);
    QFile file(out);
    // Success requires opening the file, writing every byte and flushing.
    return file.open(QIODevice::WriteOnly) && file.write(ico) == ico.size() && file.flush();
}

bool RenderTree(const QString& dir, int scale, const QString& outDir)
{
    // Files are matched by the *.svg pattern in all subdirectories.
    QDirIterator it(dir, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QString path = it.next();
        QSvgRenderer renderer(path);
        const QString relative = QDir(dir).relativeFilePath(path);
        // chopped(4) removes ".svg" and keeps the relative path, so DIR/a/b.svg becomes
        // OUTDIR/a/b.png.
        const QString target = outDir + QLatin1Char('/') + relative.chopped(4) + QStringLiteral(".png");
        // The output subdirectory is created first, because saving does not create missing
        // directories.
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Each picture's size is its own default size times scale: a 24×24 SVG at scale 2 gives
        // 48×48. A failure is reported and the walk goes on; the result is false if any file
        // failed.
        if (!renderer.isValid() || !Render(renderer, renderer.defaultSize() * scale).save(target, "PNG")) {
            std::fprintf(stderr, "talvex-iconrender: cannot render %s\n", qPrintable(path));
            ok = false;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform must be set before QGuiApplication is built, so no display is needed
    // at build time.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The program name is dropped, so args holds only the user's arguments.
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--ico")) {
        QSvgRenderer renderer(args[1]);
        return renderer.isValid() && WriteIco(renderer, args[2]) ? 0 : 1;
    }
    if (args.size() == 4 && args[0] == QLatin1String("--tree"))
        return RenderTree(args[1], args[2].toInt(), args[3]) ? 0 : 1;
    // Any other argument shape prints the usage and exits with 2. Render failures exit with 1.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: talvex-iconrender ICON.svg SIZE OUT.png\n"
                             "       talvex-iconrender --ico ICON.svg OUT.ico\n"
                             "       talvex-iconrender --tree DIR SCALE OUTDIR\n");
        return 2;
    }
    QSvgRenderer renderer(args[0]);
    // toInt() gives 0 for text that is not a number, and the check below turns that into an error.
    const int size = args[1].toInt();
    if (!renderer.isValid() || size <= 0) {
        std::fprintf(stderr, "talvex-iconrender: cannot render %s at %s\n", argv[1], argv[2]);
        return 1;
    }
    return Render(renderer, QSize(size, size)).save(args[2], "PNG") ? 0 : 1;
}
