/*
 * Tests StartEditor on a file named at launch, and StartupFileArgument, which turns the command
 * line into that file's absolute path. StartOn runs StartEditor while every modal is accepted and
 * the texts of the message boxes among them are collected; the tests judge the outcome by those
 * texts together with the form's flows, title, file name and visibility. The fixture owns a
 * temporary directory. SavedProject fills it with a project written by a second form's Save, and
 * Written fills it with raw bytes. A good project must open unmodified, and each failing file must
 * leave the untitled new flowchart plus one message.
 */
#include "app/documentcommands.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "project/filebytes.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "blockfill.h"
#include "modaldialogs.h"

#include <gtest/gtest.h>

namespace talvex {
namespace {

// Starts the editor on a file the way main does; collects the message boxes
// shown on the way, answering each with its default button.
QStringList StartOn(TForm1& form, const QString& file)
{
    // Texts are collected in the order the boxes appear, so a test can check both their count and
    // their wording.
    QStringList texts;
    talvex::testing::AnswerModals([&] { StartEditor(form, file); },
                                  [&texts](QDialog& dialog) {
                                      // Only message boxes are recorded; any other dialog is
                                      // accepted without leaving a trace in the list.
                                      if (auto* box = qobject_cast<QMessageBox*>(&dialog))
                                          texts << box->text();
                                      dialog.accept();
                                  });
    return texts;
}

class StartupFileTest : public ::testing::Test {
  protected:
    // If the temporary directory could not be created, the test stops before any file is written
    // to a bad path.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A project with two blocks, written by the editor's own Save.
    QString SavedProject(const char* name)
    {
        // A separate form writes the file, so the form under test has not touched the project
        // before it opens it.
        TForm1 author;
        author.CurrentDocument().LoadBlocks(testing::PaletteBlocks({5, 1}));
        const QString path = m_dir.filePath(QLatin1String(name));
        // EXPECT rather than ASSERT because the helper returns a value; a failed save still
        // returns the path and the test fails at its own checks.
        EXPECT_EQ(author.Documents().SaveProjectTo(path), DocumentCommands::SaveOutcome::Written);
        return path;
    }

    QString Written(const char* name, const std::string& bytes)
    {
        const QString path = m_dir.filePath(QLatin1String(name));
        EXPECT_TRUE(WriteWholeFile(path, bytes).Ok());
        return path;
    }

    // QTemporaryDir deletes the directory and the files written into it when the fixture is
    // destroyed.
    QTemporaryDir m_dir;
};

TEST_F(StartupFileTest, NamedProjectIsOpenedAsOpenWould)
{
    const QString path = SavedProject("robot1.lcc");
    TForm1 form;
    // SpeedButton7Click puts text into Memo1, so the check below can show that opening the project
    // clears it.
    form.SpeedButton7Click();
    ASSERT_FALSE(form.Memo1()->toPlainText().isEmpty());
    EXPECT_TRUE(StartOn(form, path).isEmpty());
    // 7 flow objects come from the saved two-block project, against the 3 that a new flowchart
    // has.
    EXPECT_EQ(form.Flows().Count(), 7);
    EXPECT_EQ(form.CurrentFileName(), path);
    EXPECT_EQ(form.windowTitle(), ApplicationTitle() + QStringLiteral(" - robot1.lcc"));
    EXPECT_TRUE(form.Memo1()->toPlainText().isEmpty());
    // The snapshot is taken: nothing counts as changed.
    const Result<bool> modified = form.CurrentDocument().IsDocumentModified();
    ASSERT_TRUE(modified.Ok()) << modified.Message();
    EXPECT_FALSE(*modified);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(StartupFileTest, FileThatCannotBeOpenedLeavesTheNewFlowchartAndSaysWhy)
{
    struct Case {
        const char* name;
        std::optional<std::string> bytes; // none: the file is not there
        const char* messageStart;
    };
    const Case cases[] = {
        {"broken.lcc", std::string("<?xml version=\"1.0\"?>\r\n<TALVEX>\r\n<record>"), nullptr},
        {"missing.lcc", std::nullopt, u8"无法打开文件\""},
        {"notes.txt", std::string("hello"), u8"无法打开\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The missing case only builds the path, so nothing is ever written under that name.
        const QString path = c.bytes ? Written(c.name, *c.bytes) : m_dir.filePath(QLatin1String(c.name));
        TForm1 form;
        const QStringList messages = StartOn(form, path);
        // Each failure shows exactly one message box, and StartOn's accept closes it.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_FALSE(messages[0].isEmpty());
        // The reader words its own parse errors; the other two name the file.
        if (c.messageStart) {
            EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8(c.messageStart))) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(path)) << messages[0].toStdString();
        }
        // The new flowchart stays: 3 flows, the plain application title and no current file name.
        EXPECT_EQ(form.Flows().Count(), 3);
        EXPECT_EQ(form.windowTitle(), ApplicationTitle());
        EXPECT_TRUE(form.CurrentFileName().isEmpty());
        EXPECT_TRUE(form.isVisible());
    }
}

TEST_F(StartupFileTest, NoArgumentStartsAsBefore)
{
    TForm1 form;
    // A command line of only the program name yields an empty path, and starting on it shows no
    // message at all.
    EXPECT_TRUE(StartOn(form, StartupFileArgument({QStringLiteral("talvex")})).isEmpty());
    EXPECT_EQ(form.Flows().Count(), 3);
    EXPECT_EQ(form.windowTitle(), ApplicationTitle());
}

TEST_F(StartupFileTest, ArgumentIsResolvedAgainstTheStartingFolder)
{
    // The current folder is read once; every relative argument is expected to resolve under it.
    const QString here = QDir::currentPath();
    struct Case {
        QStringList arguments;
        QString expected;
    };
    const Case cases[] = {
        {{QStringLiteral("talvex")}, QString()},
        {{QStringLiteral("talvex"), QString()}, QString()},
        {{QStringLiteral("talvex"), QStringLiteral("robot1.lcc")}, here + QStringLiteral("/robot1.lcc")},
        {{QStringLiteral("talvex"), QStringLiteral("sub/../a b.lcc")}, here + QStringLiteral("/a b.lcc")},
        // An absolute path stays as it is (on Windows it gains the drive).
        {{QStringLiteral("talvex"), QStringLiteral("/srv/class/r.lcc"), QStringLiteral("x")},
         QFileInfo(QStringLiteral("/srv/class/r.lcc")).absoluteFilePath()},
    };
    // The joined arguments are streamed with a failure, so it names the case that broke.
    for (const Case& c : cases)
        EXPECT_EQ(StartupFileArgument(c.arguments), c.expected) << c.arguments.join(QLatin1Char(' ')).toStdString();
}

} // namespace
} // namespace talvex
