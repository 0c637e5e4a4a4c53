/*
 * Checks ExportCommands, the child of the main window that exports the whole flowchart as a PNG
 * image and prints it. The fixture shows the window, finds that child and answers modal dialogs
 * through WithModal, which hands each dialog to an answer callback and then fails the test if the
 * callback left it open. The tests cover the two tool buttons' spots and actions, the size of the
 * exported image, the message for a file that can't be written, the print dialog and the document
 * name.
 */
#include "app/canvasview.h"
#include "app/exportcommands.h"
#include "app/mainwindow.h"
#include "render/flowchartexport.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include "blockfill.h"
#include "modaldialogs.h"

namespace talvex {
namespace {

class ExportCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Without a valid temporary folder every export path below would be meaningless.
        ASSERT_TRUE(m_dir.isValid());
        m_form.show();
        // ExportCommands is looked up among the form's children, so the form must create it by the
        // time it is shown.
        m_commands = m_form.findChild<ExportCommands*>();
        ASSERT_NE(m_commands, nullptr);
    }

    // Runs action; handles the first modal dialog that comes up with answer.
    void WithModal(const std::function<void(QDialog*)>& answer, const std::function<void()>& action)
    {
        talvex::testing::AnswerModals(
            action,
            [&](QDialog& dialog) {
                answer(&dialog);
                // The answer callback must close the dialog; one left open counts as a failure.
                talvex::testing::FailIfLeftOpen(&dialog);
            },
            true);
    }

    QTemporaryDir m_dir;
    TForm1 m_form;
    ExportCommands* m_commands = nullptr;
};

TEST_F(ExportCommandsTest, ButtonsOnTheirSpotsWithTooltipsAndInTheCanvasMenu)
{
    const struct {
        ExtraTool tool;
        QAction* action;
        const char* text;
    } cases[] = {{ExtraTool::Export, m_commands->ExportAction(), u8"导出图片"},
                 {ExtraTool::Print, m_commands->PrintAction(), u8"打印"}};
    for (const auto& c : cases) {
        QToolButton* button = m_form.ExtraToolButton(c.tool);
        ASSERT_NE(button, nullptr) << c.text;
        // Each button's left edge must equal the spot's left value that ExtraToolSpotOf gives for
        // its tool.
        EXPECT_EQ(button->x(), ExtraToolSpotOf(c.tool).left);
        EXPECT_EQ(button->defaultAction(), c.action);
        EXPECT_FALSE(button->toolTip().isEmpty());
        EXPECT_FALSE(c.action->icon().isNull());
        EXPECT_EQ(c.action->text(), QString::fromUtf8(c.text));
        // The same action object must be among the canvas's actions, which is how it reaches the
        // canvas's context menu.
        EXPECT_TRUE(m_form.dxFlowChart1()->actions().contains(c.action));
    }
    // The ten specified buttons keep their places.
    EXPECT_EQ(m_form.SpeedButton(9)->x(), 506);
    EXPECT_EQ(m_form.SpeedButton(10)->x(), 474);
}

TEST_F(ExportCommandsTest, ExportWritesTheWholeFlowchartNotTheVisiblePart)
{
    // Thirty blocks make the chart far taller than the viewport, so an export of only the visible
    // part would fail the height check below.
    m_form.CurrentDocument().LoadBlocks(std::vector<BlockData>(30, testing::PaletteBlock(5)));
    const QString file = m_dir.filePath(QStringLiteral("chart"));
    // The dialog's name without extension gets the PNG one.
    WithModal(
        [&](QDialog* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(files, nullptr);
            EXPECT_TRUE(talvex::testing::EnterFileName(*files, file));
        },
        [&] { m_commands->ExportAction()->trigger(); });
    const QImage image(file + QStringLiteral(".png"));
    ASSERT_FALSE(image.isNull());
    // The image is the export area scaled by two in both directions.
    EXPECT_EQ(image.size(), ExportArea(m_form.Chart()).size() * 2);
    EXPECT_GT(image.height(), m_form.dxFlowChart1()->viewport()->height() * 4);
}

TEST_F(ExportCommandsTest, UnwritableFileGivesAMessage)
{
    QString shown;
    WithModal(
        [&](QDialog* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                shown = box->text();
            // Every dialog is accepted, so a box of any type closes and ExportTo can return false.
            dialog->accept();
        },
        [&] { EXPECT_FALSE(m_commands->ExportTo(m_dir.filePath(QStringLiteral("no/such.png")))); });
    // A Chinese sentence naming the file first, then the platform's words.
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8(u8"无法创建文件"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\nCannot create file \""))) << shown.toStdString();
}

TEST_F(ExportCommandsTest, PrintShowsTheSystemPrintDialog)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows' print dialog is the system's own window, not a Qt dialog a test can answer";
#endif
    QString seen;
    WithModal(
        [&](QDialog* dialog) {
            if (qobject_cast<QPrintDialog*>(dialog))
                seen = QStringLiteral("print");
            dialog->reject();
        },
        [&] { m_commands->PrintAction()->trigger(); });
    EXPECT_EQ(seen, QStringLiteral("print"));
}

TEST_F(ExportCommandsTest, DocumentNameIsTheFileNameOrUntitled)
{
    // With no file set, the name is the fixed Chinese word for untitled.
    EXPECT_EQ(m_commands->DocumentName(), QString::fromUtf8(u8"未命名"));
    m_form.SetCurrentFile(QStringLiteral("/home/class/robot1.lcc"));
    EXPECT_EQ(m_commands->DocumentName(), QStringLiteral("robot1.lcc"));
}

} // namespace
} // namespace talvex
