#pragma once

#include <QString>

// Texts and styles of the status strip at the bottom of the main window.
namespace statusstrip {

// "读/写进度为: %1%" with (value - minimum) * 100 / (maximum - minimum) printed
// with two decimals; an empty range reads 0.00.
QString progressText(int value, int minimum, int maximum);

// Result indicator (the round lamp) and result text styles.
inline QString lampStyle(const char *colour)
{
    return QStringLiteral("border-radius:8px;background-color:%1;").arg(QLatin1String(colour));
}
inline QString textStyle(const char *colour)
{
    return QStringLiteral("color:%1;").arg(QLatin1String(colour));
}

} // namespace statusstrip
