/*
 * Declares the hardware property dialogs, each a DialogFrame with fixed geometry and controls
 * named after the designer's components. The LED and pin-mask dialogs publish their bit mask as
 * the user property, with Read and Show methods as its accessors, so code working through Qt's
 * meta-object system can get and set one integer. The assign and servo dialogs instead expose
 * their controls through accessors. The pin-mask and assign dialogs take a Texts record, which
 * their static factories fill for each variant.
 */
#pragma once

#include "dialogs/controls.h"
#include "dialogs/dialogframe.h"

#include <array>

class QComboBox;
class QScrollBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace talvex {

class TFormLED : public DialogFrame {
    Q_OBJECT
    Q_PROPERTY(int ledMask READ ReadLedMask WRITE ShowLedMask USER true)
  public:
    explicit TFormLED(QWidget* parent = nullptr);

    // Bit i of the mask darkens lamp i (JvLED1 = PB0, JvLED2 = PB1, JvLED3 = PB2).
    void ShowLedMask(int mask);
    int ReadLedMask() const;
    // The bit must be 0 to 2, the array's range.
    LedLamp* Lamp(int bit) const { return m_lamps[static_cast<size_t>(bit)]; }

  public slots:
    void JvLED1Click();
    void JvLED2Click();
    void JvLED3Click();

  private:
    // Filled by the constructor in mask-bit order.
    std::array<LedLamp*, 3> m_lamps{};
};

// IO direction and IO output: a port list and eight check-marked pin rows.
class PinMaskDialog : public DialogFrame {
    Q_OBJECT
    Q_PROPERTY(int pinMask READ ReadPinMask WRITE ShowPinMask USER true)
  public:
    struct Texts {
        const char* className;
        const char* captionUtf8;
        // Exactly four port names per variant, shown in this order.
        std::array<const char*, 4> ports;
        const char* clearedUtf8; // Desc of an unchecked row
        const char* setUtf8;     // Desc of a checked row
    };
    PinMaskDialog(const Texts& texts, QWidget* parent = nullptr);

    static PinMaskDialog* NewPORTDDR(QWidget* parent = nullptr);
    static PinMaskDialog* NewPORTOUT(QWidget* parent = nullptr);

    void ShowPinMask(int mask);
    int ReadPinMask() const;
    QComboBox* ComboBox1() const { return m_ports; }
    QTreeWidget* ListView1() const { return m_list; }

  public slots:
    void ListView1Change(QTreeWidgetItem* item);

  private:
    QString m_cleared;
    QString m_set;
    QComboBox* m_ports;
    QTreeWidget* m_list;
};

// IO input, switch sensor and analogue sensor: variable "=" source.
class AssignDialog : public DialogFrame {
    Q_OBJECT
  public:
    struct Texts {
        const char* className;
        const char* captionUtf8;
        // Width of the window's client area and of its panel; the height is fixed at 97 by the
        // constructor.
        int clientWidth;
        int panelWidth;
        const char* sourceLabelUtf8;
        // The x position of the source list on the panel.
        int sourceListX;
        QStringList sources;
    };
    AssignDialog(const Texts& texts, QWidget* parent = nullptr);

    static AssignDialog* NewPORTIN(QWidget* parent = nullptr);
    static AssignDialog* NewDIN(QWidget* parent = nullptr);
    static AssignDialog* NewAIN(QWidget* parent = nullptr);

    QComboBox* ComboBox1() const { return m_var; }
    QComboBox* ComboBox2() const { return m_source; }

  private:
    QComboBox* m_var;
    QComboBox* m_source;
};

class TFormServo : public DialogFrame {
    Q_OBJECT
  public:
    explicit TFormServo(QWidget* parent = nullptr);
    QScrollBar* ServoBar(int number) const { return m_bars[static_cast<size_t>(number - 1)]; } // 1..5
    QScrollBar* ScrollBarSpeed() const { return m_speed; }

  public slots:
    void ScrollBarSChange();
    void ScrollBarSpeedChange();

  private:
    // Servo bars in number order: index 0 holds servo 1.
    std::array<QScrollBar*, 5> m_bars{};
    QScrollBar* m_speed;
    QLabel* m_speedValue;
};

} // namespace talvex
