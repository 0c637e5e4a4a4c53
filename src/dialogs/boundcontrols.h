#pragma once

#include "catalog/catalog.h"
#include "text/status.h"

#include <QMetaProperty>

#include <vector>

class QDialog;
class QObject;

namespace talvex {

// A control binding of a catalog row, resolved on its dialog: the control
// exists and its user property can hold the parameter's value.
struct BoundControl {
    const ControlBinding* binding;
    const ParamSpec* param;
    QObject* control;       // the dialog itself for a binding without a control name
    QMetaProperty property; // the control's user property
};
using BoundControls = std::vector<BoundControl>;

// Resolves every binding on the dialog, in order. Fails naming the first
// control that is missing, has no user property that reads and writes a
// value of its parameter's class, or whose parameter the row lacks.
Result<BoundControls> BindControls(QDialog& dialog, const std::vector<ControlBinding>& bindings,
                                   const std::vector<ParamSpec>& params);

// A parameter's value on its way between node and control: integers and
// flags as numbers, texts as the GBK bytes the user sees.
struct ParamValue {
    int32_t number = 0;
    std::string text;
};

// Puts a value into its control's user property, and takes it back.
void SetControl(const BoundControl& bound, const ParamValue& value);
ParamValue ReadControl(const BoundControl& bound);

} // namespace talvex
