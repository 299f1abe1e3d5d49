#pragma once

#include <QString>

// The WDRC editors and EQ sliders are named "<kind>_<index>" (GainComBox_3,
// CRSpinBox_0, EQSlider_12); the synchronised edits learn from the sender's
// name which quantity was edited and in which channel or band.
namespace algo {

struct EditorName {
    QString kind; // the part before the last "_"
    int index = -1; // the decimal number after it; -1 when there is none
    bool isValid() const { return index >= 0; }
};

EditorName parseEditorName(const QString &objectName);

} // namespace algo
