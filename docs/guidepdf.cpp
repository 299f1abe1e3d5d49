// hac-guide-pdf: turns the user guide's Markdown source into the PDF that
// ships beside the console, with Qt's own text layout and PDF writer, so the
// guide is built from text kept in the repository rather than committed as a
// binary.
//
//   hac-guide-pdf SOURCE.md OUTPUT.pdf VERSION
//
// "@HAC_VERSION@" in the source becomes VERSION. Images are looked up beside
// the source and shrunk to the text width. The PDF is written through a
// temporary file, so a failed run never leaves half a guide behind.

#include <QFile>
#include <QFileInfo>
#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace {

void fail(const QString &text)
{
    std::fprintf(stderr, "hac-guide-pdf: %s\n", qPrintable(text));
}

// Images are loaded here, from beside the source, and handed to the document
// as resources (printing works on a copy of the document that would not
// resolve relative names). Screenshots are a window wide; on A4 they get the
// text width, in the layout's 96-per-inch units.
bool loadImages(QTextDocument &doc, const QString &folder, qreal maxWidth)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QString path = folder + QLatin1Char('/') + format.name();
            const QImage image(path);
            if (image.isNull()) {
                fail(QStringLiteral("image %1 cannot be read").arg(path));
                return false;
            }
            doc.addResource(QTextDocument::ImageResource, QUrl(format.name()), QPixmap::fromImage(image));
            const qreal scale = qMin<qreal>(1.0, maxWidth / image.width());
            format.setWidth(image.width() * scale);
            format.setHeight(image.height() * scale);
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    return true;
}

// QTextDocument::print() without its one drawback here: it stores
// screenshots as JPEG, which blurs their text and is larger than the
// lossless images. Pages of A4 with 2 cm margins and the page number at the
// bottom right.
void printPages(const QTextDocument &source, QPdfWriter &pdf)
{
    QPainter painter(&pdf);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    // A fresh copy is laid out for the PDF's resolution from the start; the
    // source's layout keeps measurements taken for the screen.
    const std::unique_ptr<QTextDocument> copy(source.clone());
    QTextDocument &doc = *copy;
    doc.documentLayout()->setPaintDevice(&pdf);
    const qreal dpi = pdf.logicalDpiY();
    const qreal margin = 2.0 / 2.54 * dpi;
    // The layout takes frame margins in 96-per-inch units and scales them
    // to the device; the page size is in device units.
    QTextFrameFormat frame = doc.rootFrame()->frameFormat();
    frame.setMargin(2.0 / 2.54 * 96.0);
    doc.rootFrame()->setFrameFormat(frame);
    const QSizeF page(pdf.width(), pdf.height());
    doc.setPageSize(page);

    const QFont numberFont(doc.defaultFont(), &pdf);
    const qreal numberBaseline = page.height() - margin + QFontMetricsF(numberFont).ascent() + 5 * dpi / 72.0;
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    for (int index = 0; index < doc.pageCount(); ++index) {
        if (index > 0)
            pdf.newPage();
        const QRectF view(0, index * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        context.clip = view;
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(numberFont);
        const QString number = QString::number(index + 1);
        painter.drawText(QPointF(page.width() - margin - QFontMetricsF(numberFont).horizontalAdvance(number),
                                 numberBaseline),
                         number);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        fail(QStringLiteral("usage: hac-guide-pdf SOURCE.md OUTPUT.pdf VERSION"));
        return 2;
    }
    const QString source = args.at(1);
    const QString output = args.at(2);

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1: %2").arg(source, in.errorString()));
        return 1;
    }
    QString markdown = QString::fromUtf8(in.readAll());
    markdown.replace(QLatin1String("@HAC_VERSION@"), args.at(3));

    const QString folder = QFileInfo(source).absolutePath();
    QTextDocument doc;
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSizeF(10.5);
    doc.setDefaultFont(font);
    doc.setMarkdown(markdown);
    // Two centimetres of margin on each side of A4 leave 17 cm of text.
    if (!loadImages(doc, folder, 17.0 / 2.54 * 96.0))
        return 1;
    if (doc.isEmpty()) {
        fail(QStringLiteral("%1 has no text").arg(source));
        return 1;
    }

    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("cannot write %1: %2").arg(output, out.errorString()));
        return 1;
    }
    {
        QPdfWriter pdf(&out);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(300);
        pdf.setTitle(doc.begin().text());
        pdf.setCreator(QStringLiteral("hac-guide-pdf"));
        printPages(doc, pdf);
    }
    if (!out.commit()) {
        fail(QStringLiteral("cannot write %1: %2").arg(output, out.errorString()));
        return 1;
    }
    return 0;
}
