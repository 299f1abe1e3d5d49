#pragma once

#include "core/fitting.h"
#include "panels/audiogram_chart.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class DeviceSession;
class QBoxLayout;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;
class QWidget;

// The audiogram page: thresholds and uncomfortable levels of both ears in a
// table and on the audiogram chart, the client record they belong to (saved
// to and opened from a JSON file of its own), and the first fit: the WDRC
// rows in use filled from the prescription and the EQ set flat, through the
// WDRC and EQ panels' own show functions, so nothing goes to the device until
// the user writes with those pages' buttons. The predicted response follows
// every edit of the rows and bands, with the rule's targets dashed.
class AudiogramPanel : public QObject
{
    Q_OBJECT
public:
    struct Widgets
    {
        QWidget *dialogParent = nullptr;
        QWidget *page = nullptr;           // an empty page; the panel builds into it
        QComboBox *channelCount = nullptr; // WDRCChannelCounBox: the rows in use
        QWidget *wdrcRows = nullptr;       // scrollAreaWidgetContents: followed for edits
        QWidget *eqBands = nullptr;        // EQScrollAreaWidgetContents: followed for edits
        // The WDRC page's curve chart and the layout that holds it: the
        // predicted response goes below the curve.
        QBoxLayout *wdrcChartLayout = nullptr; // horizontalLayout_WDRCMain
        QWidget *wdrcChart = nullptr;          // graphicsViewFirst
    };

    // The other panels' payload builders and show functions (as for the mode
    // files): the WDRC all-parameters block and the EQ payload.
    struct Sources
    {
        std::function<QByteArray()> wdrcBlock;
        std::function<bool(const QByteArray &)> showWdrcBlock;
        std::function<QByteArray()> eqPayload;
        std::function<bool(const QByteArray &)> showEq;
    };

    // Rows of the entry table and of levels(): thresholds, then UCLs.
    enum Kind { RightThreshold, LeftThreshold, RightUcl, LeftUcl, KindCount };

    AudiogramPanel(DeviceSession *session, const Widgets &w, const Sources &sources, QObject *parent = nullptr);

    // "生成首配".
    void firstFit();
    void openClient();
    void saveClient();

    // The audiogram the table holds; nullopt with `error` when an ear has
    // some thresholds but not all.
    std::optional<fit::Audiogram> audiogram(QString *error) const;
    // Sets one entry (AudiogramChartView::kEmpty / kNoResponse or a level).
    void setLevel(Kind kind, int frequencyIndex, int value);
    // The response and table now, not at the next turn of the event loop.
    void refreshNow();

    const fit::FitResult &lastFit() const { return m_lastFit; }

    void saveTo(QJsonObject &root) const;
    void restoreFrom(const QJsonObject &root);

private:
    void buildPage();
    void addWdrcResponse();
    void ensureBuilt();
    void countChanged();
    bool responseShown() const;
    void followEdits();
    void cellEdited(int row, int column);
    void showLevel(Kind kind, int frequencyIndex);
    void showAllLevels();
    void scheduleRefresh();
    bool eventFilter(QObject *watched, QEvent *event) override;
    fit::FitOptions options() const;
    const QVector<fit::ChannelBand> *bandsFor(int channels);
    QVector<algo::WdrcChannel> rowsInUse(int channels) const;
    fit::EqCurve currentEq() const;

    DeviceSession *m_session;
    Widgets m_w;
    Sources m_src;

    QLineEdit *m_clientName = nullptr;
    QDateEdit *m_clientDate = nullptr;
    QLineEdit *m_clientNote = nullptr;
    QTableWidget *m_entries = nullptr;
    QComboBox *m_chartEntry = nullptr;
    AudiogramChartView *m_audiogramChart = nullptr;
    QComboBox *m_ear = nullptr;
    QComboBox *m_rule = nullptr;
    QDoubleSpinBox *m_cr = nullptr;
    QSpinBox *m_ct = nullptr;
    QLabel *m_fitNote = nullptr;
    QTableWidget *m_fitTable = nullptr;
    ResponseChartView *m_responseChart = nullptr;
    ResponseChartView *m_wdrcResponse = nullptr; // on the WDRC page
    QTimer *m_refresh = nullptr;

    AudiogramChartView::Row m_levels[KindCount];
    bool m_stale = true;
    bool m_built = false; // the page and the WDRC page's response chart
    // The keys of the client file last opened, kept when it is saved again.
    QJsonObject m_fileObject;
    QString m_clientDir;
    fit::FitResult m_lastFit;
    int m_bandsChannels = 0;
    QVector<fit::ChannelBand> m_bands;
    QVector<double> m_eqHz;
};
