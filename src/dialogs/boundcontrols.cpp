/*
 * Resolves a catalog row's control bindings on a live dialog, then moves parameter values between
 * nodes and controls through each control's Qt user property. BindControls pairs each binding with
 * its named control (or the dialog itself) and its parameter, and checks that the user property
 * reads, writes and has a type fitting the parameter's class. SetControl and ReadControl then only
 * switch on that stored property's type. Texts stay GBK bytes: a QString property converts at the
 * boundary, and a QByteArray property takes the bytes unchanged.
 */
#include "dialogs/boundcontrols.h"

#include "text/gbk.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QVariant>

namespace talvex {

namespace {

bool IsText(const ParamSpec& param)
{
    return param.cls == ParamClass::Text || param.cls == ParamClass::EscapedText;
}

// Numbers and flags go into int or bool properties, texts into strings (shown
// to the user) or byte arrays (GBK bytes as they are).
bool Holds(const QMetaProperty& property, const ParamSpec& param)
{
    if (!property.isValid() || !property.isReadable() || !property.isWritable())
        return false;
    const int type = property.metaType().id();
    if (IsText(param))
        return type == QMetaType::QString || type == QMetaType::QByteArray;
    return type == QMetaType::Int || type == QMetaType::Bool;
}

// First parameter with a matching name wins; nullptr when the row has none.
const ParamSpec* FindParam(const std::vector<ParamSpec>& params, const char* name)
{
    for (const ParamSpec& param : params) {
        if (param.name == name)
            return &param;
    }
    return nullptr;
}

} // namespace

Result<BoundControls> BindControls(QDialog& dialog, const std::vector<ControlBinding>& bindings,
                                   const std::vector<ParamSpec>& params)
{
    BoundControls bound;
    bound.reserve(bindings.size());
    for (const ControlBinding& binding : bindings) {
        // A binding with no control name binds the dialog itself. findChild searches all
        // descendants, so a name used twice binds the first match.
        QObject* control = binding.control ? dialog.findChild<QObject*>(QString::fromLatin1(binding.control)) : &dialog;
        const ParamSpec* param = FindParam(params, binding.param);
        // A control class with no user property yields an invalid QMetaProperty, which Holds then
        // rejects.
        const QMetaProperty property = control ? control->metaObject()->userProperty() : QMetaProperty();
        // Stops at the first unusable binding; no partial list is returned.
        if (!control || !param || !Holds(property, *param)) {
            return Status::Failure(Gbk(u8"对话框") + ToGbk(dialog.objectName()) + Gbk(u8"没有可用的控件") +
                                   (binding.control ? std::string(binding.control) : Gbk(u8"(对话框本身)")));
        }
        // Keeps pointers into bindings and params, so both vectors must outlive the result and
        // must not reallocate.
        bound.push_back({&binding, param, control, property});
    }
    return bound;
}

void SetControl(const BoundControl& bound, const ParamValue& value)
{
    QVariant variant;
    switch (bound.property.metaType().id()) {
    case QMetaType::Bool:
        // Any nonzero number checks the control.
        variant = value.number != 0;
        break;
    case QMetaType::Int:
        variant = static_cast<int>(value.number);
        break;
    case QMetaType::QString:
        variant = FromGbkField(value.text);
        break;
    // Holds admits only four types, so this branch handles QByteArray: the GBK bytes are copied
    // without conversion.
    default:
        variant = QByteArray(value.text.data(), static_cast<qsizetype>(value.text.size()));
        break;
    }
    bound.property.write(bound.control, variant);
}

ParamValue ReadControl(const BoundControl& bound)
{
    const QVariant variant = bound.property.read(bound.control);
    ParamValue value;
    switch (bound.property.metaType().id()) {
    case QMetaType::Bool:
        // A flag reads back as 1 or 0, so a stored 5 returns as 1.
        value.number = variant.toBool() ? 1 : 0;
        break;
    case QMetaType::Int:
        value.number = variant.toInt();
        break;
    case QMetaType::QString:
        value.text = ToGbk(variant.toString());
        break;
    default:
        value.text = variant.toByteArray().toStdString();
        break;
    }
    return value;
}

} // namespace talvex
