/*
 * Runs the audiogram page. It handles entry of thresholds and UCLs for both ears, a client file,
 * and a first fit that fills the WDRC rows and EQ bands. It also draws predicted-response charts.
 * ensureBuilt builds the page and charts on the first Show of the page or the WDRC chart, or on
 * the first call that needs them. Levels live in m_levels with one row per Kind, and each change
 * reaches the table through showLevel, the audiogram chart through setLevels and the response
 * through scheduleRefresh. Refreshes are merged by a zero-interval single-shot timer and wait
 * while both response charts are hidden; m_stale records that one is owed.
 */
#include "panels/audiogram_panel.h"

#include "core/channelrange.h"
#include "core/eq_codec.h"
#include "core/param_files.h"
#include "panels/settings_file.h"
#include "core/wdrc_codec.h"
#include "session/devicesession.h"
#include "widgets/dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char kSettingsGroup[] = "audiogram";
const char kClientDirKey[] = "clientDir";
const QLatin1String kClientKey("client");

constexpr int kEmpty = AudiogramChartView::kEmpty;
constexpr int kNoResponse = AudiogramChartView::kNoResponse;

// The inverse of cellEdited's parsing: kEmpty gives a blank, kNoResponse gives NR, and any other
// value its number.
QString levelText(int v)
{
    if (v == kEmpty)
        return QString();
    if (v == kNoResponse)
        return QStringLiteral("NR");
    return QString::number(v);
}

QString oneDecimal(double v)
{
    // Rounded to one decimal before formatting, e.g. 3.14 becomes 31.4, then 31, and is shown as
    // "3.1".
    return QString::number(std::round(v * 10) / 10, 'f', 1);
}

// Creates the item only when it is missing. Alignment and editability are set only then, so a
// later call with another editable flag changes nothing.
QTableWidgetItem *cell(QTableWidget *table, int row, int column, bool editable)
{
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        if (!editable)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        table->setItem(row, column, item);
    }
    return item;
}

} // namespace

