/*
 * Chooses the interface language from HAC_LANG and the system locale, then installs the embedded
 * English translation when English wins. installFromEnvironment is the path start-up takes:
 * choose, a log line when HAC_LANG held an ignored value, install, and a fall-back to Chinese when
 * loading fails.
 */
#include "language.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>

namespace uilanguage {

namespace {
const char kVariable[] = "HAC_LANG";
const char kEnglishFile[] = ":/i18n/hearing-aid-console_en.qm";
} // namespace

Language choose(const QByteArray &hacLang, QLocale::Language systemLanguage)
{
    // Trimmed and lower-cased, so " EN " counts as "en"; empty or any other value falls through to
    // the system locale.
    const QByteArray wanted = hacLang.trimmed().toLower();
    if (wanted == "en")
        return Language::English;
    if (wanted == "zh")
        return Language::Chinese;
    return systemLanguage == QLocale::English ? Language::English : Language::Chinese;
}

bool install(Language language)
{
    if (language != Language::English)
        return true;
    // Owned by the application, so it lives as long as the texts it serves.
    auto *translator = new QTranslator(QCoreApplication::instance());
    // A translator that failed to load was never installed, so it is deleted here rather than left
    // to its parent.
    if (!translator->load(QString::fromLatin1(kEnglishFile))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

Language installFromEnvironment()
{
    const QByteArray variable = qgetenv(kVariable);
    const Language wanted = choose(variable, QLocale::system().language());
    // Repeats choose's normalisation only to tell whether a non-empty value was ignored.
    const QByteArray named = variable.trimmed().toLower();
    if (!named.isEmpty() && named != "en" && named != "zh")
        qInfo().noquote() << QStringLiteral("%1=%2 is neither en nor zh: ignored")
                                 .arg(QLatin1String(kVariable), QString::fromLocal8Bit(variable));
    if (!install(wanted)) {
        qInfo() << "English translation could not be loaded: interface in Chinese";
        return Language::Chinese;
    }
    qInfo() << "interface language:" << (wanted == Language::English ? "English" : "Chinese");
    return wanted;
}

} // namespace uilanguage
