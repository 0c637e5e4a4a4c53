/*
 * Wires the check command. F7 triggers Run, which shows the parse findings of the current program
 * in the panel and announces them through Checked. A click on a finding in the panel first selects
 * its line in the code view, then emits FindingActivated.
 */
#include "app/programcheck.h"

#include "app/codeview.h"
#include "app/currentprogram.h"
#include "app/findingspanel.h"

#include <QAction>

namespace talvex {

ProgramCheck::ProgramCheck(CodeView& view, const CurrentProgram& program, FindingsPanel& panel, QObject* parent)
    : QObject(parent), m_view(view), m_program(program), m_panel(panel),
      m_action(new QAction(QString::fromUtf8("检查"), this))
{
    m_action->setObjectName(QStringLiteral("CheckAction"));
    m_action->setShortcut(QKeySequence(Qt::Key_F7));
    m_action->setShortcutContext(Qt::WindowShortcut);
    m_action->setToolTip(QString::fromUtf8("检查程序 (F7)：列出代码中的错误和警告"));
    connect(m_action, &QAction::triggered, this, [this] { Run(); });
    connect(&m_panel, &FindingsPanel::FindingClicked, this, [this](const lang::Finding& finding) {
        m_view.SelectLine(finding.line);
        emit FindingActivated(finding);
    });
}

// Shows the panel even when there are no findings.
const std::vector<lang::Finding>& ProgramCheck::Run()
{
    m_panel.ShowFindings(m_program.Value()->Parsed().findings);
    m_panel.show();
    emit Checked(m_panel.Findings());
    // Returns the panel's own list, so the caller and the Checked signal see exactly what is
    // shown.
    return m_panel.Findings();
}

} // namespace talvex
