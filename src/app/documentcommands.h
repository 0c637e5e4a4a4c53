#pragma once

#include "project/projectfile.h"
#include "text/status.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace talvex {

class Document;
class DocumentUi;

// True when the name's extension (from its last dot, provided no directory
// separator or drive colon follows it) is ".lcc" in any letter case.
bool HasProjectExtension(const QString& fileName);

// The message for a named file that lacks the project extension (GBK).
std::string NotAProjectMessage(const QString& fileName);

// The unsaved-changes questions (GBK).
std::string UntitledSavePrompt();
std::string TitledSavePrompt(const QString& fileName);
// The question before a program typed or changed in the code view is replaced (GBK).
std::string DiscardProgramTextPrompt();

// The document commands of the main window: New, Open, Save, Save As, the
// program text file commands and the generate command. The document they act
// on keeps the current file, the modified flag and the snapshot.
class DocumentCommands {
  public:
    DocumentCommands(Document& document, QPlainTextEdit& codeView, DocumentUi& ui);
    // The voice phrase list (GBK, entry k naming phrase k) used for captions when loading.
    std::function<std::vector<std::string>()> VoicePhrases;

    enum class SaveOutcome { Written, NothingWritten, Failed };
    enum class OpenOutcome { Opened, NotAProject, Missing, Failed };

    void New();                 // SpeedButton1
    void Open();                // SpeedButton2
    SaveOutcome Save();         // SpeedButton3
    SaveOutcome SaveAs();       // SpeedButton4
    void GenerateProgramText(); // SpeedButton7
    void SaveProgramText();     // SpeedButton9
    void LoadProgramText();     // SpeedButton10

    // Open's steps after its file dialog: a name without the project
    // extension or naming no file ends silently (NotAProject, Missing), a
    // file that cannot be read or parsed shows the reader's message (Failed)
    // and leaves the flowchart as it was.
    OpenOutcome OpenProjectFile(const QString& fileName);
    // Open without the dialog, for a file named when the program starts: the
    // same question and the same steps, except that a name Open would pass
    // over in silence gets a message too, since nobody chose it in a dialog.
    void OpenNamedFile(const QString& fileName);

    // The question New and Open ask first; true to go on.
    bool AskToSaveChanges();
    // Whether the code view holds a program that only lives there: typed or
    // changed by hand since it was last generated, saved or loaded as a
    // program file. Blank text never counts.
    bool ProgramTextAtRisk() const;
    // Asks whether such a program may go; true when there is none or the
    // answer is yes. New, Open, generate, loading a program file and closing
    // ask it first.
    bool ConfirmDiscardProgramText();
    // The same question when the main window is about to close; a save that
    // wrote nothing or failed keeps the window open. A flowchart whose
    // document cannot be built counts as changed, so "No" always closes.
    bool CanClose();

    SaveOutcome SaveProjectTo(const QString& fileName);

    // The code view's text as the generate command last left it (empty
    // before the first time): a view still holding it has no hand edits.
    const QString& GeneratedText() const { return m_generatedText; }

  private:
    bool AskToSaveChanges(bool closing);
    // The code view's text as last generated, saved or loaded; what it may
    // differ from before anything is lost.
    void KeepProgramText();

    Document& m_document;
    const FlowList& m_flowchart; // read only: every change goes through the document
    QPlainTextEdit& m_codeView;
    DocumentUi& m_ui;
    QString m_keptText;
    QString m_generatedText;
};

} // namespace talvex
