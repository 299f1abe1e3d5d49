#ifndef RUBBERSCROLLAREA_H
#define RUBBERSCROLLAREA_H

#include <QList>
#include <QPoint>
#include <QScrollArea>

class QCheckBox;
class QRubberBand;

// Scroll area on which a rubber band selects channel check boxes: the boxes of
// checkBoxList wholly inside the band become checked, all others unchecked.
class RubberScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit RubberScrollArea(QWidget *parent = nullptr);

    // Filled by the owning panel; the area owns neither the boxes nor their layout.
    QList<QCheckBox *> checkBoxList;

signals:
    void signalSelectAllcheckbox(bool isChecked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRubberBand *m_rubberBand = nullptr;
    QPoint m_origin; // in the content widget's coordinates, so it scrolls along
    bool m_dragging = false;
};

#endif // RUBBERSCROLLAREA_H
