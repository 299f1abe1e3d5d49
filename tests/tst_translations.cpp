// test-links: hacore
// The English catalogue against the sources. Refreshed from the sources and
// forms as the update_translations target does, it must give every text a
// finished English translation that keeps the source's placeholders and holds
// no Chinese; and the catalogue embedded in the programs must be the one in
// the repository.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>

namespace {

struct Message
{
    QString context;
    QString source;
    QString comment;
    QString translation;
    QString type; // "unfinished", "vanished", ... or empty once translated

    QString name() const
    {
        return context + QStringLiteral(": ") + source + (comment.isEmpty() ? QString() : " (" + comment + ")");
    }
};

QList<Message> readCatalogue(const QString &path, QString *error)
{
    QList<Message> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return out;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            m = Message{context, QString(), QString(), QString(), QString()};
        } else if (xml.name() == QLatin1String("source")) {
            m.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("comment")) {
            m.comment = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            m.type = xml.attributes().value(QLatin1String("type")).toString();
            m.translation = xml.readElementText();
            out.append(m);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return out;
}

QStringList placeholders(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%L?\\d+"));
    QStringList out;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        out.append(it.next().captured());
    std::sort(out.begin(), out.end());
    return out;
}

bool hasChinese(const QString &text)
{
    static const QRegularExpression han(
        QStringLiteral("[\\x{3000}-\\x{303f}\\x{3400}-\\x{9fff}\\x{f900}-\\x{faff}\\x{ff00}-\\x{ffef}]"));
    return han.match(text).hasMatch();
}

QStringList words(const char *joined)
{
    return QString::fromUtf8(joined).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QList<Message> m_refreshed;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString copy = m_dir.filePath(QStringLiteral("refreshed.ts"));
        QVERIFY(QFile::copy(QStringLiteral(HAC_TS_FILE), copy));
        QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));

        QProcess lupdate;
        lupdate.setWorkingDirectory(QStringLiteral(HAC_SOURCE_DIR));
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(HAC_LUPDATE),
                      words(HAC_LUPDATE_ARGS) + words(HAC_TR_SOURCES) + QStringList{QStringLiteral("-ts"), copy});
        QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
        const QString said = QString::fromLocal8Bit(lupdate.readAll());
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0, qPrintable(said));
        // A tr() that lupdate cannot give a context would never be found at
        // run time.
        QVERIFY2(!said.contains(QLatin1String("warning"), Qt::CaseInsensitive), qPrintable(said));

        QString error;
        m_refreshed = readCatalogue(copy, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!m_refreshed.isEmpty());
    }

    // A text added to the sources arrives unfinished; one translated as
    // nothing would show the Chinese source.
    void everyTextTranslated()
    {
        QStringList missing;
        for (const Message &m : qAsConst(m_refreshed)) {
            if (!m.type.isEmpty() || m.translation.isEmpty())
                missing.append(m.name());
        }
        QVERIFY2(missing.isEmpty(), qPrintable("without a translation (run the update_translations target and "
                                               "translate them):\n" + missing.join(QLatin1Char('\n'))));
    }

    // Values go where %1, %2 ... stand; a lost or extra marker would drop a
    // value or show the marker itself.
    void placeholdersKept()
    {
        QStringList wrong;
        for (const Message &m : qAsConst(m_refreshed)) {
            if (placeholders(m.source) != placeholders(m.translation))
                wrong.append(m.name() + QStringLiteral(" -> ") + m.translation);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    void noChineseInEnglish()
    {
        QStringList wrong;
        for (const Message &m : qAsConst(m_refreshed)) {
            if (hasChinese(m.translation))
                wrong.append(m.name() + QStringLiteral(" -> ") + m.translation);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // The programs carry the catalogue as committed, each text under its
    // context and disambiguation.
    void embeddedCatalogueIsTheCommittedOne()
    {
        QString error;
        const QList<Message> committed = readCatalogue(QStringLiteral(HAC_TS_FILE), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QTranslator embedded;
        QVERIFY(embedded.load(QStringLiteral(":/i18n/hearing-aid-console_en.qm")));
        QStringList differ;
        for (const Message &m : committed) {
            if (!m.type.isEmpty())
                continue;
            const QByteArray comment = m.comment.toUtf8();
            const QString shown = embedded.translate(m.context.toUtf8().constData(), m.source.toUtf8().constData(),
                                                     m.comment.isEmpty() ? nullptr : comment.constData());
            if (shown != m.translation)
                differ.append(m.name() + QStringLiteral(" -> ") + shown);
        }
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
