/*
 * Runs the main window's file commands against a Document, the code view and a DocumentUi. Each
 * command that replaces the flowchart or the code view asks first, through
 * ConfirmDiscardProgramText and AskToSaveChanges, and stops on a refusal before anything changes.
 * m_keptText holds the view's text after each generate, save or load, so that ProgramTextAtRisk
 * can tell hand edits from it. Saving goes through SaveProjectTo, which reports a failure through
 * the UI and returns an outcome; AskToSaveChanges uses that outcome to decide whether a close may
 * go on.
 */
#include "app/documentcommands.h"

#include "app/documentui.h"
#include "codegen/generator.h"
#include "codegen/programtext.h"
#include "diagram/flowlist.h"
#include "project/document.h"
#include "project/filebytes.h"
#include "project/loader.h"
#include "text/gbk.h"

#include <QFileInfo>
#include <QPlainTextEdit>

#include <utility>

namespace talvex {

namespace {

// When the flowchart's Count() is exactly this value, AskToSaveChanges asks nothing and lets the
// caller go on.
constexpr int kEmptyFlowchartItems = 3;

// Keeps the code view from redrawing until the whole text is in place.
class UpdateBracket {
  public:
    // Painting is turned off in the constructor and back on in the destructor, so leaving the
    // scope by any path turns it on again.
    explicit UpdateBracket(QWidget& widget) : m_widget(widget) { m_widget.setUpdatesEnabled(false); }
    ~UpdateBracket() { m_widget.setUpdatesEnabled(true); }
    UpdateBracket(const UpdateBracket&) = delete;
    UpdateBracket& operator=(const UpdateBracket&) = delete;

  private:
    QWidget& m_widget;
};

} // namespace

bool HasProjectExtension(const QString& fileName)
{
    // Scans backwards, and the first dot decides. A separator or drive colon met before any dot
    // means the last part of the name has no extension. Example: for "a.lcc/b" the scan hits '/'
    // and returns false; for "x.LCC" it compares ".LCC" without case and returns true.
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName.at(i);
        if (c == QLatin1Char('.'))
            return fileName.mid(i).compare(QLatin1String(".lcc"), Qt::CaseInsensitive) == 0;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return false;
    }
    return false;
}

std::string NotAProjectMessage(const QString& fileName)
{
    // Each piece is converted to GBK on its own and the byte strings are joined.
    return Gbk(u8"无法打开\"") + ToGbk(fileName) + Gbk(u8"\": 不是流程图C文件(*.lcc)。");
}

std::string UntitledSavePrompt()
{
    return Gbk(u8"流程图文件的内容已经被更改,\r\n是否保存更改?");
}

std::string TitledSavePrompt(const QString& fileName)
{
    return Gbk(u8"流程图文件") + ToGbk(fileName) + Gbk(u8"的内容已经被更改,\r\n是否保存更改?");
}

std::string DiscardProgramTextPrompt()
{
    return Gbk(u8"代码窗口中的程序是手工输入或修改的，还没有保存为程序文件。\r\n要丢弃这个程序吗?");
}

DocumentCommands::DocumentCommands(Document& document, QPlainTextEdit& codeView, DocumentUi& ui)
    : m_document(document), m_flowchart(std::as_const(document).Flows()), m_codeView(codeView), m_ui(ui)
{
}

bool DocumentCommands::AskToSaveChanges()
{
    return AskToSaveChanges(false);
}

bool DocumentCommands::CanClose()
{
    // The program-text question comes first, and refusing it skips the save question.
    return ConfirmDiscardProgramText() && AskToSaveChanges(true);
}

void DocumentCommands::KeepProgramText()
{
    m_keptText = m_codeView.toPlainText();
}

bool DocumentCommands::ProgramTextAtRisk() const
{
    const QString text = m_codeView.toPlainText();
    // Example: with "a" kept, a view now holding " \n" is blank after trimming, so nothing is at
    // risk.
    return text != m_keptText && !text.trimmed().isEmpty();
}

bool DocumentCommands::ConfirmDiscardProgramText()
{
    return !ProgramTextAtRisk() || m_ui.AskDiscardProgramText(DiscardProgramTextPrompt());
}

bool DocumentCommands::AskToSaveChanges(bool closing)
{
    Result<bool> modified = m_document.IsDocumentModified();
    if (!modified) {
        // A window that cannot be closed traps the user's work for good, so
        // closing asks anyway and "No" always closes.
        if (!closing) {
            m_ui.ShowMessage(modified.Message());
            return false;
        }
        modified = true;
    }
    // The flag is refreshed from the document before ModifiedFlag() is read below.
    m_document.SetModifiedFlag(*modified ? 1 : 0);
    if (m_flowchart.Count() == kEmptyFlowchartItems)
        return true;

    const QString& fileName = m_document.CurrentFileName();
    std::string prompt;
    // An untitled document is always asked about; a titled one only when its flag is set.
    if (fileName.isEmpty())
        prompt = UntitledSavePrompt();
    else if (m_document.ModifiedFlag())
        prompt = TitledSavePrompt(fileName);
    else
        return true;

    switch (m_ui.AskSaveChanges(prompt)) {
    case DocumentUi::Answer::Yes: {
        const SaveOutcome outcome = Save();
        if (outcome == SaveOutcome::Failed)
            return false;
        // Outside a close, a save that wrote nothing (cancelled dialog or wrong extension) still
        // lets New or Open go on; a close goes on only if the file was written.
        return outcome == SaveOutcome::Written || !closing;
    }
    case DocumentUi::Answer::No:
        return true;
    case DocumentUi::Answer::Cancel:
        break;
    }
    return false;
}

