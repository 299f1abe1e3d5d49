/*
 * Builds the production-records window lazily and connects it to a records::Writer, whose query
 * answers arrive later under a ticket. attach reads the records target from the environment,
 * falling back to an Off target on error. It also adds the serial field to the port page and binds
 * Ctrl+R to show. show and showHistory build the window on first use and then query. answered
 * drops any answer that is not for the latest ticket; otherwise it fills the table, counts and
 * status, then emits shownChanged.
 */
#include "records_window.h"

#include "records/target.h"
#include "records/writer.h"
#include "widgets/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

using records::Outcome;
using records::Record;

namespace {

// This order must match the header labels set in build and the texts array in answered.
// MessageColumn must stay the last shown column, because the width loop resizes every column
// before it.
enum Column { TimeColumn, StationColumn, OperatorColumn, UnitColumn, PortColumn, OperationColumn, OutcomeColumn,
              FileColumn, DurationColumn, MessageColumn, ColumnCount };

} // namespace

RecordsWindow *RecordsWindow::attach(QWidget *mainWindow, QGridLayout *portControls)
{
    QString error;
    std::optional<records::Target> target = records::targetFromEnvironment(&error);
    if (!target) {
        // Said in the log and in the window; the console works on without
        // records rather than refusing to start.
        qWarning().noquote() << "production records are off:" << error;
        // An Off target still yields a writer, so write and query always have one to call. query
        // shows the stored error whenever the writer reports itself disabled.
        target = records::Target();
        target->kind = records::Target::Off;
    } else {
        qInfo().noquote() << "production records go to" << target->describe();
    }
    auto *writer = new records::Writer({*target, QString(), 5000}, mainWindow);
    QObject::connect(writer, &records::Writer::problem, writer,
                     [](const QString &m) { qWarning().noquote() << "production records:" << m; });
    auto *w = new RecordsWindow(writer, mainWindow, mainWindow);
    w->setObjectName(QStringLiteral("recordsWindowController"));
    // Kept so that query can tell an Off setting (empty error) from a target that could not be
    // read.
    w->m_targetError = error;
    if (portControls)
        w->addUnitField(portControls);
    // On every page, as the link trace's Ctrl+L.
    auto *key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), mainWindow);
    connect(key, &QShortcut::activated, w, &RecordsWindow::show);
    return w;
}

RecordsWindow::RecordsWindow(records::Writer *writer, QWidget *windowParent, QObject *parent)
    : QObject(parent)
    , m_writer(writer)
    , m_windowParent(windowParent)
{
    connect(m_writer, &records::Writer::queried, this, &RecordsWindow::answered);
}

RecordsWindow::~RecordsWindow()
{
    // When m_windowParent is non-null, the window is parented to it and deleted with it. Only a
    // parentless window is deleted here. The QPointer is null if the window was already destroyed.
    if (m_window && !m_window->parent())
        delete m_window;
}

void RecordsWindow::addUnitField(QGridLayout *portControls)
{
    // The label and field belong to the port grid's widget, so they exist even if the records
    // window is never opened.
    QWidget *owner = portControls->parentWidget();
    auto *label = new QLabel(tr("产品序列号"), owner);
    label->setObjectName(QStringLiteral("unitSerialLabel"));
    m_unitField = new QLineEdit(owner);
    m_unitField->setObjectName(QStringLiteral("unitSerialEdit"));
    m_unitField->setPlaceholderText(tr("扫码或输入后回车"));
    m_unitField->setToolTip(tr("写入生产记录的产品序列号；为空时记录注明未给出序列号"));
    m_unitField->setClearButtonEnabled(true);
    // A scanner ends each serial with Enter: the field stays where it is
    // and selects the serial, so the next scan replaces it whole.
    connect(m_unitField, &QLineEdit::returnPressed, m_unitField, [f = m_unitField] {
        f->setText(f->text().trimmed());
        f->selectAll();
        f->setFocus(Qt::OtherFocusReason);
    });
    // Below the port controls, lined up with the port list above.
    const int row = portControls->rowCount();
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    portControls->addWidget(label, row, 0);
    // The field starts in column 1 and spans at most two columns, at least one. A four-column grid
    // gives min(2, max(1, 3)) = 2, and a two-column grid gives 1.
    portControls->addWidget(m_unitField, row, 1, 1, qMin(2, qMax(1, portControls->columnCount() - 1)));
}

