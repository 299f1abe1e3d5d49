#pragma once

#include <QObject>
#include <QVector>

#include "session/devicesession.h"

class CEQItemWidget;
class QHBoxLayout;
class QSlider;
class QWidget;
class RubberScrollArea;

// The EQ page: one band per entry of the band file, over four rows, with
// synchronised slider edits of the selected bands; read and write.
class EqPanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        RubberScrollArea *scrollArea = nullptr; // EQArgscrollArea
        QWidget *bandsContainer = nullptr;      // EQScrollAreaWidgetContents
        QVector<QHBoxLayout *> rows;            // HLEQ_1 .. HLEQ_4
    };

    EqPanel(DeviceSession *session, const Widgets &w, QObject *parent = nullptr);

    DeviceRequests readRequests() const;
    QByteArray eqPayloadFromPanel() const;
    // The bytes after the result code; false and nothing changed when short.
    bool showEqPayload(const QByteArray &payload);

    int read();
    void write();
    void sliderMoved(QSlider *slider, int newValue);
    void bandClicked();
    void selectAll(bool checked);

    const QVector<CEQItemWidget *> &bands() const { return m_bands; }

signals:
    // Select-all state of the bands, to every band's select-all box.
    void signalEQIsSelectAll(bool isCheck);

private:
    void buildBands();

    DeviceSession *m_session;
    // The handlers of the reads this panel sends.
    AnswerHandlers m_answers{this};
    Widgets m_w;
    QVector<CEQItemWidget *> m_bands;
    QVector<int> m_prevPos;
};
