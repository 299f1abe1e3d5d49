#include "linkharness.h"

#include "link/resulttexts.h"

#include <QMetaObject>
#include <QSignalSpy>

LinkHarness::LinkHarness(QObject *parent)
    : QObject(parent)
    , m_worker(new SerialWork)
{
    if (resultCodeTexts.isEmpty())
        fillResultTexts();
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &SerialWork::signalOperationResult, this, [this](uchar c, uchar s, uchar r) {
        const AnswerDecision d = decideAnswer(c, s, r, m_worker->reportCfgAllUnsupported());
        if (!d.goOn) {
            statusMessages << d.message;
            emit resultShown(d.message);
        }
    });
    connect(m_worker, &SerialWork::signaShowMesgbox, this, [this](const QString &t) {
        statusMessages << t;
        emit resultShown(t);
    });
    connect(m_worker, &SerialWork::signaShowMesgboxDialog, this, [this](const QString &t) { dialogMessages << t; });
    connect(m_worker, &SerialWork::signaShowMegDevStatus, this, [this](const QString &t) { deviceStatus << t; });
    connect(m_worker, &SerialWork::signalCMDAllFinshed, this, [this] { ++allFinished; });
    m_thread.setObjectName(QStringLiteral("serial-worker"));
    m_thread.start();
}

LinkHarness::~LinkHarness()
{
    m_thread.quit();
    m_thread.wait();
}

bool LinkHarness::open(const QString &port, int baud)
{
    QSignalSpy state(m_worker, &SerialWork::signaSerialportStateChanged);
    const int messagesBefore = statusMessages.size();
    QMetaObject::invokeMethod(m_worker, "slotInitSerial", Qt::QueuedConnection, Q_ARG(QString, port),
                              Q_ARG(int, baud));
    // A reopen reports false (close) before true.
    for (int i = 0; i < 50; ++i) {
        for (const QList<QVariant> &args : qAsConst(state)) {
            if (args.at(0).toBool())
                return true;
        }
        if (!m_worker->isPortOpen() && statusMessages.size() > messagesBefore
            && statusMessages.last() == QStringLiteral("串口打开失败"))
            return false;
        state.wait(100);
    }
    return m_worker->isPortOpen();
}

void LinkHarness::close()
{
    QSignalSpy state(m_worker, &SerialWork::signaSerialportStateChanged);
    QMetaObject::invokeMethod(m_worker, "slotCloseSerial", Qt::QueuedConnection);
    state.wait(2000);
}
