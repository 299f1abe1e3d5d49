#pragma once

#include <QComboBox>

// A combo box whose form fixes its size (minimum = maximum). A QComboBox
// otherwise works out its size hints from every one of its items whenever a
// layout asks (the WDRC rows hold some 70 values a box: showing 12 rows cost
// over 20 ms), and the size policy that would spare that builds the popup
// list at once instead of when it first opens. At a fixed size the hints
// change nothing, so this answers them with that size.
class FixedComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

    QSize sizeHint() const override { return isFixed() ? minimumSize() : QComboBox::sizeHint(); }
    QSize minimumSizeHint() const override { return isFixed() ? minimumSize() : QComboBox::minimumSizeHint(); }

private:
    bool isFixed() const { return minimumSize() == maximumSize(); }
};
