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
void applyRule(QLineEdit *field, const ops::tone::FieldRule &rule)
{
    field->setMaxLength(rule.maxLength);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(rule.pattern), field));
    field->setPlaceholderText(rule.placeholder);
}
} // namespace

PureTonePanel::PureTonePanel(DeviceSession *session, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_w(w)
{
    applyRule(m_w.level, ops::tone::levelRule());
    applyRule(m_w.frequency, ops::tone::frequencyRule());
    applyRule(m_w.cycle, ops::tone::durationRule());
    applyRule(m_w.duration, ops::tone::durationRule());
    applyRule(m_w.count, ops::tone::countRule());
    // The level field's own edits reach fieldEdited through the window.
    for (QLineEdit *f : {m_w.frequency, m_w.cycle, m_w.duration, m_w.count})
        connect(f, &QLineEdit::textChanged, this, &PureTonePanel::fieldEdited);
}

void PureTonePanel::play()
{
    const auto request = ops::tone::buildRequest(
        {m_w.level->text(), m_w.frequency->text(), m_w.cycle->text(), m_w.duration->text(), m_w.count->text()});
    if (!request.ok()) {
        m_session->showError(request.error);
        return;
    }
    // Playing a tone takes the device out of its listening mode; read the
    // mode back so the buttons show what the device does now.
    m_session->submit({{cmd::Control, cmd::control::PlayPureTone, request.payload},
                       {cmd::Control, cmd::control::ReadListeningMode, {}}});
}

void PureTonePanel::fieldEdited()
{
    if (!m_w.error->text().isEmpty())
        m_w.error->clear();
}

namespace {
// The panel's fields in the settings file.
QVector<panelsettings::Field> settingsFields(const PureTonePanel::Widgets &w)
{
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
    panelsettings::putFields(root, "PureToneData", settingsFields(m_w));
}

void PureTonePanel::restoreFrom(const QJsonObject &root)
{
    panelsettings::applyFields(root, "PureToneData", settingsFields(m_w));
}
