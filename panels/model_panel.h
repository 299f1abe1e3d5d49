#pragma once

#include <QObject>
#include <QStringList>

#include <array>

#include "core/calibration.h"
#include "session/devicesession.h"

class ComboBoxCustom;

// The four component models of the configuration tab (two microphones, two
// receivers), offered from the calibration library beside the program, written
// to the device with their calibration tables and checked against the library
// when the device reports them.
class ModelPanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        ComboBoxCustom *leftMic = nullptr;       // DeviceModeNumLeftMicBox
        ComboBoxCustom *rightMic = nullptr;      // DeviceModeNumRightMicBox
        ComboBoxCustom *leftReceiver = nullptr;  // DeviceModeNumLeftReceiverBox
        ComboBoxCustom *rightReceiver = nullptr; // DeviceModeNumRightReceiverBox
    };

    // `libraryDir` holds the two calibration folders; empty means the
    // program's own folder.
    ModelPanel(DeviceSession *session, const Widgets &w, const QString &libraryDir = QString(),
               QObject *parent = nullptr);

    ComboBoxCustom *box(calib::Component c) const { return m_boxes[c]; }
    QString folder(calib::Component c) const;
    // The models last listed for the component's kind (microphone or receiver).
    QStringList models(calib::Component c) const;

    // Lists the kind's folder again and refills the component's box, keeping
    // the selected model by name; only when that model is gone does the
    // selection fall back to the same position.
    void refresh(calib::Component c);

    bool hasEmptySelection() const;
    // The device model block of the selected models, or the reason it cannot
    // be built ("器件型号不得为空", or the calibration file at fault).
    calib::Block modelBlockFromPanel() const;

    DeviceRequests readRequests() const;
    // The write, or nothing with `error` set when the block cannot be built.
    DeviceRequests writeRequests(QString *error) const;
    int read();
    void write();

    // Selects each component's model when the library lists it and clears
    // the selection otherwise. The tables are compared (`mismatch`) but
    // nothing is reported.
    std::array<calib::ReadBackCheck, calib::kComponentCount> selectModels(const calib::Records &records);
    // What the device reports: selects as above, then compares each selected
    // model's table with its calibration file and reports every mismatch.
    void showRecords(const calib::Records &records);
    // The read answer, result code first; false and nothing changed when it
    // does not hold the whole block.
    bool showModelAnswer(const QVector<uchar> &answer);

private:
    QStringList &listOf(calib::Component c);
    // Per component: the selected index after matching `records` to the library.
    std::array<calib::ReadBackCheck, calib::kComponentCount> check(const calib::Records &records) const;

    DeviceSession *m_session;
    // The handlers of the reads this panel sends.
    AnswerHandlers m_answers{this};
    std::array<ComboBoxCustom *, calib::kComponentCount> m_boxes{};
    QString m_libraryDir;
    QStringList m_micModels;
    QStringList m_receiverModels;
};