AudiogramPanel::AudiogramPanel(DeviceSession *session, const Widgets &w, const Sources &sources, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_w(w)
    , m_src(sources)
{
    for (AudiogramChartView::Row &r : m_levels)
        r.fill(kEmpty);
    // The EQ band frequencies are fixed at construction from the EQ channel range read here.
    m_eqHz = fit::eqBandFrequencies(algo::readEqChannelRange().texts);
    m_refresh = new QTimer(this);
    // Zero-interval single shot: many edits in one turn of the event loop produce a single
    // refresh.
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(0);
    connect(m_refresh, &QTimer::timeout, this, &AudiogramPanel::refreshNow);
    // The page and its charts cost a third of the window's start-up and
    // neither is on the first page: they are built when the page or the
    // WDRC page is first shown, or when something asks for them.
    m_w.page->installEventFilter(this);
    // Watching the WDRC chart as well builds the panel when that page is shown first.
    if (m_w.wdrcChart)
        m_w.wdrcChart->installEventFilter(this);
}

void AudiogramPanel::ensureBuilt()
{
    if (m_built)
        return;
    // Set first, so nothing reached during the build starts a second build.
    m_built = true;
    buildPage();
    addWdrcResponse();
    followEdits();
    // Built into widgets that may be on screen already: shown and laid out
    // now, as the form's own children would have been, not a turn later.
    for (QWidget *child : m_w.page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
    m_w.page->layout()->activate();
    if (m_wdrcResponse) {
        QWidget *holder = m_wdrcResponse->parentWidget();
        if (holder->isVisible())
            m_wdrcResponse->show();
        if (holder->layout())
            holder->layout()->activate();
    }
}

void AudiogramPanel::addWdrcResponse()
{
    if (!m_w.wdrcChartLayout || !m_w.wdrcChart)
        return;
    // If the chart is not in that layout, nothing is added and m_wdrcResponse stays null, which
    // every user of it checks.
    const int at = m_w.wdrcChartLayout->indexOf(m_w.wdrcChart);
    if (at < 0)
        return;
    // The curve chart and the response below it, in the curve's place.
    const int stretch = m_w.wdrcChartLayout->stretch(at);
    // Deleting the taken layout item frees only the item, not the chart widget, which is added
    // again to the new column.
    delete m_w.wdrcChartLayout->takeAt(at);
    auto *column = new QVBoxLayout;
    column->addWidget(m_w.wdrcChart, 1);
    m_wdrcResponse = new ResponseChartView(m_w.wdrcChart->parentWidget());
    m_wdrcResponse->setObjectName(QStringLiteral("wdrcResponseChart"));
    m_wdrcResponse->setMinimumHeight(200);
    column->addWidget(m_wdrcResponse, 1);
    // Inserted at the old index with the old stretch, so the neighbouring widgets keep their
    // shares.
    m_w.wdrcChartLayout->insertLayout(at, column, stretch);
    // Watched so that its Show can settle a pending refresh.
    m_wdrcResponse->installEventFilter(this);
}

bool AudiogramPanel::responseShown() const
{
    // Refreshing is worthwhile when either response chart is visible; the WDRC chart counts only
    // once it exists.
    return m_w.page->isVisible() || (m_wdrcResponse && m_wdrcResponse->isVisible());
}

void AudiogramPanel::buildPage()
{
    QWidget *page = m_w.page;
    // The page gets its layout here, so this may run only once; m_built ensures that.
    auto *grid = new QGridLayout(page);

    // Client record.
    auto *client = new QGroupBox(tr("客户"), page);
    auto *clientForm = new QFormLayout(client);
    m_clientName = new QLineEdit(client);
    m_clientName->setObjectName(QStringLiteral("clientNameEdit"));
    m_clientDate = new QDateEdit(QDate::currentDate(), client);
    m_clientDate->setObjectName(QStringLiteral("clientDateEdit"));
    m_clientDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_clientDate->setCalendarPopup(true);
    // Room for the whole date beside the popup button in any style.
    m_clientDate->setMinimumWidth(m_clientDate->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
    m_clientNote = new QLineEdit(client);
    m_clientNote->setObjectName(QStringLiteral("clientNoteEdit"));
    auto *open = new QPushButton(tr("打开…"), client);
    open->setObjectName(QStringLiteral("clientOpenBtn"));
    auto *save = new QPushButton(tr("保存…"), client);
    save->setObjectName(QStringLiteral("clientSaveBtn"));
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(m_clientDate);
    dateRow->addStretch();
    dateRow->addWidget(open);
    dateRow->addWidget(save);
    clientForm->addRow(tr("姓名/编号"), m_clientName);
    clientForm->addRow(tr("测试日期"), dateRow);
    clientForm->addRow(tr("备注"), m_clientNote);
    connect(open, &QPushButton::clicked, this, &AudiogramPanel::openClient);
    connect(save, &QPushButton::clicked, this, &AudiogramPanel::saveClient);

    // Entry table: one row per ear and kind, one column per frequency.
    m_entries = new QTableWidget(KindCount, fit::kAudiogramFrequencyCount, page);
    m_entries->setObjectName(QStringLiteral("audiogramTable"));
    QStringList columns;
    for (int hz : fit::kAudiogramFrequencies)
        columns << QString::number(hz);
    m_entries->setHorizontalHeaderLabels(columns);
    m_entries->setVerticalHeaderLabels({tr("右耳阈值"), tr("左耳阈值"), tr("右耳不适阈"), tr("左耳不适阈")});
    m_entries->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_entries->horizontalHeader()->setMinimumSectionSize(36);
    m_entries->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_entries->setToolTip(tr("dB HL，5 dB一档（-10…120）；NR为无反应；空白为未测"));
    for (int r = 0; r < KindCount; ++r) {
        for (int c = 0; c < fit::kAudiogramFrequencyCount; ++c)
            cell(m_entries, r, c, true);
    }
    // Fixed to the header plus one default row height per Kind plus 4 px, so all four rows show
    // without scrolling.
    m_entries->setFixedHeight(m_entries->horizontalHeader()->sizeHint().height()
                              + KindCount * m_entries->verticalHeader()->defaultSectionSize() + 4);
    // cellChanged also fires on programmatic setText, which is why showLevel blocks the table's
    // signals.
    connect(m_entries, &QTableWidget::cellChanged, this, &AudiogramPanel::cellEdited);

    m_chartEntry = new QComboBox(page);
    m_chartEntry->setObjectName(QStringLiteral("chartEntryBox"));
    // In the same order as the table rows, so the combo box index is the Kind that is passed to
    // setLevel.
    m_chartEntry->addItems({tr("右耳阈值"), tr("左耳阈值"), tr("右耳不适阈"), tr("左耳不适阈")});
    auto *entryRow = new QHBoxLayout;
    entryRow->addWidget(new QLabel(tr("在图上点击或拖动输入："), page));
    entryRow->addWidget(m_chartEntry);
    entryRow->addStretch();

    // First fit.
    auto *fitBox = new QGroupBox(tr("首配"), page);
    auto *fitRow = new QHBoxLayout(fitBox);
    m_ear = new QComboBox(fitBox);
    m_ear->setObjectName(QStringLiteral("fitEarBox"));
    // Index 0 is right and 1 is left, as options() reads them.
    m_ear->addItems({tr("右耳"), tr("左耳")});
    m_rule = new QComboBox(fitBox);
    m_rule->setObjectName(QStringLiteral("fitRuleBox"));
    // Index 0 is NalRp and index 1 is HalfGain, as options() reads them.
    m_rule->addItems({fit::ruleName(fit::Rule::NalRp), fit::ruleName(fit::Rule::HalfGain)});
    m_cr = new QDoubleSpinBox(fitBox);
    m_cr->setObjectName(QStringLiteral("fitCrSpin"));
    m_cr->setRange(algo::kCrMin, algo::kCrMax);
    m_cr->setSingleStep(algo::kCrStep);
    m_cr->setDecimals(algo::kCrDecimals);
    m_cr->setValue(fit::kDefaultCr);
    m_ct = new QSpinBox(fitBox);
    m_ct->setObjectName(QStringLiteral("fitCtSpin"));
    m_ct->setRange(int(fit::kCtSpeechLevelMin), int(fit::kCtSpeechLevelMax));
    m_ct->setValue(int(fit::kDefaultCtSpeechLevel));
    m_ct->setSuffix(QStringLiteral(" dB SPL"));
    m_ct->setToolTip(tr("压缩从这一总声级的语音开始"));
    auto *fitButton = new QPushButton(tr("生成首配"), fitBox);
    fitButton->setObjectName(QStringLiteral("firstFitBtn"));
    fitRow->addWidget(new QLabel(tr("验配耳"), fitBox));
    fitRow->addWidget(m_ear);
    fitRow->addWidget(new QLabel(tr("处方"), fitBox));
    fitRow->addWidget(m_rule);
    fitRow->addWidget(new QLabel(QStringLiteral("CR"), fitBox));
    fitRow->addWidget(m_cr);
    fitRow->addWidget(new QLabel(tr("压缩起点"), fitBox));
    fitRow->addWidget(m_ct);
    fitRow->addStretch();
    fitRow->addWidget(fitButton);
    connect(fitButton, &QPushButton::clicked, this, &AudiogramPanel::firstFit);
    for (QComboBox *box : {m_ear, m_rule})
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &AudiogramPanel::scheduleRefresh);

    m_fitNote = new QLabel(page);
    m_fitNote->setObjectName(QStringLiteral("fitResultLabel"));
    m_fitNote->setWordWrap(true);
    m_fitNote->setMinimumHeight(2 * m_fitNote->fontMetrics().lineSpacing() + 4);

    // Six columns: channel, band, target, predicted, difference and limits, filled by index in
    // refreshNow.
    m_fitTable = new QTableWidget(0, 6, page);
    m_fitTable->setObjectName(QStringLiteral("fitTable"));
    m_fitTable->setHorizontalHeaderLabels(
        {tr("通道"), tr("频段 (Hz)"), tr("目标 (dB)"), tr("预测 (dB)"), tr("差值 (dB)"), tr("受限")});
    m_fitTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_fitTable->verticalHeader()->hide();
    m_fitTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fitTable->setToolTip(tr("65 dB SPL语音的插入增益：处方目标、按当前WDRC和EQ值的预测及其差值"));

    m_audiogramChart = new AudiogramChartView(page);
    m_audiogramChart->setObjectName(QStringLiteral("audiogramChart"));
    connect(m_audiogramChart, &AudiogramChartView::pointEntered, this, [this](int frequencyIndex, int level) {
        // A point from the chart goes into the row chosen in the entry combo box.
        setLevel(Kind(m_chartEntry->currentIndex()), frequencyIndex, level);
    });
    m_responseChart = new ResponseChartView(page);
    m_responseChart->setObjectName(QStringLiteral("responseChart"));

    auto *left = new QVBoxLayout;
    left->addWidget(client);
    left->addWidget(m_entries);
    left->addLayout(entryRow);
    left->addWidget(fitBox);
    left->addWidget(m_fitNote);
    left->addWidget(m_fitTable, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(m_audiogramChart, 1);
    right->addWidget(m_responseChart, 1);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

void AudiogramPanel::followEdits()
{
    // Every editor of the rows and every band: a synchronised edit of many
    // rows changes many editors in one go and is drawn once, after it. Rows
    // are built when a larger channel count first needs them, so this runs
    // again on every change of the count; a unique connection per editor
    // makes that harmless.
    if (m_w.wdrcRows) {
        // The editors are found anew on each call, so rows added since the last call are included.
        for (QComboBox *box : m_w.wdrcRows->findChildren<QComboBox *>())
            connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &AudiogramPanel::scheduleRefresh,
                    Qt::UniqueConnection);
        for (QDoubleSpinBox *spin : m_w.wdrcRows->findChildren<QDoubleSpinBox *>())
            connect(spin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &AudiogramPanel::scheduleRefresh,
                    Qt::UniqueConnection);
    }
    if (m_w.eqBands) {
        for (QSlider *slider : m_w.eqBands->findChildren<QSlider *>())
            connect(slider, &QSlider::valueChanged, this, &AudiogramPanel::scheduleRefresh, Qt::UniqueConnection);
    }
    if (m_w.channelCount) {
        // A count change runs followEdits again through countChanged and picks up the rows built
        // for the new count.
        connect(m_w.channelCount, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &AudiogramPanel::countChanged, Qt::UniqueConnection);
    }
}

void AudiogramPanel::countChanged()
{
    followEdits();
    scheduleRefresh();
}

void AudiogramPanel::scheduleRefresh()
{
    // Marked stale even before the build, so the first Show refreshes.
    m_stale = true;
    if (!m_built)
        return;
    // Hidden charts are brought up to date when they are shown.
    if (responseShown() && !m_refresh->isActive())
        m_refresh->start();
}

bool AudiogramPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The first Show of either watched widget builds everything and marks it stale, so the check
    // below refreshes in the same event.
    if ((watched == m_w.page || watched == m_w.wdrcChart) && event->type() == QEvent::Show && !m_built) {
        ensureBuilt();
        m_stale = true;
    }
    // Drawn before the page is first painted, not a turn of the loop later.
    if ((watched == m_w.page || watched == m_wdrcResponse || watched == m_w.wdrcChart)
        && event->type() == QEvent::Show && m_stale)
        refreshNow();
    // Events are passed on, never consumed.
    return QObject::eventFilter(watched, event);
}

void AudiogramPanel::showLevel(Kind kind, int frequencyIndex)
{
    QTableWidgetItem *item = cell(m_entries, kind, frequencyIndex, true);
    // Signals are blocked so that writing the cell does not come back as cellEdited.
    const QSignalBlocker block(m_entries);
    item->setText(levelText(m_levels[kind][size_t(frequencyIndex)]));
}

void AudiogramPanel::showAllLevels()
{
    for (int k = 0; k < KindCount; ++k) {
        for (int i = 0; i < fit::kAudiogramFrequencyCount; ++i)
            showLevel(Kind(k), i);
    }
    // The chart is updated once after all the cells rather than once per cell.
    m_audiogramChart->setLevels(m_levels[RightThreshold], m_levels[LeftThreshold], m_levels[RightUcl],
                                m_levels[LeftUcl]);
    scheduleRefresh();
}

void AudiogramPanel::setLevel(Kind kind, int frequencyIndex, int value)
{
    // Builds first, because the table and chart must exist. An invalid kind or index is ignored,
    // and an unchanged value returns early, so dragging along one level causes no repeated
    // refreshes.
    ensureBuilt();
    if (kind < 0 || kind >= KindCount || frequencyIndex < 0 || frequencyIndex >= fit::kAudiogramFrequencyCount)
        return;
    if (m_levels[kind][size_t(frequencyIndex)] == value)
        return;
    m_levels[kind][size_t(frequencyIndex)] = value;
    showLevel(kind, frequencyIndex);
    m_audiogramChart->setLevels(m_levels[RightThreshold], m_levels[LeftThreshold], m_levels[RightUcl],
                                m_levels[LeftUcl]);
    scheduleRefresh();
}

void AudiogramPanel::cellEdited(int row, int column)
{
    // Trimmed text: a blank clears the level. NR in any case, or its tr() alternative, means no
    // response. Anything else must be an integer that fit::isDialLevel accepts.
    const QString text = m_entries->item(row, column)->text().trimmed();
    const bool ucl = row == RightUcl || row == LeftUcl;
    int value = kEmpty;
    QString error;
    if (text.isEmpty()) {
        value = kEmpty;
    } else if (text.compare(QLatin1String("NR"), Qt::CaseInsensitive) == 0 || text == tr("无反应")) {
        // No response is refused in the UCL rows; the value set next is never stored, because the
        // error returns first.
        if (ucl)
            error = tr("不适阈不能是无反应，未测请留空");
        value = kNoResponse;
    } else {
        bool ok = false;
        value = text.toInt(&ok);
        if (!ok || !fit::isDialLevel(value))
            error = tr("请输入-10…120 dB HL之间5 dB一档的值，或NR（无反应）");
    }
    if (!error.isEmpty()) {
        m_session->showError(error);
        // On error the stored level is put back into the cell, undoing the typed text.
        showLevel(Kind(row), column); // back to what it was
        return;
    }
    m_levels[row][size_t(column)] = value;
    showLevel(Kind(row), column); // "nr" shows as "NR", " 20" as "20"
    m_audiogramChart->setLevels(m_levels[RightThreshold], m_levels[LeftThreshold], m_levels[RightUcl],
                                m_levels[LeftUcl]);
    scheduleRefresh();
}

std::optional<fit::Audiogram> AudiogramPanel::audiogram(QString *error) const
{
    // An ear counts as tested once any threshold is filled. A tested ear needs all of them,
    // otherwise the error names the first empty frequency and nothing is returned. NR thresholds
    // and NR or empty UCLs stay unset. An untested ear still keeps its UCLs.
    fit::Audiogram a;
    for (fit::Ear ear : {fit::Ear::Right, fit::Ear::Left}) {
        const bool right = ear == fit::Ear::Right;
        const AudiogramChartView::Row &thresholds = m_levels[right ? RightThreshold : LeftThreshold];
        const AudiogramChartView::Row &ucl = m_levels[right ? RightUcl : LeftUcl];
        fit::EarRecord &rec = a.ear(ear);
        for (int i = 0; i < fit::kAudiogramFrequencyCount; ++i) {
            if (thresholds[size_t(i)] != kEmpty)
                rec.tested = true;
            if (ucl[size_t(i)] != kEmpty && ucl[size_t(i)] != kNoResponse)
                rec.ucl[size_t(i)] = ucl[size_t(i)];
        }
        if (!rec.tested)
            continue;
        for (int i = 0; i < fit::kAudiogramFrequencyCount; ++i) {
            const int v = thresholds[size_t(i)];
            if (v == kEmpty) {
                if (error)
                    *error = (right ? tr("右耳%1 Hz的阈值未填") : tr("左耳%1 Hz的阈值未填"))
                                 .arg(fit::kAudiogramFrequencies[size_t(i)]);
                return std::nullopt;
            }
            if (v != kNoResponse)
                rec.thresholds[size_t(i)] = v;
        }
    }
    return a;
}

fit::FitOptions AudiogramPanel::options() const
{
    fit::FitOptions o;
    // Index 1 maps to the left ear and the HalfGain rule; any other index maps to the right ear
    // and NalRp.
    o.ear = m_ear->currentIndex() == 1 ? fit::Ear::Left : fit::Ear::Right;
    o.rule = m_rule->currentIndex() == 1 ? fit::Rule::HalfGain : fit::Rule::NalRp;
    o.cr = m_cr->value();
    o.ctSpeechLevel = m_ct->value();
    return o;
}

const QVector<fit::ChannelBand> *AudiogramPanel::bandsFor(int channels)
{
    // Cached per channel count. A failed read caches an empty list and drops its reason, so it is
    // not read again until the count changes.
    if (channels != m_bandsChannels) {
        QString why;
        const std::optional<QVector<fit::ChannelBand>> b = fit::readChannelBands(channels, &why);
        m_bands = b ? *b : QVector<fit::ChannelBand>();
        m_bandsChannels = channels;
    }
    return m_bands.isEmpty() ? nullptr : &m_bands;
}

QVector<algo::WdrcChannel> AudiogramPanel::rowsInUse(int channels) const
{
    const std::optional<algo::WdrcBlock> block = algo::decodeWdrcAllBlock(m_src.wdrcBlock());
    // Gives the first channels rows of the decoded block, or all of its rows if the count is
    // larger. An undecodable block gives none.
    return block ? block->channels.mid(0, channels) : QVector<algo::WdrcChannel>();
}

fit::EqCurve AudiogramPanel::currentEq() const
{
    fit::EqCurve eq;
    eq.hz = m_eqHz;
    // Gains are decoded for as many bands as m_eqHz has.
    eq.gains = algo::decodeEqPayload(m_src.eqPayload(), m_eqHz.size());
    return eq;
}

void AudiogramPanel::refreshNow()
{
    ensureBuilt();
    // Stops any pending timer and clears stale, so a refresh run directly on Show is not repeated
    // by the timer.
    m_refresh->stop();
    m_stale = false;
    // The count comes from the combo box text; a missing combo box or non-numeric text gives 0.
    const int channels = m_w.channelCount ? m_w.channelCount->currentText().toInt() : 0;
    const QVector<fit::ChannelBand> *bands = bandsFor(channels);
    // Without bands, both charts and the table are emptied.
    if (!bands) {
        m_fitTable->setRowCount(0);
        m_responseChart->setResponse({}, {});
        if (m_wdrcResponse)
            m_wdrcResponse->setResponse({}, {});
        return;
    }
    const QVector<algo::WdrcChannel> rows = rowsInUse(channels);
    const fit::EqCurve eq = currentEq();
    const fit::FitOptions o = options();
    // No error is wanted here: an incomplete audiogram just draws no targets.
    const std::optional<fit::Audiogram> a = audiogram(nullptr);
    const bool targets = a && a->ear(o.ear).tested;
    const fit::Response response = fit::predictResponse(rows, *bands, eq);
    const QVector<double> target =
        targets ? fit::targetCurve(o.rule, a->ear(o.ear).thresholds, response.hz) : QVector<double>();
    m_responseChart->setResponse(response, target);
    if (m_wdrcResponse)
        m_wdrcResponse->setResponse(response, target);

    // Limits are shown only while the last fit's channel count matches the bands, e.g. a fit of 8
    // channels shows no limits once the count is 4.
    const bool fitShown = m_lastFit.channels.size() == bands->size();
    m_fitTable->setRowCount(bands->size());
    for (int k = 0; k < bands->size() && k < rows.size(); ++k) {
        const fit::ChannelBand &b = bands->at(k);
        const double predicted = fit::predictChannel(rows.at(k), b, eq).gain65;
        cell(m_fitTable, k, 0, false)->setText(QString::number(k + 1));
        cell(m_fitTable, k, 1, false)->setText(QStringLiteral("%1-%2").arg(b.lowHz).arg(b.highHz));
        cell(m_fitTable, k, 3, false)->setText(oneDecimal(predicted));
        if (targets) {
            // The target is taken at the band's centre frequency.
            const double target = fit::insertionGain(o.rule, a->ear(o.ear).thresholds, b.centreHz());
            cell(m_fitTable, k, 2, false)->setText(oneDecimal(target));
            cell(m_fitTable, k, 4, false)->setText(oneDecimal(predicted - target));
        } else {
            cell(m_fitTable, k, 2, false)->setText(QString());
            cell(m_fitTable, k, 4, false)->setText(QString());
        }
        const fit::ChannelFit *f = fitShown ? &m_lastFit.channels.at(k) : nullptr;
        QTableWidgetItem *limit = cell(m_fitTable, k, 5, false);
        // Limit names are joined with commas and shown in red only for clamped channels; other
        // rows are cleared.
        limit->setText(f && f->clamped ? fit::limitNames(f->limits).join(QStringLiteral(", ")) : QString());
        limit->setForeground(f && f->clamped ? QBrush(Qt::red) : QBrush());
    }
}

void AudiogramPanel::firstFit()
{
    ensureBuilt();
    QString error;
    const std::optional<fit::Audiogram> a = audiogram(&error);
    if (!a) {
        m_session->showError(error);
        return;
    }
    const fit::FitOptions o = options();
    const int channels = m_w.channelCount ? m_w.channelCount->currentText().toInt() : 0;
    // Read afresh rather than from the cache, so the reason for a failure can be shown.
    const std::optional<QVector<fit::ChannelBand>> bands = fit::readChannelBands(channels, &error);
    if (!bands) {
        m_session->showError(error);
        return;
    }
    const std::optional<algo::WdrcBlock> current = algo::decodeWdrcAllBlock(m_src.wdrcBlock());
    if (!current) {
        m_session->showError(tr("WDRC参数无法读取"));
        return;
    }
    // The fit gets the current rows of the used channels, and the block's times are carried into
    // the rebuilt block below.
    const fit::FitResult result = fit::firstFit(*a, o, *bands, current->channels.mid(0, channels));
    if (!result.ok()) {
        m_session->showError(result.error);
        return;
    }
    QVector<algo::WdrcChannel> rows;
    int unreachable = 0;
    for (const fit::ChannelFit &c : result.channels) {
        rows.append(c.row);
        if (c.clamped)
            ++unreachable;
    }
    // Into the rows and bands only: the WDRC and EQ pages' own buttons write.
    const bool shown = m_src.showWdrcBlock(algo::buildWdrcAllBlock(rows, current->times))
                       && m_src.showEq(QByteArray(m_eqHz.size(), '\0'));
    // EQ is set flat, one zero byte per band. The && skips the EQ when the WDRC rows could not be
    // shown.
    if (!shown) {
        m_session->showError(tr("首配未能填入WDRC和EQ"));
        return;
    }
    // Stored only after both were shown, so the limits column matches the values on screen.
    m_lastFit = result;
    QString note = tr("已按%1为%2填入%3个通道的WDRC值，EQ已设为平坦；尚未写入设备，请在WDRC和EQ页按“试听”写入。")
                       .arg(m_rule->currentText(), m_ear->currentText())
                       .arg(channels);
    if (unreachable > 0) {
        note += QLatin1Char(' ')
                + tr("%1个通道的目标受数值范围所限无法达到（见“受限”列）。").arg(unreachable);
        m_fitNote->setStyleSheet(QStringLiteral("color: red;"));
    } else {
        m_fitNote->setStyleSheet(QString());
    }
    m_fitNote->setText(note);
    refreshNow();
}

void AudiogramPanel::saveClient()
{
    ensureBuilt();
    QString error;
    const std::optional<fit::Audiogram> a = audiogram(&error);
    if (!a) {
        m_session->showError(error);
        return;
    }
    const QString path = Dialogs::getSaveFileName(m_w.dialogParent, tr("保存客户文件"), m_clientDir,
                                                  tr("客户文件 (*.json)"));
    if (path.isEmpty())
        return;
    // Starts from the object last read or written, so fields not handled here survive the save;
    // only the client's name, date and note are replaced.
    QJsonObject base = m_fileObject;
    QJsonObject client = base.value(kClientKey).toObject();
    client.insert(QStringLiteral("name"), m_clientName->text());
    client.insert(QStringLiteral("date"), m_clientDate->date().toString(Qt::ISODate));
    client.insert(QStringLiteral("note"), m_clientNote->text());
    base.insert(kClientKey, client);
    // The path may well carry the client's name: it goes into no message.
    if (!pfile::saveWholeFile(path, fit::audiogramFileBytes(*a, base))) {
        m_session->showError(tr("客户文件未能写入，原有文件保持不变"));
        return;
    }
    // Keeps the object as saved, so the next save builds on it.
    m_fileObject = fit::audiogramToJson(*a, base);
    m_clientDir = QFileInfo(path).absolutePath();
    m_session->showSuccess();
}

void AudiogramPanel::openClient()
{
    ensureBuilt();
    const QString path = Dialogs::getOpenFileName(m_w.dialogParent, tr("打开客户文件"), m_clientDir,
                                                  tr("客户文件 (*.json)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_session->showError(tr("客户文件无法打开"));
        return;
    }
    const fit::AudiogramRead read = fit::parseAudiogram(file.readAll());
    // A parse failure leaves the levels and client fields as they were.
    if (!read.audiogram) {
        m_session->showError(read.error);
        return;
    }
    m_clientDir = QFileInfo(path).absolutePath();
    m_fileObject = read.object;
    const fit::Audiogram &a = *read.audiogram;
    for (fit::Ear ear : {fit::Ear::Right, fit::Ear::Left}) {
        const bool right = ear == fit::Ear::Right;
        const fit::EarRecord &rec = a.ear(ear);
        for (int i = 0; i < fit::kAudiogramFrequencyCount; ++i) {
            const std::optional<int> &t = rec.thresholds[size_t(i)];
            // An untested ear becomes all empty. In a tested ear a missing threshold becomes no
            // response, and a missing UCL becomes empty, the inverse of audiogram().
            m_levels[right ? RightThreshold : LeftThreshold][size_t(i)] = !rec.tested ? kEmpty : t ? *t : kNoResponse;
            const std::optional<int> &u = rec.ucl[size_t(i)];
            m_levels[right ? RightUcl : LeftUcl][size_t(i)] = u ? *u : kEmpty;
        }
    }
    const QJsonObject client = read.object.value(kClientKey).toObject();
    m_clientName->setText(client.value(QStringLiteral("name")).toString());
    const QDate date = QDate::fromString(client.value(QStringLiteral("date")).toString(), Qt::ISODate);
    // A missing or invalid date falls back to today.
    m_clientDate->setDate(date.isValid() ? date : QDate::currentDate());
    m_clientNote->setText(client.value(QStringLiteral("note")).toString());
    // A fit shown before belongs to someone else.
    m_lastFit = fit::FitResult();
    m_fitNote->clear();
    // Refills every cell and the chart, and schedules a refresh of the targets.
    showAllLevels();
    m_session->showSuccess();
}

void AudiogramPanel::saveTo(QJsonObject &root) const
{
    // Only the client folder is kept in the settings file.
    settingsfile::put(root, kSettingsGroup, kClientDirKey, m_clientDir);
}

void AudiogramPanel::restoreFrom(const QJsonObject &root)
{
    const std::optional<QString> dir = settingsfile::text(root, kSettingsGroup, kClientDirKey);
    // A missing key leaves the current folder unchanged.
    if (dir)
        m_clientDir = *dir;
}
