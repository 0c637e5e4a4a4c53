/*
 * Keeps the view's parsed program and its block line map, each built on first read and then
 * shared. Every text change drops both and emits Changed; a flowchart change drops only the map,
 * since the text and its value still stand.
 */
#include "app/currentprogram.h"

#include "text/gbk.h"

#include <QPlainTextEdit>

namespace talvex {

CurrentProgram::CurrentProgram(QPlainTextEdit& view, std::function<const FlowList&()> flowchart, QObject* parent)
    : QObject(parent), m_view(view), m_flowchart(std::move(flowchart))
{
    connect(&m_view, &QPlainTextEdit::textChanged, this, [this] {
        m_value.reset();
        m_blocks.reset();
        emit Changed();
    });
}

std::shared_ptr<const lang::ProgramValue> CurrentProgram::Value() const
{
    if (!m_value)
        m_value = std::make_shared<const lang::ProgramValue>(ToGbk(m_view.toPlainText()));
    return m_value;
}

const FindingBlocks& CurrentProgram::Blocks() const
{
    // Value() comes first, so the map is built from the same cached text that every reader sees.
    if (!m_blocks)
        m_blocks.emplace(m_flowchart(), Value()->Text());
    return *m_blocks;
}

void CurrentProgram::FlowchartChanged()
{
    m_blocks.reset();
}

} // namespace talvex
