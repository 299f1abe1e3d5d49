/*
 * Keeps the latest events of the line in a fixed-size ring and shows them as a six-column table,
 * with a proxy that narrows the rows to one command. append counts every event into the counters.
 * It then either rebuilds the ring, when one batch alone fills it, or drops the oldest rows in one
 * removal and adds the batch in one insertion. Rows are read through slot, which offsets from
 * m_head modulo the capacity, so row 0 is the oldest kept event. The display, the tool tip and the
 * export all get their cell texts through text and the helpers in the anonymous namespace.
 */
#include "linktrace_model.h"

#include "link/commandnames.h"
#include "link/resulttexts.h"

#include <QCoreApplication>
#include <QBrush>
#include <QColor>
#include <QDateTime>

namespace {

using Kind = LinkEvent::Kind;

// Kinds treated as answers: their payload starts with the result code, which payloadCell skips.
bool isAnswer(Kind k)
{
    return k == Kind::Received || k == Kind::ChecksumError || k == Kind::WrongSequence || k == Kind::LateAnswer;
}

// Kinds painted red in every column; a received answer with a non-zero code is red only in the
// result column.
bool isFault(Kind k)
{
    return k == Kind::Timeout || k == Kind::ChecksumError || k == Kind::WrongSequence || k == Kind::LateAnswer;
}

// The data of a frame: a request's payload, an answer's bytes after the
// result code. Password frames give only their length, whichever way they
// go.
QString payloadCell(const LinkEvent &e, bool whole)
{
    // For example, an answer with payload 00 12 34 shows 12 34, while a request shows all its
    // bytes.
    const QByteArray data = isAnswer(e.kind) ? e.payload.mid(1) : e.payload;
    if (cmdnames::carriesPassword(e.group, e.subCmd))
        return QCoreApplication::translate("LinkTraceModel", "[%1字节，不显示]").arg(data.size());
    if (data.isEmpty())
        return QString();
    // With kShownPayloadBytes at 48, a 100-byte payload shows its first 48 bytes followed by the
    // total of 100; whole shows all 100, as the export and tool tip need.
    const int shown = whole ? data.size() : qMin(data.size(), LinkTraceModel::kShownPayloadBytes);
    // Bytes as upper-case hex pairs separated by spaces, such as 0A 1F.
    QString text = QString::fromLatin1(data.left(shown).toHex(' ').toUpper());
    if (shown < data.size())
        text += QCoreApplication::translate("LinkTraceModel", " …（共%1字节）").arg(data.size());
    return text;
}

QString resultCell(const LinkEvent &e)
{
    switch (e.kind) {
    case Kind::Sent:
        return QString();
    case Kind::Timeout:
        return QCoreApplication::translate("LinkTraceModel", "设备无响应");
    case Kind::ChecksumError:
        return QCoreApplication::translate("LinkTraceModel", "校验错误，已丢弃");
    case Kind::WrongSequence:
        // expectedSequence is the sequence number the answer should have carried.
        return QCoreApplication::translate("LinkTraceModel", "id不符（应为序号%1）").arg(e.expectedSequence);
    case Kind::LateAnswer:
        return QCoreApplication::translate("LinkTraceModel", "超时后到达，已忽略");
    case Kind::Received:
        break;
    }
    // A received answer with no bytes has no code to show.
    if (e.payload.isEmpty())
        return QCoreApplication::translate("LinkTraceModel", "无返回码");
    const uchar code = uchar(e.payload.at(0));
    // The code as two upper-case hex digits: 5 becomes 05, 171 becomes AB.
    const QString hex = QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    if (code == 0)
        return hex + QCoreApplication::translate("LinkTraceModel", " 成功");
    // Other codes are looked up by group and subcommand; the bare hex stands when the lookup gives
    // nothing.
    const QString text = resultText(e.group, e.subCmd, code);
    return text.isEmpty() ? hex : hex + QLatin1Char(' ') + text;
}

QString directionCell(Kind k)
{
    if (k == Kind::Sent)
        return QCoreApplication::translate("LinkTraceModel", "发送");
    // A timeout went neither way, so it shows a dash.
    if (k == Kind::Timeout)
        return QStringLiteral("—");
    return QCoreApplication::translate("LinkTraceModel", "接收");
}

} // namespace

// One word for each direction the column can show, in the order sent, timeout, received.
QStringList LinkTraceModel::directionTexts()
{
    return {directionCell(Kind::Sent), directionCell(Kind::Timeout), directionCell(Kind::Received)};
}

// A capacity below 1 is raised to 1, so slot never divides by zero.
LinkTraceModel::LinkTraceModel(int capacity, QObject *parent)
    : QAbstractTableModel(parent)
    , m_capacity(qMax(1, capacity))
{
}

const LinkEvent &LinkTraceModel::event(int row) const
{
    return m_ring.at(slot(row));
}

// Writes at the slot just past the last row, so m_size must be below the capacity. While the ring
// is still filling, that slot equals m_ring.size() and the vector grows. Once it is full, the slot
// wraps onto an old one, which the caller must first free by moving m_head. Example: capacity 4,
// head 2, size 2 puts into slot 0.
void LinkTraceModel::put(const LinkEvent &e)
{
    const int at = slot(m_size);
    if (at == m_ring.size())
        m_ring.append(e);
    else
        m_ring[at] = e;
    ++m_size;
}

