#pragma once

#include <QJsonValue>
#include <QtGlobal>

#include <cmath>
#include <optional>

// Internal to the catalogue library.
//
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
