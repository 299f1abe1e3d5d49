/*
 * Runs the link trace window: a table of the frames the worker's tap records, filtered by command,
 * with counters, clearing and CSV export. The window is built on first show, and its show and hide
 * events attach the panel to the tap and detach it, so frames are gathered only while the window
 * is visible. The tap's callback runs in the worker's thread and only posts a request to start the
 * single-shot batch timer. When the timer fires, takeBatch pulls everything waiting in the tap
 * into the model in one append. Once the session is destroyed the tap pointer is cleared, and the
 * calls that need the tap check for it and return.
 */
#include "linktrace_panel.h"

#include "core/csv.h"
#include "core/param_files.h"
#include "link/commandnames.h"
#include "link/linktap.h"
#include "link/serialwork.h"
#include "panels/linktrace_model.h"
#include "session/devicesession.h"
#include "widgets/dialogs.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

LinkTracePanel::LinkTracePanel(DeviceSession *session, QWidget *windowParent, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_tap(session->worker()->linkTap())
    , m_windowParent(windowParent)
    , m_model(new LinkTraceModel(LinkTap::kDefaultCapacity, this))
    , m_filter(new LinkTraceFilter(this))
{
    m_filter->setSourceModel(m_model);
    // Single-shot: the next frame that lands in an empty tap starts it again, so an idle line
    // costs no ticks.
    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, &LinkTracePanel::takeBatch);
    connect(m_model, &LinkTraceModel::countersChanged, this, &LinkTracePanel::showCounters);
    // The worker goes with the session; its tap must not be touched after.
    connect(session, &QObject::destroyed, this, [this] {
        m_tap = nullptr;
        m_listening = false;
    });
}

LinkTracePanel::~LinkTracePanel()
{
    // Takes what the tap still holds and detaches the callback before the panel goes.
    stopListening();
    // A window of its own (no main window to take it along) goes with the
    // panel.
    if (m_window && !m_window->parent())
        delete m_window;
}

void LinkTracePanel::show()
{
    // The window is built lazily, on the first show.
    if (!m_window)
        build();
    // Showing raises the Show event that eventFilter turns into startListening.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

QWidget *LinkTracePanel::window() const
{
    return m_window;
}

void LinkTracePanel::build()
{
    // A top-level window owned by m_windowParent when there is one; with none, the destructor
    // deletes it.
    auto *w = new QWidget(m_windowParent, Qt::Window);
    w->setObjectName(QStringLiteral("linkTraceWindow"));
    w->setWindowTitle(QCoreApplication::translate("LinkTracePanel", "通信记录"));
    w->resize(980, 560);

    m_commands = new QComboBox(w);
    m_commands->setObjectName(QStringLiteral("linkTraceFilterBox"));
    // Data -1 is the filter key for every command; each other item carries group << 8 |
    // subcommand, matching the model's CommandKeyRole.
    m_commands->addItem(QCoreApplication::translate("LinkTracePanel", "全部命令"), -1);
    for (const cmdnames::Command &c : cmdnames::all())
        m_commands->addItem(cmdnames::code(c.group, c.subCmd) + QLatin1Char(' ') + cmdnames::name(c.group, c.subCmd),
                            int(c.group) << 8 | c.subCmd);
    m_commands->setMaxVisibleItems(20);
    connect(m_commands, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &LinkTracePanel::filterChanged);

    m_counters = new QLabel(w);
    m_counters->setObjectName(QStringLiteral("linkTraceCountersLabel"));
    auto *clearButton = new QPushButton(QCoreApplication::translate("LinkTracePanel", "清空"), w);
    clearButton->setObjectName(QStringLiteral("linkTraceClearBtn"));
    connect(clearButton, &QPushButton::clicked, this, &LinkTracePanel::clear);
    auto *exportButton = new QPushButton(QCoreApplication::translate("LinkTracePanel", "导出CSV"), w);
    exportButton->setObjectName(QStringLiteral("linkTraceExportBtn"));
    exportButton->setToolTip(QCoreApplication::translate("LinkTracePanel", "导出当前显示的行（按命令筛选后）"));
    connect(exportButton, &QPushButton::clicked, this, &LinkTracePanel::exportCsv);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QCoreApplication::translate("LinkTracePanel", "命令："), w));
    top->addWidget(m_commands);
    top->addSpacing(16);
    top->addWidget(m_counters, 1);
    top->addWidget(clearButton);
    top->addWidget(exportButton);

    m_view = new QTableView(w);
    m_view->setObjectName(QStringLiteral("linkTraceView"));
    m_view->setModel(m_filter);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->setAlternatingRowColors(true);
    // Fixed row heights: the view never measures ten thousand rows.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->hide();
    QHeaderView *h = m_view->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    // At least as wide as the title, which is longer in some languages than
    // in others; the direction column also as wide as its widest word.
    const auto fit = [h](int column, int width) { h->resizeSection(column, qMax(width, h->sectionSizeHint(column))); };
    // Example: a word 40 pixels wide needs 52 with the 12 of padding, so the column gets 52 rather
    // than the minimum of 48.
    int directionWidth = 48;
    for (const QString &word : LinkTraceModel::directionTexts())
        directionWidth = qMax(directionWidth, m_view->fontMetrics().horizontalAdvance(word) + 12);
    fit(LinkTraceModel::TimeColumn, 100);
    fit(LinkTraceModel::DirectionColumn, directionWidth);
    fit(LinkTraceModel::CommandColumn, 250);
    fit(LinkTraceModel::SequenceColumn, 60);
    fit(LinkTraceModel::PayloadColumn, 330);
    // The last column, the result, takes the remaining width.
    h->setStretchLastSection(true);

    m_status = new QLabel(w);
    m_status->setObjectName(QStringLiteral("linkTraceStatusLabel"));

    auto *layout = new QVBoxLayout(w);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_status);

    // Watching the window's own show and hide events ties listening to visibility.
    w->installEventFilter(this);
    m_window = w;
    // The counters label exists only from here on, so it is filled at once instead of waiting for
    // the next change.
    showCounters();
}

