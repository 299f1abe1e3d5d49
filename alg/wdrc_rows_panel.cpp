// The 32 WDRC channel rows: built once, then shown, hidden and relabelled by
// the channel count; selection and synchronised editing of the selected rows.
#include "app/mainwindow.h"
#include "ui_chearingaidvmainwindow.h"

#include "core/alg_limits.h"
#include "core/channelrange.h"
#include "core/editornames.h"
#include "core/syncedit.h"
#include "widgets/cwdrcitemwidget.h"
#include "widgets/rubberscrollarea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QSignalBlocker>

namespace {

// Object names double as the in-use flag: rows are switched between these two names when the
// channel count changes, and wdrcRowsInUse and selectedWdrcChannels filter on kRowInUse.
const QString kRowInUse = QStringLiteral("enableWidget");
const QString kRowUnused = QStringLiteral("disableWidget");

// The label's own minimum, and a little air after the widest text.
constexpr int kMinLabelWidth = 60;
constexpr int kLabelPadding = 4;

// Tells which of the three previous-index vectors and which editor a combo box edit belongs to,
// judged from the kind part of the box's object name; None makes the sync slot return.
enum class Quantity { None, Gain, Ct, Mpo };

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

// Returns null for None; the sync slot rejects None before calling this, so it only dereferences a
// real editor.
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
    if (rows.isEmpty())
        return;
    // Captions are measured on the first row, the only one whose header is shown.
    const char *const captions[] = {"label_CH", "label_Gain", "label_CT", "label_CR", "label_MPO"};
    // Caption c goes to grid column c + 1, so the channel label caption sets column 1.
    constexpr int kFirstColumn = 1; // column 0 holds the check box
    QVector<int> widths;
    for (const char *name : captions) {
        const QLabel *caption = rows.first()->findChild<QLabel *>(QLatin1String(name));
        widths.append(caption ? caption->sizeHint().width() : 0);
    }
    const QString labelName = QStringLiteral("checkbox_label");
    // Only rows below inUse are measured, so labels of hidden rows never widen the label column.
    for (int i = 0; i < rows.size() && i < inUse; ++i) {
        if (const QLabel *label = rows.at(i)->findChild<QLabel *>(labelName))
            widths[0] = qMax(widths[0], label->fontMetrics().horizontalAdvance(label->text()) + kLabelPadding);
    }
    // Example: a widest label of 40 px plus 4 padding gives 44; against a 30 px caption that stays
    // 44, then the minimum raises it to 60.
    widths[0] = qMax(widths[0], kMinLabelWidth);
    // Hidden rows get the same widths, so a row shown later by a larger count already lines up.
    for (CWDRCItemWidget *row : rows) {
        auto *grid = row->findChild<QGridLayout *>(QStringLiteral("gridLayout_2"));
        if (!grid)
            continue;
        for (int c = 0; c < widths.size(); ++c)
            grid->setColumnMinimumWidth(kFirstColumn + c, widths.at(c));
    }
}

} // namespace

