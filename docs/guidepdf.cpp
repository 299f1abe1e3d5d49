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
#include <QFont>
#include <QGuiApplication>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <cstdio>

namespace {

void fail(const QString &text)
{
    std::fprintf(stderr, "hac-guide-pdf: %s\n", qPrintable(text));
}

// Screenshots are a window wide; on A4 they get the text width, in the
// layout's 96-per-inch units.
bool fitImages(QTextDocument &doc, const QString &folder, qreal maxWidth)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QString path = folder + QLatin1Char('/') + image.name();
            const QSize size = QImageReader(path).size();
            if (!size.isValid()) {
                fail(QStringLiteral("image %1 cannot be read").arg(path));
                return false;
            }
            const qreal scale = qMin<qreal>(1.0, maxWidth / size.width());
            image.setWidth(size.width() * scale);
            image.setHeight(size.height() * scale);
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
    return true;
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
    doc.setBaseUrl(QUrl::fromLocalFile(folder + QLatin1Char('/')));
    doc.setMarkdown(markdown);
    // Two centimetres of margin on each side of A4 leave 17 cm of text.
    if (!fitImages(doc, folder, 17.0 / 2.54 * 96.0))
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
        pdf.setResolution(300);
        pdf.setTitle(doc.begin().text());
        pdf.setCreator(QStringLiteral("hac-guide-pdf"));
        doc.print(&pdf);
    }
    if (!out.commit()) {
        fail(QStringLiteral("cannot write %1: %2").arg(output, out.errorString()));
        return 1;
    }
    return 0;
}