void DocumentCommands::New()
{
    if (!ConfirmDiscardProgramText() || !AskToSaveChanges())
        return;
    // The code view is cleared before KeepProgramText, so the kept text is the empty view.
    m_document.NewFlowchart();
    m_document.SetCurrentFileName(QString());
    m_document.SetModifiedFlag(0);
    m_codeView.clear();
    KeepProgramText();
    // An empty flowchart always describes itself.
    (void)m_document.TakeSnapshot();
}

void DocumentCommands::Open()
{
    if (!ConfirmDiscardProgramText() || !AskToSaveChanges())
        return;
    const QString fileName = m_ui.ChooseProjectToOpen();
    if (fileName.isEmpty())
        return;
    OpenProjectFile(fileName);
}

DocumentCommands::OpenOutcome DocumentCommands::OpenProjectFile(const QString& fileName)
{
    if (!HasProjectExtension(fileName))
        return OpenOutcome::NotAProject;
    // Both early returns leave the document untouched and show nothing; OpenNamedFile adds the
    // messages.
    if (!QFileInfo(fileName).isFile())
        return OpenOutcome::Missing;

    // The file is read and parsed before anything is discarded, so a file that
    // cannot be loaded leaves the current document exactly as it was.
    Result<OpenedProject> opened =
        ReadProjectToOpen(fileName, VoicePhrases ? VoicePhrases() : std::vector<std::string>());
    if (!opened) {
        m_ui.ShowMessage(opened.Message());
        return OpenOutcome::Failed;
    }
    // The loaded blocks replace the flowchart first; the file name and the cleared flag follow, so
    // the document ends titled and unmodified.
    m_document.LoadFlowchart(std::move(opened->blocks));
    m_codeView.clear();
    KeepProgramText();
    m_document.SetCurrentFileName(fileName);
    m_document.SetModifiedFlag(0);
    // What was just read is what is saved: no block needs parsing again.
    m_document.SetSnapshot(std::move(opened->saved));
    return OpenOutcome::Opened;
}

void DocumentCommands::OpenNamedFile(const QString& fileName)
{
    if (!ConfirmDiscardProgramText() || !AskToSaveChanges())
        return;
    switch (OpenProjectFile(fileName)) {
    case OpenOutcome::NotAProject:
        m_ui.ShowMessage(NotAProjectMessage(fileName));
        break;
    case OpenOutcome::Missing: {
        // The reader's own words for a file that is not there.
        const Result<std::string> bytes = ReadWholeFile(fileName);
        // If the file reads after all, the extension message is shown instead.
        m_ui.ShowMessage(bytes ? NotAProjectMessage(fileName) : bytes.Message());
        break;
    }
    case OpenOutcome::Opened:
    case OpenOutcome::Failed:
        break;
    }
}

DocumentCommands::SaveOutcome DocumentCommands::Save()
{
    if (!m_document.CurrentFileName().isEmpty())
        return SaveProjectTo(m_document.CurrentFileName());
    const QString fileName = m_ui.ChooseProjectToSave();
    // A chosen name without the project extension writes nothing, just as a cancelled dialog does.
    if (fileName.isEmpty() || !HasProjectExtension(fileName))
        return SaveOutcome::NothingWritten;
    return SaveProjectTo(fileName);
}

DocumentCommands::SaveOutcome DocumentCommands::SaveAs()
{
    const QString fileName = m_ui.ChooseProjectToSave();
    if (fileName.isEmpty() || !HasProjectExtension(fileName))
        return SaveOutcome::NothingWritten;
    return SaveProjectTo(fileName);
}

DocumentCommands::SaveOutcome DocumentCommands::SaveProjectTo(const QString& fileName)
{
    if (Status status = m_document.SaveProjectFile(fileName); !status) {
        m_ui.ShowMessage(status.Message());
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Written;
}

void DocumentCommands::GenerateProgramText()
{
    if (!ConfirmDiscardProgramText())
        return;
    std::vector<std::string> program;
    // The generated lines go into the view even when generation fails; the status message is shown
    // only after the view is updated.
    const Status status = GenerateProgram(m_flowchart, program);
    {
        // The bracket's scope closes before KeepProgramText, so updates are back on when the text
        // is read.
        UpdateBracket bracket(m_codeView);
        m_codeView.setPlainText(GeneratedTextToView(JoinProgramLines(program)));
    }
    KeepProgramText();
    // Read back from the view, so GeneratedText matches what the view holds after
    // GeneratedTextToView.
    m_generatedText = m_codeView.toPlainText();
    if (!status)
        m_ui.ShowMessage(status.Message());
}

void DocumentCommands::SaveProgramText()
{
    const QString fileName = m_ui.ChooseTextToSave();
    if (fileName.isEmpty())
        return;
    // Only a successful write makes the view's text the kept one; after a failed write the text
    // stays at risk.
    if (const Status status = WriteWholeFile(fileName, ViewTextToFileBytes(m_codeView.toPlainText())); !status) {
        m_ui.ShowMessage(status.Message());
        return;
    }
    KeepProgramText();
}

void DocumentCommands::LoadProgramText()
{
    // Loading replaces the code view just as generating does.
    if (!ConfirmDiscardProgramText())
        return;
    const QString fileName = m_ui.ChooseTextToLoad();
    // A name that does not denote a regular file ends the command without a message.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    const Result<std::string> bytes = ReadWholeFile(fileName);
    if (!bytes) {
        m_ui.ShowMessage(bytes.Message());
        return;
    }
    m_codeView.setPlainText(ProgramTextToView(*bytes));
    // The file holds it, so nothing is lost when it goes.
    KeepProgramText();
}

} // namespace talvex
