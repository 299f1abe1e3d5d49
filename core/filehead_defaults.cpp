/*
 * Maps each file kind to its two JSON keys, and reads or writes the defaults object kept under one
 * root key.
 */
#include "core/filehead_defaults.h"

#include "core/file_header.h"

#include <QJsonDocument>

namespace filehead {

namespace {
const QString kRootKey = QStringLiteral("fileHeadInfo");
}

DefaultKeys defaultKeys(int kind)
{
    switch (kind) {
    case KindConfig:
        return {QStringLiteral("CfgFileVersion"), QStringLiteral("CfgFileCode")};
    case KindMode:
        return {QStringLiteral("AlgFileVersion"), QStringLiteral("AlgFileCode")};
    case KindFirmware:
        return {QStringLiteral("FirFileVersion"), QStringLiteral("FirFileCode")};
    default:
        return {};
    }
}

QJsonObject parseDefaults(const QByteArray &json)
{
    // Each step yields an empty value on failure, so bad JSON, a non-object root or a missing key
    // all end in an empty object.
    return QJsonDocument::fromJson(json).object().value(kRootKey).toObject();
}

QByteArray defaultsJson(const QJsonObject &fields)
{
    QJsonObject root;
    root.insert(kRootKey, fields);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace filehead