bool LinkTracePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show)
            startListening();
        else if (event->type() == QEvent::Hide)
            stopListening();
    }
    // Events pass on unchanged; the panel only watches them.
    return QObject::eventFilter(watched, event);
}

void LinkTracePanel::startListening()
{
    // Already attached, or the session and its tap are gone.
    if (m_listening || !m_tap)
        return;
    m_listening = true;
    // Runs in the worker's thread when a frame lands in an empty tap: it
    // only posts, and the batch timer gathers what follows.
    m_tap->attach([this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // m_listening is checked again in the GUI thread, because a post made before
                // stopListening can arrive after it; an active timer already covers the new frame.
                if (m_listening && !m_batch.isActive())
                    m_batch.start();
            },
            Qt::QueuedConnection);
    });
}

void LinkTracePanel::stopListening()
{
    if (!m_listening)
        return;
    takeBatch(); // what arrived up to the close belongs to the record
    // Cleared before the timer stops, so posts that arrive later do not start it again.
    m_listening = false;
    m_batch.stop();
    if (m_tap)
        m_tap->detach();
}

void LinkTracePanel::takeBatch()
{
    if (!m_tap)
        return;
    quint64 lost = 0;
    // Takes everything waiting, and how many events the tap dropped since the last take.
    const QVector<LinkEvent> events = m_tap->take(&lost);
    if (events.isEmpty() && lost == 0)
        return;
    // Follow the newest rows only while the technician has not scrolled
    // away from them.
    QScrollBar *bar = m_window ? m_view->verticalScrollBar() : nullptr;
    // Checked before appending: the new rows raise the maximum, and the bar would no longer be at
    // the bottom.
    const bool follow = bar && bar->value() == bar->maximum();
    m_model->addLost(lost);
    m_model->append(events);
    if (follow)
        m_view->scrollToBottom();
}

void LinkTracePanel::showCounters()
{
    // countersChanged can come before the window is built; there is nothing to show then.
    if (!m_counters)
        return;
    const LinkTraceModel::Counters &c = m_model->counters();
    QString text = QCoreApplication::translate("LinkTracePanel", "超时：%1　校验错误：%2　序号错误：%3　共%4帧（保留最近%5条）")
                       .arg(c.timeouts)
                       .arg(c.checksumErrors)
                       .arg(c.wrongSequences)
                       .arg(c.frames)
                       .arg(m_model->capacity());
    // The dropped count appears only once something has been dropped.
    if (c.lost > 0)
        text += QCoreApplication::translate("LinkTracePanel", "　未及记录：%1").arg(c.lost);
    m_counters->setText(text);
}

void LinkTracePanel::showStatus(const QString &text, bool ok)
{
    if (!m_status)
        return;
    m_status->setStyleSheet(ok ? QStringLiteral("color:green;") : QStringLiteral("color:red;"));
    m_status->setText(text);
}

void LinkTracePanel::filterChanged(int index)
{
    // An index of -1, with no current item, is ignored.
    if (!m_commands || index < 0)
        return;
    m_filter->setCommandKey(m_commands->itemData(index).toInt());
}

void LinkTracePanel::clear()
{
    // Rows and counters both start over; the status line from the last export goes too.
    m_model->clear();
    if (m_status)
        m_status->clear();
}

void LinkTracePanel::exportCsv()
{
    const QString path = Dialogs::getSaveFileName(m_window, QCoreApplication::translate("LinkTracePanel", "导出通信记录"),
                                                  m_session->lastDirectory(), QCoreApplication::translate("LinkTracePanel", "CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    QString csv;
    // Each field is quoted by csv::field, the fields are joined by commas, and each line ends in
    // CR LF.
    const auto line = [&csv](const QStringList &fields) {
        QStringList quoted;
        for (const QString &f : fields)
            quoted.append(csv::field(f));
        csv += quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    line(LinkTraceModel::columnTitles());
    // Only the rows the filter lets through are written, each mapped back to its source row for
    // its full texts.
    const int rows = m_filter->rowCount();
    for (int r = 0; r < rows; ++r) {
        const int source = m_filter->mapToSource(m_filter->index(r, 0)).row();
        QStringList fields;
        for (int c = 0; c < LinkTraceModel::ColumnCount; ++c)
            fields.append(m_model->text(source, c, true));
        line(fields);
    }
    // With a byte order mark, so that spreadsheet programs read the Chinese
    // titles as UTF-8.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + csv.toUtf8();
    QString refusal;
    // The whole file is written in one call; on failure the status line shows the refusal and
    // nothing else is reported.
    if (!pfile::saveWholeFile(path, bytes, &refusal)) {
        showStatus(pfile::writeFailedMessage(path, refusal), false);
        return;
    }
    showStatus(QCoreApplication::translate("LinkTracePanel", "已导出%1行：%2").arg(rows).arg(QDir::toNativeSeparators(path)), true);
}
