/*
 * Stores widget values in a JSON root under group and key, and puts them back. Text fields, combo
 * boxes and checkable buttons each have a put and an apply. An apply leaves the widget unchanged
 * and returns false when the key is missing, has the wrong type, or holds a value the widget would
 * not accept; only a present but unusable value is logged. putFields and applyFields pick the
 * function by the widget's actual type.
 */
#include "panel_settings.h"

#include "panels/settings_file.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QValidator>

namespace settingsfile {

namespace {
bool present(const QJsonObject &root, const char *group, const char *key)
{
    // A missing group turns into an empty object, so this is simply false.
    return root.value(QLatin1String(group)).toObject().contains(QLatin1String(key));
}
} // namespace

void putText(QJsonObject &root, const char *group, const char *key, const QLineEdit *field)
{
    // Saved trimmed, so surrounding spaces are lost on a round trip.
    settingsfile::put(root, group, key, field->text().trimmed());
}

void putIndex(QJsonObject &root, const char *group, const char *key, const QComboBox *box)
{
    // The index is stored, not the text; it is -1 when nothing is selected.
    settingsfile::put(root, group, key, box->currentIndex());
}

void putChecked(QJsonObject &root, const char *group, const char *key, const QAbstractButton *box)
{
    settingsfile::put(root, group, key, box->isChecked());
}

bool acceptsText(const QLineEdit *field, const QString &text)
{
    // Checked first, because setText would silently cut a longer value.
    if (text.size() > field->maxLength())
        return false;
    const QValidator *validator = field->validator();
    if (!validator)
        return true;
    // validate() may change its arguments, so it works on a copy. Intermediate input counts as
    // accepted; only Invalid is refused.
    QString copy = text;
    int pos = 0;
    return validator->validate(copy, pos) != QValidator::Invalid;
}

// A refused value as the log shows it: a settings file may hold anything,
// and a value of megabytes must not become a log line of megabytes.
static QString forLog(const QString &value)
{
    constexpr int kShown = 80;
    if (value.size() <= kShown)
        return value;
    // A 200-character value is logged as its first 80 characters followed by "... (200
    // characters)".
    return QStringLiteral("%1... (%2 characters)").arg(value.left(kShown)).arg(value.size());
}

bool applyText(const QJsonObject &root, const char *group, const char *key, QLineEdit *field)
{
    const std::optional<QString> value = settingsfile::text(root, group, key);
    if (!value) {
        // An absent key is normal and stays silent; only a key of the wrong type is logged.
        if (present(root, group, key))
            qInfo() << "settings:" << group << key << "is not a text; the field keeps its value";
        return false;
    }
    if (!acceptsText(field, *value)) {
        qInfo() << "settings:" << group << key << "holds" << forLog(*value)
                   << "which the field does not accept; the field keeps its value";
        return false;
    }
    field->setText(*value);
    return true;
}

bool applyIndex(const QJsonObject &root, const char *group, const char *key, QComboBox *box)
{
    const std::optional<int> value = settingsfile::index(root, group, key);
    if (!value) {
        if (present(root, group, key))
            qInfo() << "settings:" << group << key << "is not a whole number; the list keeps its choice";
        return false;
    }
    // With three entries, only 0 to 2 are applied; a stored -1 is refused too.
    if (*value < 0 || *value >= box->count()) {
        qInfo() << "settings:" << group << key << "=" << *value << "is not an entry of the list ("
                   << box->count() << "entries); the list keeps its choice";
        return false;
    }
    box->setCurrentIndex(*value);
    return true;
}

bool applyChecked(const QJsonObject &root, const char *group, const char *key, QAbstractButton *box)
{
    const std::optional<bool> value = settingsfile::flag(root, group, key);
    if (!value) {
        if (present(root, group, key))
            qInfo() << "settings:" << group << key << "is not true or false; the box keeps its state";
        return false;
    }
    box->setChecked(*value);
    return true;
}

void putFields(QJsonObject &root, const char *group, const QVector<Field> &fields)
{
    for (const Field &f : fields) {
        if (const auto *edit = qobject_cast<const QLineEdit *>(f.widget))
            putText(root, group, f.key, edit);
        else if (const auto *box = qobject_cast<const QComboBox *>(f.widget))
            putIndex(root, group, f.key, box);
        else if (const auto *button = qobject_cast<const QAbstractButton *>(f.widget))
            putChecked(root, group, f.key, button);
        else
            qWarning() << "settings:" << group << f.key << "names no field that can be saved";
    }
}

void applyFields(const QJsonObject &root, const char *group, const QVector<Field> &fields)
{
    for (const Field &f : fields) {
        if (auto *edit = qobject_cast<QLineEdit *>(f.widget))
            applyText(root, group, f.key, edit);
        else if (auto *box = qobject_cast<QComboBox *>(f.widget))
            applyIndex(root, group, f.key, box);
        else if (auto *button = qobject_cast<QAbstractButton *>(f.widget))
            applyChecked(root, group, f.key, button);
    }
}

} // namespace settingsfile
