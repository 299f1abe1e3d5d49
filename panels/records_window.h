#pragma once

#include "records/record.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace records {
class Writer;
}

// "生产记录": the production records of this station, or of the whole line
// when HAC_RECORDS names its server. Filters (serial, date range, station,
// operation, outcome), the count per outcome of what is shown, a unit's
// history oldest first (double-click a row), and an export as CSV. Queries
// run on the records writer's thread; the window only shows answers.
//
// It also owns the station's side of the records: the writer and the
// "产品序列号" field on the port page, where a barcode scanner types the
// unit's serial and presses Enter; the field keeps the focus and selects its
// text, so the next scan replaces it.
class RecordsWindow : public QObject
{
    Q_OBJECT
public:
    // Builds the records of the main window `mainWindow`: the writer
    // (HAC_RECORDS), the serial field as a new row of `portControls`, and
    // Ctrl+R for this window. The main window owns what is made.
    static RecordsWindow *attach(QWidget *mainWindow, QGridLayout *portControls);

    RecordsWindow(records::Writer *writer, QWidget *windowParent, QObject *parent = nullptr);
    ~RecordsWindow() override;

    // Opens the window (or brings it to the front) and queries.
    void show();
    QWidget *window() const;
    records::Writer *writer() const { return m_writer; }

    // The serial in the port page's field, empty when none is given.
    QString unit() const;
    QLineEdit *unitField() const { return m_unitField; }
    // Writes `r` with this station's unit (unless `r` has one) and operator.
    void write(records::Record r);

    // Runs the query of the filters; shown() changes when it answers.
    void query();
    // Only the records of `unit`, oldest first.
    void showHistory(const QString &unit);
    void exportCsv();
    const QVector<records::Record> &shown() const { return m_shown; }

    // "成功", "设备拒绝", ... for an outcome.
    static QString outcomeText(records::Outcome outcome);

signals:
    // A query's answer is on screen (or its error in the status line).
    void shownChanged();

private:
    void build();
    void addUnitField(QGridLayout *portControls);
    void answered(int ticket, const QVector<records::Record> &list, const QMap<QString, int> &counts,
                  const QString &error);
    void showStatus(const QString &text, bool ok);

    records::Writer *m_writer;
    QWidget *m_windowParent;
    QLineEdit *m_unitField = nullptr;
    QString m_targetError; // HAC_RECORDS that could not be read
    int m_ticket = 0;
    QVector<records::Record> m_shown;
    QString m_lastExportDir;

    QPointer<QWidget> m_window;
    QLineEdit *m_unit = nullptr;
    QCheckBox *m_dated = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_station = nullptr;
    QComboBox *m_operation = nullptr;
    QComboBox *m_outcome = nullptr;
    QLabel *m_counts = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_status = nullptr;
};
