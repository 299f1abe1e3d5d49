#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class DeviceSession;
class QWidget;

// Builds the 64-byte header in front of every parameter file the console
// writes: asks for code and version (FileHeadInfoDialog), offering the last
// ones entered for the kind (FileHeadInfo.json), and remembers them again.
// Shared by the file panels; no widgets of its own.
class FileHeadBuilder : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QWidget *dialogParent = nullptr;
        QString jsonPath; // ".../JsonFile/FileHeadInfo.json" beside the program
    };

    FileHeadBuilder(DeviceSession *session, const Widgets &w, QObject *parent = nullptr);

    // The header for `body`, or nullopt when the dialog was not confirmed.
    std::optional<QByteArray> buildFileHead(int kind, const QByteArray &body);

    // Stores version and code as the defaults of the kind's next header. The
    // other kinds keep theirs; the file is replaced whole or not at all.
    bool saveFileHeadInfo(int type, const QString &version, const QString &code);

    QString jsonPath() const { return m_w.jsonPath; }

private:
    DeviceSession *m_session;
    Widgets m_w;
};
