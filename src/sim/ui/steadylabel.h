#pragma once

#include <QLabel>

namespace talvex::sim {

// A label whose text changes while a program runs (the clock, the sensors,
// the outputs). It holds its size fixed at what its text needs, so that a new
// text repaints the label alone: a label free to change its size has the
// whole column laid out again for every new text, measuring every wrapped
// label anew, though the size seldom changes. The size follows only when a
// text needs another one.
class SteadyLabel : public QLabel {
    Q_OBJECT
  public:
    // width > 0: that wide, the text wrapping within it when wrap is set;
    // 0: as wide as its text.
    SteadyLabel(int width, bool wrap, QWidget* parent);

    void SetText(const QString& text);

  protected:
    // A new font or style (the platform's, which may come only when the
    // label is first shown) measures the text again.
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void FitText();

    int m_width;
    // Measures a text as this label would without its fixed size: a label
    // never measures its text smaller than its minimum size. It has no
    // parent and no layout, so its text changes ask nothing of anyone.
    QLabel m_measure;
    // The shape of the text last measured (its digits as 0), and whether
    // a text of that shape needs the same size.
    QString m_shape;
    QFont m_shapeFont;
    bool m_shapeHolds = false;
};

} // namespace talvex::sim
