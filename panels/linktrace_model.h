#pragma once

#include "link/linktap.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QVector>

// The link trace's rows: the latest `capacity` events of the line in a ring,
// so a session of any length holds at most that many. Rows arrive in
// batches; each batch is one insertion (and at most one removal of the
// oldest rows), so a transfer costs the view a few updates a second rather
// than one per frame. The counters cover every event appended since the last
// clear, also those the ring has let go.
class LinkTraceModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { TimeColumn, DirectionColumn, CommandColumn, SequenceColumn, PayloadColumn, ResultColumn,
                  ColumnCount };
    // The command of a row as group << 8 | subcommand, for the filter.
    static constexpr int CommandKeyRole = Qt::UserRole + 1;
    // Payload bytes shown in the table before the rest is cut; the export
    // and the tool tip carry all of it.
    static constexpr int kShownPayloadBytes = 48;

    struct Counters
    {
        quint64 frames = 0; // rows appended
        quint64 timeouts = 0;
        quint64 checksumErrors = 0;
        quint64 wrongSequences = 0;
        quint64 lost = 0; // events the tap dropped because nobody took them in time
    };

    explicit LinkTraceModel(int capacity = LinkTap::kDefaultCapacity, QObject *parent = nullptr);

    void append(const QVector<LinkEvent> &events);
    void addLost(quint64 n);
    void clear();

    int capacity() const { return m_capacity; }
    const Counters &counters() const { return m_counters; }
    const LinkEvent &event(int row) const;

    // A cell as the table shows it; `whole` gives every byte, as the
    // export writes it, and the date with the time.
    QString text(int row, int column, bool whole = false) const;
    // The export's header line.
    static QStringList columnTitles();
    // The words the direction column shows, so the view can make room for them.
    static QStringList directionTexts();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void countersChanged();

private:
    int slot(int row) const { return (m_head + row) % m_capacity; }
    void put(const LinkEvent &e);

    const int m_capacity;
    QVector<LinkEvent> m_ring;
    int m_head = 0; // slot of row 0
    int m_size = 0;
    Counters m_counters;
};

// Shows the rows of one command only, or all of them.
class LinkTraceFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // group << 8 | subcommand; -1 for every command.
    void setCommandKey(int key);
    int commandKey() const { return m_key; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_key = -1;
};
