#pragma once

#include <QJsonObject>
#include <QObject>
#include <QVector>

#include "panels/qtcharts.h"
#include "session/devicesession.h"

class CWDRCItemWidget;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;
class RubberScrollArea;
class WdrcCurveChart;
QT_CHARTS_BEGIN_NAMESPACE
class QChartView;
QT_CHARTS_END_NAMESPACE

// The WDRC page: 32 channel rows built once from the range file, shown and
// relabelled by the channel count; synchronised editing of the selected rows;
// attack and release times; the read and write buttons; the curve chart.
class WdrcPanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QWidget *dialogParent = nullptr;
        QComboBox *channelCount = nullptr;   // WDRCChannelCounBox
        QComboBox *channelPick = nullptr;    // FrequencyBandCoBoxFirst
        QLineEdit *attack = nullptr;         // WDRCATLineEdit
        QLineEdit *release = nullptr;        // WDRCRTLineEdit
        QLabel *error = nullptr;             // WDRCErrorInfoShowLabel
        RubberScrollArea *scrollArea = nullptr;
        QWidget *rowsContainer = nullptr;    // scrollAreaWidgetContents
        QVBoxLayout *rowsLayout = nullptr;   // verticalLayout_WDRC
        QChartView *chartView = nullptr; // graphicsViewFirst
    };

    WdrcPanel(DeviceSession *session, const Widgets &w, QObject *parent = nullptr);

    // The count query alone, and the panel's read: count, then all values.
    DeviceRequests channelCountRequest() const;
    DeviceRequests readRequests() const;

    // The 232-byte block of what the rows in use show, and the rows set from
    // one (the bytes after the result code). False and nothing changed when
    // the block is too short.
    QByteArray wdrcAllBlockFromPanel() const;
    bool showWdrcAllBlock(const QByteArray &block);

    // The buttons.
    int readAll();
    void writeAll();
    void readSeparate();
    void writeSeparate();
    void timeEdited();
    void channelCountChanged(const QString &text);
    void channelPicked(int index);
    void channelClicked();
    void selectAll(bool checked);
    void comboSynchronised(QComboBox *box, int index);
    void crSynchronised(QDoubleSpinBox *spin, double value);
    // The device refused the count query: it runs the full count.
    void showChannelCountDefault();

    // The rows in use ("enableWidget"), in channel order.
    QVector<CWDRCItemWidget *> rowsInUse() const;
    const QVector<CWDRCItemWidget *> &rows() const { return m_rows; }
    void redrawChart(int channel);

    // The panel's part of the settings file.
    void saveTo(QJsonObject &root) const;
    void restoreFrom(const QJsonObject &root);

signals:
    // Rows were added (rows()): a larger channel count needed them.
    void rowsBuilt();
    // Select-all state of the rows in use, to every row's select-all box.
    void signalWDRCIsSelectAll(bool isCheck);

private:
    void buildRows();
    void buildRowsUpTo(int count);
    void showAnswer(uchar subCmd, const QVector<uchar> &payload);
    void showChannelCount(int count);
    QVector<int> selectedChannels() const;
    void recordPreviousValues(int channel);

    DeviceSession *m_session;
    // The handlers of the reads this panel sends.
    AnswerHandlers m_answers{this};
    // A count without rows is said once per connection.
    bool m_unsupportedCountReported = false;
    Widgets m_w;
    WdrcCurveChart *m_chart = nullptr;
    // All 32 rows in channel order, whether in use or not.
    QVector<CWDRCItemWidget *> m_rows; // built up to the largest channel count used so far
    QStringList m_rowLabels;
    bool m_rowsBuildable = false; // the range file names the channels
    // Previous values, index = channel: the base of synchronised edits.
    QVector<int> m_prevGain;
    QVector<int> m_prevCt;
    QVector<int> m_prevMpo;
    QVector<double> m_prevCr;
};
