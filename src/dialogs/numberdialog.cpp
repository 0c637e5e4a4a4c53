/*
 * Builds the dialogs listed in NumberDialogSpecs. Each has a label, a numeric edit and a
 * horizontal bar over one catalog parameter's range, starting at that parameter's default.
 */
#include "dialogs/numberdialog.h"

#include "dialogs/controls.h"

#include <QLineEdit>
#include <QScrollBar>

#include <cstring>

namespace talvex {

const std::vector<NumberDialogSpec>& NumberDialogSpecs()
{
    static const std::vector<NumberDialogSpec> specs = {
        {bkYanShi, "wait", u8"延时", u8"时间长度:"},
    };
    return specs;
}

// Linear search that compares className with the dialog name in each spec's catalog row. It
// returns nullptr when no spec matches.
const NumberDialogSpec* FindNumberDialogSpec(const char* className)
{
    for (const NumberDialogSpec& desc : NumberDialogSpecs()) {
        if (std::strcmp(FindBlockKind(desc.kind)->dialog, className) == 0)
            return &desc;
    }
    return nullptr;
}

NumberParamDialog::NumberParamDialog(const NumberDialogSpec& desc, QWidget* parent)
    : DialogFrame(FindBlockKind(desc.kind)->dialog, desc.captionUtf8, FrameGeometry{313, 118, 297, 73, 88}, parent)
{
    const ParamRange range = RangeOf(desc.kind, desc.param);
    const int32_t position = FindBlockKind(desc.kind)->Param(desc.param)->defaultValue;
    AddLabel(desc.labelUtf8, 16, 13);
    m_edit = NewNumberEdit("JvValidateEdit1", range.min < 0, Panel());
    m_edit->setGeometry(114, 10, 85, 24);
    m_bar = NewScrollBar("ScrollBar1", Qt::Horizontal, range.min, range.max, position, 1, 10, Panel());
    m_bar->setGeometry(16, 37, 265, 16);
    // Shows the starting position in the edit at once. The edit is wired to textEdited, which
    // fires only on typing, so later writes from the bar do not loop back.
    ShowBarInEdit(m_bar, m_edit);
    connect(m_bar, &QScrollBar::valueChanged, this, &NumberParamDialog::ScrollBar1Change);
    connect(m_edit, &QLineEdit::textEdited, this, &NumberParamDialog::JvValidateEdit1ValueChanged);
}

void NumberParamDialog::ScrollBar1Change()
{
    ShowBarInEdit(m_bar, m_edit);
}
void NumberParamDialog::JvValidateEdit1ValueChanged()
{
    MoveBarToEdit(m_edit, m_bar);
}

} // namespace talvex
