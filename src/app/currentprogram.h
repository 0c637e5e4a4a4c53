#pragma once

#include "app/findingblocks.h"
#include "lang/programvalue.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;

namespace talvex {

class FlowList;

// The code view's program, one value for every reader ("检查" and its
// findings, the count before a download, the download, the simulator). Made
// on the first read after an edit of the text and shared until the next one,
// so typing does not parse and nothing parses the same text twice.
class CurrentProgram : public QObject {
    Q_OBJECT
  public:
    // flowchart: what the line map compares the text with.
    CurrentProgram(QPlainTextEdit& view, std::function<const FlowList&()> flowchart, QObject* parent = nullptr);

    // The program of the code view's text as it stands.
    std::shared_ptr<const lang::ProgramValue> Value() const;
    // Which block emitted each line of that text, through the generator's
    // line map; empty unless the text is exactly what the flowchart generates.
    const FindingBlocks& Blocks() const;

  public slots:
    // The flowchart changed: the line map is made again when next asked.
    void FlowchartChanged();

  signals:
    // The code view's text changed; the next read makes a new value.
    void Changed();

  private:
    QPlainTextEdit& m_view;
    std::function<const FlowList&()> m_flowchart;
    mutable std::shared_ptr<const lang::ProgramValue> m_value;
    mutable std::optional<FindingBlocks> m_blocks;
};

} // namespace talvex
