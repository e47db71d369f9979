#pragma once

#include <QJsonValue>
#include <QStringView>
#include <QtGlobal>

#include <cmath>
#include <optional>

// Helpers shared by the files of the catalogue library; not for its users.

// A C0 or C1 control character, or DEL.
inline bool isControlCharacter(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7f && unit <= 0x9f);
}

// Whether the text is not empty and holds only the ASCII digits 0 to 9.
inline bool isAsciiDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A JSON number with a whole value in [min, max], or nothing. The range is
// checked on the double before it is converted: converting a value such as
// 1e300 to an integer is undefined behaviour. NaN fails every comparison.
inline std::optional<qint64> wholeNumber(const QJsonValue &value, qint64 min, qint64 max)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!(number >= double(min) && number <= double(max)) || number != std::floor(number))
        return std::nullopt;
    return qint64(number);
}
