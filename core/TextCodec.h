#pragma once

#include <QByteArray>
#include <QString>

namespace tp
{

// GBK (code page 936) through glibc iconv. Characters GBK cannot hold become "?".
QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);
// True when the bytes are well-formed UTF-8.
bool isValidUtf8(const QByteArray& bytes);

} // namespace tp