QString RecordsWindow::unit() const
{
    return m_unitField ? m_unitField->text().trimmed() : QString();
}

void RecordsWindow::write(Record r)
{
    // A record that already names its unit keeps it. Otherwise it takes the port page's trimmed
    // serial, which may be empty.
    if (r.unit.isEmpty())
        r.unit = unit();
    m_writer->write(r);
}

QString RecordsWindow::outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Ok: return tr("成功");
    case Outcome::DeviceRefused: return tr("设备拒绝");
    case Outcome::NoAnswer: return tr("设备无响应");
    case Outcome::OutOfTurn: return tr("应答错序");
    case Outcome::PortLost: return tr("串口断开");
    case Outcome::FileRefused: return tr("文件被拒绝");
    case Outcome::VerifyMismatch: return tr("校验不符");
    }
    return QString();
}

void RecordsWindow::show()
{
    if (!m_window)
        build();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // The window queries again on every opening, so the table includes records written since it
    // was last shown.
    query();
}

QWidget *RecordsWindow::window() const
{
    return m_window;
}

void RecordsWindow::build()
{
    // A top-level window parented to the main window and built only once; later calls to show
    // reuse it.
    auto *w = new QWidget(m_windowParent, Qt::Window);
    w->setObjectName(QStringLiteral("recordsWindow"));
    w->setWindowTitle(tr("生产记录"));
    w->resize(1240, 600);

    m_unit = new QLineEdit(w);
    m_unit->setObjectName(QStringLiteral("recordsUnitEdit"));
    m_unit->setPlaceholderText(tr("全部"));
    m_unit->setClearButtonEnabled(true);
    m_station = new QLineEdit(w);
    m_station->setObjectName(QStringLiteral("recordsStationEdit"));
    m_station->setPlaceholderText(tr("全部"));
    m_station->setClearButtonEnabled(true);
    m_dated = new QCheckBox(tr("日期"), w);
    m_dated->setObjectName(QStringLiteral("recordsDateBox"));
    m_from = new QDateEdit(QDate::currentDate(), w);
    m_from->setObjectName(QStringLiteral("recordsFromEdit"));
    m_to = new QDateEdit(QDate::currentDate(), w);
    m_to->setObjectName(QStringLiteral("recordsToEdit"));
    for (QDateEdit *d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // The dates stay disabled until the box is checked, and query reads them only while it is
        // checked.
        d->setEnabled(false);
        connect(m_dated, &QCheckBox::toggled, d, &QWidget::setEnabled);
    }
    m_operation = new QComboBox(w);
    m_operation->setObjectName(QStringLiteral("recordsOperationBox"));
    // The item data carries the filter, not the text. An empty string for 全部 means no restriction;
    // any other value is the operation or outcome name as records uses it.
    m_operation->addItem(tr("全部"), QString());
    for (const QString &name : records::operationNames())
        m_operation->addItem(name, name);
    m_operation->setMaxVisibleItems(22);
    m_outcome = new QComboBox(w);
    m_outcome->setObjectName(QStringLiteral("recordsOutcomeBox"));
    m_outcome->addItem(tr("全部"), QString());
    for (int i = 0; i < records::kOutcomeCount; ++i)
        m_outcome->addItem(outcomeText(Outcome(i)), records::outcomeName(Outcome(i)));
    auto *queryButton = new QPushButton(tr("查询"), w);
    queryButton->setObjectName(QStringLiteral("recordsQueryBtn"));
    queryButton->setDefault(true);
    connect(queryButton, &QPushButton::clicked, this, &RecordsWindow::query);
    connect(m_unit, &QLineEdit::returnPressed, this, &RecordsWindow::query);
    connect(m_station, &QLineEdit::returnPressed, this, &RecordsWindow::query);
    auto *exportButton = new QPushButton(tr("导出CSV"), w);
    exportButton->setObjectName(QStringLiteral("recordsExportBtn"));
    exportButton->setToolTip(tr("导出当前显示的记录"));
    connect(exportButton, &QPushButton::clicked, this, &RecordsWindow::exportCsv);

    // Two rows: who and when, then what and how it ended.
    m_unit->setMinimumWidth(200);
    m_station->setMinimumWidth(140);
    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(tr("序列号："), w), 0, 0);
    filters->addWidget(m_unit, 0, 1);
    filters->addWidget(new QLabel(tr("工位："), w), 0, 2);
    filters->addWidget(m_station, 0, 3);
    auto *dates = new QHBoxLayout;
    dates->addWidget(m_dated);
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(QStringLiteral("–"), w));
    dates->addWidget(m_to);
    dates->addStretch(1);
    filters->addLayout(dates, 0, 4);
    filters->addWidget(new QLabel(tr("操作："), w), 1, 0);
    filters->addWidget(m_operation, 1, 1);
    filters->addWidget(new QLabel(tr("结果："), w), 1, 2);
    filters->addWidget(m_outcome, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(queryButton);
    buttons->addWidget(exportButton);
    filters->addLayout(buttons, 1, 4);
    filters->setColumnStretch(4, 1);

    m_counts = new QLabel(w);
    m_counts->setObjectName(QStringLiteral("recordsCountsLabel"));
    m_counts->setWordWrap(true);

    m_table = new QTableWidget(0, ColumnCount, w);
    m_table->setObjectName(QStringLiteral("recordsTable"));
    m_table->setHorizontalHeaderLabels({tr("时间"), tr("工位"), tr("操作员"), tr("序列号"), tr("串口"), tr("操作"),
                                        tr("结果"), tr("文件"), tr("耗时(ms)"), tr("说明")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setToolTip(tr("双击一行：只看该产品的全部记录"));
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // m_shown is indexed by row and matches the table, because answered fills both from the
        // same list. A row without a serial has no history to show.
        if (row >= 0 && row < m_shown.size() && !m_shown.at(row).unit.isEmpty())
            showHistory(m_shown.at(row).unit);
    });

    m_status = new QLabel(w);
    m_status->setObjectName(QStringLiteral("recordsStatusLabel"));
    m_status->setWordWrap(true);

    auto *layout = new QVBoxLayout(w);
    layout->addLayout(filters);
    layout->addWidget(m_counts);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_status);
    m_window = w;
}