void CHearingAidvMainWindow::setupWdrcRows()
{
    // Sized for every possible channel, so bounds checks against these vectors cover all rows.
    // Gain, CT and MPO hold combo indices, not displayed values; CR holds the spin box value.
    m_wdrcPrevGain = QVector<int>(algo::kMaxWdrcChannels, 0);
    m_wdrcPrevCt = QVector<int>(algo::kMaxWdrcChannels, 0);
    m_wdrcPrevMpo = QVector<int>(algo::kMaxWdrcChannels, 0);
    m_wdrcPrevCr = QVector<double>(algo::kMaxWdrcChannels, 0.0);
    ui->FrequencyBandCoBoxFirst->clear();

    // Read for the full channel count so every row gets a label. On failure no row is built, and
    // later count changes stop at their empty-rows check.
    const algo::RangeFile file = algo::readWdrcChannelRange(algo::kMaxWdrcChannels);
    if (!file.ok()) {
        // The window resets the status strip once it is built; show the
        // failure after that, or it would never be seen.
        const QString text = algo::rangeFileMessage(algo::RangeFileUse::WdrcBuild, file.error);
        // Queued so that it runs after construction, once the status strip has been reset.
        QMetaObject::invokeMethod(this, [this, text] { slotShowMsgBox(text); }, Qt::QueuedConnection);
        return;
    }
    if (file.hasArray) {
        for (int k = 0; k < algo::kMaxWdrcChannels; ++k) {
            const QString label = algo::wdrcChannelLabel(file.texts, k);
            ui->FrequencyBandCoBoxFirst->addItem(label);

            auto *row = new CWDRCItemWidget(ui->scrollAreaWidgetContents);
            row->setItemIndex(k);
            // Every row starts in use; the count applied at the end hides the rows beyond the
            // start count.
            row->setObjectName(kRowInUse);
            connect(row, &CWDRCItemWidget::signal_isSelectAllCheckBox, this,
                    &CHearingAidvMainWindow::slotIsSelectAllCheckBox);
            connect(this, &CHearingAidvMainWindow::signalWDRCIsSelectAll, row,
                    &CWDRCItemWidget::slotSetisSelectAllCheckBox);
            connect(row->channelCheckBox(), &QCheckBox::clicked, this,
                    &CHearingAidvMainWindow::slotWDRCSigalClicked);
            connect(ui->scrollArea, &RubberScrollArea::signalSelectAllcheckbox, row,
                    &CWDRCItemWidget::slotSetisSelectAllCheckBox);
            const CWDRCItemWidget::Editors e = row->editors();
            // activated fires only on user choices, not on setCurrentIndex, so combo boxes changed
            // by synchronisation or readback never re-enter the slot. The spin box's valueChanged
            // fires on setValue too, hence the blockers used with it.
            for (QComboBox *box : {e.gain, e.ct, e.mpo}) {
                connect(box, QOverload<int>::of(&QComboBox::activated), this,
                        &CHearingAidvMainWindow::slotSetWDRCComBoxIndexSynchronization);
            }
            connect(e.cr, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                    &CHearingAidvMainWindow::slotSetWDRCSpinBoxValueSynchronization);
            row->setChannelText(label);
            if (k == 0)
                row->setHeaderVisible(true);
            ui->verticalLayout_WDRC->addWidget(row);
            m_wdrcRows.append(row);
            // The shown state becomes the baseline from which the first user edit's step is
            // measured.
            recordWdrcPreviousValues(k);
        }
    }
    // Applies the start count: relabels, hides the rows past it and fills the select-all check box
    // list.
    on_WDRCChannelCounBox_currentTextChanged(QString::number(algo::kWdrcStartChannelCount));
}

// Keeps m_wdrcRows order; since rows below the count are the ones in use, position k here is
// channel k.
QVector<CWDRCItemWidget *> CHearingAidvMainWindow::wdrcRowsInUse() const
{
    QVector<CWDRCItemWidget *> rows;
    for (CWDRCItemWidget *row : m_wdrcRows) {
        if (row->objectName() == kRowInUse)
            rows.append(row);
    }
    return rows;
}

// Yields channel numbers, that is indices into m_wdrcRows, not positions among the rows in use.
QVector<int> CHearingAidvMainWindow::selectedWdrcChannels() const
{
    QVector<int> selected;
    for (int i = 0; i < m_wdrcRows.size(); ++i) {
        const CWDRCItemWidget *row = m_wdrcRows.at(i);
        if (row->objectName() == kRowInUse && row->channelCheckBox()->isChecked())
            selected.append(i);
    }
    return selected;
}

void CHearingAidvMainWindow::recordWdrcPreviousValues(int channel)
{
    // Also refuses -1, which indexOf gives for a row that is not in m_wdrcRows.
    if (channel < 0 || channel >= m_wdrcRows.size() || channel >= m_wdrcPrevCr.size())
        return;
    const CWDRCItemWidget::Editors e = m_wdrcRows.at(channel)->editors();
    m_wdrcPrevGain[channel] = e.gain->currentIndex();
    m_wdrcPrevCt[channel] = e.ct->currentIndex();
    m_wdrcPrevMpo[channel] = e.mpo->currentIndex();
    m_wdrcPrevCr[channel] = e.cr->value();
}

