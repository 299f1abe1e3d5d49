#pragma once

#include <QByteArray>
#include <QLocale>

// The interface's language. The texts in the sources and forms are Chinese and
// stay the default; an English translation is embedded in the program
// (":/i18n/hearing-aid-console_en.qm") and used when HAC_LANG says "en", or
// when HAC_LANG is unset and the system's locale is English. HAC_LANG=zh
// keeps Chinese on an English system.
namespace uilanguage {

enum class Language { Chinese, English };

// The choice from HAC_LANG's value and the system locale's language. Values
// other than "en" and "zh" (any case) count as unset.
Language choose(const QByteArray &hacLang, QLocale::Language systemLanguage);

// Installs the translation for `language` on the application (nothing for
// Chinese). False when the English translation could not be loaded; the
// interface then stays Chinese.
bool install(Language language);

// What start-up does before the window is built: chooses from HAC_LANG and
// QLocale::system(), installs, and says the outcome in the log.
Language installFromEnvironment();

} // namespace uilanguage
