#pragma once

#include "core/firmware.h"

#include <QObject>
#include <QPointer>

class DeviceSession;
class ShowFileHeadInfoDialog;
class VersionQuery;
class QWidget;

// "版本": asks the device for the headers of the files it holds (firmware,
// configuration, one mode per parameter set; VersionQuery) and shows code,
// version and download time of each in the version dialog.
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

    bool running() const;

private:
    void answered(int kind, int modeNumber, const fw::HeaderAnswer &head);

    Widgets m_w;
    VersionQuery *m_query;
    bool m_dialogOpen = false;
    QPointer<ShowFileHeadInfoDialog> m_dialog;
};
