#include "catalog/catalog.h"
#include "diagram/canvas.h"
#include "diagram/flowlist.h"
#include "render/canvaspainter.h"
#include "render/flowchartexport.h"
#include "render/fonts.h"
#include "text/gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

namespace talvex {
namespace {

constexpr int kDelayItem = 5;

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Vertical runs of one colour down the pixel column x.
int RunsOf(const QImage& image, int x, QRgb colour)
{
    int runs = 0;
    bool inside = false;
    for (int y = 0; y < image.height(); ++y) {
        const bool here = (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
        if (here && !inside)
            ++runs;
        inside = here;
    }
    return runs;
}

int PdfPageCount(const QByteArray& pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

class ExportTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A flowchart of delay blocks; the spot after the start is selected, as
    // after start-up, and must not show in any export.
    void Build(int blocks)
    {
        m_flows.BuildNewFlowchart();
        for (int i = 0; i < blocks; ++i)
            m_flows.AppendBlock(kDelayItem);
        m_flows.RelayoutFlowchart();
    }

    // Bottom of the lowest drawn object: what an export must reach.
    int DrawnBottom() const
    {
        int bottom = 0;
        for (const auto& o : m_canvas.Objects())
            if (o->ShapeKind() != skNone)
                bottom = std::max(bottom, o->Top() + o->Height());
        return bottom;
    }

    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    QTemporaryDir m_dir;
    CanvasModel m_canvas;
    FlowList m_flows{m_canvas};
};

TEST_F(ExportTest, FormatFollowsTheExtension)
{
    const std::pair<const char*, ExportFormat> cases[] = {
        {"a.png", ExportFormat::Png}, {"a.PNG", ExportFormat::Png},     {"dir.svg/a.svg", ExportFormat::Svg},
        {"a.pdf", ExportFormat::Pdf}, {"a.bmp", ExportFormat::Unknown}, {"png", ExportFormat::Unknown},
    };
    for (const auto& [name, format] : cases)
        EXPECT_EQ(ExportFormatOf(QLatin1String(name)), format) << name;
}

TEST_F(ExportTest, PngShowsWholeFlowchartAtTwiceScreenSize)
{
    for (int blocks : {0, 3, 60}) {
        SCOPED_TRACE(blocks);
        m_flows.ClearFlowchart();
        Build(blocks);
        const QString file = Path("chart.png");
        const Status written = ExportPng(m_canvas, file);
        ASSERT_TRUE(written.Ok()) << written.Message();
        QImageReader reader(file);
        reader.setAllocationLimit(0);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        // Column at left 70, panels 90 wide, top 16: everything plus the margin.
        EXPECT_EQ(image.width(), (kPanelWidth + 2 * kExportMargin) * 2);
        EXPECT_EQ(image.height(), (DrawnBottom() - kColumnTop + 2 * kExportMargin) * 2);
        // Down a line just inside the panels' left edge: one teal run per
        // block, the two terminals in yellow, no selection mark anywhere.
        const int x = (kExportMargin + 4) * 2;
        EXPECT_EQ(RunsOf(image, x, qRgb(kPanelFill.r, kPanelFill.g, kPanelFill.b)), blocks);
        EXPECT_EQ(RunsOf(image, x, qRgb(kTerminalFill.r, kTerminalFill.g, kTerminalFill.b)), 2);
        EXPECT_EQ(RunsOf(image, image.width() / 2 - 30, qRgb(0, 0, 128)), 0);
    }
}

TEST_F(ExportTest, PngStripsJoinWithoutSeams)
{
    // Tall enough for many strips: the picture equals one painted in one go.
    Build(40);
    const QString file = Path("strips.png");
    const Status written = ExportPng(m_canvas, file);
    ASSERT_TRUE(written.Ok()) << written.Message();
    QImageReader reader(file);
    reader.setAllocationLimit(0);
    const QImage streamed = reader.read().convertToFormat(QImage::Format_RGBX8888);

    const QRect area = ExportArea(m_canvas);
    QImage whole(area.size() * 2, QImage::Format_RGBX8888);
    {
        QPainter painter(&whole);
        painter.scale(2, 2);
        painter.translate(-area.topLeft());
        CanvasPainter canvas(m_canvas);
        canvas.SetForExport(true);
        canvas.Paint(painter, area);
    }
    ASSERT_EQ(streamed.size(), whole.size());
    int differing = 0, firstRow = -1;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            if (streamed.pixel(x, y) != whole.pixel(x, y)) {
                ++differing;
                if (firstRow < 0)
                    firstRow = y;
            }
    EXPECT_EQ(differing, 0) << "first differing row " << firstRow;
}

TEST_F(ExportTest, SvgHoldsOneCaptionPerBlock)
{
    Build(25);
    const QString file = Path("chart.svg");
    const Status written = ExportSvg(m_canvas, file);
    ASSERT_TRUE(written.Ok()) << written.Message();
    QXmlStreamReader xml(ReadAll(file));
    int texts = 0;
    int delays = 0;
    QString viewBox;
    const QString delayCaption = FromGbk(KindCaption(576 + kDelayItem));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("svg"))
            viewBox = xml.attributes().value(QLatin1String("viewBox")).toString();
        if (xml.name() == QLatin1String("text")) {
            ++texts;
            if (xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed() == delayCaption)
                ++delays;
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(texts, 25 + 2);
    EXPECT_EQ(delays, 25);
    EXPECT_EQ(viewBox, QStringLiteral("0 0 %1 %2")
                           .arg(kPanelWidth + 2 * kExportMargin)
                           .arg(DrawnBottom() - kColumnTop + 2 * kExportMargin));
}

TEST_F(ExportTest, PdfPagesHoldEveryBlockOnceWithFooters)
{
    // Each block and spot is 32 pixels tall. An A4 page less margins and
    // footer holds about 975 canvas pixels of column at 96 to the inch, and
    // five columns of 122 pixels side by side: 60 blocks (3,968 pixels) fit
    // one page, 200 blocks (12,928 pixels) take 14 columns on three pages.
    const struct {
        int blocks;
        int pages;
    } cases[] = {{60, 1}, {200, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocks);
        m_flows.ClearFlowchart();
        Build(c.blocks);
        const QString file = Path("chart.pdf");
        const Status written = ExportPdf(m_canvas, file, QStringLiteral("robot1.lcc"));
        ASSERT_TRUE(written.Ok()) << written.Message();
        const QByteArray pdf = ReadAll(file);
        ASSERT_TRUE(pdf.startsWith("%PDF-"));
        const int pages = PdfPageCount(pdf);
        EXPECT_EQ(pages, c.pages);

        const QString toText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (toText.isEmpty())
            GTEST_SKIP() << "pdftotext missing (scripts/setup-debian.sh installs poppler-utils)";
        QProcess process;
        process.start(toText, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(text.count(FromGbk(KindCaption(576 + kDelayItem))), c.blocks);
        EXPECT_EQ(text.count(FromGbk(KindCaption(bkStart))), 1);
        EXPECT_EQ(text.count(FromGbk(KindCaption(bkEnd))), 1);
        // The footers (the CJK font's glyphs do not all map back to the same
        // characters, so the parts that do are counted).
        EXPECT_EQ(text.count(QStringLiteral(".lcc")), pages);
        EXPECT_EQ(text.count(QString::fromUtf8(u8"，共 %1").arg(pages)), pages);
        for (int page = 1; page <= pages; ++page)
            EXPECT_TRUE(text.contains(QString::fromUtf8(u8"第 %1").arg(page))) << text.toStdString();
    }
}

TEST_F(ExportTest, UnwritableTargetIsReportedAndLeavesNothing)
{
    Build(2);
    for (const char* name : {"missing/chart.png", "missing/chart.svg", "missing/chart.pdf"}) {
        const Status written = ExportFlowchart(m_canvas, Path(name), QStringLiteral("x"));
        ASSERT_FALSE(written.Ok()) << name;
        // A Chinese sentence first, then the platform's words.
        EXPECT_EQ(written.Message().rfind(Gbk(u8"无法创建文件"), 0), 0u) << written.Message();
        EXPECT_NE(written.Message().find("\r\nCannot create file \""), std::string::npos) << written.Message();
        EXPECT_FALSE(QFile::exists(Path(name)));
    }
    EXPECT_FALSE(ExportFlowchart(m_canvas, Path("chart.bmp"), QStringLiteral("x")).Ok());
}

// File-size limits stand in for a full disk; POSIX only.
#ifndef _WIN32
// A file-size limit makes writes past it fail as on a full disk; the limit
// goes back when the guard does.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// The disk fills up during the last few hundred bytes of the picture: every
// format says so, and the old file stays as it was, with nothing beside it.
TEST_F(ExportTest, FullDiskKeepsTheOldFileAndSaysWhy)
{
    Build(300);
    for (const char* name : {"chart.svg", "chart.png", "chart.pdf"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString scratch = dir.filePath(QStringLiteral("scratch.") + QFileInfo(QLatin1String(name)).suffix());
        ASSERT_TRUE(ExportFlowchart(m_canvas, scratch, QStringLiteral("x")).Ok());
        const qint64 size = QFileInfo(scratch).size();
        ASSERT_GT(size, 20000);
        ASSERT_TRUE(QFile::remove(scratch));

        const QString target = dir.filePath(QLatin1String(name));
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the old picture");
        }
        Status written;
        {
            FileSizeLimit full(static_cast<rlim_t>(size - 300));
            written = ExportFlowchart(m_canvas, target, QStringLiteral("x"));
        }
        ASSERT_FALSE(written.Ok());
        EXPECT_EQ(written.Message().rfind(Gbk(u8"无法打开文件"), 0), 0u) << written.Message();
        EXPECT_EQ(ReadAll(target), QByteArray("the old picture"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QLatin1String(name)});
    }
}

#endif // _WIN32

// A viewer without "宋体" finds the same faces the canvas falls back on.
TEST_F(ExportTest, SvgTextNamesTheCanvasFallbackFaces)
{
    Build(3);
    const QString file = Path("faces.svg");
    ASSERT_TRUE(ExportSvg(m_canvas, file).Ok());
    QXmlStreamReader xml(ReadAll(file));
    int texts = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("text"))
            continue;
        ++texts;
        const QString families = xml.attributes().value(QLatin1String("font-family")).toString();
        qsizetype at = -1;
        for (const QString& face : SongFamilies()) {
            const qsizetype next = families.indexOf(QLatin1Char('\'') + face + QLatin1Char('\''));
            EXPECT_GT(next, at) << face.toStdString() << " in " << families.toStdString();
            at = next;
        }
        EXPECT_TRUE(families.endsWith(QLatin1String("serif"))) << families.toStdString();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(texts, 3 + 2);
}

} // namespace
} // namespace talvex
