#pragma once
// The bytes of a file as the program writes it: FF FE, then every line followed by CR LF.

#include <QByteArray>
#include <QString>
#include <QStringList>

inline QByteArray Utf16File(const QStringList& lines)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QString& line : lines) {
        const QString withBreak = line + QStringLiteral("\r\n");
        bytes.append(reinterpret_cast<const char*>(withBreak.utf16()), withBreak.size() * 2);
    }
    return bytes;
}
