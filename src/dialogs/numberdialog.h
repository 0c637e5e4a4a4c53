#pragma once

#include "catalog/catalog.h"
#include "dialogs/dialogframe.h"

#include <vector>

class QLineEdit;
class QScrollBar;

namespace talvex {

// The description of a dialog whose one value is an integer, typed into the
// numeric edit or moved on the bar under it over the parameter's range (the
// delay's shape). One per kind that has one; the class name is the kind's
// row's, the range its parameter's.
struct NumberDialogSpec {
    TBlockKind kind;
    const char* param;
    const char* captionUtf8;
    const char* labelUtf8;
};

const std::vector<NumberDialogSpec>& NumberDialogSpecs();
const NumberDialogSpec* FindNumberDialogSpec(const char* className);

class NumberParamDialog : public DialogFrame {
    Q_OBJECT
  public:
    NumberParamDialog(const NumberDialogSpec& desc, QWidget* parent = nullptr);
    QScrollBar* ScrollBar1() const { return m_bar; }
    QLineEdit* JvValidateEdit1() const { return m_edit; }

  public slots:
    void ScrollBar1Change();
    void JvValidateEdit1ValueChanged();

  private:
    QLineEdit* m_edit;
    QScrollBar* m_bar;
};

} // namespace talvex
