/*
 * Creates the action that turns the code view's program into a flowchart and places it on its
 * toolbar spot and in the code view's context menu. Run passes the view's text, as GBK, to
 * ImportProgram. On refusal it shows the errors in the findings panel and a warning box and leaves
 * the flowchart unchanged. On success the document replaces the flowchart, and the panel shows any
 * warnings or is hidden.
 */
#include "app/importcommand.h"

#include "app/codeview.h"
#include "app/findingspanel.h"
#include "app/mainwindow.h"
#include "app/prompter.h"
#include "import/importer.h"
#include "project/blockclip.h"
#include "text/gbk.h"

#include <QAction>
#include <QGuiApplication>

namespace talvex {

QString ImportRefusedLead()
{
    return QString::fromUtf8(u8"程序中有以下错误，无法转换为流程图：");
}

ImportCommand::ImportCommand(TForm1& form1)
    : QObject(&form1), m_form1(form1), m_action(new QAction(QString::fromUtf8(u8"文本转流程图"), this))
{
    m_action->setObjectName(QStringLiteral("ImportAction"));
    m_action->setToolTip(QString::fromUtf8(u8"文本转流程图 (Ctrl+Shift+I)：按代码窗口的程序重新画出流程图"));
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    m_action->setShortcutContext(Qt::WindowShortcut);
    connect(m_action, &QAction::triggered, this, &ImportCommand::Run);
    m_form1.AddExtraTool(ExtraTool::Import, m_action);
    // qobject_cast gives null when Memo1 is not a CodeView, and then the context menu entry is
    // simply left out.
    if (auto* view = qobject_cast<CodeView*>(m_form1.Memo1()))
        view->AddContextAction(m_action);
}

bool ImportCommand::Run()
{
    const ProgramImport imported = ImportProgram(ToGbk(m_form1.Memo1()->toPlainText()));
    if (!imported.Ok()) {
        FindingsPanel* panel = m_form1.Findings();
        panel->ShowFindings(imported.refusals);
        panel->show();
        QString reasons = FromGbk(RefusalMessage(imported.refusals));
        // The reasons use CRLF line breaks; turning them into LF keeps the message box from
        // showing an extra break per line.
        reasons.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        Prompts().Tell(&m_form1, Prompter::Icon::Warning, QGuiApplication::applicationDisplayName(),
                       ImportRefusedLead() + QLatin1Char('\n') + reasons);
        return false;
    }
    // No question about unsaved changes: the replacement is one step that
    // Ctrl+Z takes back.
    std::vector<BlockData> blocks;
    blocks.reserve(imported.blocks.size());
    // Only kindCode and nodeText are copied into the new blocks; every other BlockData field keeps
    // its default.
    for (const BlockData& block : imported.blocks)
        blocks.push_back({block.kindCode, block.nodeText});
    // The document receives the form's voice phrases along with the blocks.
    m_form1.CurrentDocument().ReplaceFlowchart(blocks, m_form1.VoicePhrases());
    // Findings shown before (refusals of an earlier attempt) name lines of a
    // text that has changed since; what the blocks carry over is shown instead.
    FindingsPanel* panel = m_form1.Findings();
    if (imported.warnings.empty()) {
        panel->hide();
    } else {
        panel->ShowFindings(imported.warnings);
        panel->show();
    }
    return true;
}

} // namespace talvex
