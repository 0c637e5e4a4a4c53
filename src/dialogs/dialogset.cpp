/*
 * Builds every property dialog once and keeps them in a list of guarded pointers, looked up by
 * object name. The constructor adds the hand-built dialogs in start-up order, then adds any dialog
 * the block catalog names that is still missing, built from the text, number or plain spec tables,
 * and binds each catalog kind's controls to its dialog last. BindCatalog stops the program on a
 * named dialog that does not exist or a binding that fails, so every catalog kind with a dialog
 * name has its dialog once construction ends.
 */
#include "dialogs/dialogset.h"

#include "catalog/catalog.h"
#include "dialogs/hardwaredialogs.h"
#include "dialogs/melodydialog.h"
#include "dialogs/motiondialogs.h"
#include "dialogs/numberdialog.h"
#include "dialogs/textdialogs.h"
#include "dialogs/voicedialog.h"
#include "project/phraselist.h"
#include "text/gbk.h"

namespace talvex {

DialogSet::DialogSet(QWidget* parent, DialogSetOptions options)
{
    // Each helper builds a dialog from the spec of that name; the result of the lookup is
    // dereferenced, so the name must exist in the matching table.
    auto text = [parent](const char* name) { return new TextParamDialog(*FindTextDialogSpec(name), parent); };
    auto plain = [parent](const char* name) { return new PlainDialog(*FindPlainDialogSpec(name), parent); };
    auto number = [parent](const char* name) { return new NumberParamDialog(*FindNumberDialogSpec(name), parent); };

    // The start-up order.

    Add(DriveDialog::NewZhiXing(parent));
    Add(DriveDialog::NewZhuanXiang(parent));
    Add(new TFormQiDongDJ(parent));
    Add(number("TFormYanShi"));
    Add(new TFormTingZhiDJ(parent));
    Add(new TFormFaYin(parent));
    // The factory may be empty, and Add ignores a null result, so the set can be built without
    // these two dialogs.
    if (options.makeDownload)
        Add(options.makeDownload(parent));
    if (options.makeAbout)
        Add(options.makeAbout(parent));
    Add(text("TFormBiaoDaShi"));
    Add(new TFormServo(parent));
    Add(new TFormLED(parent));
    Add(AssignDialog::NewPORTIN(parent));
    Add(PinMaskDialog::NewPORTOUT(parent));
    Add(PinMaskDialog::NewPORTDDR(parent));
    Add(AssignDialog::NewDIN(parent));
    Add(AssignDialog::NewAIN(parent));
    Add(text("TFormSubBegin"));
    Add(plain("TFormSubEnd"));
    Add(text("TFormGOSUB"));
    Add(text("TFormLoopBegin"));
    Add(plain("TFormLoopEnd"));
    Add(plain("TFormLimLoopBegin"));
    Add(plain("TFormLimLoopEnd"));
    Add(text("TFormWhileBegin"));
    Add(plain("TFormWhileEnd"));
    Add(text("TFormIfBegin"));
    Add(text("TFormIfElseIf"));
    Add(plain("TFormIfElse"));
    Add(plain("TFormIfEnd"));
    // A phrase list supplied by the caller is used as given; otherwise one is loaded here.
    Add(new TFormVOICEX(options.phrases ? *options.phrases : LoadPhraseList(), parent));
    // Must follow the hand-built dialogs: a described dialog is skipped when one of that name is
    // already present, so the hand-built versions take precedence.
    AddDescribedDialogs(parent);
    // Binding comes after every dialog exists, because it stops the program on a kind whose dialog
    // cannot be found.
    BindCatalog();
}

void DialogSet::AddDescribedDialogs(QWidget* parent)
{
    for (const BlockInfo& kind : BlockCatalog()) {
        // A name shared by several kinds is built only once. The spec tables are tried in the
        // order text, number, plain; a name found in none stays absent, and BindCatalog then stops
        // the program.
        if (kind.dialog[0] == '\0' || Find(QString::fromLatin1(kind.dialog)))
            continue;
        if (const TextDialogSpec* text = FindTextDialogSpec(kind.dialog))
            Add(new TextParamDialog(*text, parent));
        else if (const NumberDialogSpec* number = FindNumberDialogSpec(kind.dialog))
            Add(new NumberParamDialog(*number, parent));
        else if (const PlainDialogSpec* plain = FindPlainDialogSpec(kind.dialog))
            Add(new PlainDialog(*plain, parent));
    }
}

void DialogSet::BindCatalog()
{
    for (const BlockInfo& kind : BlockCatalog()) {
        if (kind.dialog[0] == '\0')
            continue;
        QDialog* dialog = Find(QString::fromLatin1(kind.dialog));
        if (!dialog)
            qFatal("no dialog %s for %s", kind.dialog, kind.member);
        // Kinds without controls get no entry, so Controls returns nullptr for them.
        if (kind.controls.empty())
            continue;
        Result<BoundControls> bound = BindControls(*dialog, kind.controls, kind.params);
        if (!bound)
            qFatal("%s", FromGbk(bound.Message()).toUtf8().constData());
        // emplace keeps the first binding if two kinds carry the same code.
        m_controls.emplace(kind.code, std::move(*bound));
    }
}

const BoundControls* DialogSet::Controls(int32_t kindCode) const
{
    const auto found = m_controls.find(kindCode);
    return found == m_controls.end() ? nullptr : &found->second;
}

DialogSet::~DialogSet()
{
    // Dialogs with a parent may already be gone with it; the rest go here.
    for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it)
        delete it->data();
}

void DialogSet::Add(QDialog* dialog)
{
    if (dialog)
        m_dialogs.emplace_back(dialog);
}

QDialog* DialogSet::Find(const QString& className) const
{
    for (const QPointer<QDialog>& dialog : m_dialogs) {
        // The first live dialog with that object name wins; destroyed ones are skipped.
        if (dialog && dialog->objectName() == className)
            return dialog.data();
    }
    return nullptr;
}

std::vector<QDialog*> DialogSet::All() const
{
    std::vector<QDialog*> all;
    // Only dialogs still alive are returned, in the order they were added.
    for (const QPointer<QDialog>& dialog : m_dialogs) {
        if (dialog)
            all.push_back(dialog.data());
    }
    return all;
}

} // namespace talvex
