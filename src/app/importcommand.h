#pragma once

#include <QObject>
#include <QString>

class QAction;

namespace talvex {

class TForm1;

// Lead sentence of the message that lists why a program cannot become a flowchart.
QString ImportRefusedLead(); // 程序中有以下错误，无法转换为流程图：

// "文本转流程图" (Ctrl+Shift+I): turns the program in the code view back into
// a flowchart. It sits on its toolbar spot and in the code view's context
// menu. The flowchart is replaced as one undoable step and the code view
// keeps its text; a program that cannot be converted changes nothing, and
// its errors go to the findings panel, where a click leads to the line.
class ImportCommand : public QObject {
    Q_OBJECT
  public:
    explicit ImportCommand(TForm1& form1);

    QAction* Action() const { return m_action; }

  public slots:
    // True when the flowchart was replaced.
    bool Run();

  private:
    TForm1& m_form1;
    QAction* m_action;
};

} // namespace talvex
