/*
 * Wires the main window at startup. It makes the dialog set and the property dispatcher, both
 * parented to the form, and routes flowchart double-clicks to block property editing. It then
 * installs the simulate and task commands, shows the form and opens any file named on the command
 * line. DialogsFor extends StartupDialogs' factories with the form's voice phrases.
 */
#include "app/startup.h"

#include "app/canvasview.h"
#include "app/documentcommands.h"
#include "app/formabout.h"
#include "app/mainwindow.h"
#include "app/simulatecommand.h"
#include "app/taskcommands.h"
#include "dialogs/dialogset.h"
#include "dialogs/dispatcher.h"
#include "link/ui/downloaddialog.h"

#include <QDir>
#include <QFileInfo>

namespace talvex {

DialogSetOptions StartupDialogs()
{
    DialogSetOptions options;
    // Dialogs from outside the property editors take their place in the
    // order through these: one line each.
    options.makeDownload = [](QWidget* parent) { return new TFormDownload(parent); };
    options.makeAbout = [](QWidget* parent) { return new TFormAbout(parent); };
    return options;
}

namespace {

DialogSetOptions DialogsFor(const TForm1& form1)
{
    DialogSetOptions options = StartupDialogs();
    options.phrases = form1.VoicePhrases();
    return options;
}

// Ties the dialogs and the dispatcher to the main window's lifetime.
class Forms : public QObject {
  public:
    explicit Forms(TForm1& form1)
        : QObject(&form1), m_dialogs(&form1, DialogsFor(form1)),
          m_dispatcher(form1.CurrentDocument(), m_dialogs, &form1)
    {
        connect(form1.dxFlowChart1(), &TdxFlowChart::OnDblClick, this, &Forms::dxFlowChart1DblClick);
    }

  private:
    void dxFlowChart1DblClick() { m_dispatcher.EditBlockProperties(); }

    DialogSet m_dialogs;
    PropertyDispatcher m_dispatcher;
};

} // namespace

void CreateForms(TForm1& form1)
{
    // Parented to form1 through QObject, so the main window deletes it and no pointer needs
    // keeping.
    new Forms(form1);
    // Must come before InstallTaskCommands, because TaskCommands looks up the SimulateAction child
    // when it is built to hook the task arena onto it, and skips that hook if the action doesn't
    // exist yet.
    InstallSimulateCommand(form1);
    InstallTaskCommands(form1);
}

QString StartupFileArgument(const QStringList& arguments)
{
    // Index 0 is the program itself, and an empty first argument counts as no file, so StartEditor
    // opens nothing.
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(arguments.at(1)).absoluteFilePath());
}

void StartEditor(TForm1& form1, const QString& startupFile)
{
    CreateForms(form1);
    form1.show();
    if (!startupFile.isEmpty())
        form1.Documents().OpenNamedFile(startupFile);
}

} // namespace talvex