void CHearingAidvMainWindow::on_WDRCChannelCounBox_currentTextChanged(const QString &arg1)
{
    // Text that is no number gives 0, which would leave no row in use.
    const int n = arg1.toInt();
    const algo::RangeFile file = algo::readWdrcChannelRange(n);
    if (!file.ok()) {
        slotShowMsgBox(algo::rangeFileMessage(algo::RangeFileUse::WdrcCount, file.error));
        return;
    }
    // The range file is checked first so a bad file for this count is still reported even when no
    // rows exist.
    if (m_wdrcRows.isEmpty())
        return;

    // Rebuilt below from the rows in use only, so select-all never checks hidden channels.
    ui->scrollArea->checkBoxList.clear();
    if (file.hasArray) {
        ui->FrequencyBandCoBoxFirst->clear();
        // Capped at the row count, so a count above the number of built rows labels only existing
        // rows.
        const int labelled = qMin(n, int(m_wdrcRows.size()));
        for (int k = 0; k < labelled; ++k) {
            const QString label = algo::wdrcChannelLabel(file.texts, k);
            ui->FrequencyBandCoBoxFirst->addItem(label);
            m_wdrcRows.at(k)->setChannelText(label);
        }
    }
    alignRowColumns(m_wdrcRows, n);
    for (int i = 0; i < m_wdrcRows.size(); ++i) {
        CWDRCItemWidget *row = m_wdrcRows.at(i);
        if (i < n) {
            ui->scrollArea->checkBoxList.append(row->channelCheckBox());
            row->show();
            row->setObjectName(kRowInUse);
        } else {
            row->hide();
            // Unchecked so that a row hidden now comes back unselected when a larger count shows
            // it again.
            row->channelCheckBox()->setChecked(false);
            row->setObjectName(kRowUnused);
        }
    }
    // Recomputes the select-all state for the new row set: e.g. rows 0 to 15 all checked with 16
    // in use reports true.
    slotWDRCSigalClicked();
}

void CHearingAidvMainWindow::slotWDRCSigalClicked()
{
    const auto rows = wdrcRowsInUse();
    // No rows in use reports not all selected.
    bool all = !rows.isEmpty();
    for (const CWDRCItemWidget *row : rows)
        all = all && row->channelCheckBox()->isChecked();
    emit signalWDRCIsSelectAll(all);
}

void CHearingAidvMainWindow::slotIsSelectAllCheckBox(bool isChecked)
{
    for (QCheckBox *box : qAsConst(ui->scrollArea->checkBoxList))
        box->setChecked(isChecked);
}

void CHearingAidvMainWindow::slotSetWDRCComBoxIndexSynchronization(int value)
{
    // Relies on sender(), so a direct call with no sending object does nothing.
    auto *box = qobject_cast<QComboBox *>(sender());
    if (!box)
        return;
    const algo::EditorName name = algo::parseEditorName(box->objectName());
    const Quantity q = quantityOf(name.kind);
    QVector<int> *previous = q == Quantity::Gain ? &m_wdrcPrevGain
                           : q == Quantity::Ct   ? &m_wdrcPrevCt
                           : q == Quantity::Mpo  ? &m_wdrcPrevMpo
                                                 : nullptr;
    if (!previous || !name.isValid() || name.index >= previous->size() || name.index >= m_wdrcRows.size())
        return;
    const int b = name.index;
    // Moves the band combo to the edited channel so the redraw below shows that channel's curve.
    ui->FrequencyBandCoBoxFirst->setCurrentIndex(b);

    const QVector<int> selected = selectedWdrcChannels();
    // The edited box's item count is passed with the previous indices; the result becomes the new
    // previous indices for every channel.
    const QVector<int> next = algo::syncComboIndices(*previous, b, value, selected, box->count());
    // Other selected rows follow only when the edited channel is itself selected; an edit on an
    // unselected channel moves no other row.
    if (selected.contains(b)) {
        for (int i : selected) {
            if (i != b)
                comboOf(m_wdrcRows.at(i)->editors(), q)->setCurrentIndex(next.at(i));
        }
    }
    *previous = next;
    // Redrawn after the other rows are set, so the curve uses their new values.
    redrawWdrcChart(ui->FrequencyBandCoBoxFirst->currentIndex());
}

void CHearingAidvMainWindow::slotSetWDRCSpinBoxValueSynchronization(double value)
{
    auto *spin = qobject_cast<QDoubleSpinBox *>(sender());
    if (!spin)
        return;
    const algo::EditorName name = algo::parseEditorName(spin->objectName());
    if (!name.isValid() || name.index >= m_wdrcPrevCr.size() || name.index >= m_wdrcRows.size())
        return;
    const int b = name.index;
    const QVector<int> selected = selectedWdrcChannels();
    // Computed before any spin box moves; the blocked setValue calls never come back here, so
    // storing the result afterwards is safe.
    const QVector<double> next = algo::syncCrValues(m_wdrcPrevCr, b, value, selected);
    ui->FrequencyBandCoBoxFirst->setCurrentIndex(b);
    if (selected.contains(b)) {
        for (int i : selected) {
            if (i == b)
                continue;
            QDoubleSpinBox *other = m_wdrcRows.at(i)->editors().cr;
            // Blocked, so that the change is not synchronised once more.
            const QSignalBlocker block(other);
            other->setValue(next.at(i));
        }
    }
    m_wdrcPrevCr = next;
    // The band combo was moved to the edited channel above, so this draws its curve.
    redrawWdrcChart(ui->FrequencyBandCoBoxFirst->currentIndex());
}
