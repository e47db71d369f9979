#pragma once

#include <QString>

#include <initializer_list>

// Internal to the catalogue library.
//
// Cheap tests run before case-insensitive patterns: a pattern can only match
// where its caselessForm holds the pattern's literal words, so a text without
// them skips the match.

// The character that a case-insensitive pattern pairs with an ASCII letter,
// "ç" or "ü", written as that lower-case letter; any other stays as it is.
inline char16_t caselessUnit(char16_t u)
{
    if (u >= 'A' && u <= 'Z')
        return char16_t(u + ('a' - 'A'));
    if (u == 0x212A) // Kelvin sign
        return 'k';
    if (u == 0x017F) // long s
        return 's';
    if (u == 0x00C7 || u == 0x00DC) // Ç, Ü
        return char16_t(u + 0x20);
    return u;
}

inline QString caselessForm(const QString &text)
{
    QString result(text.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (const QChar ch : text)
        *out++ = QChar(caselessUnit(ch.unicode()));
    return result;
}

inline bool containsAny(const QString &caseless, std::initializer_list<QStringView> words)
{
    for (const QStringView word : words) {
        if (caseless.contains(word))
            return true;
    }
    return false;
}
