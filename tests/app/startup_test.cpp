/*
 * Tests what CreateForms leaves on a TForm1 and what a start-up with a phrase file beside the
 * executable yields. The fixture builds a form, runs CreateForms on it and shows it. The tests
 * then inspect the dialogs it created as children, open the About and block dialogs through real
 * mouse clicks, and check that the flow count and title stay as a new document has them. The last
 * test builds its own form and rewrites the phrase file after CreateForms, to show the file is
 * read only at that point.
 */
#include "app/canvasview.h"
#include "app/documentcommands.h"
#include "app/formabout.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "dialogs/voicedialog.h"
#include "project/filebytes.h"
#include "project/phraselist.h"
#include "text/gbk.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>

#include <functional>

#include "modaldialogs.h"

#include <gtest/gtest.h>

namespace talvex {
namespace {

using talvex::testing::ModalSeenDuring;

class StartupTest : public ::testing::Test {
  protected:
    // CreateForms runs before show, so each test starts from a visible window whose dialogs
    // already exist.
    void SetUp() override
    {
        CreateForms(m_form);
        m_form.show();
    }
    TForm1 m_form;
};

TEST_F(StartupTest, EveryDialogExistsOnceAfterTheMainWindow)
{
    // With FindDirectChildrenOnly only dialogs parented on the form itself count; Qt lists
    // children in the order they were added, so front and back check the first and last one
    // created.
    const QList<QDialog*> dialogs = m_form.findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(dialogs.isEmpty());
    EXPECT_EQ(dialogs.front()->objectName(), QStringLiteral("TFormZhiXing"));
    EXPECT_EQ(dialogs.back()->objectName(), QStringLiteral("TFormVOICEX"));
    // This search is recursive, so a count of one rules out a second About dialog nested anywhere
    // under the form.
    EXPECT_EQ(m_form.findChildren<TFormAbout*>().size(), 1);
    // The start-up state is untouched by the dialogs.
    EXPECT_EQ(m_form.Flows().Count(), 3);
    EXPECT_EQ(m_form.windowTitle(), ApplicationTitle());
}

TEST_F(StartupTest, AboutShowsTheDialogMadeAtStartup)
{
    // The click on speed button 8 must raise the modal named TFormAbout; the count of one
    // afterwards shows it reused the start-up dialog instead of building another.
    EXPECT_EQ(ModalSeenDuring([&] { QTest::mouseClick(m_form.SpeedButton(8), Qt::LeftButton); }),
              QStringLiteral("TFormAbout"));
    EXPECT_EQ(m_form.findChildren<TFormAbout*>().size(), 1);
}

TEST_F(StartupTest, DoubleClickOnABlockOpensItsDialog)
{
    // The inserted block becomes the single selection, which the next assertion relies on to find
    // its panel.
    m_form.CurrentDocument().InsertBlock(5);
    const FcObject* panel = m_form.Chart().SingleSelection();
    ASSERT_NE(panel, nullptr);
    // The node text is recorded before the double-click, so the test can show that answering the
    // dialog left the block's data unchanged.
    const std::string node = m_form.Flows().BlockShownBy(panel)->data.nodeText;
    TdxFlowChart* view = m_form.dxFlowChart1();
    // The point lies 20 by 10 inside the panel's top-left corner, in chart coordinates, and
    // ToViewport maps it to the widget that receives the mouse event.
    const QPoint at = view->ToViewport(panel->Left() + 20, panel->Top() + 10);
    EXPECT_EQ(ModalSeenDuring([&] { QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at); }),
              QStringLiteral("TFormYanShi"));
    EXPECT_EQ(m_form.Flows().BlockShownBy(panel)->data.nodeText, node);
    EXPECT_EQ(m_form.Flows().Count(), 5);
}

// The list beside the executable is read once: a later change of the file
// reaches neither the voice dialog nor the captions Open gives.
TEST(StartupPhrasesTest, VoicePhrasesAreReadOnceForTheDialogAndForOpen)
{
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kPhraseListFileName));
    // A file already there would be read by the form and then deleted by the guard below, so the
    // test refuses to run over one.
    ASSERT_FALSE(QFileInfo::exists(path));
    // The guard's destructor removes the file on every exit from the test, including the early
    // return of a failed ASSERT.
    struct RemoveAfterwards {
        QString path;
        ~RemoveAfterwards() { QFile::remove(path); }
    } removeAfterwards{path};
    // Two GBK-encoded lines with CRLF endings are the contents the form must see.
    ASSERT_TRUE(WriteWholeFile(path, Gbk(u8"甲\r\n乙\r\n")));
    TForm1 form;
    CreateForms(form);
    // The file is rewritten to a single line after CreateForms; a later read would now give one
    // phrase instead of two.
    ASSERT_TRUE(WriteWholeFile(path, Gbk(u8"丙\r\n")));

    const std::vector<std::string> startUp = {Gbk(u8"甲"), Gbk(u8"乙")};
    // VoicePhrases is tested as set before it is called, and it yields GBK byte strings, hence the
    // Gbk() expectations.
    ASSERT_TRUE(form.Documents().VoicePhrases);
    EXPECT_EQ(form.Documents().VoicePhrases(), startUp);
    auto* voice = form.findChild<TFormVOICEX*>();
    ASSERT_NE(voice, nullptr);
    // The combo box shows decoded text, so its second item is compared as a UTF-8 QString; a count
    // of 2 proves it was filled from the first contents.
    ASSERT_EQ(voice->ComboBox1()->count(), 2);
    EXPECT_EQ(voice->ComboBox1()->itemText(1), QString::fromUtf8(u8"乙"));
}

} // namespace
} // namespace talvex
