#include "alg/wdrc_chart.h"

#include "app/mainwindow.h"
#include "ui_chearingaidvmainwindow.h"

#include "core/wdrc_curve.h"
#include "widgets/cwdrcitemwidget.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

namespace {

QValueAxis *fixedAxis(const QString &title, qreal min, qreal max, int ticks)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(min, max);
    axis->setTickCount(ticks);
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setLineVisible(true);
    return axis;
}

} // namespace

WdrcCurveChart::WdrcCurveChart(QChartView *view, QObject *parent)
    : QObject(parent)
{
    m_chart = new QChart;
    m_series = new QLineSeries;
    m_chart->addSeries(m_series);

    QValueAxis *in = fixedAxis(QStringLiteral("In(dB spl)"), 20, 120, 11);
    QValueAxis *out = fixedAxis(QStringLiteral("Out(dB spl)"), 20, 140, 7);
    m_chart->addAxis(in, Qt::AlignBottom);
    m_chart->addAxis(out, Qt::AlignLeft);
    m_series->attachAxis(in);
    m_series->attachAxis(out);

    m_chart->legend()->hide();
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setMargins(QMargins(5, 5, 5, 5));

    // The view owns the chart from here on. setChart() lets go of the empty
    // chart the view was built with without deleting it.
    QtCharts::QChart *placeholder = view->chart();
    view->setChart(m_chart);
    if (placeholder != m_chart)
        delete placeholder;
    view->setRenderHint(QPainter::Antialiasing);
}

void WdrcCurveChart::setCurve(const QVector<QPointF> &points)
{
    // One replacement instead of clear + appends: the view repaints once.
    m_series->replace(points);
}

void CHearingAidvMainWindow::setupWdrcChart()
{
    m_wdrcChart = new WdrcCurveChart(ui->graphicsViewFirst, this);
}

void CHearingAidvMainWindow::redrawWdrcChart(int channel)
{
    if (!m_wdrcChart)
        return;
    // Looked up by name among the rows in use: a channel without a row in
    // use draws the curve of all-zero values.
    float gain = 0, ct = 0, cr = 0, mpo = 0;
    const auto rows = wdrcRowsInUse();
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
    m_wdrcChart->setCurve(algo::wdrcCurve(gain, ct, cr, mpo));
}

void CHearingAidvMainWindow::on_FrequencyBandCoBoxFirst_activated(int index)
{
    redrawWdrcChart(index);
}
