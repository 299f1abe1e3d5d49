#pragma once

#include <QJsonObject>
#include <QObject>

#include "session/devicesession.h"

class QLabel;
class QLineEdit;
class QSlider;

// The NR page (noise reduction amount) and the NLI page (noise level
// identification calibration and the level the device measures).
class NrNliPanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QSlider *nrAmount = nullptr;        // NoiseHorizontalSlider
        QLabel *nrAmountText = nullptr;     // NoiseNumberShowLabel
        QLineEdit *nliLeft = nullptr;       // NRNLICalibrationLeftLineEdit
        QLineEdit *nliRight = nullptr;      // NRNLICalibrationRightLineEdit
        QLabel *nliLevel = nullptr;         // showNRNLISPLLabel
        QLabel *nliError = nullptr;         // NRNLIErrorShowLabel
    };

    NrNliPanel(DeviceSession *session, const Widgets &w, QObject *parent = nullptr);

    DeviceRequests nrReadRequests() const;
    DeviceRequests nliReadRequests() const;
    QByteArray nrPayloadFromPanel() const;
    // Empty when a calibration field does not hold a valid number.
    QByteArray nliPayloadFromPanel() const;
    // The bytes after the result code; false and nothing changed when short.
    bool showNrPayload(const QByteArray &payload);
    bool showNliPayload(const QByteArray &payload);

    void nrAmountChanged(int value);
    int readNr();
    void writeNr();
    int readNli();
    void writeNli();
    void calibrationEdited();

    // The panel's part of the settings file.
    void saveTo(QJsonObject &root) const;
    void restoreFrom(const QJsonObject &root);

private:
    DeviceSession *m_session;
    // The handlers of the reads this panel sends.
    AnswerHandlers m_answers{this};
    Widgets m_w;
};
