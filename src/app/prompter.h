#pragma once

#include <QString>

class QWidget;

namespace talvex {

// The windows' modal messages and yes/no questions, behind one door: the
// real message boxes in the program, a script in tests, which then need not
// find a box on the screen from inside its event loop. (The document
// commands have their own door, DocumentUi; the property dialogs are shown
// through the dispatcher.)
class Prompter {
  public:
    enum class Icon { None, Warning, Critical };
    virtual ~Prompter() = default;

    // A message box with an OK button, modal on parent.
    virtual void Tell(QWidget* parent, Icon icon, const QString& caption, const QString& text) = 0;
    // A warning box with "&Yes" and "&No", "&No" the default and the escape;
    // true for "&Yes".
    virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
};

// The prompter in use: the real message boxes unless another one is in place.
Prompter& Prompts();

// Puts prompter in place of the real boxes until it is taken away again with
// nullptr; the caller keeps it alive until then.
void SetPrompts(Prompter* prompter);

} // namespace talvex
