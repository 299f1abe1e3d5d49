/*
 * Runs the WDRC editor: one row widget per channel (gain, CT and MPO combo boxes and a CR spin
 * box), the attack and release fields, a channel count box, and a chart of one channel's
 * input/output curve. Rows are built on demand up to the channel count and marked in use or unused
 * by object name, so writes, reads and selection all go through rowsInUse or selectedChannels.
 * Writes build payloads from the rows in use through algo's builders, either as one all block or
 * as five separate commands. Answers return through m_answers into showAnswer, which fills the
 * rows, records their previous values and redraws the chart. An edit on a selected row is spread
 * to the other selected rows by algo's sync functions, with the m_prev vectors as the last known
 * values.
 */
#include "wdrc_panel.h"

#include "panels/settings_file.h"

#include "panels/panel_settings.h"

#include "core/alg_bytes.h"
#include "core/alg_limits.h"
#include "core/channelrange.h"
#include "panels/editornames.h"
#include "panels/syncedit.h"
#include "core/wdrc_codec.h"
#include "core/wdrc_curve.h"
#include "link/commands.h"
#include "panels/wdrc_chart.h"
#include "widgets/cwdrcitemwidget.h"
#include "widgets/rubberscrollarea.h"

#include <utility>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Rows are hidden and also renamed. rowsInUse and selectedChannels filter by name, so hiding a row
// alone would not drop it from payloads.
const QString kRowInUse = QStringLiteral("enableWidget");
const QString kRowUnused = QStringLiteral("disableWidget");

// The label's own minimum, and a little air after the widest text.
constexpr int kMinLabelWidth = 60;
constexpr int kLabelPadding = 4;

// Which combo column an editor belongs to. None covers every other kind, the CR spin box among
// them.
enum class Quantity { None, Gain, Ct, Mpo };

// Compares the kind part parsed from names such as GainComBox_3 exactly; any other text gives
// None.
Quantity quantityOf(const QString &kind)
{
    if (kind == QLatin1String("GainComBox"))
        return Quantity::Gain;
    if (kind == QLatin1String("CTComBox"))
        return Quantity::Ct;
    if (kind == QLatin1String("MPOComBox"))
        return Quantity::Mpo;
    return Quantity::None;
}

// None gives nullptr. comboSynchronised returns early for None before it calls this.
QComboBox *comboOf(const CWDRCItemWidget::Editors &e, Quantity q)
{
    switch (q) {
    case Quantity::Gain: return e.gain;
    case Quantity::Ct: return e.ct;
    case Quantity::Mpo: return e.mpo;
    case Quantity::None: break;
    }
    return nullptr;
}

// Every row lays out its own grid, and only the first one shows the column
// captions: the editors of different rows line up only when every grid gives
// each column the same width, that of its caption or of the widest channel
// label in use, whichever is wider.
void alignRowColumns(const QVector<CWDRCItemWidget *> &rows, int inUse)
{
    // With no rows there is no first row to take the captions from.
    if (rows.isEmpty())
        return;
    // Caption widths come from the first row, the only one built with its header shown. A missing
    // caption counts as width 0.
    const char *const captions[] = {"label_CH", "label_Gain", "label_CT", "label_CR", "label_MPO"};
    constexpr int kFirstColumn = 1; // column 0 holds the check box
    QVector<int> widths;
    for (const char *name : captions) {
        const QLabel *caption = rows.first()->findChild<QLabel *>(QLatin1String(name));
        widths.append(caption ? caption->sizeHint().width() : 0);
    }
    const QString labelName = QStringLiteral("checkbox_label");
    // Only the first inUse rows can widen the channel column. For example, a widest label text of
    // 70 px gives 74, and qMax with 60 keeps 74. Labels of hidden rows never widen it.
    for (int i = 0; i < rows.size() && i < inUse; ++i) {
        if (const QLabel *label = rows.at(i)->findChild<QLabel *>(labelName))
            widths[0] = qMax(widths[0], label->fontMetrics().horizontalAdvance(label->text()) + kLabelPadding);
    }
    widths[0] = qMax(widths[0], kMinLabelWidth);
    // Every row gets the widths, hidden ones too, so a row shown later already lines up.
    for (CWDRCItemWidget *row : rows) {
        auto *grid = row->findChild<QGridLayout *>(QStringLiteral("gridLayout_2"));
        if (!grid)
            continue;
        for (int c = 0; c < widths.size(); ++c)
            grid->setColumnMinimumWidth(kFirstColumn + c, widths.at(c));
    }
}

