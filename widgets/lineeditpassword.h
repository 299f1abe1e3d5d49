#ifndef LINEEDITPASSWORD_H
#define LINEEDITPASSWORD_H

#include <QLineEdit>

class QAction;

// Password field with an eye action at its trailing end that shows or hides
// the typed text.
class LineEditPassword : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEditPassword(QWidget *parent = nullptr);

    QAction *showHideAction() const;

public slots:
    void slotPwdIsShowActTriggered(bool checked);

private:
    QAction *m_pwdIsShowAct = nullptr;
};

#endif // LINEEDITPASSWORD_H
