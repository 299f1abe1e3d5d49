#pragma once

#include <QJsonObject>
#include <QObject>

class DeviceSession;
class QLabel;
class QLineEdit;

// The "纯音" page: a test tone of a level, frequency, cycle, duration and count.
class PureTonePanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QLineEdit *level = nullptr;     // soundPresLE
        QLineEdit *frequency = nullptr; // soundFrequencyLE
        QLineEdit *cycle = nullptr;     // soundCycleLE
        QLineEdit *duration = nullptr;  // soundContinueLE
        QLineEdit *count = nullptr;     // soundNumsLE
        QLabel *error = nullptr;        // ToneCtrlErrorShow
    };

    PureTonePanel(DeviceSession *session, const Widgets &w, QObject *parent = nullptr);

    // The panel's part of the settings file.
    void saveTo(QJsonObject &root) const;
    void restoreFrom(const QJsonObject &root);

    void play();
    void fieldEdited();

private:
    DeviceSession *m_session;
    Widgets m_w;
};
