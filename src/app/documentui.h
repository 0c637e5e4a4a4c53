#pragma once

#include "app/dialogfolder.h"

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace talvex {

// The modal touch points of the document commands: the unsaved-changes
// questions, the four file dialogs and the message box. Tests put a scripted
// implementation in their place.
class DocumentUi {
  public:
    enum class Answer { Yes, No, Cancel };
    virtual ~DocumentUi() = default;

    // Warning box captioned "Warning" with "&Yes", "&No" and "Cancel"; text is GBK.
    // Closing it without an answer counts as Cancel.
    virtual Answer AskSaveChanges(const std::string& text) = 0;
    // Yes/No box: true when the code view's hand-made program may go.
    virtual bool AskDiscardProgramText(const std::string& text) = 0;
    // The chosen file, or an empty name when the dialog was cancelled.
    virtual QString ChooseProjectToOpen() = 0; // OpenDialog1
    virtual QString ChooseProjectToSave() = 0; // SaveDialog1
    virtual QString ChooseTextToLoad() = 0;    // OpenDialog2
    virtual QString ChooseTextToSave() = 0;    // SaveDialog2
    // A failure's message (GBK) in a message box with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
};

// The real dialogs, modal on parent.
class QtDocumentUi : public DocumentUi {
  public:
    // projectFile names the open project's file (empty while untitled), where
    // the first file dialog of a run starts.
    explicit QtDocumentUi(QWidget* parent, std::function<QString()> projectFile = {})
        : m_parent(parent), m_folder(std::move(projectFile))
    {
    }

    Answer AskSaveChanges(const std::string& text) override;
    bool AskDiscardProgramText(const std::string& text) override;
    QString ChooseProjectToOpen() override;
    QString ChooseProjectToSave() override;
    QString ChooseTextToLoad() override;
    QString ChooseTextToSave() override;
    void ShowMessage(const std::string& text) override;

    // The folder the next file dialog starts in: the last one used during the
    // run, as with dialogs that live as long as the program.
    QString NextFolder() const { return m_folder.Start(); }

  private:
    QWidget* m_parent;
    DialogFolder m_folder;
};

// Filters of the file dialogs, in Qt's form.
QString ProjectFileFilter(); // 流程图C文件(*.lcc)
QString TextFileFilter();    // TALVEX文件文本格式(*.txt)

} // namespace talvex
