/*
 * Moves the device's configuration groups between the window's widgets and the device: volume
 * operation with its key and knob settings, pickup and playback gains, parameter set count and
 * audio compensation. The *FromPanel functions read the widgets into cfg values, giving nullopt
 * when a gain field does not parse, and the show functions do the reverse, both for whole value
 * sets and for decoded device answers. Read and write actions build DeviceRequests lists and hand
 * them to the session. The constructor registers one answer handler per read sub-command in
 * m_answers, so answers to requests made through m_answers.request come back to the matching show
 * function. The optional m_models callbacks add their requests in the middle of the full read and
 * write sequences.
 */
#include "config_panel.h"

#include "link/commands.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

using namespace cmd;

namespace {

// Functions, not constants: the language is chosen after static
// initialisation.
QString noPortText() { return ConfigPanel::tr("请先连接助听器"); }
// Shown when any of the four pickup fields fails cfg::gainFromText.
QString pickupMissingText() { return ConfigPanel::tr("请输入正确的拾音参数"); }
QString playbackMissingText() { return ConfigPanel::tr("请输入正确的放音参数"); }

// Combo boxes whose items are numbers go out as their text's value.
int numberOf(const QComboBox *box)
{
    // Base 10 with no ok flag, so a current text that is not a whole number goes out as 0.
    return box->currentText().toInt(nullptr, 10);
}

// A number without an item leaves the box as it is.
void selectNumber(QComboBox *box, int value)
{
    // The match is on the exact decimal text: 5 selects an item "5" but not "05" or "5 dB".
    const int i = box->findText(QString::number(value), Qt::MatchExactly);
    if (i >= 0)
        box->setCurrentIndex(i);
}

// An index below zero or at or past count() is ignored, so an unknown decoded index keeps the
// previous selection.
void selectIndex(QComboBox *box, int index)
{
    if (index >= 0 && index < box->count())
        box->setCurrentIndex(index);
}

// nullopt means the text is not a gain cfg::gainFromText accepts; callers treat it as a missing
// value.
std::optional<int> gainOf(const QLineEdit *edit)
{
    return cfg::gainFromText(edit->text());
}

} // namespace

