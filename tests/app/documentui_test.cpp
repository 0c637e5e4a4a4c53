/*
 * Checks QtDocumentUi's save prompt and file dialogs, and DialogFolder's choice of the folder a
 * dialog starts in. Each test runs a chooser or prompt through WithModal, whose inspect callback
 * copies the dialog's title, text, filters or folder into locals and then closes it; the
 * assertions run only after the call has returned. The folder tests show that a file picked in any
 * one dialog sets the start of all four later ones. Before any pick, the start comes from the open
 * project's path, supplied by a getter, or else from the user's documents.
 */
#include "app/dialogfolder.h"
#include "app/documentui.h"

#include "text/gbk.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "modaldialogs.h"

#include <functional>

namespace talvex {
namespace {

// Runs action, handing the modal dialog of type W that it brings up to
// inspect, which should close it.
template <typename W> void WithModal(const std::function<void()>& action, const std::function<void(W*)>& inspect)
{
    talvex::testing::AnswerModals(action, [&](QDialog& dialog) {
        auto* widget = qobject_cast<W*>(&dialog);
        // A dialog of another type fails the test and is rejected, so the modal loop still ends
        // and the action can return.
        if (!widget) {
            ADD_FAILURE() << "unexpected " << dialog.metaObject()->className();
            dialog.reject();
            return;
        }
        // inspect must close the dialog itself; nothing here does it after inspect returns.
        inspect(widget);
    });
}

// The texts are sorted because the box orders its buttons by platform layout, so the comparison
// would otherwise depend on the platform.
QStringList ButtonTexts(QMessageBox* box)
{
    QStringList texts;
    for (QAbstractButton* button : box->buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

TEST(QtDocumentUiTest, SavePromptIsAWarningWithThreeAnswers)
{
    QtDocumentUi ui(nullptr);
    const struct {
        const char* press; // nullptr: closed without an answer
        DocumentUi::Answer answer;
    } cases[] = {
        {"&Yes", DocumentUi::Answer::Yes},
        {"&No", DocumentUi::Answer::No},
        {"Cancel", DocumentUi::Answer::Cancel},
        {nullptr, DocumentUi::Answer::Cancel},
    };
    // A nullptr press rejects the box, as Escape or the title bar's close button would, and that
    // case must also count as Cancel.
    for (const auto& c : cases) {
        QString title, text;
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WithModal<QMessageBox>(
            [&] { EXPECT_EQ(ui.AskSaveChanges(Gbk(u8"流程图文件的内容已经被更改,\r\n是否保存更改?")), c.answer); },
            [&](QMessageBox* box) {
                // The box is read before any button is pressed, because the expectations below run
                // only once AskSaveChanges has returned and the box is closed.
                title = box->windowTitle();
                text = box->text();
                icon = box->icon();
                buttons = ButtonTexts(box);
                if (!c.press) {
                    box->reject();
                    return;
                }
                // Buttons are matched by their full text, the & mnemonic marker included, which is
                // also how they appear in the expected list.
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == QLatin1String(c.press))
                        button->click();
            });
        EXPECT_EQ(title, QStringLiteral("Warning"));
        EXPECT_EQ(icon, QMessageBox::Warning);
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes"), QStringLiteral("Cancel")}));
        // The prompt is passed GBK bytes with a \r\n break but must show Unicode text with a plain
        // \n, so AskSaveChanges both decodes and normalises the break.
        EXPECT_EQ(text, QString::fromUtf8(u8"流程图文件的内容已经被更改,\n是否保存更改?"));
    }
}

TEST(QtDocumentUiTest, FileDialogsOfferTheirFilters)
{
    QtDocumentUi ui(nullptr);
    // Each case pairs a chooser with its one name filter, default suffix and accept mode; only
    // saving a project sets a suffix, lcc.
    const struct {
        std::function<QString()> choose;
        QString filter;
        QString suffix;
        QFileDialog::AcceptMode mode;
    } cases[] = {
        {[&] { return ui.ChooseProjectToOpen(); }, QString::fromUtf8(u8"流程图C文件(*.lcc)"), QString(),
         QFileDialog::AcceptOpen},
        {[&] { return ui.ChooseProjectToSave(); }, QString::fromUtf8(u8"流程图C文件(*.lcc)"), QStringLiteral("lcc"),
         QFileDialog::AcceptSave},
        {[&] { return ui.ChooseTextToLoad(); }, QString::fromUtf8(u8"TALVEX文件文本格式(*.txt)"), QString(),
         QFileDialog::AcceptOpen},
        {[&] { return ui.ChooseTextToSave(); }, QString::fromUtf8(u8"TALVEX文件文本格式(*.txt)"), QString(),
         QFileDialog::AcceptSave},
    };
    for (const auto& c : cases) {
        QStringList filters;
        QString suffix;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        // Rejecting the dialog must make every chooser return an empty string.
        WithModal<QFileDialog>([&] { EXPECT_TRUE(c.choose().isEmpty()); },
                               [&](QFileDialog* dialog) {
                                   filters = dialog->nameFilters();
                                   suffix = dialog->defaultSuffix();
                                   mode = dialog->acceptMode();
                                   dialog->reject();
                               });
        EXPECT_EQ(filters, QStringList{c.filter});
        EXPECT_EQ(suffix, c.suffix);
        EXPECT_EQ(mode, c.mode);
    }
}

TEST(QtDocumentUiTest, FileDialogsStartInTheFolderLastUsed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pupils")));
    const QString folder = QDir(dir.filePath(QStringLiteral("pupils"))).absolutePath();
    const QString file = folder + QStringLiteral("/robot.lcc");
    {
        // An empty file is created so the open dialog has an existing file to accept.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QtDocumentUi ui(nullptr);
    // The first dialog is steered to the folder and given the file's name, and its return value
    // must be the full path.
    WithModal<QFileDialog>([&] { EXPECT_EQ(ui.ChooseProjectToOpen(), file); },
                           [&](QFileDialog* dialog) {
                               dialog->setDirectory(folder);
                               EXPECT_TRUE(talvex::testing::EnterFileName(*dialog, QStringLiteral("robot.lcc")));
                           });

    const std::function<QString()> dialogs[] = {
        [&] { return ui.ChooseProjectToOpen(); },
        [&] { return ui.ChooseProjectToSave(); },
        [&] { return ui.ChooseTextToLoad(); },
        [&] { return ui.ChooseTextToSave(); },
    };
    // Opening and saving, projects and text alike, all start where the last file was picked, so
    // the remembered folder is shared among the four choosers.
    for (const auto& choose : dialogs) {
        QString shown;
        WithModal<QFileDialog>([&] { EXPECT_TRUE(choose().isEmpty()); },
                               [&](QFileDialog* dialog) {
                                   shown = dialog->directory().absolutePath();
                                   dialog->reject();
                               });
        EXPECT_EQ(shown, folder);
    }
}

// The first dialog of a run starts in the open project's folder, or else in
// the user's documents; never in the program's own folder.
TEST(QtDocumentUiTest, FirstDialogStartsWithTheProjectOrTheDocuments)
{
    QTemporaryDir dir;
    QString project;
    // The getter is called each time a folder is chosen, so changing project between rounds
    // changes where the next dialog starts.
    QtDocumentUi ui(nullptr, [&] { return project; });
    const std::function<QString()> dialogs[] = {
        [&] { return ui.ChooseProjectToOpen(); },
        [&] { return ui.ChooseProjectToSave(); },
        [&] { return ui.ChooseTextToLoad(); },
        [&] { return ui.ChooseTextToSave(); },
    };
    const QString program = QDir(QCoreApplication::applicationDirPath()).absolutePath();
    // Round one has no project and expects the documents folder; round two names a project file,
    // which need not exist, and expects its folder.
    for (const QString& open : {QString(), dir.filePath(QStringLiteral("robot.lcc"))}) {
        project = open;
        const QString expected =
            open.isEmpty() ? QDir(UserDocumentsFolder()).absolutePath() : QDir(dir.path()).absolutePath();
        // Guards against a pass by coincidence should the expected folder be the program's own.
        ASSERT_NE(expected, program);
        for (const auto& choose : dialogs) {
            QString shown;
            WithModal<QFileDialog>([&] { EXPECT_TRUE(choose().isEmpty()); },
                                   [&](QFileDialog* dialog) {
                                       shown = dialog->directory().absolutePath();
                                       dialog->reject();
                                   });
            EXPECT_EQ(shown, expected) << open.toStdString();
        }
    }
}

TEST(DialogFolderTest, LastChoiceBeatsTheProjectAndTheDocuments)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("class")));
    QString project;
    DialogFolder folder([&] { return project; });
    // With no project and nothing remembered, Start falls back to the documents folder.
    EXPECT_EQ(folder.Start(), UserDocumentsFolder());
    EXPECT_NE(folder.Start(), QCoreApplication::applicationDirPath());
    project = dir.filePath(QStringLiteral("p.lcc"));
    EXPECT_EQ(folder.Start(), QDir(dir.path()).absolutePath());
    // Remembering an empty path leaves nothing remembered, so the project's folder still wins.
    folder.Remember(QString());
    EXPECT_EQ(folder.Start(), QDir(dir.path()).absolutePath());
    // A remembered file path yields its folder, and that beats the project's folder.
    folder.Remember(dir.filePath(QStringLiteral("class/arena.txt")));
    EXPECT_EQ(folder.Start(), QDir(dir.filePath(QStringLiteral("class"))).absolutePath());
    // A project in a folder that has gone leads nowhere; the documents serve.
    DialogFolder gone([] { return QStringLiteral("/nonexistent-folder-of-talvex/p.lcc"); });
    EXPECT_EQ(gone.Start(), UserDocumentsFolder());
}

} // namespace
} // namespace talvex
