#pragma once

// How a panel mirrors its fields into the settings file and back. Saving
// takes a line edit's text without surrounding blanks and a combo box's
// current index. Restoring goes through the same rules as typing: a text
// the field's validator rejects or that is longer than the field allows, an
// index the combo box does not have, or a value of the wrong type leaves the
// field as it is (with a warning in the log); a key that is missing leaves
// it silently.

#include <QJsonObject>
#include <QVector>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

namespace settingsfile {

void putText(QJsonObject &root, const char *group, const char *key, const QLineEdit *field);
void putIndex(QJsonObject &root, const char *group, const char *key, const QComboBox *box);
// A check box as a JSON true or false.
void putChecked(QJsonObject &root, const char *group, const char *key, const QAbstractButton *box);

// True when the field now shows the stored value.
bool applyText(const QJsonObject &root, const char *group, const char *key, QLineEdit *field);
bool applyIndex(const QJsonObject &root, const char *group, const char *key, QComboBox *box);
bool applyChecked(const QJsonObject &root, const char *group, const char *key, QAbstractButton *box);

// A field of a panel's group: its key and its widget (a line edit, a combo
// box or a check box), named once for saving and restoring alike. Restored
// in the order given.
struct Field
{
    const char *key;
    QWidget *widget;
};
void putFields(QJsonObject &root, const char *group, const QVector<Field> &fields);
void applyFields(const QJsonObject &root, const char *group, const QVector<Field> &fields);

// Whether typing could have produced `text` in `field`.
bool acceptsText(const QLineEdit *field, const QString &text);

} // namespace settingsfile
