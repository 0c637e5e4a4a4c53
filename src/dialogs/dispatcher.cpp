/*
 * Opens the selected block's property dialog, fills the dialog's bound controls from the block's
 * stored node, and on "OK" writes the edited values back as a new node and caption through the
 * document. Values move between node and controls through ReadParam and WriteParam, which undo or
 * apply the escapes each parameter class needs. The block is held only by id across the modal
 * dialog and looked up again before any write. ShowModal and ShowMessage are public members set by
 * the constructor, so the dialog and the error report can be replaced.
 */
#include "dialogs/dispatcher.h"

#include "catalog/ctrlnode.h"
#include "diagram/canvas.h"
#include "diagram/flowlist.h"
#include "dialogs/boundcontrols.h"
#include "dialogs/dialogframe.h"
#include "dialogs/dialogset.h"
#include "project/document.h"
#include "text/gbk.h"

#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>

#include <utility>

namespace talvex {

namespace {

bool IsSubName(const ParamSpec& paramSpec)
{
    // Only a Text parameter named "sub" gets the sub-name escape; every other Text parameter is
    // stored as typed.
    return paramSpec.cls == ParamClass::Text && paramSpec.name == "sub";
}

ParamValue ReadParam(const CtrlNode& node, const ParamSpec& paramSpec)
{
    ParamValue value;
    switch (paramSpec.cls) {
    case ParamClass::Integer:
        value.number = IntParam(node, paramSpec.name);
        break;
    case ParamClass::Flag:
        value.number = FlagParam(node, paramSpec.name) ? 1 : 0;
        break;
    case ParamClass::Text: {
        const std::string stored = TextParam(node, paramSpec.name);
        // An empty stored text skips unescaping and stays empty.
        value.text = IsSubName(paramSpec) && !stored.empty() ? UnescapeSubName(stored) : stored;
        break;
    }
    case ParamClass::EscapedText: {
        const std::string stored = TextParam(node, paramSpec.name);
        // As with the sub name, an empty value is passed through unescaped.
        value.text = stored.empty() ? stored : UnescapeValueText(stored);
        break;
    }
    }
    return value;
}

void WriteParam(CtrlNode& node, const ParamSpec& paramSpec, const ParamValue& value)
{
    switch (paramSpec.cls) {
    case ParamClass::Integer:
        AddIntParam(node, paramSpec.name, value.number);
        break;
    case ParamClass::Flag:
        AddFlagParam(node, paramSpec.name, value.number != 0);
        break;
    case ParamClass::Text:
        AddTextParam(node, paramSpec.name,
                     IsSubName(paramSpec) && !value.text.empty() ? EscapeSubName(value.text) : value.text);
        break;
    case ParamClass::EscapedText:
        AddTextParam(node, paramSpec.name, value.text.empty() ? value.text : EscapeValueText(value.text));
        break;
    }
}

const BoundControl* BindingOf(const BoundControls& controls, const std::string& param)
{
    for (const BoundControl& bound : controls) {
        // The first control bound to the parameter wins; nullptr means the dialog has no control
        // for it.
        if (param == bound.binding->param)
            return &bound;
    }
    return nullptr;
}

// How the dialog names phrase index: the item of the list bound to the
// caption's parameter, as it shows it; nothing for no item.
std::string ListItemText(const BoundControls& controls, const char* param, int32_t index)
{
    // Empty when the caption rule names no parameter, the parameter has no bound control, or that
    // control is not a combo box.
    const BoundControl* bound = param ? BindingOf(controls, param) : nullptr;
    auto* box = bound ? qobject_cast<QComboBox*>(bound->control) : nullptr;
    return box ? ToGbk(box->itemText(index)) : std::string();
}

} // namespace

PropertyDispatcher::PropertyDispatcher(Document& document, DialogSet& dialogs, QWidget* messageParent)
    : m_document(document), m_dialogs(dialogs), m_messageParent(messageParent)
{
    ShowModal = [](QDialog& dialog) { return dialog.exec(); };
    ShowMessage = [this](const std::string& message) {
        // The message arrives in GBK and is converted for display; the title is the application's
        // display name.
        QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), FromGbk(message),
                        QMessageBox::Ok, m_messageParent);
        box.exec();
    };
}

void PropertyDispatcher::EditBlockProperties()
{
    const FlowList& flows = m_document.Flows();
    // The dialog's event loop runs anything the user does meanwhile, which may
    // remove the block: only its id is held across the dialog, and the block
    // is looked up by it again afterwards.
    const BlockId block = m_document.SelectedBlock();
    const Block* shown = flows.FindBlock(block);
    // An unknown block, a kind that is not a block, or a kind without a dialog are ignored without
    // a message.
    if (!shown)
        return;
    const BlockInfo* kind = FindBlockKind(shown->data.kindCode);
    if (!kind || !kind->isBlock || kind->dialog[0] == '\0')
        return;
    QDialog* dialog = m_dialogs.Find(QString::fromLatin1(kind->dialog));
    if (!dialog)
        return;

    // Parameterless kinds only show the dialog; "删除" is the one result that changes anything.
    if (kind->params.empty()) {
        if (ShowModal(*dialog) == mrDelete)
            m_document.DeleteBlock(block);
        return;
    }
    const BoundControls* controls = m_dialogs.Controls(kind->code);
    // A kind with parameters but no bound controls is not shown at all.
    if (!controls)
        return;

    // An empty text gets the kind's default at once, kept even when the
    // dialog is cancelled; like every edit it is a step of the history.
    if (shown->data.nodeText.empty())
        m_document.ChangeBlock(block, DefaultCtrlNode(kind->code), std::nullopt);
    // Looked up again after ChangeBlock, so the text parsed is the default just stored rather than
    // the empty one.
    shown = flows.FindBlock(block);
    if (!shown)
        return;
    const Result<XmlElement> parsed = ParseCtrlNode(shown->data.nodeText);
    if (!parsed) {
        // An unreadable node is reported and the dialog is not opened.
        ShowMessage(parsed.Message());
        return;
    }
    const CtrlNode& node = *parsed;
    for (const BoundControl& bound : *controls)
        SetControl(bound, ReadParam(node, *bound.param));

    const int result = ShowModal(*dialog);
    // The block was removed while the dialog was open; nothing is written.
    if (!flows.FindBlock(block))
        return;
    if (result == mrDelete) {
        m_document.DeleteBlock(block);
        return;
    }
    // Any other result, including "取消" and closing by the window frame, leaves the block as it
    // was.
    if (result != mrOk)
        return;

    CtrlNode written = NewCtrlNode(kind->item);
    // The node is rebuilt from the kind's parameter list in catalog order, not from the old node;
    // a parameter with no bound control is written from a value-initialized ParamValue.
    for (const ParamSpec& paramSpec : kind->params) {
        const BoundControl* bound = BindingOf(*controls, paramSpec.name);
        WriteParam(written, paramSpec, bound ? ReadControl(*bound) : ParamValue{});
    }
    std::optional<CaptionChange> caption;
    // Without a caption prefix no caption change is passed to the document.
    if (kind->captionRule.prefix) {
        // Maps a phrase index to the text the bound list shows for it, converted to GBK.
        const PhraseText phraseText = [&](int32_t index) {
            return ListItemText(*controls, kind->captionRule.param, index);
        };
        caption = BlockCaption(kind->code, written, phraseText);
    }
    // One ChangeBlock per accepted edit, carrying node and caption together.
    m_document.ChangeBlock(block, FormatCtrlNode(written), caption);
}

} // namespace talvex