// A time field the device may be given: not empty and a whole number of ms
// in range (text restored from the settings file bypasses the validator).
bool timeFieldUsable(const QLineEdit *field)
{
    // Surrounding spaces are ignored before the check.
    return algo::isValidTimeText(field->text().trimmed());
}

// Row k gives channel k of the payload. Gain, CT and MPO are read from the shown text, while CR
// goes through crToWire.
QVector<algo::WdrcChannel> channelsOf(const QVector<CWDRCItemWidget *> &rows)
{
    QVector<algo::WdrcChannel> channels;
    channels.reserve(rows.size());
    for (const CWDRCItemWidget *row : rows) {
        const CWDRCItemWidget::Editors e = row->editors();
        algo::WdrcChannel ch;
        ch.gain = e.gain->currentText().toInt();
        ch.ct = e.ct->currentText().toInt();
        ch.mpo = e.mpo->currentText().toInt();
        ch.cr = algo::crToWire(e.cr->value());
        channels.append(ch);
    }
    return channels;
}

// Selects the item showing `value`; a value that is no item leaves the box.
void selectValue(QComboBox *box, int value)
{
    // Exact match on the decimal text. For example, 35 selects the item "35", and a value absent
    // from the list leaves the box as it was.
    const int index = box->findText(QString::number(value));
    if (index >= 0)
        box->setCurrentIndex(index);
}

void setCr(QDoubleSpinBox *box, float wire)
{
    // A wire value the editor cannot show leaves the box unchanged. The blocker keeps valueChanged
    // from reaching crSynchronised, which would spread a device value to the other selected rows.
    const std::optional<double> v = algo::crForEditor(wire);
    if (!v)
        return;
    const QSignalBlocker block(box);
    box->setValue(*v);
}

QString shortAnswerText(const char *what)
{
    // The quantity name is translated as well before it is put into the message.
    return WdrcPanel::tr("设备返回的%1数据不完整，未更新显示").arg(WdrcPanel::tr(what));
}

} // namespace

