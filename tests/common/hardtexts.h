#pragma once
// Texts that must come through the synchronisation byte for byte: quotes,
// backslashes, escape-like text, emoji, right-to-left text and marks,
// control characters, a megabyte, and NULs.

#include <QByteArray>
#include <QList>
#include <QPair>

inline QList<QPair<QByteArray, QByteArray>> hardTexts()
{
    const QByteArray nul(1, '\0');
    QByteArray big;
    big.reserve(1024 * 1024 + 16);
    while (big.size() < 1024 * 1024)
        big += "m\xc3\xa9ga ";
    return {
        {"quotes", "it's \"quoted\" ''twice'' `back`"},
        {"backslashes", "C:\\new\\table\\\\ end\\"},
        {"escape-like", "\\u0041 \\u0000 \\ud800 \\x41 %s %n ${x}"},
        {"emoji", "\xf0\x9f\x98\x80\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9"},
        {"right-to-left", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe2\x80\x8f\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a "
                          "\xe2\x80\xaereversed\xe2\x80\xac \xe2\x80\x8e"},
        {"control characters", "\x01\x02\t\r\n\x1b\x1f\x7f end"},
        {"a megabyte", big},
        {"NUL inside", "a" + nul + "b"},
        {"NULs at both ends", nul + "it's" + nul},
    };
}
