/*
 * Tests for DocumentCommands, run against a real Document, a QPlainTextEdit as the code view and a
 * ScriptedUi that answers every question and file dialog from queues filled before each command.
 * The fixture builds all three, so every test sees the commands' effects on the flowchart, the
 * file name, the snapshot and the view at once. The checks cover when a save or discard question
 * is asked, what Yes, No and Cancel lead to, and how the file and dialog checks refuse names. They
 * also check that failed reads and writes leave name, snapshot and view as they were, and that
 * generated text reaches disk byte for byte.
 */
#include "app/documentcommands.h"

#include "app/documentui.h"
#include "blockfill.h"
#include "catalog/catalog.h"
#include "codegen/generator.h"
#include "codegen/programtext.h"
#include "diagram/canvas.h"
#include "diagram/flowlist.h"
#include "nodetext.h"
#include "project/document.h"
#include "project/filebytes.h"
#include "text/gbk.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <random>

namespace talvex {
namespace {

using testing::CrLfLines;
using testing::NodeText;

// Answers and file names given in advance, in the order the commands ask.
class ScriptedUi : public DocumentUi {
  public:
    Answer AskSaveChanges(const std::string& text) override
    {
        // The prompt is recorded before the queue is checked, so a test can compare the exact text
        // even when the question was not expected.
        prompts.push_back(text);
        if (answers.empty()) {
            // An empty queue means the command asked more than the test planned; Cancel is
            // returned so the command goes no further than the tests' Cancel cases do.
            ADD_FAILURE() << "unexpected question";
            return Answer::Cancel;
        }
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool AskDiscardProgramText(const std::string& text) override
    {
        // Same scheme as AskSaveChanges, but for the question about replacing text in the code
        // view; an unplanned question answers false, which the tests show keeps the view.
        discardPrompts.push_back(text);
        if (discardAnswers.empty()) {
            ADD_FAILURE() << "unexpected question about the code view";
            return false;
        }
        const bool answer = discardAnswers.front();
        discardAnswers.pop_front();
        return answer;
    }
    // Both program-text dialogs share textDialogs, so a load and a save of text are counted
    // together.
    QString ChooseProjectToOpen() override { return Next(openNames, openDialogs); }
    QString ChooseProjectToSave() override { return Next(saveNames, saveDialogs); }
    QString ChooseTextToLoad() override { return Next(textLoadNames, textDialogs); }
    QString ChooseTextToSave() override { return Next(textSaveNames, textDialogs); }
    // Messages are collected, not shown, so a test can assert there were none or compare one
    // exactly.
    void ShowMessage(const std::string& text) override { messages.push_back(text); }

    std::deque<Answer> answers;
    std::deque<bool> discardAnswers;
    std::vector<std::string> discardPrompts;
    // An empty QString, whether queued or returned from an empty queue, is how a cancelled dialog
    // is given to the commands.
    std::deque<QString> openNames, saveNames, textLoadNames, textSaveNames; // "" cancels
    std::vector<std::string> prompts, messages;
    int openDialogs = 0, saveDialogs = 0, textDialogs = 0;

  private:
    static QString Next(std::deque<QString>& names, int& count)
    {
        // The count goes up even when no name is queued, so a test can tell a dialog that was
        // cancelled from one never shown: saveDialogs is 1 in the Yes-then-cancel test with
        // saveNames empty.
        ++count;
        if (names.empty())
            return QString();
        QString name = names.front();
        names.pop_front();
        return name;
    }
};

class DocumentCommandsTest : public ::testing::Test {
  protected:
    DocumentCommandsTest()
    {
        // Each test starts on a new flowchart, which Count() reports as 3 objects while Blocks()
        // is 0.
        m_document.NewFlowchart();
        // Every path sent on a file name change is kept, so a test can prove that a command left
        // the caption alone by comparing the count before and after.
        QObject::connect(&m_document, &Document::fileNameChanged,
                         [this](const QString& path) { m_captions.push_back(path); });
    }

    // The column loaded again with a block of item after the others.
    BlockId Add(int item, const testing::Params& params)
    {
        // Returns the id of the appended block so a test can later change or delete exactly that
        // block.
        return testing::LoadWithBlockAppended(m_document, testing::PaletteBlock(item, NodeText(item, params)));
    }

    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    std::string Bytes(const QString& path) const
    {
        // A failed read is a non-fatal failure and yields an empty string, so the caller's
        // comparison also fails instead of reading a missing value.
        Result<std::string> bytes = ReadWholeFile(path);
        EXPECT_TRUE(bytes) << bytes.Message();
        return bytes ? *bytes : std::string();
    }

