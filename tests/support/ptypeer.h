#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

#include "link/frame.h"

class QSocketNotifier;

// The far end of a real pseudo-terminal: the code under test opens
// slavePath() with QSerialPort, the peer reads request frames from the master
// side and answers as scripted. No part of the serial stack is mocked.
class PtyPeer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        uchar cmd = 0;
        uchar subCmd = 0;
        quint16 seq = 0;
        QByteArray payload;
    };
    // Returns the raw bytes to write back (empty: stay silent).
    using Responder = std::function<QByteArray(const Request &)>;

    explicit PtyPeer(QObject *parent = nullptr);
    ~PtyPeer() override;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

    // Default: every request is answered with result 0 and no data.
    void setResponder(Responder r) { m_responder = std::move(r); }
    void write(const QByteArray &raw);

    const QList<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    QByteArray rawReceived() const { return m_raw; }

    // A response frame for a request: same group and subcommand, sequence + 1,
    // payload = result code followed by data.
    static QByteArray answer(const Request &req, uchar result, const QByteArray &data = QByteArray());
    static QByteArray ok(const Request &req, const QByteArray &data = QByteArray())
    {
        return answer(req, 0, data);
    }
    // `fill` bytes, as many as a successful answer to `req` carries by the
    // command table for a device running `channels` WDRC channels (none for
    // a write or a command the table does not know): what a scripted peer
    // answers a read it has no data of its own for.
    static QByteArray layoutData(const Request &req, int channels = 4, char fill = '\0');

signals:
    void requestReceived(const PtyPeer::Request &req);

private:
    void onReadable();

    int m_master = -1;
    int m_slaveKeep = -1;
    QString m_slavePath;
    QSocketNotifier *m_notifier = nullptr;
    FrameReceiver m_receiver{11};
    Responder m_responder;
    QList<Request> m_requests;
    QByteArray m_raw;
};

Q_DECLARE_METATYPE(PtyPeer::Request)
