#pragma once

#include <QObject>
#include <QPointer>
#include <QVector>

class DeviceSession;
class ShowFileHeadInfoDialog;
class QWidget;

// "版本": asks the device for the headers of the files it holds (firmware,
// configuration, one mode per parameter set) and shows code, version and
// download time of each in the version dialog. The queries are the header
// query of the firmware import and the read-back starts of the file
// transfers; while this runs, their answers come here instead and start
// neither a download nor a read-back.
class VersionDialog : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QWidget *dialogParent = nullptr;
    };

    VersionDialog(DeviceSession *session, const Widgets &w, QObject *parent = nullptr);

    void query();

    bool running() const { return m_running; }

private:
    void answered(int readType, const QVector<uchar> &answer);
    void finish();

    DeviceSession *m_session;
    Widgets m_w;
    bool m_running = false;
    int m_modeAnswers = 0;
    int m_expectedModes = 0;
    bool m_dialogOpen = false;
    QPointer<ShowFileHeadInfoDialog> m_dialog;
};
