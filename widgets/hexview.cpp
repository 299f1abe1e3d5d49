/*
 * Keeps every appended byte in one array and splits it into runs of consecutive addresses, each
 * run noting where its bytes start in the array and which display line it begins on. Painting
 * takes the first visible line from the vertical scroll bar and asks lineText for each line on
 * screen. lineText finds the line's run by binary search and formats only that line with
 * flash::dumpLines. Appending, resizing and font changes recompute the scroll ranges, and m_follow
 * keeps the view pinned to the end while bytes arrive.
 */
#include "hexview.h"

#include "core/flash_codec.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {
constexpr int kLineBytes = flash::kDumpLineBytes;
// Address, two blanks, a pair and a blank per byte less the last blank.
constexpr int kLineChars = 8 + 2 + 3 * kLineBytes - 1;
constexpr int kMargin = 4;
} // namespace

HexView::HexView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Follow is on only while the bar sits at its maximum, so scrolling up stops the view from
        // jumping to new lines.
        m_follow = value >= verticalScrollBar()->maximum();
    });
}

void HexView::clear()
{
    m_bytes.clear();
    m_runs.clear();
    m_lines = 0;
    m_follow = true;
    updateScrollBars();
    viewport()->update();
}

void HexView::append(quint32 address, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (!m_runs.isEmpty()) {
        Run &last = m_runs.last();
        // Merging needs the last run to end on a whole line and the new bytes to start right after
        // it. Otherwise they would begin mid-line under the wrong address column. For example, a
        // run of 2*kLineBytes bytes at 0x100 takes bytes at 0x100 + 2*kLineBytes.
        if (last.size % kLineBytes == 0 && last.address + quint32(last.size) == address) {
            last.size += bytes.size();
            m_bytes += bytes;
            // The merged run is the last one, so the line count is its first line plus its lines,
            // rounded up.
            m_lines = last.firstLine + (last.size + kLineBytes - 1) / kLineBytes;
            updateScrollBars();
            viewport()->update();
            return;
        }
    }
    // A partial last line still takes a whole line: with kLineBytes above 5, five bytes take one
    // line.
    m_runs.append(Run{address, int(m_bytes.size()), int(bytes.size()), m_lines});
    m_bytes += bytes;
    m_lines += (bytes.size() + kLineBytes - 1) / kLineBytes;
    updateScrollBars();
    viewport()->update();
}

int HexView::runOfLine(int line) const
{
    // Each run has at least one line, so firstLine strictly increases. The run before the first
    // one starting after `line` holds it.
    const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), line,
                                     [](int l, const Run &r) { return l < r.firstLine; });
    return int(it - m_runs.begin()) - 1;
}

QString HexView::lineText(int line) const
{
    if (line < 0 || line >= m_lines)
        return QString();
    const Run &r = m_runs.at(runOfLine(line));
    // A run's last line may be short, hence the qMin on the byte count.
    const int start = (line - r.firstLine) * kLineBytes;
    return flash::dumpLines(r.address + quint32(start),
                            m_bytes.mid(r.offset + start, qMin(kLineBytes, r.size - start)));
}

QString HexView::text() const
{
    QStringList runs;
    for (const Run &r : m_runs)
        runs << flash::dumpLines(r.address, m_bytes.mid(r.offset, r.size));
    return runs.join(QLatin1Char('\n'));
}

void HexView::copyAll() const
{
    QGuiApplication::clipboard()->setText(text());
}

void HexView::updateScrollBars()
{
    const int lineHeight = fontMetrics().lineSpacing();
    const int visible = qMax(1, (viewport()->height() - 2 * kMargin) / qMax(1, lineHeight));
    QScrollBar *v = verticalScrollBar();
    // setRange and setValue emit valueChanged, which would clear m_follow whenever the range grows
    // past the current value, so it is saved and restored.
    const bool follow = m_follow;
    v->setPageStep(visible);
    v->setRange(0, qMax(0, m_lines - visible));
    if (follow)
        v->setValue(v->maximum());
    m_follow = follow;
    QScrollBar *h = horizontalScrollBar();
    // The width of kLineChars zeros is the line width only because the font is fixed-width.
    const int width = fontMetrics().horizontalAdvance(QString(kLineChars, QLatin1Char('0'))) + 2 * kMargin;
    h->setPageStep(viewport()->width());
    h->setRange(0, qMax(0, width - viewport()->width()));
}

void HexView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const int lineHeight = fontMetrics().lineSpacing();
    const int first = verticalScrollBar()->value();
    const int x = kMargin - horizontalScrollBar()->value();
    int y = kMargin + fontMetrics().ascent();
    // The loop stops once a line's top passes the viewport's bottom.
    for (int line = first; line < m_lines && y - fontMetrics().ascent() < viewport()->height(); ++line) {
        p.drawText(x, y, lineText(line));
        y += lineHeight;
    }
}

void HexView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void HexView::keyPressEvent(QKeyEvent *event)
{
    // The copy shortcut copies every line, not a selection.
    if (event == QKeySequence::Copy) {
        copyAll();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void HexView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(tr("复制全部"));
    copy->setEnabled(m_lines > 0);
    connect(copy, &QAction::triggered, this, &HexView::copyAll);
    menu.exec(event->globalPos());
}

void HexView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateScrollBars();
}