void RecordsWindow::query()
{
    if (!m_window)
        build();
    // When the writer is disabled, no query is sent. The table and counts are emptied and
    // shownChanged still fires, so anything waiting still gets an answer.
    if (!m_writer->enabled()) {
        m_shown.clear();
        m_table->setRowCount(0);
        m_counts->clear();
        showStatus(m_targetError.isEmpty() ? tr("生产记录已关闭（HAC_RECORDS=off）")
                                           : tr("生产记录未启用：%1").arg(m_targetError),
                   false);
        emit shownChanged();
        return;
    }
    records::Filter f;
    f.unit = m_unit->text().trimmed();
    f.station = m_station->text().trimmed();
    f.operation = m_operation->currentData().toString();
    f.outcome = records::outcomeFromName(m_outcome->currentData().toString());
    if (m_dated->isChecked()) {
        // The range covers whole local days: the upper bound is the start of the day after m_to,
        // minus 1 ms. Picking the same day for both therefore covers 00:00:00.000 to 23:59:59.999
        // of that day.
        f.fromMs = m_from->date().startOfDay().toMSecsSinceEpoch();
        f.toMs = m_to->date().addDays(1).startOfDay().toMSecsSinceEpoch() - 1;
    }
    // What a line's records hold over years is more than a table shows
    // usefully: the newest ones, with the counts of all that match.
    f.limit = 10000;
    // Each query replaces the ticket, so answered drops any answer to an earlier query that
    // arrives late.
    m_ticket = m_writer->query(f);
    showStatus(tr("查询中…"), true);
}

void RecordsWindow::showHistory(const QString &unit)
{
    if (!m_window)
        build();
    m_unit->setText(unit);
    // Every other filter is reset, so only the serial restricts the query.
    m_station->clear();
    m_dated->setChecked(false);
    m_operation->setCurrentIndex(0);
    m_outcome->setCurrentIndex(0);
    query();
}

