/*
 * Sets up the pure-tone page's five line edits with the tone codec's input rules and turns their
 * texts into a play request. It also mirrors the fields into the settings file's "PureToneData"
 * group. Editing any field other than the level clears the error label directly. A request the
 * codec rejects shows its error through the session and is not sent.
 */
#include "puretone_panel.h"

#include "panels/panel_settings.h"

#include "core/puretone_codec.h"
#include "link/commands.h"
#include "session/devicesession.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
void applyRule(QLineEdit *field, const control::tone::FieldRule &rule)
{
    field->setMaxLength(rule.maxLength);
    // The validator is parented to the field, so it is deleted along with it. Cycle and duration
    // share one rule.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(rule.pattern), field));
    field->setPlaceholderText(rule.placeholder);
}
} // namespace

PureTonePanel::PureTonePanel(DeviceSession *session, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_w(w)
{
    applyRule(m_w.level, control::tone::levelRule());
    applyRule(m_w.frequency, control::tone::frequencyRule());
    applyRule(m_w.cycle, control::tone::durationRule());
    applyRule(m_w.duration, control::tone::durationRule());
    applyRule(m_w.count, control::tone::countRule());
    // The level field's own edits reach fieldEdited through the window.
    for (QLineEdit *f : {m_w.frequency, m_w.cycle, m_w.duration, m_w.count})
        connect(f, &QLineEdit::textChanged, this, &PureTonePanel::fieldEdited);
}

void PureTonePanel::play()
{
    const auto request = control::tone::buildRequest(
        {m_w.level->text(), m_w.frequency->text(), m_w.cycle->text(), m_w.duration->text(), m_w.count->text()});
    if (!request.ok()) {
        m_session->showError(request.error);
        return;
    }
    // Playing a tone takes the device out of its listening mode; read the
    // mode back so the buttons show what the device does now.
    m_session->submit({{cmd::Control, control::PlayPureTone, request.payload},
                       {cmd::Control, control::ReadListeningMode, {}}});
}

void PureTonePanel::fieldEdited()
{
    if (!m_w.error->text().isEmpty())
        m_w.error->clear();
}

namespace {
// The panel's fields in the settings file.
QVector<settingsfile::Field> settingsFields(const PureTonePanel::Widgets &w)
{
    // These are the settings file's key names, not the widget names; for example, the duration
    // field is stored as "Sound". Changing a key means existing files restore nothing into that
    // field, because a missing key is skipped silently.
    return {
        {"SPL", w.level},
        {"Frequency", w.frequency},
        {"Cycle", w.cycle},
        {"Sound", w.duration},
        {"SoundNum", w.count},
    };
}
} // namespace

void PureTonePanel::saveTo(QJsonObject &root) const
{
    settingsfile::putFields(root, "PureToneData", settingsFields(m_w));
}

void PureTonePanel::restoreFrom(const QJsonObject &root)
{
    settingsfile::applyFields(root, "PureToneData", settingsFields(m_w));
}