ConfigPanel::ConfigPanel(DeviceSession *session, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_w(w)
{
    // Each of the six gain fields gets a validator parented to the field, so the field deletes it.
    const QRegularExpression gain(QString::fromLatin1(cfg::kGainPattern));
    for (QLineEdit *e : {m_w.pickupLeftDigital, m_w.pickupLeftAnalogue, m_w.pickupRightDigital,
                         m_w.pickupRightAnalogue, m_w.playbackLeft, m_w.playbackRight})
        e->setValidator(new QRegularExpressionValidator(gain, e));
    // The left digital pickup field and the left playback field reach their
    // handlers through the window's slots; the others share them.
    for (QLineEdit *e : {m_w.pickupLeftAnalogue, m_w.pickupRightDigital, m_w.pickupRightAnalogue})
        connect(e, &QLineEdit::textChanged, this, &ConfigPanel::pickupEdited);
    connect(m_w.playbackRight, &QLineEdit::textChanged, this, &ConfigPanel::playbackEdited);
    // Fills the key range label from the combo boxes' starting items before any answer arrives.
    updateRangeLabel();

    // Pairs a config read sub-command with the member that decodes and shows its answer; the
    // lambda below drops the bool result.
    struct Answer
    {
        uchar sub;
        bool (ConfigPanel::*show)(const QVector<uchar> &);
    };
    static const Answer answers[] = {
        {cfg::ReadVolumeOperation, &ConfigPanel::showVolumeOperation},
        {cfg::ReadVolumeKey, &ConfigPanel::showVolumeKey},
        {cfg::ReadKnob, &ConfigPanel::showKnob},
        {cfg::ReadPickup, &ConfigPanel::showPickup},
        {cfg::ReadPlayback, &ConfigPanel::showPlayback},
        {cfg::ReadParamSetCount, &ConfigPanel::showParamSetCount},
        {cfg::ReadAudioCompensation, &ConfigPanel::showAudioCompensation},
    };
    // The session hands on only answers as long as their layouts: a cut one,
    // which would leave half a group looking like the device's values, is
    // refused there whole.
    for (const Answer &a : answers)
        m_answers.on(Config, a.sub, [this, a](const QVector<uchar> &p) { (this->*a.show)(p); });
}

// ---- values --------------------------------------------------------------------

cfg::Volume ConfigPanel::volumeFromPanel() const
{
    // Numeric boxes go through numberOf; the wrap and direction boxes go out as item indexes.
    cfg::Volume v;
    v.keys = m_w.keyMode->isChecked();
    v.key.levels = numberOf(m_w.keyLevels);
    v.key.step = numberOf(m_w.keyStep);
    v.key.wrapIndex = m_w.keyWrap->currentIndex();
    v.knob.range = numberOf(m_w.knobRange);
    v.knob.directionIndex = m_w.knobDirection->currentIndex();
    return v;
}

std::optional<cfg::Pickup> ConfigPanel::pickupFromPanel() const
{
    // All four fields must parse; a single bad field makes the whole group nullopt, so no write
    // sends part of a group.
    const auto ld = gainOf(m_w.pickupLeftDigital), la = gainOf(m_w.pickupLeftAnalogue);
    const auto rd = gainOf(m_w.pickupRightDigital), ra = gainOf(m_w.pickupRightAnalogue);
    if (!ld || !la || !rd || !ra)
        return std::nullopt;
    return cfg::Pickup{*ld, *la, *rd, *ra};
}

std::optional<cfg::Playback> ConfigPanel::playbackFromPanel() const
{
    const auto l = gainOf(m_w.playbackLeft), r = gainOf(m_w.playbackRight);
    if (!l || !r)
        return std::nullopt;
    return cfg::Playback{*l, *r};
}

cfg::AudioCompensation ConfigPanel::audioFromPanel() const
{
    // Index 1 of the low-cut box means on; any other index means off.
    return {numberOf(m_w.preGainLeft), numberOf(m_w.preGainRight), m_w.lowCut->currentIndex() == 1};
}

int ConfigPanel::paramSetCountFromPanel() const
{
    return numberOf(m_w.paramSetCount);
}

QString ConfigPanel::pickupError() const
{
    // An empty string means valid; writeAll relies on that to chain its checks.
    return pickupFromPanel() ? QString() : pickupMissingText();
}

QString ConfigPanel::playbackError() const
{
    return playbackFromPanel() ? QString() : playbackMissingText();
}

std::optional<cfg::Values> ConfigPanel::valuesFromPanel(QString *error) const
{
    const auto pickup = pickupFromPanel();
    const auto playback = playbackFromPanel();
    // Example: with both groups invalid, the playback message is reported, because playback is
    // tested first.
    if (!pickup || !playback) {
        // The configuration file names the playback first.
        if (error)
            *error = !playback ? playbackMissingText() : pickupMissingText();
        return std::nullopt;
    }
    cfg::Values v;
    v.volume = volumeFromPanel();
    v.pickup = *pickup;
    v.playback = *playback;
    v.audio = audioFromPanel();
    v.paramSetCount = paramSetCountFromPanel();
    return v;
}

void ConfigPanel::showValues(const cfg::Values &v)
{
    showVolume(v.volume);
    showPickupValues(v.pickup);
    showPlaybackValues(v.playback);
    selectNumber(m_w.paramSetCount, v.paramSetCount);
    showAudioValues(v.audio);
}

void ConfigPanel::showVolume(const cfg::Volume &v)
{
    (v.keys ? m_w.keyMode : m_w.knobMode)->setChecked(true);
    selectNumber(m_w.keyLevels, v.key.levels);
    selectNumber(m_w.keyStep, v.key.step);
    selectIndex(m_w.keyWrap, v.key.wrapIndex);
    // Recomputed here, between the key and knob selections, from the key boxes just set.
    updateRangeLabel();
    selectNumber(m_w.knobRange, v.knob.range);
    selectIndex(m_w.knobDirection, v.knob.directionIndex);
}

void ConfigPanel::showPickupValues(const cfg::Pickup &p)
{
    m_w.pickupLeftDigital->setText(QString::number(p.leftDigital));
    m_w.pickupLeftAnalogue->setText(QString::number(p.leftAnalogue));
    m_w.pickupRightDigital->setText(QString::number(p.rightDigital));
    m_w.pickupRightAnalogue->setText(QString::number(p.rightAnalogue));
}

void ConfigPanel::showPlaybackValues(const cfg::Playback &p)
{
    m_w.playbackLeft->setText(QString::number(p.leftDigital));
    m_w.playbackRight->setText(QString::number(p.rightDigital));
}

void ConfigPanel::showAudioValues(const cfg::AudioCompensation &a)
{
    selectNumber(m_w.preGainLeft, a.preGainLeft);
    selectNumber(m_w.preGainRight, a.preGainRight);
    m_w.lowCut->setCurrentIndex(a.lowCut ? 1 : 0);
}

// ---- requests ------------------------------------------------------------------

DeviceRequests ConfigPanel::volumeReadRequests() const
{
    return {m_answers.request(Config, cfg::ReadVolumeOperation), m_answers.request(Config, cfg::ReadVolumeKey),
            m_answers.request(Config, cfg::ReadKnob)};
}

DeviceRequests ConfigPanel::volumeWriteRequests() const
{
    DeviceRequests out;
    // One Config request for each write cfg::volumeWrites yields, in its order.
    for (const cfg::Write &w : cfg::volumeWrites(volumeFromPanel()))
        out.append({Config, w.sub, w.payload});
    // The device may have moved the current volume into the new range.
    out.append({Control, control::ReadVolume});
    return out;
}

DeviceRequests ConfigPanel::readAllRequests() const
{
    // Order sent: volume reads, pickup, playback, any model reads, then parameter set count and
    // audio compensation.
    DeviceRequests out = volumeReadRequests();
    out.append(m_answers.request(Config, cfg::ReadPickup));
    out.append(m_answers.request(Config, cfg::ReadPlayback));
    // Without a read callback, no model reads are sent.
    if (m_models.read)
        out += m_models.read();
    out.append(m_answers.request(Config, cfg::ReadParamSetCount));
    out.append(m_answers.request(Config, cfg::ReadAudioCompensation));
    return out;
}

// ---- actions -------------------------------------------------------------------

int ConfigPanel::readVolume()
{
    // Passes on submit's result; unlike readAll, the single-group reads do not check the port
    // first.
    return m_session->submit(volumeReadRequests());
}

void ConfigPanel::writeVolume()
{
    m_session->submit(volumeWriteRequests());
}

int ConfigPanel::readPickup()
{
    return m_session->submit({m_answers.request(Config, cfg::ReadPickup)});
}

void ConfigPanel::writePickup()
{
    const auto p = pickupFromPanel();
    if (!p) {
        // Nothing is sent while any pickup field is invalid; the message goes to the session
        // instead.
        m_session->showError(pickupMissingText());
        return;
    }
    // Sent directly with send, not as a submitted list.
    m_session->send(Config, cfg::WritePickup, cfg::pickupBlock(*p));
}

int ConfigPanel::readPlayback()
{
    return m_session->submit({m_answers.request(Config, cfg::ReadPlayback)});
}

void ConfigPanel::writePlayback()
{
    const auto p = playbackFromPanel();
    if (!p) {
        m_session->showError(playbackMissingText());
        return;
    }
    m_session->send(Config, cfg::WritePlayback, cfg::playbackBlock(*p));
}

int ConfigPanel::readParamSetCount()
{
    return m_session->submit({m_answers.request(Config, cfg::ReadParamSetCount)});
}

void ConfigPanel::writeParamSetCount()
{
    m_session->send(Config, cfg::WriteParamSetCount, cfg::paramSetCountBlock(paramSetCountFromPanel()));
}

int ConfigPanel::readAll()
{
    if (!m_session->isPortOpen()) {
        m_session->showInformation(noPortText());
        // -1 tells the caller no request was submitted.
        return -1;
    }
    // Done before each full batch, in both readAll and writeAll.
    m_session->clearReportCfgAllUnsupported();
    return m_session->submit(readAllRequests());
}

void ConfigPanel::writeAll()
{
    // Checks run pickup, then playback, then model writes; the first non-empty message stops the
    // rest, so m_models.write is called only when both gain groups are valid.
    QString error = pickupError();
    if (error.isEmpty())
        error = playbackError();
    DeviceRequests models;
    if (error.isEmpty() && m_models.write)
        models = m_models.write(&error);
    if (!error.isEmpty()) {
        m_session->showError(error);
        return;
    }
    // The port is checked after validation, so invalid fields are reported even while
    // disconnected.
    if (!m_session->isPortOpen()) {
        m_session->showInformation(noPortText());
        return;
    }
    m_session->clearReportCfgAllUnsupported();

    DeviceRequests op = volumeWriteRequests();
    // pickupError and playbackError were both empty above, so both optionals hold values here.
    op.append({Config, cfg::WritePickup, cfg::pickupBlock(*pickupFromPanel())});
    op.append({Config, cfg::WritePlayback, cfg::playbackBlock(*playbackFromPanel())});
    // Model writes go between the gain writes and the parameter set count, matching the read
    // order.
    op += models;
    op.append({Config, cfg::WriteParamSetCount, cfg::paramSetCountBlock(paramSetCountFromPanel())});
    // The count is read back straight after its write; the answer goes through showParamSetCount.
    op.append(m_answers.request(Config, cfg::ReadParamSetCount));
    op.append({Config, cfg::WriteAudioCompensation, cfg::audioCompensationBlock(audioFromPanel())});
    m_session->submit(op);
}

void ConfigPanel::updateRangeLabel()
{
    // Recomputed from the current text of the levels and step boxes.
    m_w.keyRange->setText(cfg::rangeLabelText(numberOf(m_w.keyLevels), numberOf(m_w.keyStep)));
}

void ConfigPanel::pickupEdited()
{
    // An edited gain field clears the old result text so it does not sit beside new values; the
    // emptiness test skips clearing an already empty label.
    if (!m_w.pickupResult->text().isEmpty())
        m_w.pickupResult->clear();
}

void ConfigPanel::playbackEdited()
{
    if (!m_w.playbackResult->text().isEmpty())
        m_w.playbackResult->clear();
}

// ---- answers -------------------------------------------------------------------

bool ConfigPanel::showVolumeOperation(const QVector<uchar> &answer)
{
    // A rejected answer leaves every widget untouched and returns false.
    const std::optional<bool> keys = cfg::decodeVolumeOperationAnswer(answer);
    if (!keys)
        return false;
    (*keys ? m_w.keyMode : m_w.knobMode)->setChecked(true);
    return true;
}

bool ConfigPanel::showVolumeKey(const QVector<uchar> &answer)
{
    // Levels and step select by item text, the wrap by index.
    const auto k = cfg::decodeVolumeKeyAnswer(answer);
    if (!k)
        return false;
    selectNumber(m_w.keyLevels, k->levels);
    selectNumber(m_w.keyStep, k->step);
    selectIndex(m_w.keyWrap, k->wrapIndex);
    // Set from here, the combo boxes do not report "activated".
    updateRangeLabel();
    return true;
}

bool ConfigPanel::showKnob(const QVector<uchar> &answer)
{
    const auto k = cfg::decodeKnobAnswer(answer);
    if (!k)
        return false;
    // A range with no matching item keeps the box as it was, yet true is still returned.
    selectNumber(m_w.knobRange, k->range);
    selectIndex(m_w.knobDirection, k->directionIndex);
    return true;
}

bool ConfigPanel::showPickup(const QVector<uchar> &answer)
{
    const auto p = cfg::decodePickupAnswer(answer);
    if (!p)
        return false;
    showPickupValues(*p);
    return true;
}

bool ConfigPanel::showPlayback(const QVector<uchar> &answer)
{
    const auto p = cfg::decodePlaybackAnswer(answer);
    if (!p)
        return false;
    showPlaybackValues(*p);
    return true;
}

bool ConfigPanel::showParamSetCount(const QVector<uchar> &answer)
{
    const auto n = cfg::decodeParamSetCountAnswer(answer);
    if (!n)
        return false;
    // As with the other numeric boxes, a count with no item leaves the selection unchanged.
    selectNumber(m_w.paramSetCount, *n);
    return true;
}

bool ConfigPanel::showAudioCompensation(const QVector<uchar> &answer)
{
    // Both pre-gains and the low-cut flag come from the one answer and are shown together.
    const auto a = cfg::decodeAudioCompensationAnswer(answer);
    if (!a)
        return false;
    showAudioValues(*a);
    return true;
}
