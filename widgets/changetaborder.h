#ifndef CHANGETABORDER_H
#define CHANGETABORDER_H

#include <QObject>
#include <QPointer>
#include <QWidget>

// Event filter for the last widget of a page's focus chain: Tab sends the
// focus back to the first widget, closing the cycle. Every key press of the
// watched widget is consumed.
class ChangeTabOrder : public QObject
{
    Q_OBJECT

public:
    explicit ChangeTabOrder(QWidget *target, QObject *parent = nullptr);

    QWidget *target() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_target;
};

#endif // CHANGETABORDER_H