void RecordsWindow::answered(int ticket, const QVector<Record> &list, const QMap<QString, int> &counts,
                             const QString &error)
{
    // An answer for an older ticket changes nothing, and neither does one that arrives after the
    // window is gone.
    if (ticket != m_ticket || !m_window)
        return;
    if (!error.isEmpty()) {
        showStatus(tr("查询失败：%1").arg(error), false);
        emit shownChanged();
        return;
    }
    m_shown = list;
    m_table->setRowCount(list.size());
    for (int row = 0; row < list.size(); ++row) {
        const Record &r = list.at(row);
        // The file column joins the kind, the code with its version, and the CRC, leaving out any
        // part that is absent; a negative CRC means none. The final trim removes the leading blank
        // when the kind is empty.
        QString file = r.fileKind;
        if (!r.fileCode.isEmpty())
            file += QStringLiteral(" %1 %2").arg(r.fileCode, r.fileVersion);
        if (r.fileCrc >= 0)
            file += QStringLiteral(" CRC %1").arg(records::crcText(r.fileCrc));
        QString message = r.message;
        // A verify offset of 0 or more puts the mismatch position first. Any existing message
        // follows, joined by a full-width semicolon.
        if (r.verifyOffset >= 0)
            message = tr("偏移%1处不同").arg(r.verifyOffset) + (message.isEmpty() ? QString() : QStringLiteral("；") + message);
        const QString texts[ColumnCount] = {
            QDateTime::fromMSecsSinceEpoch(r.timeMs).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
            r.station,
            r.operatorName,
            r.unit.isEmpty() ? tr("（未给出序列号）") : r.unit,
            r.port,
            r.operation,
            outcomeText(r.outcome),
            file.trimmed(),
            QString::number(r.durationMs),
            message};
        for (int c = 0; c < ColumnCount; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            // Every cell of a row whose outcome is not Ok is drawn in red.
            if (r.outcome != Outcome::Ok)
                item->setForeground(Qt::red);
            if (c == MessageColumn)
                item->setToolTip(texts[c]);
            m_table->setItem(row, c, item);
        }
    }
    // Every column as wide as its texts except the message, which takes
    // what is left (whole in its tool tip).
    m_table->resizeColumnsToContents();
    QHeaderView *h = m_table->horizontalHeader();
    // After fitting the columns to their contents, each column before the message is capped at 220
    // pixels. The message column is set to 100, and as the stretched last section it grows into
    // the remaining width.
    for (int c = 0; c < MessageColumn; ++c)
        h->resizeSection(c, qMin(h->sectionSize(c), 220));
    h->resizeSection(MessageColumn, 100);
    m_table->scrollToBottom();
    QStringList parts;
    int total = 0;
    for (int i = 0; i < records::kOutcomeCount; ++i) {
        // The counts cover every matching record, not only the shown ones, and a missing outcome
        // name counts as 0. For example, 9000 Ok and 1500 NoAnswer give a total of 10500. That is
        // more than 10000 listed rows, so the status line says only the newest 10000 are shown.
        const int n = counts.value(records::outcomeName(Outcome(i)));
        total += n;
        if (n > 0)
            parts.append(QStringLiteral("%1 %2").arg(outcomeText(Outcome(i))).arg(n));
    }
    m_counts->setText(tr("共%1条").arg(total) + (parts.isEmpty() ? QString() : QStringLiteral("：") + parts.join(QStringLiteral("，"))));
    showStatus(total > list.size() ? tr("显示最新的%1条").arg(list.size()) : QString(), true);
    emit shownChanged();
}

void RecordsWindow::exportCsv()
{
    // Without a window nothing has been queried or shown, so there is nothing to export.
    if (!m_window)
        return;
    const QString path = Dialogs::getSaveFileName(m_window, tr("导出生产记录"), m_lastExportDir, tr("CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    // The folder is kept only in this object and is offered by the next export's dialog.
    m_lastExportDir = QFileInfo(path).absolutePath();
    QString error;
    if (!records::saveCsv(path, m_shown, &error)) {
        showStatus(error, false);
        return;
    }
    showStatus(tr("已导出%1条：%2").arg(m_shown.size()).arg(QDir::toNativeSeparators(path)), true);
}

void RecordsWindow::showStatus(const QString &text, bool ok)
{
    // Before build there is no status label, so any message is dropped.
    if (!m_status)
        return;
    m_status->setStyleSheet(ok ? QStringLiteral("color:green;") : QStringLiteral("color:red;"));
    m_status->setText(text);
}
