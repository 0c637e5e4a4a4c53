#pragma once

#include "lang/program.h"

#include <QObject>
#include <vector>

class QAction;

namespace talvex {

class CodeView;
class CurrentProgram;
class FindingsPanel;

// The check command ("检查", F7): lists the findings of the code view's
// program (its CurrentProgram value) in the panel under it and lets a click on one select its line.
// Checking never changes the text and never blocks anything.
class ProgramCheck : public QObject {
    Q_OBJECT
  public:
    ProgramCheck(CodeView& view, const CurrentProgram& program, FindingsPanel& panel, QObject* parent = nullptr);

    QAction* Action() const { return m_action; }

    // Checks now and shows the panel; returns the findings.
    const std::vector<lang::Finding>& Run();

  signals:
    // After every check, with the findings shown.
    void Checked(const std::vector<talvex::lang::Finding>& findings);
    // A click on a finding, after its line has been selected.
    void FindingActivated(const talvex::lang::Finding& finding);

  private:
    CodeView& m_view;
    const CurrentProgram& m_program;
    FindingsPanel& m_panel;
    QAction* m_action;
};

} // namespace talvex
