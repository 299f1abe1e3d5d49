// bench-links: hagui haresources Qt::Widgets
// Prints how long the GUI thread stays busy, in one piece, when the
// predicted response follows the rows: a synchronised edit of all 32 WDRC
// rows (one Gain step through the selected rows, as a user's choice in one
// row's box) while the audiogram page is shown, the same edit from the WDRC
// page (where the response below the curve is redrawn), the return to the
// audiogram page (redrawn then), and "生成首配" itself. Switching pages with
// nothing to redraw is printed beside, as what the page costs Qt anyway.
// Aim: at most 16 ms, one frame at 60 Hz. The window runs without a device:
// nothing here goes to one.
//
//   bench_audiogram_gui [ROUNDS]   (default 20)
#include "app/appsetup.h"
#include "app/mainwindow.h"
#include "bench/guiwatch.h"
#include "widgets/cwdrcitemwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>

using guiwatch::Stalls;
using guiwatch::watch;

namespace {

template<typename T = QWidget>
T *child(QWidget *w, const QString &name)
{
    T *found = w->findChild<T *>(name);
    if (!found) {
        std::printf("audiogram gui: the window has no %s\n", qPrintable(name));
        std::exit(1);
    }
    return found;
}

struct Figures
{
    QVector<double> busy;
    QVector<double> gap;
    void add(const Stalls &s)
    {
        busy.append(s.longestCpuMs);
        gap.append(s.longestMs);
    }
    void print(const char *what) const
    {
        QVector<double> b = busy, g = gap;
        std::sort(b.begin(), b.end());
        std::sort(g.begin(), g.end());
        std::printf("  %-44s busy: worst %5.2f ms, median %5.2f ms (%4.0f%% of 16 ms); gap: worst %5.2f ms\n", what,
                    b.last(), b[b.size() / 2], 100 * b.last() / 16, g.last());
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HAC_SETTINGS_FILE", "/dev/null/none"); // nothing remembered from or for another run
    QApplication app(argc, argv);
    applyConsoleFont();
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 20;

    CHearingAidvMainWindow w;
    applyConsoleAppearance(&w);
    w.resize(1280, 800);
    w.show();
    auto *tabs = child<QTabWidget>(&w, QStringLiteral("tabWidget"));
    QWidget *audiogramPage = child(&w, QStringLiteral("tab_Audiogram"));
    QWidget *wdrcPage = child(&w, QStringLiteral("tab"));
    auto *count = child<QComboBox>(&w, QStringLiteral("WDRCChannelCounBox"));
    count->setCurrentIndex(count->findText(QStringLiteral("32")));
    QVector<CWDRCItemWidget *> rows;
    for (CWDRCItemWidget *row : w.findChildren<CWDRCItemWidget *>()) {
        if (row->isVisibleTo(row->parentWidget()))
            rows.append(row);
    }
    if (rows.size() != 32) {
        std::printf("audiogram gui: %d rows in use, not 32\n", int(rows.size()));
        return 1;
    }
    for (CWDRCItemWidget *row : rows)
        row->channelCheckBox()->setChecked(true);

    auto *table = child<QTableWidget>(&w, QStringLiteral("audiogramTable"));
    const int thresholds[] = {20, 25, 30, 35, 40, 50, 60, 65, 70, 75};
    for (int i = 0; i < 10; ++i)
        table->item(0, i)->setText(QString::number(thresholds[i]));
    auto *fitTable = child<QTableWidget>(&w, QStringLiteral("fitTable"));
    auto *fitButton = child<QPushButton>(&w, QStringLiteral("firstFitBtn"));
    QComboBox *gain0 = child<QComboBox>(&w, QStringLiteral("GainComBox_0"));

    // The predicted gain of the last channel, as the table shows it.
    const auto shown = [&] { return fitTable->rowCount() == 32 ? fitTable->item(31, 3)->text() : QString(); };
    // One step of the first row's Gain, as a user's choice in its box: every
    // selected row follows.
    int step = 1;
    const auto edit = [&] {
        const int next = gain0->currentIndex() + step;
        step = -step;
        gain0->setCurrentIndex(next);
        emit gain0->activated(next);
    };

    Figures fitting, editShown, editHidden, comeBack, plainSwitch, toWdrc;
    for (int r = 0; r < rounds; ++r) {
        tabs->setCurrentWidget(audiogramPage);
        fitting.add(watch([&] { fitButton->click(); }, [&] { return shown().size() > 0; }));

        QString before = shown();
        editShown.add(watch(edit, [&] { return shown() != before; }));

        tabs->setCurrentWidget(wdrcPage);
        before = shown();
        bool settled = false;
        editHidden.add(watch([&] {
            edit();
            QTimer::singleShot(5, [&settled] { settled = true; });
        }, [&] { return settled; }));
        comeBack.add(watch([&] { tabs->setCurrentWidget(audiogramPage); }, [&] { return shown() != before; }));

        // For comparison: the switch to the WDRC page, and back with nothing
        // to redraw but the page itself.
        settled = false;
        toWdrc.add(watch([&] {
            tabs->setCurrentWidget(wdrcPage);
            QTimer::singleShot(5, [&settled] { settled = true; });
        }, [&] { return settled; }));
        settled = false;
        plainSwitch.add(watch([&] {
            tabs->setCurrentWidget(audiogramPage);
            QTimer::singleShot(5, [&settled] { settled = true; });
        }, [&] { return settled; }));
    }
    std::printf("GUI-thread stalls with the predicted response, 32 channels, %d rounds (busy = processor time of "
                "the thread between two 1 ms ticks; aim: at most 16 ms):\n",
                rounds);
    fitting.print("first fit (rows, EQ, table, charts)");
    editShown.print("synchronised edit of 32 rows, page shown");
    editHidden.print("the same edit from the WDRC page");
    comeBack.print("back to the audiogram page (redrawn)");
    plainSwitch.print("back to the page with nothing changed");
    toWdrc.print("to the WDRC page (for comparison)");
    return 0;
}
