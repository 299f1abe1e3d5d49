/*
 * Keeps the algorithm stage switches and the parameter-set buttons in step with the device. The
 * constructor wires each switch and each parameter-set button it finds. It also registers handlers
 * that pass the stage-bytes read to showStageBytes and the set read to showParamSet. A flipped
 * switch derives new stage bytes from m_shown, submits a write followed by a read-back, and shows
 * the new bytes at once. Choosing a set submits a select, the set reads, any reload requests and
 * the set reads again.
 */
#include "algswitch_panel.h"

#include "link/commands.h"
#include "link/routing.h"
#include "panels/control_names.h"
#include "widgets/switchbutton.h"

#include <QAbstractButton>
#include <QGroupBox>

using control::Stage;

AlgSwitchPanel::AlgSwitchPanel(DeviceSession *session, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_w(w)
{
    // Index s in both lists is stage s, so each list must hold exactly one entry per stage, in
    // stage order.
    Q_ASSERT(m_w.switches.size() == control::kStageCount && m_w.labels.size() == control::kStageCount);
    for (int s = 0; s < control::kStageCount; ++s) {
        SwitchButton *sw = m_w.switches.at(s);
        sw->setChecked(false);
        sw->setEnabled(true);
        m_w.labels.at(s)->setEnabled(true);
        // The switch is captured so that switchFlipped can find its stage from its object name.
        connect(sw, &SwitchButton::checkedChanged, this, [this, sw](bool checked) { switchFlipped(sw, checked); });
    }
    for (int n = 1; n <= control::kParamSetCount; ++n) {
        // Buttons are looked up by name, the prefix followed by the set number from 1 to
        // kParamSetCount. A name with no matching button is simply left unwired.
        auto *b = m_w.paramSetGroup->findChild<QAbstractButton *>(
            QStringLiteral("%1%2").arg(QLatin1String(control::paramSetButtonPrefix())).arg(n));
        if (b)
            connect(b, &QAbstractButton::clicked, this, [this, b] { paramSetClicked(b); });
    }

    using namespace cmd;
    m_answers.on(Control, control::ReadAlgSwitches, [this](const QVector<uchar> &p) {
        const auto v = routing::ctrlValues(control::ReadAlgSwitches, p);
        // The left and right values together make up the stage bytes.
        showStageBytes({v.left, v.right});
    });
    m_answers.on(Control, control::ReadParamSet, [this](const QVector<uchar> &p) {
        // Only the left value carries the set number.
        showParamSet(routing::ctrlValues(control::ReadParamSet, p).left);
    });
}

DeviceRequests AlgSwitchPanel::switchReadRequests() const
{
    return {m_answers.request(cmd::Control, control::ReadAlgSwitches)};
}

DeviceRequests AlgSwitchPanel::paramSetReadRequests() const
{
    // The channel count is one of the device's facts: its answer needs no
    // handler here.
    return {m_answers.request(cmd::Control, control::ReadParamSet), {cmd::Algorithm, algo::ReadChannelCount}};
}

void AlgSwitchPanel::showStageBytes(control::StageBytes bytes)
{
    // Stored before drawing, so the next flip starts from the bytes on screen.
    m_shown = bytes;
    for (int s = 0; s < control::kStageCount; ++s) {
        // The bytes themselves can disable a stage, greying both its switch and its label.
        const bool enabled = control::stageEnabled(bytes, Stage(s));
        m_w.switches.at(s)->setEnabled(enabled);
        m_w.labels.at(s)->setEnabled(enabled);
        // Does not emit checkedChanged, so nothing is sent back.
        m_w.switches.at(s)->setChecked(bytes.isOn(Stage(s)));
    }
}

void AlgSwitchPanel::switchFlipped(SwitchButton *sw, bool checked)
{
    if (!sw)
        return;
    const auto stage = control::stageOfSwitch(sw->objectName());
    // A switch whose name maps to no stage is ignored.
    if (!stage)
        return;
    if (!m_session->isPortOpen()) {
        // Flipped back to where it was before the user's click, since nothing can be sent while
        // the port is closed.
        sw->setChecked(!checked);
        m_session->showInformation(tr("请先连接助听器"));
        return;
    }
    const control::StageBytes after = control::flipStage(m_shown, *stage, checked);
    // The write and its read-back go in one submission, in that order, so the read reports the
    // bytes after the write.
    if (m_session->submit({{cmd::Control, control::SetAlgSwitches, after.payload()},
                           m_answers.request(cmd::Control, control::ReadAlgSwitches)})
        != 0) {
        // Refused (the worker has shown why): keep bytes and switch as the
        // device last had them.
        sw->setChecked(!checked);
        return;
    }
    // Show the request at once; the read-back answer has the last word.
    showStageBytes(after);
}

void AlgSwitchPanel::paramSetClicked(QObject *button)
{
    if (!button)
        return;
    const auto set = control::paramSetOfButton(button->objectName());
    if (!set)
        return;
    // The set number goes as a single byte. The set reads come both before and after the reload
    // requests.
    DeviceRequests op{{cmd::Control, control::SelectParamSet, QByteArray(1, char(*set))}};
    op += paramSetReadRequests();
    if (m_reload)
        op += m_reload();
    op += paramSetReadRequests();
    // On refusal nothing more happens: the button styles change only when a set read answers.
    if (m_session->submit(op) != 0)
        return;
    const auto on = [this](Stage s) { return m_w.switches.at(int(s))->isChecked(); };
    // Uses four switches as shown now, before any answer to this submission has arrived.
    if (control::paramSetReminderNeeded(on(Stage::FFT), on(Stage::WDRC), on(Stage::EQ), on(Stage::NR)))
        m_session->showInformation(control::paramSetReminderText());
}

void AlgSwitchPanel::showParamSet(uchar set)
{
    for (int n = 1; n <= control::kParamSetCount; ++n) {
        auto *b = m_w.paramSetGroup->findChild<QAbstractButton *>(
            QStringLiteral("%1%2").arg(QLatin1String(control::paramSetButtonPrefix())).arg(n));
        if (b)
            b->setStyleSheet(control::paramSetButtonStyle(n, set));
    }
}
