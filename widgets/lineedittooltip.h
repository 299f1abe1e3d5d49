#ifndef LINEEDITTOOLTIP_H
#define LINEEDITTOOLTIP_H

#include <QLineEdit>

// Line edit whose tool tip is its own current text, so a long path can be
// read in full by hovering over it.
class LineEditToolTip : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEditToolTip(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif // LINEEDITTOOLTIP_H
