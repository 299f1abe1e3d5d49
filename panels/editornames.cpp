/*
 * Splits an object name at its last "_" into a kind and a decimal index; "EQSlider_12" gives
 * "EQSlider" and 12, while "EQSlider_", "EQSlider" and "EQSlider_x" stay invalid.
 */
#include "panels/editornames.h"

namespace algo {

EditorName parseEditorName(const QString &objectName)
{
    EditorName out;
    const int cut = objectName.lastIndexOf(QLatin1Char('_'));
    if (cut < 0)
        return out;
    const QString digits = objectName.mid(cut + 1);
    if (digits.isEmpty())
        return out;
    // Only plain digits: "+3", " 3" or "-1" are no channel numbers.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return out;
    }
    bool ok = false;
    const int index = digits.toInt(&ok, 10);
    // A digit string too large for an int fails here and leaves the name invalid.
    if (!ok)
        return out;
    out.kind = objectName.left(cut);
    out.index = index;
    return out;
}

} // namespace algo
