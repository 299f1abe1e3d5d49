/*
 * Helpers for GUI tests of the console's main window. offerPorts sets environment variables that a
 * window reads when it is built, so it has to run before the window is constructed. pressOpen and
 * pressClose click the port buttons, then poll isPortOpen until it flips or the timeout runs out.
 * The WDRC and EQ lookups find panel widgets by object name and by walking up the parent chain.
 */
#include "windowtest.h"

#include <QTemporaryDir>

#include "widgets/ceqitemwidget.h"
#include "widgets/cwdrcitemwidget.h"

#include <QLabel>
#include <QPushButton>

namespace guitest {

QString portEntry(const QString &path)
{
    // pressOpen looks a port up by exactly this text, so it must match the entry the window builds
    // for each offered path.
    return QStringLiteral("虚拟助听器(%1)").arg(path);
}

void offerPorts(const QString &ports)
{
    qputenv("HAC_EXTRA_PORTS", ports.toLocal8Bit());
    // A window closed by one test must not hand its settings to the windows
    // of other tests: unless a test chose a settings file, each process gets
    // its own.
    if (!qEnvironmentVariableIsSet("HAC_SETTINGS_FILE")) {
        // Static, so the directory is made on the first call and kept until the process exits;
        // every later window in the process reuses the same settings file.
        static QTemporaryDir scratch;
        qputenv("HAC_SETTINGS_FILE", scratch.filePath(QStringLiteral("cfgFile.json")).toLocal8Bit());
    }
}

bool expose(QWidget *w, const QSize &size)
{
    if (!size.isEmpty())
        w->resize(size);
    w->show();
    return QTest::qWaitForWindowExposed(w);
}

bool pressOpen(CHearingAidvMainWindow *w, const QString &path, int timeoutMs)
{
    auto *ports = child<QComboBox>(w, "SerialNameBox");
    // findText wants an exact match. A missing entry gives -1, and the call fails at once.
    const int index = ports->findText(portEntry(path));
    if (index < 0) {
        qWarning("the port list has no %s", qPrintable(portEntry(path)));
        return false;
    }
    ports->setCurrentIndex(index);
    QTest::mouseClick(child<QPushButton>(w, "SerialPortOpenBtn"), Qt::LeftButton);
    // qWaitFor runs the event loop, so the click's handling proceeds; false if the port is still
    // closed at the timeout.
    return QTest::qWaitFor([w] { return w->isPortOpen(); }, timeoutMs);
}

bool pressClose(CHearingAidvMainWindow *w, int timeoutMs)
{
    QTest::mouseClick(child<QPushButton>(w, "SerialPortCloseBtn"), Qt::LeftButton);
    return QTest::qWaitFor([w] { return !w->isPortOpen(); }, timeoutMs);
}

QList<CWDRCItemWidget *> wdrcRows(const QWidget *window)
{
    // Only direct children of the scroll contents count, not widgets nested inside the rows.
    return child(window, "scrollAreaWidgetContents")
        ->findChildren<CWDRCItemWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

QList<CWDRCItemWidget *> wdrcRowsInUse(const QWidget *window)
{
    QList<CWDRCItemWidget *> out;
    for (CWDRCItemWidget *r : wdrcRows(window)) {
        // A row counts as in use only when its objectName is "enableWidget".
        if (r->objectName() == QLatin1String("enableWidget"))
            out.append(r);
    }
    return out;
}

QString eqValueText(const QWidget *window, int band)
{
    // The band is found from its slider's name, not from its place among
    // the children.
    QWidget *w = child<QSlider>(window, QStringLiteral("EQSlider_%1").arg(band));
    // Climbs from the slider to its enclosing CEQItemWidget; an empty string comes back if the
    // climb runs out of parents.
    while (w && !qobject_cast<CEQItemWidget *>(w))
        w = w->parentWidget();
    return w ? static_cast<CEQItemWidget *>(w)->widgets().valueLabel->text() : QString();
}

int eqBandCount(const QWidget *window)
{
    // Counts every CEQItemWidget below the contents, nested ones included.
    return child(window, "EQScrollAreaWidgetContents")->findChildren<CEQItemWidget *>().size();
}

} // namespace guitest
