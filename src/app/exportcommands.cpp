/*
 * Creates the actions for exporting the flowchart as a picture and for printing it, puts them on
 * their toolbar spots and in the canvas's context menu, and hands the work to the flowchart
 * renderer. ExportImage gets a file name from a save dialog whose default suffix follows the
 * chosen filter, then calls ExportTo, which writes the file and reports a failure. Print runs the
 * system print dialog and passes the printer to PrintFlowchart. m_folder gives the save dialog its
 * starting folder and remembers the one chosen, and DocumentName gives both outputs their title.
 */
#include "app/exportcommands.h"

#include "app/mainwindow.h"
#include "app/prompter.h"
#include "render/flowchartexport.h"
#include "render/pagination.h"
#include "text/gbk.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace talvex {

QString PngFileFilter()
{
    return QString::fromUtf8(u8"PNG图片(*.png)");
}

QString SvgFileFilter()
{
    return QString::fromUtf8(u8"SVG图片(*.svg)");
}

// m_folder gets a lambda that reads the form's current file name each time it is called, so it
// sees whichever project is open when the dialog opens.
ExportCommands::ExportCommands(TForm1& form1)
    : QObject(&form1), m_form1(form1), m_folder([&form1] { return form1.CurrentFileName(); })
{
    m_export = new QAction(QString::fromUtf8(u8"导出图片"), this);
    m_export->setObjectName(QStringLiteral("ExportAction"));
    m_export->setToolTip(QString::fromUtf8(u8"导出图片 (PNG或SVG, 整个流程图)"));
    m_export->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(m_export, &QAction::triggered, this, &ExportCommands::ExportImage);

    m_print = new QAction(QString::fromUtf8(u8"打印"), this);
    m_print->setObjectName(QStringLiteral("PrintAction"));
    m_print->setToolTip(QString::fromUtf8(u8"打印流程图"));
    m_print->setShortcut(QKeySequence::Print);
    connect(m_print, &QAction::triggered, this, &ExportCommands::Print);

    // AddExtraTool also adds each action to the window, so its shortcut works wherever the window
    // has focus, not only through the button.
    m_form1.AddExtraTool(ExtraTool::Export, m_export);
    m_form1.AddExtraTool(ExtraTool::Print, m_print);
    m_form1.AddCanvasMenuAction(m_export);
    m_form1.AddCanvasMenuAction(m_print);
}

QString ExportCommands::DocumentName() const
{
    const QString file = m_form1.CurrentFileName();
    return file.isEmpty() ? QString::fromUtf8(u8"未命名") : QFileInfo(file).fileName();
}

bool ExportCommands::ExportTo(const QString& fileName)
{
    // A Status that tests false means the write failed; its message is in GBK bytes, so FromGbk
    // converts it before it is shown.
    if (const Status written = ExportFlowchart(m_form1.Chart(), fileName, DocumentName()); !written) {
        Prompts().Tell(&m_form1, Prompter::Icon::Critical, QStringLiteral("Error"), FromGbk(written.Message()));
        return false;
    }
    return true;
}

void ExportCommands::ExportImage()
{
    QFileDialog dialog(&m_form1, QString::fromUtf8(u8"导出图片"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({PngFileFilter(), SvgFileFilter()});
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.setDirectory(m_folder.Start());
    const QString current = m_form1.CurrentFileName();
    // Proposes the project's base name with a PNG suffix: a project at "dir/plan.flow" suggests
    // "plan.png", and an untitled flowchart suggests no name.
    if (!current.isEmpty())
        dialog.selectFile(QFileInfo(current).completeBaseName() + QStringLiteral(".png"));
    // The suffix follows the chosen filter, so "SVG" with a bare name writes SVG.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == SvgFileFilter() ? QStringLiteral("svg") : QStringLiteral("png"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString fileName = dialog.selectedFiles().constFirst();
    m_folder.Remember(fileName);
    // The default suffix is applied only to a name with no suffix, so an unknown one is kept and
    // the filter's extension is added after it: "plan.txt" under the PNG filter becomes
    // "plan.txt.png".
    if (ExportFormatOf(fileName) != ExportFormat::Png && ExportFormatOf(fileName) != ExportFormat::Svg)
        fileName += dialog.selectedNameFilter() == SvgFileFilter() ? QStringLiteral(".svg") : QStringLiteral(".png");
    // The result is not needed here because ExportTo has already shown the error.
    ExportTo(fileName);
}

void ExportCommands::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(DocumentName());
    QPrintDialog dialog(&printer, &m_form1);
    dialog.setWindowTitle(QString::fromUtf8(u8"打印"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A result of zero is treated as a failed print.
    if (PrintFlowchart(m_form1.Chart(), printer, DocumentName()) == 0)
        Prompts().Tell(&m_form1, Prompter::Icon::Critical, QStringLiteral("Error"),
                       QString::fromUtf8(u8"无法打印流程图。"));
}

} // namespace talvex