    // Counts only block objects, unlike Count(), which also counts the objects a new flowchart
    // starts with.
    int Blocks() const { return static_cast<int>(m_flowchart.BlockObjects().size()); }

    // Saves the current flowchart under name through Save As.
    void SaveAs(const char* name)
    {
        // Exactly one name is queued, so a second save dialog in the same command would be read as
        // cancelled.
        m_ui.saveNames = {Path(name)};
        ASSERT_EQ(m_docs.SaveAs(), DocumentCommands::SaveOutcome::Written);
    }

    // The directory and every file written into it are removed when the fixture goes, so each test
    // starts with an empty folder.
    QTemporaryDir m_dir;
    Document m_document;
    // A reference into the document, so it always shows the flowchart after the latest load,
    // change or New.
    const FlowList& m_flowchart = m_document.Flows();
    QPlainTextEdit m_memo;
    ScriptedUi m_ui;
    // Declared after m_document, m_memo and m_ui, which it takes by reference; members are built
    // in declaration order, so moving this line above them would hand it unbuilt objects.
    DocumentCommands m_docs{m_document, m_memo, m_ui};
    std::vector<QString> m_captions;
};

TEST(SavePromptTest, Texts)
{
    // Prompts are GBK bytes with a CRLF inside; the titled form puts the full path between the two
    // fixed parts.
    EXPECT_EQ(UntitledSavePrompt(), Gbk(u8"流程图文件的内容已经被更改,\r\n是否保存更改?"));
    EXPECT_EQ(TitledSavePrompt(QStringLiteral("/home/pupil/robot1.lcc")),
              Gbk(u8"流程图文件/home/pupil/robot1.lcc的内容已经被更改,\r\n是否保存更改?"));
}

TEST(ProjectExtensionTest, LastDotDecides)
{
    const struct {
        const char* name;
        bool passes;
    } cases[] = {
        {"a.lcc", true},     {"/x/A.LCC", true}, {"a.Lcc", true},      {".lcc", true},    {"dir\\a.lcc", true},
        {"a.txt", false},    {"a", false},       {"a.lcc.txt", false}, {"a.lccx", false}, {"d.lcc/a", false},
        {"d.lcc\\a", false}, {"c.lcc:a", false}, {"a.lcc ", false},    {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasProjectExtension(QString::fromLatin1(c.name)), c.passes) << c.name;
}

TEST_F(DocumentCommandsTest, NothingIsAskedAtStartOrAfterNew)
{
    // An untouched chart gives nothing to save; Open's dialog is shown once and cancelled, since
    // no name is queued.
    m_docs.New();
    m_docs.New();
    m_docs.Open();
    EXPECT_TRUE(m_ui.prompts.empty());
    EXPECT_EQ(m_ui.openDialogs, 1);
    EXPECT_TRUE(m_captions.empty()); // the file name never changed
}

TEST_F(DocumentCommandsTest, UntitledWithOneBlockIsAlwaysAskedAbout)
{
    // One block on an untitled chart counts as a change. The memo holds text, so the discard
    // question is answered first and the save question second; with No, New leaves a new chart, an
    // empty view, no name and ModifiedFlag 0.
    Add(5, {{"wait", "0"}});
    m_memo.setPlainText(QStringLiteral("old text"));
    m_ui.discardAnswers = {true};
    m_ui.answers = {DocumentUi::Answer::No};
    m_docs.New();
    EXPECT_EQ(m_ui.prompts, std::vector<std::string>{UntitledSavePrompt()});
    EXPECT_EQ(m_flowchart.Count(), 3);
    EXPECT_TRUE(m_memo.toPlainText().isEmpty());
    EXPECT_TRUE(m_document.CurrentFileName().isEmpty());
    EXPECT_EQ(m_document.ModifiedFlag(), 0);
}

TEST_F(DocumentCommandsTest, NothingIsAskedOnceTheLastBlockIsRemoved)
{
    const BlockId block = Add(5, {{"wait", "0"}});
    // With the only block deleted the untitled chart equals a new one again, so New asks nothing.
    m_document.DeleteBlock(block);
    m_docs.New();
    EXPECT_TRUE(m_ui.prompts.empty());
}

TEST_F(DocumentCommandsTest, TitledDocumentIsAskedAboutOnlyWhenChanged)
{
    // For a titled file, change is judged against the snapshot of the last save: wait 10 becomes
    // 11 and New asks, Cancel keeps everything with ModifiedFlag 1; setting 10 back makes it equal
    // to the snapshot, so the cancelled Open and the later New ask nothing more.
    const BlockId block = Add(5, {{"wait", "10"}});
    SaveAs("robot1.lcc");
    EXPECT_EQ(m_document.CurrentFileName(), Path("robot1.lcc"));

    m_document.ChangeBlock(block, NodeText(5, {{"wait", "11"}}), std::nullopt);
    m_ui.answers = {DocumentUi::Answer::Cancel};
    m_docs.New();
    EXPECT_EQ(m_ui.prompts, std::vector<std::string>{TitledSavePrompt(Path("robot1.lcc"))});
    EXPECT_EQ(m_document.ModifiedFlag(), 1);
    EXPECT_EQ(Blocks(), 1);

    m_document.ChangeBlock(block, NodeText(5, {{"wait", "10"}}), std::nullopt);
    m_docs.Open();
    EXPECT_EQ(m_ui.prompts.size(), 1u);
    EXPECT_EQ(m_document.ModifiedFlag(), 0);
    m_docs.New();
    EXPECT_EQ(m_ui.prompts.size(), 1u);
    EXPECT_EQ(Blocks(), 0);
}

TEST_F(DocumentCommandsTest, YesThenCancelledSaveDialogDiscardsTheChanges)
{
    // Yes followed by a cancelled save dialog still lets New go on and drop the block, without any
    // message.
    Add(1, {{"mode", "0"}, {"wait", "0"}});
    m_ui.answers = {DocumentUi::Answer::Yes};
    m_docs.New();
    EXPECT_EQ(m_ui.saveDialogs, 1);
    EXPECT_EQ(Blocks(), 0);
    EXPECT_TRUE(m_ui.messages.empty());
}

TEST_F(DocumentCommandsTest, YesSavesBeforeNewDiscards)
{
    Add(1, {{"mode", "2"}, {"wait", "5"}});
    // The expected document is built before New, from the flowchart as it is while being saved.
    XmlElement expected;
    ASSERT_TRUE(BuildProjectDocument(m_flowchart, expected));
    m_ui.answers = {DocumentUi::Answer::Yes};
    m_ui.saveNames = {Path("kept.lcc")};
    m_docs.New();
    EXPECT_EQ(Bytes(Path("kept.lcc")), SerialiseProject(expected));
    EXPECT_EQ(Blocks(), 0);
    EXPECT_TRUE(m_document.CurrentFileName().isEmpty());
}

TEST_F(DocumentCommandsTest, FailedSaveAfterYesKeepsEverything)
{
    Add(1, {{"mode", "2"}, {"wait", "5"}});
    // The folder does not exist, so the save after Yes fails with one message and Open stops
    // before its own dialog: openDialogs stays 0, the block stays and no name is set.
    const QString unwritable = Path("missing/folder/x.lcc");
    m_ui.answers = {DocumentUi::Answer::Yes};
    m_ui.saveNames = {unwritable};
    m_ui.openNames = {Path("never.lcc")};
    m_docs.Open();
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_NE(m_ui.messages[0].find("Cannot create file \"" + ToGbk(unwritable) + "\". "), std::string::npos);
    EXPECT_EQ(m_ui.openDialogs, 0);
    EXPECT_EQ(Blocks(), 1);
    EXPECT_TRUE(m_document.CurrentFileName().isEmpty());
}

TEST_F(DocumentCommandsTest, UnreadableBlockStopsNewBeforeAsking)
{
    const BlockId block = Add(5, {{"wait", "1"}});
    // The node text lacks its closing tag; New reports ParseCtrlNode's message and stops before
    // the save question, since the document cannot be built.
    m_document.ChangeBlock(block, "<CtrlNode type=\"5\"><wait>1</wait>", std::nullopt);
    m_docs.New();
    EXPECT_TRUE(m_ui.prompts.empty());
    EXPECT_EQ(m_ui.messages,
              std::vector<std::string>{ParseCtrlNode(m_flowchart.FindBlock(block)->data.nodeText).Message()});
    EXPECT_EQ(Blocks(), 1);
}

TEST_F(DocumentCommandsTest, ClosingAsksLikeNew)
{
    using A = DocumentUi::Answer;
    const struct {
        A answer;
        // Yes closes only when the save writes a file: a cancelled dialog, a missing folder (one
        // message) or a .txt name (refused without a message) all keep the window open; No closes
        // unsaved and Cancel stays.
        const char* saveName; // "" cancels the dialog; "-" names an unwritable file
        bool closes;
    } cases[] = {
        {A::Yes, "closing.lcc", true},  {A::Yes, "", false}, {A::Yes, "-", false},
        {A::Yes, "closing.txt", false}, {A::No, "", true},   {A::Cancel, "", false},
    };
    Add(5, {{"wait", "1"}});
    for (const auto& c : cases) {
        // Clearing the name after closing.lcc is written keeps every round untitled, so each one
        // is asked with the untitled prompt.
        m_document.SetCurrentFileName(QString());
        m_ui.prompts.clear();
        m_ui.messages.clear();
        m_ui.answers = {c.answer};
        const std::string name = c.saveName;
        m_ui.saveNames = {name == "-" ? Path("missing/x.lcc") : name.empty() ? QString() : Path(c.saveName)};
        EXPECT_EQ(m_docs.CanClose(), c.closes) << int(c.answer) << " " << name;
        EXPECT_EQ(m_ui.prompts, std::vector<std::string>{UntitledSavePrompt()});
        EXPECT_EQ(m_ui.messages.size(), name == "-" ? 1u : 0u);
        EXPECT_EQ(Blocks(), 1);
    }
    // Of all the cases only the .lcc name produced a file; the .txt name was refused before
    // writing.
    EXPECT_TRUE(QFileInfo::exists(Path("closing.lcc")));
    EXPECT_FALSE(QFileInfo::exists(Path("closing.txt")));

    // Titled and unchanged: closes without a question.
    m_ui.prompts.clear();
    // Saving takes a new snapshot, so with nothing changed since, CanClose passes without a
    // question.
    SaveAs("closing.lcc");
    EXPECT_TRUE(m_docs.CanClose());
    EXPECT_TRUE(m_ui.prompts.empty());
}

TEST_F(DocumentCommandsTest, OpenLoadsTheFileAndTakesASnapshot)
{
    // Two records: a type 32 node with index 1 and a type 5 wait node.
    ASSERT_TRUE(WriteWholeFile(Path("voice.lcc"),
                               "<TALVEX><record><CtrlNode type=\"32\"><index>1</index></CtrlNode></record>"
                               "<record><CtrlNode type=\"5\"><wait>3</wait></CtrlNode></record></TALVEX>"));
    // Index 1 picks "one" from this list, which becomes part of the first block's text.
    m_docs.VoicePhrases = [] { return std::vector<std::string>{"zero", "one"}; };
    m_memo.setPlainText(QStringLiteral("qzrobot"));
    m_ui.discardAnswers = {true};
    m_ui.openNames = {Path("voice.lcc")};
    // The view is cleared after the discard answer; the new name reaches the caption, and the
    // loaded state becomes the snapshot, so the later New asks nothing.
    m_docs.Open();
    EXPECT_TRUE(m_ui.messages.empty());
    ASSERT_EQ(Blocks(), 2);
    EXPECT_EQ(m_flowchart.BlockObjects()[0]->Text(), Gbk(u8"语音: ") + "one");
    EXPECT_TRUE(m_memo.toPlainText().isEmpty());
    EXPECT_EQ(m_document.CurrentFileName(), Path("voice.lcc"));
    EXPECT_EQ(m_captions.back(), Path("voice.lcc"));
    EXPECT_FALSE(m_document.IsDocumentModified().Value());
    m_docs.New();
    EXPECT_TRUE(m_ui.prompts.empty());
}

TEST_F(DocumentCommandsTest, OpenOfAnEmptyRootAsksNothingAfterwards)
{
    // A root with no records loads as a new chart of 3 objects, titled and unmodified.
    ASSERT_TRUE(WriteWholeFile(Path("empty.lcc"), "<TALVEX/>"));
    m_ui.openNames = {Path("empty.lcc")};
    m_docs.Open();
    EXPECT_EQ(m_flowchart.Count(), 3);
    EXPECT_EQ(m_document.CurrentFileName(), Path("empty.lcc"));
    EXPECT_FALSE(m_document.IsDocumentModified().Value());
}

TEST_F(DocumentCommandsTest, UnreadableFileChangesNothing)
{
    const BlockId block = Add(5, {{"wait", "4"}});
    SaveAs("current.lcc");
    m_document.ChangeBlock(block, NodeText(5, {{"wait", "9"}}), std::nullopt);
    m_memo.setPlainText(QStringLiteral("kept"));
    const std::string snapshot = SerialiseProject(m_document.Snapshot());
    const size_t captions = m_captions.size();
    // The CtrlNode element is never closed, so reading the XML fails.
    const std::string broken = "<TALVEX><record><CtrlNode type=\"5\"></record></TALVEX>";
    ASSERT_TRUE(WriteWholeFile(Path("broken.lcc"), broken));

    m_ui.discardAnswers = {true};
    m_ui.answers = {DocumentUi::Answer::No};
    m_ui.openNames = {Path("broken.lcc")};
    // Discard and save questions come first and are answered; the failed read then changes
    // nothing: the modified block, the view, the name, the captions and the snapshot all stay.
    m_docs.Open();
    EXPECT_EQ(m_ui.messages, std::vector<std::string>{ReadXmlText(broken).Message()});
    ASSERT_EQ(Blocks(), 1);
    EXPECT_EQ(m_flowchart.BlockShownBy(m_flowchart.BlockObjects()[0])->data.nodeText, NodeText(5, {{"wait", "9"}}));
    EXPECT_EQ(m_memo.toPlainText(), QStringLiteral("kept"));
    EXPECT_EQ(m_document.CurrentFileName(), Path("current.lcc"));
    EXPECT_EQ(m_captions.size(), captions);
    EXPECT_EQ(SerialiseProject(m_document.Snapshot()), snapshot);
}

TEST_F(DocumentCommandsTest, FileThatWouldTrapTheWindowIsRefusedAtOpen)
{
    Add(5, {{"wait", "4"}});
    SaveAs("current.lcc");
    const std::string snapshot = SerialiseProject(m_document.Snapshot());
    // The second record holds a type 23 node whose value has a < in a CDATA section.
    ASSERT_TRUE(WriteWholeFile(Path("trap.lcc"), "<TALVEX><record><CtrlNode type=\"5\"><wait>1</wait></CtrlNode>"
                                                 "</record><record><CtrlNode type=\"23\"><sub><![CDATA[a<b]]>"
                                                 "</sub></CtrlNode></record></TALVEX>"));
    m_ui.openNames = {Path("trap.lcc")};
    m_docs.Open();
    ASSERT_EQ(m_ui.messages.size(), 1u);
    // The message names the second record.
    EXPECT_NE(m_ui.messages[0].find(Gbk(u8"第2条记录")), std::string::npos);
    EXPECT_EQ(m_ui.messages[0].find(Gbk(u8"行")), std::string::npos) << "no position inside a rebuilt text";
    ASSERT_EQ(Blocks(), 1);
    EXPECT_EQ(m_document.CurrentFileName(), Path("current.lcc"));
    EXPECT_EQ(SerialiseProject(m_document.Snapshot()), snapshot);

    // Everything still works afterwards.
    m_ui.messages.clear();
    // After the refusal, generating, saving and closing all work without a message or question, so
    // the open left the document whole.
    m_docs.GenerateProgramText();
    EXPECT_EQ(m_docs.Save(), DocumentCommands::SaveOutcome::Written);
    EXPECT_TRUE(m_docs.CanClose());
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_TRUE(m_ui.prompts.empty());
}

TEST_F(DocumentCommandsTest, ClosingAsksEvenWhenTheDocumentCannotBeBuilt)
{
    using A = DocumentUi::Answer;
    // A titled file whose block text cannot be parsed is still asked about: No closes, Cancel
    // stays, and Yes tries to save, fails with one message and stays.
    const struct {
        A answer;
        bool closes;
        size_t messages; // the failed save's
    } cases[] = {{A::No, true, 0}, {A::Cancel, false, 0}, {A::Yes, false, 1}};
    const BlockId block = Add(5, {{"wait", "1"}});
    SaveAs("titled.lcc");
    m_document.ChangeBlock(block, "<CtrlNode type=\"5\"><wait>1</wait>", std::nullopt);
    for (const auto& c : cases) {
        m_ui.prompts.clear();
        m_ui.messages.clear();
        m_ui.answers = {c.answer};
        EXPECT_EQ(m_docs.CanClose(), c.closes) << int(c.answer);
        EXPECT_EQ(m_ui.prompts, std::vector<std::string>{TitledSavePrompt(Path("titled.lcc"))}) << int(c.answer);
        EXPECT_EQ(m_ui.messages.size(), c.messages) << int(c.answer);
    }
}

TEST_F(DocumentCommandsTest, OpenStopsSilentlyOnWrongNames)
{
    Add(5, {{"wait", "4"}});
    ASSERT_TRUE(WriteWholeFile(Path("text.txt"), "<TALVEX/>"));
    // A cancelled dialog, a .txt name and a missing .lcc file each end Open without a message; No
    // is queued each round because the untitled block is asked about first.
    for (const QString& name : {QString(), Path("text.txt"), Path("missing.lcc")}) {
        m_ui.answers = {DocumentUi::Answer::No};
        m_ui.openNames = {name};
        m_docs.Open();
    }
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_EQ(Blocks(), 1);
    EXPECT_TRUE(m_document.CurrentFileName().isEmpty());
}

TEST_F(DocumentCommandsTest, SaveAsChecksTheExtension)
{
    Add(5, {{"wait", "4"}});
    // A .txt name is refused before writing: NothingWritten, no file and no message; the
    // upper-case .LCC name passes.
    m_ui.saveNames = {Path("a.txt")};
    EXPECT_EQ(m_docs.SaveAs(), DocumentCommands::SaveOutcome::NothingWritten);
    EXPECT_FALSE(QFileInfo::exists(Path("a.txt")));
    EXPECT_TRUE(m_ui.messages.empty());

    m_ui.saveNames = {Path("B.LCC")};
    EXPECT_EQ(m_docs.SaveAs(), DocumentCommands::SaveOutcome::Written);
    EXPECT_TRUE(QFileInfo::exists(Path("B.LCC")));
    EXPECT_EQ(m_document.CurrentFileName(), Path("B.LCC"));
}

TEST_F(DocumentCommandsTest, SaveOfATitledDocumentShowsNoDialog)
{
    const BlockId block = Add(5, {{"wait", "4"}});
    SaveAs("t.lcc");
    m_document.ChangeBlock(block, NodeText(5, {{"wait", "5"}}), std::nullopt);
    // A titled Save writes to its file at once; saveDialogs stays at the 1 from the SaveAs before.
    EXPECT_EQ(m_docs.Save(), DocumentCommands::SaveOutcome::Written);
    EXPECT_EQ(m_ui.saveDialogs, 1);
    EXPECT_NE(Bytes(Path("t.lcc")).find("<wait>5</wait>"), std::string::npos);
}

TEST_F(DocumentCommandsTest, FailedSaveKeepsNameAndSnapshot)
{
    const BlockId block = Add(5, {{"wait", "4"}});
    SaveAs("t.lcc");
    const std::string snapshot = SerialiseProject(m_document.Snapshot());
    m_document.ChangeBlock(block, NodeText(5, {{"wait", "5"}}), std::nullopt);
    // A folder named dir.lcc passes the extension check but cannot be opened for writing, so
    // SaveAs fails with a message and keeps the old name and snapshot.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("dir.lcc")));
    m_ui.saveNames = {Path("dir.lcc")};
    EXPECT_EQ(m_docs.SaveAs(), DocumentCommands::SaveOutcome::Failed);
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_NE(m_ui.messages[0].find("Cannot open file \"" + ToGbk(Path("dir.lcc")) + "\". "), std::string::npos);
    EXPECT_EQ(m_document.CurrentFileName(), Path("t.lcc"));
    EXPECT_EQ(SerialiseProject(m_document.Snapshot()), snapshot);

    // A node text that cannot be parsed makes Save fail before writing: the file still holds wait
    // 4.
    m_document.ChangeBlock(block, "<CtrlNode", std::nullopt);
    m_ui.messages.clear();
    EXPECT_EQ(m_docs.Save(), DocumentCommands::SaveOutcome::Failed);
    EXPECT_EQ(m_ui.messages, std::vector<std::string>{ParseCtrlNode("<CtrlNode").Message()});
    EXPECT_NE(Bytes(Path("t.lcc")).find("<wait>4</wait>"), std::string::npos);
}

TEST_F(DocumentCommandsTest, GenerateFillsTheCodeView)
{
    Add(1, {{"mode", "2"}, {"wait", "20"}});
    // The condition is escaped in the node text and comes out as a<5 in the program.
    Add(28, {{"condition", "a&lt;5"}});
    Add(20, {{"command", "a=a+1"}});
    Add(31, {});
    m_docs.GenerateProgramText();
    EXPECT_EQ(m_memo.toPlainText(), QStringLiteral("qzrobot\nstart\nfd(20);\nif(a<5)\n{\na=a+1;\n}\nend\n"));
    // The view is not left with updates turned off after generating.
    EXPECT_TRUE(m_memo.updatesEnabled());
    EXPECT_TRUE(m_ui.messages.empty());
}

TEST_F(DocumentCommandsTest, GenerateKeepsTheLinesBeforeAnUnreadableBlock)
{
    Add(5, {{"wait", "1"}});
    // The middle block cannot be parsed: generation keeps the lines before it, writes no end line,
    // reports the parse error, and still turns view updates back on.
    m_document.ChangeBlock(Add(5, {{"wait", "2"}}), "<CtrlNode type=\"5\"><wait>", std::nullopt);
    Add(5, {{"wait", "3"}});
    m_docs.GenerateProgramText();
    EXPECT_EQ(m_memo.toPlainText(), QStringLiteral("qzrobot\nstart\nwait(1);\n"));
    EXPECT_EQ(m_ui.messages, std::vector<std::string>{ParseCtrlNode("<CtrlNode type=\"5\"><wait>").Message()});
    EXPECT_TRUE(m_memo.updatesEnabled());
}

TEST_F(DocumentCommandsTest, SaveProgramTextWritesTheViewAsGbkWithCrLf)
{
    // GBK bytes escaped into the command value; the saved file holds them unchanged, with CRLF
    // after every line.
    Add(20, {{"command", EscapeValueText(Gbk(u8"显示"))}});
    m_docs.GenerateProgramText();
    m_ui.textSaveNames = {Path("program")};
    m_docs.SaveProgramText();
    EXPECT_EQ(Bytes(Path("program")), CrLfLines({"qzrobot", "start", Gbk(u8"显示") + ";", "end"}));

    m_memo.setPlainText(QStringLiteral("typed\nby hand"));
    m_ui.textSaveNames = {Path("program")};
    m_docs.SaveProgramText();
    // Typed text is saved with CRLF between lines and no break added after the last.
    EXPECT_EQ(Bytes(Path("program")), "typed\r\nby hand");
    EXPECT_TRUE(m_ui.messages.empty());
}

// Generated text reaches the file through the code view byte for byte: every
// single byte inside a value, and random byte strings.
TEST_F(DocumentCommandsTest, GeneratedTextKeepsEveryByteThroughTheCodeView)
{
    // 255 values, each one byte between a and b, then 60 random strings; each goes through the
    // view to disk and must equal JoinProgramLines of the flowchart's own program.
    std::vector<std::string> values;
    // No NUL: a node text cannot carry it.
    for (int b = 1; b <= 0xFF; ++b)
        values.push_back("a" + std::string(1, static_cast<char>(b)) + "b");
    // A fixed seed makes every run test the same strings.
    std::mt19937 random(936u);
    for (int i = 0; i < 60; ++i) {
        // random() % 40 gives 0 to 39, so lengths run 1 to 40; 1 + random() % 0xFF gives bytes 1
        // to 255.
        std::string bytes(1 + random() % 40, '\0');
        for (char& c : bytes)
            c = static_cast<char>(1 + random() % 0xFF);
        values.push_back(bytes);
    }
    const BlockId block = Add(20, {{"command", ""}});
    for (const std::string& value : values) {
        m_document.ChangeBlock(block, NodeText(20, {{"command", EscapeValueText(value)}}), std::nullopt);
        m_docs.GenerateProgramText();
        m_ui.textSaveNames = {Path("program.txt")};
        m_docs.SaveProgramText();
        std::vector<std::string> program;
        ASSERT_TRUE(GenerateProgram(m_flowchart, program));
        ASSERT_EQ(Bytes(Path("program.txt")), JoinProgramLines(program)) << ::testing::PrintToString(value);
    }
    EXPECT_TRUE(m_ui.messages.empty());
}

TEST_F(DocumentCommandsTest, SaveProgramTextFailureKeepsTheView)
{
    m_memo.setPlainText(QStringLiteral("x"));
    // The folder is missing, so the file cannot be created: one message, and the view keeps its
    // text.
    m_ui.textSaveNames = {Path("missing/p.txt")};
    m_docs.SaveProgramText();
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_NE(m_ui.messages[0].find("Cannot create file \"" + ToGbk(Path("missing/p.txt")) + "\". "),
              std::string::npos);
    EXPECT_EQ(m_memo.toPlainText(), QStringLiteral("x"));
}

TEST_F(DocumentCommandsTest, LoadProgramTextReplacesOnlyTheView)
{
    Add(5, {{"wait", "1"}});
    SaveAs("p.lcc");
    const size_t captions = m_captions.size();
    // CRLF, a lone CR and a lone LF each become one line break in the view, and the GBK bytes are
    // decoded.
    ASSERT_TRUE(WriteWholeFile(Path("p.txt"), "a\r\nb\rc\nd" + Gbk(u8"中")));
    m_ui.textLoadNames = {Path("p.txt")};
    m_docs.LoadProgramText();
    EXPECT_EQ(m_memo.toPlainText(), QString::fromUtf8(u8"a\nb\nc\nd中"));
    // Loading text touches neither flowchart, file name nor caption.
    EXPECT_EQ(Blocks(), 1);
    EXPECT_EQ(m_document.CurrentFileName(), Path("p.lcc"));
    EXPECT_EQ(m_captions.size(), captions);

    // A file that does not exist leaves the view as it was and shows no message.
    m_ui.textLoadNames = {Path("absent.txt")};
    m_docs.LoadProgramText();
    EXPECT_EQ(m_memo.toPlainText(), QString::fromUtf8(u8"a\nb\nc\nd中"));
    EXPECT_TRUE(m_ui.messages.empty());

    m_docs.GenerateProgramText();
    // Loaded text goes without a question, so Generate replaces it at once.
    EXPECT_EQ(m_memo.toPlainText(), QStringLiteral("qzrobot\nstart\nwait(1);\nend\n"));
}

// A program that lives only in the code view (typed, or changed after it
// was generated, saved or loaded) is not replaced or closed without a
// question; "No" keeps the view, the flowchart and the file name as they were.
TEST_F(DocumentCommandsTest, HandMadeProgramTextIsNotReplacedWithoutAQuestion)
{
    // Each command runs twice on a titled file with typed text: discard answered false, then true.
    struct Command {
        const char* name;
        std::function<bool(DocumentCommands&)> run; // false: the window stays
        bool replacesText;
    };
    const Command commands[] = {
        {"New", [](DocumentCommands& d) { return d.New(), true; }, true},
        {"Open", [](DocumentCommands& d) { return d.Open(), true; }, true},
        {"Generate", [](DocumentCommands& d) { return d.GenerateProgramText(), true; }, true},
        {"Close", [](DocumentCommands& d) { return d.CanClose(); }, false},
        {"Load program", [](DocumentCommands& d) { return d.LoadProgramText(), true; }, true},
    };
    ASSERT_TRUE(WriteWholeFile(Path("other.lcc"), "<TALVEX/>"));
    ASSERT_TRUE(WriteWholeFile(Path("other.txt"), "qzrobot\r\nstart\r\nend\r\n"));
    const QString typed = QStringLiteral("qzrobot\nstart\nfd(5);\nend");
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        Add(5, {{"wait", "1"}});
        SaveAs("p.lcc");
        m_memo.setPlainText(typed);
        // A fresh ScriptedUi drops queues and counts from the previous round and from SaveAs.
        m_ui = ScriptedUi();
        m_ui.discardAnswers = {false};
        m_ui.openNames = {Path("other.lcc")};
        m_ui.textLoadNames = {Path("other.txt")};
        // Answered false, the lambdas for New, Open, Generate and Load still return true; only
        // Close reports false, so the value equals replacesText.
        EXPECT_EQ(command.run(m_docs), command.replacesText);
        EXPECT_EQ(m_ui.discardPrompts, std::vector<std::string>{DiscardProgramTextPrompt()});
        EXPECT_EQ(m_memo.toPlainText(), typed);
        EXPECT_EQ(Blocks(), 1);
        EXPECT_EQ(m_document.CurrentFileName(), Path("p.lcc"));
        // No file dialog is counted, so the discard question comes before any dialog.
        EXPECT_EQ(m_ui.openDialogs + m_ui.textDialogs, 0);

        m_ui.discardAnswers = {true};
        m_ui.openNames = {Path("other.lcc")};
        m_ui.textLoadNames = {Path("other.txt")};
        EXPECT_TRUE(command.run(m_docs));
        EXPECT_EQ(m_ui.discardPrompts.size(), 2u);
        // With true, every command but Close replaces the typed text.
        EXPECT_EQ(m_memo.toPlainText() != typed, command.replacesText);
        m_memo.clear();
        // The view is emptied and New run so the next command starts from a new chart.
        m_docs.New();
    }
}

TEST_F(DocumentCommandsTest, ProgramTextThatIsGeneratedSavedLoadedOrBlankGoesWithoutAQuestion)
{
    Add(5, {{"wait", "1"}});
    SaveAs("p.lcc");
    ASSERT_TRUE(WriteWholeFile(Path("p.txt"), "qzrobot\r\nstart\r\nled(1);\r\nend"));
    // Four ways of filling the view that leave nothing at risk: generated, loaded, typed then
    // saved, and whitespace only.
    const struct {
        const char* name;
        std::function<void()> fill;
    } cases[] = {
        {"generated", [&] { m_docs.GenerateProgramText(); }},
        {"loaded",
         [&] {
             m_ui.textLoadNames = {Path("p.txt")};
             m_docs.LoadProgramText();
         }},
        {"typed and saved",
         [&] {
             m_memo.setPlainText(QStringLiteral("wait(3);"));
             m_ui.textSaveNames = {Path("typed.txt")};
             m_docs.SaveProgramText();
         }},
        {"blank", [&] { m_memo.setPlainText(QStringLiteral(" \n\t\n")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.fill();
        ASSERT_FALSE(m_docs.ProgramTextAtRisk());
        m_docs.GenerateProgramText();
        EXPECT_EQ(m_memo.toPlainText(), QStringLiteral("qzrobot\nstart\nwait(1);\nend\n"));
        // Filling again before CanClose checks that closing, too, needs no question.
        c.fill();
        EXPECT_TRUE(m_docs.CanClose());
        // One keystroke after any of them makes it the user's own again.
        m_memo.appendPlainText(QStringLiteral("x"));
        EXPECT_TRUE(m_docs.ProgramTextAtRisk());
        m_memo.clear();
    }
    EXPECT_TRUE(m_ui.discardPrompts.empty());
    EXPECT_TRUE(m_ui.messages.empty());
}

} // namespace
} // namespace talvex