void LinkTraceModel::append(const QVector<LinkEvent> &events)
{
    if (events.isEmpty())
        return;
    // The counters see every event of the batch, even those the ring will not keep.
    for (const LinkEvent &e : events) {
        ++m_counters.frames;
        switch (e.kind) {
        case Kind::Timeout: ++m_counters.timeouts; break;
        case Kind::ChecksumError: ++m_counters.checksumErrors; break;
        case Kind::WrongSequence: ++m_counters.wrongSequences; break;
        default: break;
        }
    }
    const int n = events.size();
    if (n >= m_capacity) {
        // The batch alone fills the ring: only its newest rows stay.
        beginResetModel();
        m_ring.clear();
        m_head = 0;
        m_size = 0;
        // Example: capacity 5 and a batch of 8 keeps events 3 to 7.
        for (int i = n - m_capacity; i < n; ++i)
            put(events.at(i));
        endResetModel();
    } else {
        // Rows the ring cannot keep beside the batch. Example: capacity 10, 8 rows and a batch of
        // 4 give an overflow of 2. Rows 0 and 1 are removed, the head moves two slots on, and the
        // four new rows become rows 6 to 9.
        const int overflow = m_size + n - m_capacity;
        if (overflow > 0) {
            beginRemoveRows(QModelIndex(), 0, overflow - 1);
            // Moving the head frees the oldest slots for put to overwrite; the removal is
            // announced before the insertion, so the view never sees more rows than the capacity.
            m_head = slot(overflow);
            m_size -= overflow;
            endRemoveRows();
        }
        beginInsertRows(QModelIndex(), m_size, m_size + n - 1);
        for (const LinkEvent &e : events)
            put(e);
        endInsertRows();
    }
    emit countersChanged();
}

void LinkTraceModel::addLost(quint64 n)
{
    // Lost events only add to the counter; they never become rows.
    if (n == 0)
        return;
    m_counters.lost += n;
    emit countersChanged();
}

void LinkTraceModel::clear()
{
    beginResetModel();
    m_ring.clear();
    m_head = 0;
    m_size = 0;
    // Unlike rows the ring lets go, a clear also starts the counters over.
    m_counters = Counters();
    endResetModel();
    emit countersChanged();
}

QStringList LinkTraceModel::columnTitles()
{
    return {QCoreApplication::translate("LinkTraceModel", "时间"), QCoreApplication::translate("LinkTraceModel", "方向"), QCoreApplication::translate("LinkTraceModel", "命令"), QCoreApplication::translate("LinkTraceModel", "序号"),
            QCoreApplication::translate("LinkTraceModel", "数据"), QCoreApplication::translate("LinkTraceModel", "结果")};
}

// Serves both the display and, with whole set, the export; an unknown column gives an empty
// string.
QString LinkTraceModel::text(int row, int column, bool whole) const
{
    const LinkEvent &e = event(row);
    switch (column) {
    case TimeColumn:
        return QDateTime::fromMSecsSinceEpoch(e.msecs)
            .toString(whole ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss.zzz"));
    case DirectionColumn:
        return directionCell(e.kind);
    case CommandColumn:
        return cmdnames::code(e.group, e.subCmd) + QLatin1Char(' ') + cmdnames::name(e.group, e.subCmd);
    case SequenceColumn:
        return QString::number(e.sequence);
    case PayloadColumn:
        return payloadCell(e, whole);
    case ResultColumn:
        return resultCell(e);
    }
    return QString();
}

int LinkTraceModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no row has children.
    return parent.isValid() ? 0 : m_size;
}

int LinkTraceModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LinkTraceModel::data(const QModelIndex &index, int role) const
{
    // Indexes past the kept rows give nothing.
    if (!index.isValid() || index.row() >= m_size)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::ToolTipRole:
        // The whole payload where the table cuts it.
        if (index.column() == PayloadColumn && event(index.row()).payload.size() > kShownPayloadBytes)
            return text(index.row(), PayloadColumn, true);
        return QVariant();
    case Qt::ForegroundRole:
        if (isFault(event(index.row()).kind))
            return QBrush(QColor(Qt::red));
        // A received answer with a non-zero result code is red in the result column only.
        if (index.column() == ResultColumn && event(index.row()).kind == Kind::Received
            && !event(index.row()).payload.isEmpty() && event(index.row()).payload.at(0) != 0)
            return QBrush(QColor(Qt::red));
        return QVariant();
    case CommandKeyRole: {
        const LinkEvent &e = event(index.row());
        // The same key the command box items and LinkTraceFilter use: group 0x12 with subcommand
        // 0x05 gives 0x1205.
        return int(e.group) << 8 | e.subCmd;
    }
    default:
        return QVariant();
    }
}

QVariant LinkTraceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Titles only for horizontal sections in range; everything else falls back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return columnTitles().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void LinkTraceFilter::setCommandKey(int key)
{
    // Setting the same key again does not run the filter again.
    if (m_key == key)
        return;
    m_key = key;
    invalidateFilter();
}

bool LinkTraceFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Any negative key, -1 included, accepts every row.
    if (m_key < 0)
        return true;
    const QModelIndex i = sourceModel()->index(sourceRow, 0, sourceParent);
    // Compares the key from the source row's CommandKeyRole, read through column 0.
    return sourceModel()->data(i, LinkTraceModel::CommandKeyRole).toInt() == m_key;
}
