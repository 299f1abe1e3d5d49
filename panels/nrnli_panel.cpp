#include "nrnli_panel.h"

#include "panels/panel_settings.h"

#include "core/alg_bytes.h"
#include "core/nrnli_codec.h"
#include "link/commands.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSlider>

NrNliPanel::NrNliPanel(DeviceSession *session, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_w(w)
{
    const QRegularExpression calibration(QString::fromLatin1(algo::kNliCalibrationPattern));
    m_w.nliLeft->setValidator(new QRegularExpressionValidator(calibration, this));
    m_w.nliRight->setValidator(new QRegularExpressionValidator(calibration, this));
    // The left field reaches calibrationEdited through the window; the right
    // one shares it.
    connect(m_w.nliRight, &QLineEdit::textChanged, this, &NrNliPanel::calibrationEdited);
    m_w.nrAmountText->setText(QString::number(m_w.nrAmount->value()));

    // The session hands on only answers as long as their layouts (one
    // answer holding the result code alone is refused there).
    m_answers.on(cmd::Algorithm, algo::ReadNr,
                 [this](const QVector<uchar> &p) { showNrPayload(algo::answerBody(p)); });
    m_answers.on(cmd::Algorithm, algo::ReadNli,
                 [this](const QVector<uchar> &p) { showNliPayload(algo::answerBody(p)); });
}

DeviceRequests NrNliPanel::nrReadRequests() const
{
    return {m_answers.request(cmd::Algorithm, algo::ReadNr)};
}

DeviceRequests NrNliPanel::nliReadRequests() const
{
    return {m_answers.request(cmd::Algorithm, algo::ReadNli)};
}

QByteArray NrNliPanel::nrPayloadFromPanel() const
{
    return algo::buildNrPayload(m_w.nrAmount->value());
}

QByteArray NrNliPanel::nliPayloadFromPanel() const
{
    const auto left = algo::nliCalibrationFromText(m_w.nliLeft->text().trimmed());
    const auto right = algo::nliCalibrationFromText(m_w.nliRight->text().trimmed());
    if (!left || !right)
        return QByteArray();
    return algo::buildNliPayload(*left, *right);
}

bool NrNliPanel::showNrPayload(const QByteArray &payload)
{
    const std::optional<int> amount = algo::decodeNrPayload(payload);
    if (!amount)
        return false;
    // Not blocked: the label beside the slider follows through its own slot.
    m_w.nrAmount->setValue(*amount);
    return true;
}

bool NrNliPanel::showNliPayload(const QByteArray &payload)
{
    const std::optional<algo::NliValues> v = algo::decodeNliPayload(payload);
    if (!v)
        return false;
    m_w.nliLevel->setText(QString::number(v->level));
    m_w.nliLeft->setText(QString::number(v->left));
    m_w.nliRight->setText(QString::number(v->right));
    return true;
}

void NrNliPanel::nrAmountChanged(int value)
{
    m_w.nrAmountText->setText(QString::number(value));
}

int NrNliPanel::readNr()
{
    return m_session->submit(nrReadRequests());
}

int NrNliPanel::readNli()
{
    return m_session->submit(nliReadRequests());
}

void NrNliPanel::writeNr()
{
    if (m_session->send(cmd::Algorithm, algo::WriteNr, nrPayloadFromPanel()) != 0)
        return;
    if (!m_session->device()->stageOn(control::Stage::FFT) || !m_session->device()->stageOn(control::Stage::NR))
        m_session->showInformation(tr("请使FFT及NR开关处于打开状态"));
}

void NrNliPanel::writeNli()
{
    // Empty, or a text the validator never saw (restored from the settings
    // file): either way there is no calibration value to send.
    const QByteArray payload = nliPayloadFromPanel();
    if (payload.isEmpty()) {
        m_session->showError(tr("请输入正确的噪声等级识别的校准值参数"));
        return;
    }
    // Read back at once: the device's values and the level it measures now.
    if (m_session->submit(DeviceRequests{{cmd::Algorithm, algo::WriteNli, payload}} + nliReadRequests()) != 0)
        return;
    if (!m_session->device()->stageOn(control::Stage::FFT) || !m_session->device()->stageOn(control::Stage::NLI))
        m_session->showInformation(tr("请使FFT及NLI开关处于打开状态"));
}

void NrNliPanel::calibrationEdited()
{
    if (!m_w.nliError->text().isEmpty())
        m_w.nliError->clear();
}

void NrNliPanel::saveTo(QJsonObject &root) const
{
    settingsfile::putText(root, "NRNLIData", "LeftValue", m_w.nliLeft);
    settingsfile::putText(root, "NRNLIData", "RightValue", m_w.nliRight);
}

void NrNliPanel::restoreFrom(const QJsonObject &root)
{
    settingsfile::applyText(root, "NRNLIData", "LeftValue", m_w.nliLeft);
    settingsfile::applyText(root, "NRNLIData", "RightValue", m_w.nliRight);
}
