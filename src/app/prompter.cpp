#include "app/prompter.h"

#include <QMessageBox>
#include <QPushButton>

namespace talvex {

namespace {

class MessageBoxPrompter : public Prompter {
  public:
    void Tell(QWidget* parent, Icon icon, const QString& caption, const QString& text) override
    {
        QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::Ok, parent);
        box.exec();
    }

    bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) override
    {
        // Starts with no standard buttons so that exactly the two custom ones exist.
        QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parent);
        QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        // Closing the box or pressing Escape picks "&No", so anything but the "&Yes" button gives
        // false.
        return box.clickedButton() == yes;
    }

  private:
    static QMessageBox::Icon BoxIcon(Icon icon)
    {
        switch (icon) {
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Critical:
            return QMessageBox::Critical;
        case Icon::None:
            break;
        }
        // None, and any value outside the enum, give no icon.
        return QMessageBox::NoIcon;
    }
};

// Null means the real message boxes are in use.
Prompter* g_replacement = nullptr;

} // namespace

Prompter& Prompts()
{
    static MessageBoxPrompter boxes;
    return g_replacement ? *g_replacement : boxes;
}

void SetPrompts(Prompter* prompter)
{
    g_replacement = prompter;
}

} // namespace talvex
