#include "statusstrip_panel.h"

#include "panels/statusstrip.h"
#include "session/devicesession.h"
#include "widgets/dialogs.h"

#include <QDebug>
#include <QLabel>
#include <QProgressBar>

#include <utility>

namespace {
constexpr int kProgressPaintMs = 30;
}

namespace statusstrip {

QString progressText(int value, int minimum, int maximum)
{
    double percent = 0.0;
    if (maximum > minimum)
        percent = (double(value) - double(minimum)) * 100.0 / (double(maximum) - double(minimum));
    return StatusStripPanel::tr("读/写进度为: %1%").arg(percent, 0, 'f', 2);
}

} // namespace statusstrip

StatusStripPanel::StatusStripPanel(DeviceSession *session, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_w(w)
{
    connect(session, &DeviceSession::errorShown, this, &StatusStripPanel::showError);
    connect(session, &DeviceSession::informationShown, this, &StatusStripPanel::showInformation);
    connect(session, &DeviceSession::deviceStatusChanged, this, &StatusStripPanel::showDeviceStatus);
    connect(session, &DeviceSession::operationStarted, this, &StatusStripPanel::showWaiting);
    connect(session, &DeviceSession::operationFinished, this, [this] { showSuccess(); });
    connect(session, &DeviceSession::successShown, this, &StatusStripPanel::showSuccess);
    connect(session, &DeviceSession::progressReset, this, &StatusStripPanel::resetProgress);
    connect(session, &DeviceSession::transferProgress, this, &StatusStripPanel::addProgress);
    // A port that goes away by itself (adapter pulled, far end gone) is
    // reported in red just before it closes. That report stays up until the
    // technician's next action, which is, exactly: pressing close, a port
    // opened (or failing to open), an operation asked for (it shows
    // "等待结果", its result, or the prompt to connect first), or anything
    // else that puts a result on the strip. The port's own closing, a
    // refreshed port list and timers are not actions and leave it standing;
    // only a close the technician asked for turns the strip grey.
    connect(session, &DeviceSession::portStateChanged, this, [this](bool open) {
        qInfo().noquote() << (open ? "port opened" : "port closed");
        const bool asked = std::exchange(m_closeAsked, false);
        if (open) {
            m_lossShown = false;
            return;
        }
        showDeviceStatus(tr("未连接"));
        resetProgress();
        if (asked)
            showIdle();
        else
            m_lossShown = true;
    });
    connect(session, &DeviceSession::portClosing, this, [this] {
        resetProgress();
        m_closeAsked = true;
        // A port already lost does not close again: the press itself ends
        // the report.
        if (m_lossShown)
            showIdle();
    });
    m_progressPaint.setSingleShot(true);
    connect(&m_progressPaint, &QTimer::timeout, this, &StatusStripPanel::paintProgress);
    resetProgress();
}

void StatusStripPanel::showState(State state, const QString &text)
{
    // Whatever is shown now replaces the report of a lost port.
    m_lossShown = false;
    // The end of an operation shows its progress as it stands.
    paintProgress();
    const char *lamp = "gray";
    const char *colour = "black";
    if (state == State::Success)
        lamp = colour = "green";
    else if (state == State::Error)
        lamp = colour = "red";
    // Restyling re-polishes the widget, and every frame of a transfer
    // reports "等待结果" again: restyle only what really changes.
    const QString lampSheet = statusstrip::lampStyle(lamp);
    if (m_w.lamp->styleSheet() != lampSheet)
        m_w.lamp->setStyleSheet(lampSheet);
    const QString textSheet = statusstrip::textStyle(colour);
    if (m_w.result->styleSheet() != textSheet)
        m_w.result->setStyleSheet(textSheet);
    m_w.result->setText(text);
}

void StatusStripPanel::showError(const QString &text)
{
    // Every error the technician saw ends up in the hourly log, so a failed
    // station can be diagnosed afterwards. No caller passes secrets here.
    qInfo().noquote() << "error shown:" << text;
    showState(State::Error, text);
}

void StatusStripPanel::showInformation(const QString &text)
{
    Dialogs::information(m_w.dialogParent, tr("提示"), text);
    // A prompt answers something the technician did (with the port gone,
    // most often "请先连接助听器"): the lost port's report has been read.
    if (m_lossShown)
        showIdle();
}

void StatusStripPanel::showDeviceStatus(const QString &text)
{
    if (m_w.deviceStatus->text() != text)
        m_w.deviceStatus->setText(text);
}

void StatusStripPanel::showWaiting()
{
    showState(State::Waiting, tr("等待结果"));
}

void StatusStripPanel::showSuccess(const QString &text)
{
    showState(State::Success, text.isEmpty() ? tr("操作成功") : text);
}

void StatusStripPanel::showIdle()
{
    showState(State::Idle, tr("无操作"));
}

void StatusStripPanel::resetProgress()
{
    paintProgress();
    m_w.progress->setMinimum(0);
    m_w.progress->setValue(0);
    updateProgressText();
}

void StatusStripPanel::updateProgressText()
{
    QProgressBar *bar = m_w.progress;
    bar->setFormat(statusstrip::progressText(bar->value(), bar->minimum(), bar->maximum()));
}

void StatusStripPanel::addProgress(int size, int nBarType)
{
    int total = 0;
    if (nBarType == 1)
        total = m_session->downloadTotal();
    else if (nBarType == 0)
        total = m_session->readBackTotal();
    else
        return;
    QProgressBar *bar = m_w.progress;
    const bool due = !m_progressPainted.isValid() || m_progressPainted.hasExpired(kProgressPaintMs);
    if (due)
        paintProgress();
    else
        bar->setUpdatesEnabled(false); // the values change, the paint waits
    bar->show();
    bar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A range of 0..0 would turn the bar into a busy indicator.
    bar->setMaximum(qMax(total, bar->minimum() + 1));
    bar->setValue(bar->value() + size);
    updateProgressText();
    if (due)
        m_progressPainted.restart();
    else if (bar->value() >= bar->maximum())
        paintProgress(); // the last frame is shown at once
    else if (!m_progressPaint.isActive())
        m_progressPaint.start(int(qMax<qint64>(1, kProgressPaintMs - m_progressPainted.elapsed())));
}

void StatusStripPanel::paintProgress()
{
    m_progressPaint.stop();
    if (m_w.progress->updatesEnabled())
        return;
    m_w.progress->setUpdatesEnabled(true); // schedules the paint
    m_progressPainted.restart();
}