WdrcPanel::WdrcPanel(DeviceSession *session, const Widgets &w, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_w(w)
{
    // The chart takes over the form's chart view before any row exists.
    m_chart = new WdrcCurveChart(m_w.chartView, this);
    buildRows();

    const QRegularExpression time(QString::fromLatin1(algo::kTimeFieldPattern));
    // Both fields get the same pattern. Text restored from the settings file bypasses it, hence
    // timeFieldUsable.
    m_w.attack->setValidator(new QRegularExpressionValidator(time, this));
    m_w.release->setValidator(new QRegularExpressionValidator(time, this));
    // The attack field reaches timeEdited through the window; the release
    // field shares it.
    connect(m_w.release, &QLineEdit::textChanged, this, &WdrcPanel::timeEdited);

    using namespace algo;
    // Each lambda captures its sub-command, so one handler tells the six answers apart.
    for (uchar sub : {ReadWdrcAll, ReadWdrcCt, ReadWdrcCr, ReadWdrcGain, ReadWdrcMpo, ReadWdrcTimes}) {
        m_answers.on(cmd::Algorithm, sub, [this, sub](const QVector<uchar> &p) { showAnswer(sub, p); });
    }
    // Whoever asked for the channel count (a download, a set change), the
    // device's facts have it; the rows follow.
    connect(session->device(), &HearingAid::channelCountReported, this, &WdrcPanel::showChannelCount);
    connect(session->device(), &HearingAid::channelCountDefaulted, this, &WdrcPanel::showChannelCountDefault);
    // A new connection may report an unsupported count once more. The chart is reset to channel 0
    // with the values the rows now hold.
    connect(session, &DeviceSession::portOpened, this, [this] {
        m_unsupportedCountReported = false;
        redrawChart(0);
    });
    // showChannelCount locks the box while connected; closing the port unlocks it for offline
    // editing.
    connect(session, &DeviceSession::portClosing, this, [this] { m_w.channelCount->setEnabled(true); });
}

void WdrcPanel::buildRows()
{
    // Sized to the maximum channel count, so indices of rows built later are already valid.
    m_prevGain = QVector<int>(algo::kMaxWdrcChannels, 0);
    m_prevCt = QVector<int>(algo::kMaxWdrcChannels, 0);
    m_prevMpo = QVector<int>(algo::kMaxWdrcChannels, 0);
    m_prevCr = QVector<double>(algo::kMaxWdrcChannels, 0.0);
    m_w.channelPick->clear();
    // Rows are added by code; keep them packed at the top.
    m_w.rowsLayout->setAlignment(Qt::AlignTop);

    // Read for the maximum count so that labels exist for every channel in the pick box.
    const algo::RangeFile file = algo::readWdrcChannelRange(algo::kMaxWdrcChannels);
    if (!file.ok()) {
        // The window resets the status strip once it is built; show the
        // failure after that, or it would never be seen.
        const QString text = algo::rangeFileMessage(algo::RangeFileUse::WdrcBuild, file.error);
        QMetaObject::invokeMethod(this, [this, text] { m_session->showError(text); }, Qt::QueuedConnection);
        return;
    }
    // Only with an array does m_rowsBuildable become true here; otherwise buildRowsUpTo adds no
    // rows.
    if (file.hasArray) {
        m_rowLabels = file.texts;
        m_rowsBuildable = true;
        for (int k = 0; k < algo::kMaxWdrcChannels; ++k)
            m_w.channelPick->addItem(algo::wdrcChannelLabel(file.texts, k));
    }
    // Lays out the starting channel count and builds the rows it needs.
    channelCountChanged(QString::number(algo::kWdrcStartChannelCount));
}

void WdrcPanel::buildRowsUpTo(int count)
{
    // A row costs half a millisecond to build and most devices use a few
    // channels: rows are built when a channel count first needs them.
    if (!m_rowsBuildable)
        return;
    // Rows are only ever added. For example, 4 built rows and a count of 8 build rows 4 to 7,
    // while a count of 2 builds nothing and hides the surplus.
    const int before = int(m_rows.size());
    for (int k = before; k < qMin(count, algo::kMaxWdrcChannels); ++k) {
        auto *row = new CWDRCItemWidget(m_w.rowsContainer);
        row->setItemIndex(k);
        row->setObjectName(kRowInUse);
        connect(row, &CWDRCItemWidget::signal_isSelectAllCheckBox, this, &WdrcPanel::selectAll);
        connect(this, &WdrcPanel::signalWDRCIsSelectAll, row, &CWDRCItemWidget::slotSetisSelectAllCheckBox);
        connect(row->channelCheckBox(), &QCheckBox::clicked, this, &WdrcPanel::channelClicked);
        connect(m_w.scrollArea, &RubberScrollArea::signalSelectAllcheckbox, row,
                &CWDRCItemWidget::slotSetisSelectAllCheckBox);
        const CWDRCItemWidget::Editors e = row->editors();
        // activated fires only on user choice, so combo boxes filled from answers or selectValue
        // are not synchronised.
        for (QComboBox *box : {e.gain, e.ct, e.mpo}) {
            connect(box, QOverload<int>::of(&QComboBox::activated), this,
                    [this, box](int index) { comboSynchronised(box, index); });
        }
        // One synchronised step per finished value: typing "1.5" must not
        // step the other selected channels for "1" first.
        e.cr->setKeyboardTracking(false);
        // valueChanged also fires on setValue, which is why setCr and crSynchronised block the
        // spin box signals.
        connect(e.cr, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [this, cr = e.cr](double value) { crSynchronised(cr, value); });
        row->setChannelText(algo::wdrcChannelLabel(m_rowLabels, k));
        if (k == 0)
            row->setHeaderVisible(true);
        m_w.rowsLayout->addWidget(row);
        m_rows.append(row);
        // Stores the new row's starting values as its baseline for the sync functions.
        recordPreviousValues(k);
    }
    // Emitted only when at least one row was added.
    if (m_rows.size() > before)
        emit rowsBuilt();
}

DeviceRequests WdrcPanel::channelCountRequest() const
{
    return {{cmd::Algorithm, algo::ReadChannelCount, {}}};
}

DeviceRequests WdrcPanel::readRequests() const
{
    // The count is requested first so that its answer can lay out the rows before the all block's
    // answer is shown.
    return channelCountRequest() + DeviceRequests{m_answers.request(cmd::Algorithm, algo::ReadWdrcAll)};
}

QVector<CWDRCItemWidget *> WdrcPanel::rowsInUse() const
{
    QVector<CWDRCItemWidget *> rows;
    for (CWDRCItemWidget *row : m_rows) {
        if (row->objectName() == kRowInUse)
            rows.append(row);
    }
    return rows;
}

// Returns indices into m_rows, which match channel numbers because row k is built with item index
// k.
QVector<int> WdrcPanel::selectedChannels() const
{
    QVector<int> selected;
    for (int i = 0; i < m_rows.size(); ++i) {
        const CWDRCItemWidget *row = m_rows.at(i);
        if (row->objectName() == kRowInUse && row->channelCheckBox()->isChecked())
            selected.append(i);
    }
    return selected;
}

void WdrcPanel::recordPreviousValues(int channel)
{
    // Out-of-range channels are ignored, including the -1 that indexOf would give for an unknown
    // row.
    if (channel < 0 || channel >= m_rows.size() || channel >= m_prevCr.size())
        return;
    const CWDRCItemWidget::Editors e = m_rows.at(channel)->editors();
    m_prevGain[channel] = e.gain->currentIndex();
    m_prevCt[channel] = e.ct->currentIndex();
    m_prevMpo[channel] = e.mpo->currentIndex();
    m_prevCr[channel] = e.cr->value();
}

QByteArray WdrcPanel::wdrcAllBlockFromPanel() const
{
    const algo::WdrcTimes times{algo::wdrcTimeFromText(m_w.attack->text()),
                                algo::wdrcTimeFromText(m_w.release->text())};
    return algo::buildWdrcAllBlock(channelsOf(rowsInUse()), times);
}

bool WdrcPanel::showWdrcAllBlock(const QByteArray &block)
{
    // An undecodable block changes nothing and returns false. Only as many rows as both the panel
    // and the block have are filled; the rest are ignored.
    const std::optional<algo::WdrcBlock> decoded = algo::decodeWdrcAllBlock(block);
    if (!decoded)
        return false;
    const auto rows = rowsInUse();
    for (int k = 0; k < rows.size() && k < decoded->channels.size(); ++k) {
        const algo::WdrcChannel &ch = decoded->channels.at(k);
        const CWDRCItemWidget::Editors e = rows.at(k)->editors();
        selectValue(e.gain, ch.gain);
        selectValue(e.mpo, ch.mpo);
        selectValue(e.ct, ch.ct);
        setCr(e.cr, ch.cr);
        // Stores the filled values as the baseline for the next synchronised edit.
        recordPreviousValues(m_rows.indexOf(rows.at(k)));
    }
    m_w.attack->setText(QString::number(decoded->times.attackMs));
    m_w.release->setText(QString::number(decoded->times.releaseMs));
    return true;
}

// Returns submit's result to the caller.
int WdrcPanel::readAll()
{
    return m_session->submit(readRequests());
}

void WdrcPanel::writeAll()
{
    if (!timeFieldUsable(m_w.attack) || !timeFieldUsable(m_w.release)) {
        m_session->showError(tr("请输入正确WDRC的时间参数"));
        return;
    }
    // For example, if the box shows 8 and the device reports 4, nothing is written and only the
    // count is asked for.
    if (m_w.channelCount->currentText().toInt() != m_session->device()->channelCount()) {
        // The rows do not match what the device runs: a block built from them
        // would leave some of its channels at zero (or carry channels it does
        // not have). Ask for the count, which puts the rows right, and let the
        // user try again with the rows the device really uses.
        const QString text = tr("通道数量不匹配，已重新获取当前运行参数");
        m_session->showError(text);
        m_session->showInformation(text);
        m_session->submit(channelCountRequest());
        return;
    }
    // A nonzero result means not sent, and the stage hint is skipped.
    if (m_session->send(cmd::Algorithm, algo::WriteWdrcAll, wdrcAllBlockFromPanel()) != 0)
        return;
    // The hint comes after the write has gone out; nothing is undone.
    if (!m_session->device()->stageOn(control::Stage::FFT) || !m_session->device()->stageOn(control::Stage::WDRC))
        m_session->showInformation(tr("请使FFT及WDRC开关处于打开状态"));
}

void WdrcPanel::readSeparate()
{
    using namespace algo;
    DeviceRequests op;
    // Same order as writeSeparate. No count is requested, so the answers are decoded against the
    // rows now in use.
    for (uchar sub : {ReadWdrcTimes, ReadWdrcCt, ReadWdrcCr, ReadWdrcGain, ReadWdrcMpo})
        op.append(m_answers.request(cmd::Algorithm, sub));
    m_session->submit(op);
}

void WdrcPanel::writeSeparate()
{
    if (!timeFieldUsable(m_w.attack) || !timeFieldUsable(m_w.release)) {
        m_session->showError(tr("请输入正确的时间参数"));
        return;
    }
    const QVector<algo::WdrcChannel> channels = channelsOf(rowsInUse());
    const algo::WdrcTimes times{algo::wdrcTimeFromText(m_w.attack->text()),
                                algo::wdrcTimeFromText(m_w.release->text())};
    using namespace algo;
    // Unlike writeAll, there is no count check: the payloads carry exactly the rows in use.
    m_session->submit({
        {cmd::Algorithm, WriteWdrcTimes, algo::buildWdrcTimesPayload(times)},
        {cmd::Algorithm, WriteWdrcCt, algo::buildWdrcCtPayload(channels)},
        {cmd::Algorithm, WriteWdrcCr, algo::buildWdrcCrPayload(channels)},
        {cmd::Algorithm, WriteWdrcGain, algo::buildWdrcGainPayload(channels)},
        {cmd::Algorithm, WriteWdrcMpo, algo::buildWdrcMpoPayload(channels)},
    });
}

void WdrcPanel::timeEdited()
{
    // Editing either time field clears a shown error.
    if (!m_w.error->text().isEmpty())
        m_w.error->clear();
}

void WdrcPanel::showChannelCountDefault()
{
    // No count came from the device: the maximum is shown and the box is locked until the port
    // closes.
    m_w.channelCount->setCurrentText(QString::number(algo::kMaxWdrcChannels));
    m_w.channelCount->setEnabled(false);
}

void WdrcPanel::showChannelCount(int count)
{
    if (algo::isWdrcChannelCount(count)) {
        m_w.channelCount->setCurrentText(QString::number(count));
    } else if (!std::exchange(m_unsupportedCountReported, true)) {
        // No rows for such a count: the box keeps its choice, and since it
        // now differs from the device's count, write all refuses to send.
        // Said once per connection: the count comes with every query.
        m_session->showInformation(tr("设备报告的通道数量%1不受支持").arg(count));
    }
    // The box is locked even for an unsupported count, so it cannot be changed while connected.
    m_w.channelCount->setEnabled(false);
}

void WdrcPanel::showAnswer(uchar subCmd, const QVector<uchar> &payload)
{
    using namespace algo;
    // Answers are decoded from the body that answerBody takes from the payload.
    const QByteArray body = algo::answerBody(payload);
    const auto rows = rowsInUse();
    const char *refused = nullptr;

    switch (subCmd) {
    case ReadWdrcAll:
        if (!showWdrcAllBlock(body))
            refused = "WDRC";
        break;
    case ReadWdrcCt:
    case ReadWdrcGain:
    case ReadWdrcMpo: {
        // An answer with fewer values than rows in use is refused whole, so no row shows a mix of
        // old and new values.
        const QVector<int> values = algo::decodeWdrcBytePayload(body, rows.size());
        if (values.size() < rows.size()) {
            // For example, 8 rows in use and 5 decoded CT values refuse the answer as CT.
            refused = subCmd == ReadWdrcCt ? "CT" : subCmd == ReadWdrcGain ? "Gain" : "MPO";
            break;
        }
        for (int k = 0; k < rows.size(); ++k) {
            const CWDRCItemWidget::Editors e = rows.at(k)->editors();
            QComboBox *box = subCmd == ReadWdrcCt ? e.ct : subCmd == ReadWdrcGain ? e.gain : e.mpo;
            selectValue(box, values.at(k));
            recordPreviousValues(m_rows.indexOf(rows.at(k)));
        }
        break;
    }
    case ReadWdrcCr: {
        const QVector<float> values = algo::decodeWdrcCrPayload(body, rows.size());
        if (values.size() < rows.size()) {
            refused = "CR";
            break;
        }
        for (int k = 0; k < rows.size(); ++k) {
            setCr(rows.at(k)->editors().cr, values.at(k));
            recordPreviousValues(m_rows.indexOf(rows.at(k)));
        }
        break;
    }
    case ReadWdrcTimes: {
        const std::optional<algo::WdrcTimes> t = algo::decodeWdrcTimesPayload(body);
        if (!t) {
            // Marked for translation so that the tr in shortAnswerText can translate it.
            refused = QT_TRANSLATE_NOOP("WdrcPanel", "WDRC时间");
            break;
        }
        m_w.attack->setText(QString::number(t->attackMs));
        m_w.release->setText(QString::number(t->releaseMs));
        // Times do not enter the curve, so no redraw follows.
        return;
    }
    default:
        return;
    }

    if (refused) {
        // The raw payload length goes to the debug log for a refused answer.
        qDebug() << "WDRC answer" << subCmd << "too short:" << payload.size() << "bytes";
        // A box, not the status strip: the queue's "操作成功" would cover it.
        m_session->showInformation(shortAnswerText(refused));
        return;
    }
    // The chart follows the values the rows now show.
    redrawChart(m_w.channelPick->currentIndex());
}

void WdrcPanel::channelCountChanged(const QString &text)
{
    // Text that is not a number gives 0.
    const int n = text.toInt();
    const algo::RangeFile file = algo::readWdrcChannelRange(n);
    if (!file.ok()) {
        m_session->showError(algo::rangeFileMessage(algo::RangeFileUse::WdrcCount, file.error));
        return;
    }
    // Rows are built before labelling, so labels reach only rows that exist.
    buildRowsUpTo(n);
    if (m_rows.isEmpty())
        return;

    // Rebuilt with the rows in use only, so selectAll touches only those.
    m_w.scrollArea->checkBoxList.clear();
    if (file.hasArray) {
        m_w.channelPick->clear();
        // Labels are set only where a row exists. For example, a count of 8 with 6 built rows
        // labels 6 items.
        const int labelled = qMin(n, int(m_rows.size()));
        for (int k = 0; k < labelled; ++k) {
            const QString label = algo::wdrcChannelLabel(file.texts, k);
            m_w.channelPick->addItem(label);
            m_rows.at(k)->setChannelText(label);
        }
    }
    // Alignment runs before showing, so rows appear already aligned.
    alignRowColumns(m_rows, n);
    for (int i = 0; i < m_rows.size(); ++i) {
        CWDRCItemWidget *row = m_rows.at(i);
        if (i < n) {
            m_w.scrollArea->checkBoxList.append(row->channelCheckBox());
            row->show();
            row->setObjectName(kRowInUse);
        } else {
            row->hide();
            // Hidden rows are unchecked so that they never count as selected.
            row->channelCheckBox()->setChecked(false);
            row->setObjectName(kRowUnused);
        }
    }
    // Recomputes the select-all state for the new set of rows in use.
    channelClicked();
}

void WdrcPanel::channelPicked(int index)
{
    redrawChart(index);
}

void WdrcPanel::channelClicked()
{
    const auto rows = rowsInUse();
    // With no rows in use, select-all stays off.
    bool all = !rows.isEmpty();
    for (const CWDRCItemWidget *row : rows)
        all = all && row->channelCheckBox()->isChecked();
    emit signalWDRCIsSelectAll(all);
}

void WdrcPanel::selectAll(bool checked)
{
    // Works through the scroll area's list, which channelCountChanged fills with rows in use only.
    for (QCheckBox *box : qAsConst(m_w.scrollArea->checkBoxList))
        box->setChecked(checked);
}

void WdrcPanel::comboSynchronised(QComboBox *box, int value)
{
    if (!box)
        return;
    // For example, "CTComBox_2" gives kind CTComBox and index 2.
    const algo::EditorName name = algo::parseEditorName(box->objectName());
    const Quantity q = quantityOf(name.kind);
    QVector<int> *previous = q == Quantity::Gain ? &m_prevGain
                           : q == Quantity::Ct   ? &m_prevCt
                           : q == Quantity::Mpo  ? &m_prevMpo
                                                 : nullptr;
    if (!previous || !name.isValid() || name.index >= previous->size() || name.index >= m_rows.size())
        return;
    const int b = name.index;
    // The picked channel follows the edited row, so the chart shows it.
    m_w.channelPick->setCurrentIndex(b);

    const QVector<int> selected = selectedChannels();
    const QVector<int> next = algo::syncComboIndices(*previous, b, value, selected, box->count());
    // Other rows change only when the edited row is itself selected. The baseline is still
    // replaced either way. setCurrentIndex does not emit activated, so this does not recurse.
    if (selected.contains(b)) {
        for (int i : selected) {
            if (i != b)
                comboOf(m_rows.at(i)->editors(), q)->setCurrentIndex(next.at(i));
        }
    }
    *previous = next;
    redrawChart(m_w.channelPick->currentIndex());
}

void WdrcPanel::crSynchronised(QDoubleSpinBox *spin, double value)
{
    if (!spin)
        return;
    const algo::EditorName name = algo::parseEditorName(spin->objectName());
    if (!name.isValid() || name.index >= m_prevCr.size() || name.index >= m_rows.size())
        return;
    const int b = name.index;
    const QVector<int> selected = selectedChannels();
    // The new values are computed before the pick box moves, from the baseline of the last
    // accepted values.
    const QVector<double> next = algo::syncCrValues(m_prevCr, b, value, selected);
    m_w.channelPick->setCurrentIndex(b);
    if (selected.contains(b)) {
        for (int i : selected) {
            if (i == b)
                continue;
            QDoubleSpinBox *other = m_rows.at(i)->editors().cr;
            // Blocked, so that the change is not synchronised once more.
            const QSignalBlocker block(other);
            other->setValue(next.at(i));
        }
    }
    // The baseline takes all computed values, including those of rows not selected.
    m_prevCr = next;
    redrawChart(m_w.channelPick->currentIndex());
}

void WdrcPanel::redrawChart(int channel)
{
    // The chart can be absent, and then nothing is drawn.
    if (!m_chart)
        return;
    // Looked up by name among the rows in use: a channel without a row in
    // use draws the curve of all-zero values.
    float gain = 0, ct = 0, cr = 0, mpo = 0;
    const auto rows = rowsInUse();
    // Every row in use is searched by the channel's editor names. A channel with no such editors
    // keeps zeros in the curve.
    for (CWDRCItemWidget *row : rows) {
        if (auto *b = row->findChild<QComboBox *>(QStringLiteral("GainComBox_%1").arg(channel)))
            gain = b->currentText().toFloat();
        if (auto *b = row->findChild<QComboBox *>(QStringLiteral("CTComBox_%1").arg(channel)))
            ct = b->currentText().toFloat();
        if (auto *b = row->findChild<QComboBox *>(QStringLiteral("MPOComBox_%1").arg(channel)))
            mpo = b->currentText().toFloat();
        if (auto *b = row->findChild<QDoubleSpinBox *>(QStringLiteral("CRSpinBox_%1").arg(channel)))
            cr = float(b->value());
    }
    m_chart->setCurve(algo::wdrcCurve(gain, ct, cr, mpo));
}

void WdrcPanel::saveTo(QJsonObject &root) const
{
    // Times are saved as text under WDRCData, and the count as the box's text.
    settingsfile::putText(root, "WDRCData", "AT", m_w.attack);
    settingsfile::putText(root, "WDRCData", "RT", m_w.release);
    settingsfile::put(root, "WDRCData", "ChannelCount", m_w.channelCount->currentText());
}

void WdrcPanel::restoreFrom(const QJsonObject &root)
{
    settingsfile::applyText(root, "WDRCData", "AT", m_w.attack);
    settingsfile::applyText(root, "WDRCData", "RT", m_w.release);
    // Choosing the count lays out the rows through the box's own handler.
    if (const std::optional<QString> count = settingsfile::text(root, "WDRCData", "ChannelCount")) {
        // An exact text match is required. A count missing from the list leaves the box and the
        // rows unchanged and is only logged.
        const int i = m_w.channelCount->findText(*count, Qt::MatchExactly);
        if (i >= 0)
            m_w.channelCount->setCurrentIndex(i);
        else
            qInfo() << "settings: WDRCData ChannelCount" << *count
                       << "is not a channel count of the list; the rows stay as they are";
    }
}
