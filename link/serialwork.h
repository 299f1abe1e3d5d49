#pragma once

#include "frame.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>

class QSerialPort;
class QTimer;

// Owns the serial port and lives in its own thread. sendCmd() is the one entry
// point called from the GUI thread: it only builds and queues under the mutex
// and never touches the port, so it answers at once. Exactly one frame is on
// the line at a time; the next is written only when the window, having seen
// the result, invokes slotSendNextCmd (queued).
class SerialWork : public QObject
{
    Q_OBJECT
public:
    explicit SerialWork(QObject *parent = nullptr);
    ~SerialWork() override;

    // 0 = queued, -1 = port not open (after signaShowMesgboxDialog).
    int sendCmd(uchar cmd, uchar subCmd, const QByteArray &payload = QByteArray());

    // The response timer lives in the thread that built the worker; the window
    // arms and stops it on signaleStartTimer / signaleStopTimer.
    QTimer *responseTimer() const { return m_timer; }

    bool isPortOpen() const { return m_open.load(); }
    quint16 sequenceCounter() const;
    int queuedCount() const;
    bool isBusy() const;

public slots:
    void slotSendNextCmd();
    void slotInitSerial(const QString &port, int baudRate);
    void slotCloseSerial();
    void slotFlashReadToUiOrFile(int dest);

signals:
    void signalShowNoOper();
    void signaleStartTimer();
    void signaleStopTimer();
    void signalCMDAllFinshed();
    void signalOperationResult(uchar cmd, uchar subCmd, uchar result);
    void signalShowCfgCmdReadData(int nReadMode, QVector<uchar> boyData);
    void signalShowAlgCmdReadData(int nReadMode, QVector<uchar> boyData);
    void signalShowUpdateCmdReadData(int nReadMode, QVector<uchar> boyData);
    void signalShowVolumeCurrNum(uchar leftChannel, uchar rightChannel, int nShowType);
    void signalFlashData(QString text, int type);
    void signalCMDWriteFinshed(int size, int nBarType);
    void signalShowChannelCountDefault();
    void signaSerialportStateChanged(bool state);
    void signalInitUIData(bool isOpen);
    void signaShowMesgbox(QString text);
    void signaShowMesgboxDialog(QString text);
    void signaShowMegDevStatus(QString text);
    // Every accepted successful answer the routing table knows, by (group,
    // subcommand) with the whole payload: what the device session dispatches on.
    void signalAnswer(uchar cmd, uchar subCmd, QVector<uchar> payload);

private slots:
    void onReadyRead();
    void onTimeout();
    void onPortError(int error);

private:
    void handleResponse(const ReceivedFrame &f, quint16 receivedSeq);
    void route(const ReceivedFrame &f);
    void dropQueue();

    QSerialPort *m_port;
    FrameReceiver m_receiver;
    int m_flashReadDest = 0;
    QTimer *m_timer;

    mutable QMutex m_mutex; // guards m_seq, m_queue, m_busy
    quint16 m_seq = frame::kFirstSequenceSeed;
    QList<QByteArray> m_queue;
    bool m_busy = false;

    std::atomic<bool> m_open{false};
    std::atomic<bool> m_timerRunning{false};
    quint16 m_expectedSeq = 0;
    // Sequence number of the frame the time-out last gave up on (-1: none).
    // Its answer may still come, late, and must not be taken for a result.
    int m_abandonedSeq = -1;
    QByteArray m_currentFrame;
};
