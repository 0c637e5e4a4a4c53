/*
 * Implements DocumentUi with Qt message boxes and file dialogs. Texts arrive as GBK and are
 * converted, with CR LF turned into LF, before they are shown. All four file dialogs share one
 * DialogFolder, which gives each dialog its start folder and remembers the folder of the chosen
 * file.
 */
#include "app/documentui.h"

#include "text/gbk.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace talvex {

namespace {

// A message box shows its text as one paragraph per line; the CR of a CR LF
// would otherwise show as a stray glyph on some styles.
QString BoxText(const std::string& gbk)
{
    QString text = FromGbk(gbk);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QString RunFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& filter, const QString& suffix,
                      DialogFolder& folder)
{
    QFileDialog dialog(parent);
    dialog.setDirectory(folder.Start());
    dialog.setAcceptMode(mode);
    // Opening needs an existing file; saving accepts any name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    // A cancelled dialog returns an empty name and leaves the remembered folder as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    folder.Remember(chosen);
    return chosen;
}

} // namespace

QString ProjectFileFilter()
{
    return QString::fromUtf8(u8"流程图C文件(*.lcc)");
}

QString TextFileFilter()
{
    return QString::fromUtf8(u8"TALVEX文件文本格式(*.txt)");
}

DocumentUi::Answer QtDocumentUi::AskSaveChanges(const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), BoxText(text), QMessageBox::NoButton, m_parent);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Enter picks Yes and Escape picks Cancel.
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Yes;
    if (box.clickedButton() == no)
        return Answer::No;
    // Any other ending, such as the close box, counts as Cancel.
    return Answer::Cancel;
}

bool QtDocumentUi::AskDiscardProgramText(const std::string& text)
{
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), BoxText(text),
                    QMessageBox::NoButton, m_parent);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    // Keeping the text is the safe answer, also for Escape and the close box.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    // Only an explicit Yes returns true.
    return box.clickedButton() == yes;
}

QString QtDocumentUi::ChooseProjectToOpen()
{
    return RunFileDialog(m_parent, QFileDialog::AcceptOpen, ProjectFileFilter(), QString(), m_folder);
}

QString QtDocumentUi::ChooseProjectToSave()
{
    // Only this dialog has a default suffix, so a name typed without one gets "lcc" appended.
    return RunFileDialog(m_parent, QFileDialog::AcceptSave, ProjectFileFilter(), QStringLiteral("lcc"), m_folder);
}

QString QtDocumentUi::ChooseTextToLoad()
{
    return RunFileDialog(m_parent, QFileDialog::AcceptOpen, TextFileFilter(), QString(), m_folder);
}

QString QtDocumentUi::ChooseTextToSave()
{
    // The text dialogs set no default suffix, so a typed name is taken as it stands.
    return RunFileDialog(m_parent, QFileDialog::AcceptSave, TextFileFilter(), QString(), m_folder);
}

void QtDocumentUi::ShowMessage(const std::string& text)
{
    // Shown under the application's display name with a single OK button.
    QMessageBox::information(m_parent, QGuiApplication::applicationDisplayName(), BoxText(text));
}

} // namespace talvex
