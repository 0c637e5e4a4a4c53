// Pictures of the task features for the README, from the real programs:
//   talvex-taskshots window TASK PROJECT OUT.png
//     the editor's main window and its task panel after "检查任务" on the
//     project, grabbed from the screen's widgets (run it under xvfb-run);
//   talvex-taskshots report REPORT.html OUT.png [HEIGHT]
//     a page of a class report that talvexc grade wrote: its HTML as Qt's
//     rich text shows it, each inline SVG drawn by Qt's SVG renderer in its
//     place (the browser's side-by-side layout of the runs is not copied).

#include "app/documentcommands.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/taskcommands.h"
#include "app/taskpanel.h"
#include "project/filebytes.h"
#include "text/gbk.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QTextStream>
#include <QThread>
#include <QTreeWidget>

namespace {

int Window(const QString& taskPath, const QString& projectPath, const QString& out)
{
    QTextStream err(stderr);
    talvex::TForm1 form;
    talvex::CreateForms(form);
    form.show();
    auto* tasks = form.findChild<talvex::TaskCommands*>(QStringLiteral("TaskCommands"));
    if (!tasks || !tasks->OpenTask(taskPath)) {
        err << "cannot open the task " << taskPath << "\n";
        return 1;
    }
    if (form.Documents().OpenProjectFile(projectPath) != talvex::DocumentCommands::OpenOutcome::Opened) {
        err << "cannot open the project " << projectPath << "\n";
        return 1;
    }
    form.Documents().GenerateProgramText();
    tasks->CheckTask();
    QElapsedTimer timer;
    timer.start();
    while (tasks->Checking() && timer.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    talvex::TaskPanel* panel = tasks->Panel();
    panel->resize(460, 640);
    // Let the windows settle on the screen before grabbing them.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    const QPixmap main = form.grab();
    const QPixmap side = panel->grab();
    QImage picture(main.width() + 8 + side.width(), std::max(main.height(), side.height()), QImage::Format_RGB32);
    picture.fill(QColor(90, 90, 90));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, main);
    painter.drawPixmap(main.width() + 8, 0, side);
    painter.end();
    if (!picture.save(out)) {
        err << "cannot write " << out << "\n";
        return 1;
    }
    return 0;
}

int Report(const QString& reportPath, const QString& out, int maxHeight)
{
    QTextStream err(stderr);
    const talvex::Result<std::string> bytes = talvex::ReadWholeFile(reportPath);
    if (!bytes) {
        err << talvex::FromGbk(bytes.Message()) << "\n";
        return 1;
    }
    QString html = talvex::FromGbk(*bytes);
    QTextDocument document;
    const QRegularExpression svg(QStringLiteral("<svg[^>]*>.*?</svg>"), QRegularExpression::DotMatchesEverythingOption);
    int index = 0;
    for (QRegularExpressionMatch match = svg.match(html); match.hasMatch(); match = svg.match(html)) {
        QSvgRenderer renderer(match.captured(0).toUtf8());
        QImage image(renderer.defaultSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        const QString name = QStringLiteral("svg%1").arg(index++);
        document.addResource(QTextDocument::ImageResource, QUrl(name), image);
        html.replace(match.capturedStart(0), match.capturedLength(0), QStringLiteral("<img src=\"%1\">").arg(name));
    }
    document.setHtml(html);
    document.setTextWidth(1100);
    QSize size = document.size().toSize();
    if (maxHeight > 0)
        size.setHeight(std::min(size.height(), maxHeight));
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    document.drawContents(&painter);
    painter.end();
    if (!page.save(out)) {
        err << "cannot write " << out << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("window"))
        return Window(args[2], args[3], args[4]);
    if ((args.size() == 4 || args.size() == 5) && args[1] == QLatin1String("report"))
        return Report(args[2], args[3], args.size() == 5 ? args[4].toInt() : 0);
    QTextStream(stderr)
        << "usage: talvex-taskshots window TASK PROJECT OUT.png | report REPORT.html OUT.png [HEIGHT]\n";
    return 2;
}
