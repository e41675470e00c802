#pragma once
// The bytes of a file as the program writes it: FF FE, then every line followed by CR LF.

#include "Utf16Bytes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

inline QByteArray Utf16File(const QStringList& lines)
{
    std::u16string text;
    for (const QString& line : lines)
        text += line.toStdU16String() + u"\r\n";
    return QByteArray::fromStdString(MarkedUtf16LeBytes(text));
}
