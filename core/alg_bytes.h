#pragma once

#include <QByteArray>
#include <QVector>

namespace algo {

// A read answer as the worker routes it (element 0 is the result code) to the
// bytes after the result code, the form every algorithm decoder takes.
inline QByteArray answerBody(const QVector<uchar> &response)
{
    if (response.size() <= 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(response.constData() + 1), response.size() - 1);
}

} // namespace algo
