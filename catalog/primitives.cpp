#include "catalog/primitives.h"

#include "catalog/normaliser_p.h"

#include <QHash>

namespace {

// Replaces lone surrogates by U+FFFD and, when asked, control characters by a
// space, detaching only when something changes. A lone surrogate would make
// every later pattern report "no match" on the whole text (so an adult word
// beside one would go unseen).
void repairCodeUnits(QString &text, bool controlsToSpace)
{
    const qsizetype size = text.size();
    const QChar *units = text.constData();
    qsizetype i = 0;
    for (; i < size; ++i) {
        const char16_t unit = units[i].unicode();
        if (controlsToSpace && isControlCharacter(unit))
            break;
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(unit))
            break;
    }
    if (i == size)
        return;
    QChar *out = text.data();
    for (; i < size; ++i) {
        const char16_t unit = out[i].unicode();
        if (controlsToSpace && isControlCharacter(unit)) {
            out[i] = QLatin1Char(' ');
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(out[i + 1].unicode())) {
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            out[i] = QChar::ReplacementCharacter;
        }
    }
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Keeps the code points (surrogate pairs as one) for which `keep` holds.
template<typename Keep>
QString filterCodePoints(const QString &text, Keep keep)
{
    QString result;
    result.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            if (keep(QChar::surrogateToUcs4(unit, text.at(i + 1))))
                result.append(unit).append(text.at(i + 1));
            ++i;
        } else if (keep(unit.unicode())) {
            result.append(unit);
        }
    }
    return result;
}

bool isMark(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// The folding algorithm itself, for any text.
QString foldForSearchSlowly(const QString &text)
{
    QString folded = text.normalized(QString::NormalizationForm_KD).toLower();
    folded.replace(QChar(0x0131), QLatin1Char('i'));
    return filterCodePoints(folded, [](char32_t codePoint) { return !isMark(codePoint); });
}

QString slugifySlowly(const QString &text)
{
    return filterCodePoints(foldForSearchSlowly(foldSmallCapitals(text)),
                            [](char32_t codePoint) { return QChar::isLetterOrNumber(codePoint); });
}

// Below U+0250 (Latin-1 and Latin Extended A and B, which covers Turkish) the
// input holds no combining marks and no small capitals, so decomposition,
// case mapping and mark removal act on each character alone: folding such a
// text is the concatenation of its characters' folds, looked up in a table
// built once with the full algorithm.
constexpr char16_t latinEnd = 0x0250;

bool isLatin(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= latinEnd)
            return false;
    }
    return true;
}

class LatinTable
{
public:
    explicit LatinTable(QString (*fold)(const QString &))
    {
        for (char16_t unit = 0; unit < latinEnd; ++unit) {
            const QString folded = fold(QString(QChar(unit)));
            if (folded.size() > maxUnits) {
                m_usable = false;
                return;
            }
            Entry &entry = m_entries[unit];
            entry.size = quint8(folded.size());
            std::copy(folded.cbegin(), folded.cend(), entry.units);
        }
    }

    // False only if Unicode data ever gave a longer fold than the table holds.
    bool usable() const { return m_usable; }

    QString apply(const QString &text) const
    {
        QString result(text.size() * maxUnits, Qt::Uninitialized);
        QChar *out = result.data();
        qsizetype length = 0;
        for (const QChar c : text) {
            const Entry &entry = m_entries[c.unicode()];
            for (quint8 i = 0; i < entry.size; ++i)
                out[length++] = entry.units[i];
        }
        result.truncate(length);
        return result;
    }

private:
    // The longest fold below U+0250 is three units (the vulgar fractions).
    static constexpr int maxUnits = 3;
    struct Entry
    {
        QChar units[maxUnits];
        quint8 size = 0;
    };
    Entry m_entries[latinEnd];
    bool m_usable = true;
};

const LatinTable &latinFoldTable()
{
    static const LatinTable table(foldForSearchSlowly);
    return table;
}

const LatinTable &latinSlugTable()
{
    static const LatinTable table(slugifySlowly);
    return table;
}

struct RegexKey
{
    QString pattern;
    uint options;
    bool operator==(const RegexKey &other) const
    {
        return options == other.options && pattern == other.pattern;
    }
};

size_t qHash(const RegexKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.pattern, key.options);
}

// One cache per thread, so that no lock is taken and no compiled pattern is
// shared between threads.
thread_local QHash<RegexKey, QRegularExpression> regexCache;

constexpr qsizetype regexCacheLimit = 256;

} // namespace

QString cleanJsonText(const QJsonValue &value, int maxLength)
{
    if (!value.isString())
        return {};
    QString text = value.toString();
    if (text.size() > maxLength)
        return {};
    repairCodeUnits(text, true);
    return std::move(text).simplified();
}

QString normalizeNumericId(const QJsonValue &value)
{
    QString text;
    if (value.isString()) {
        text = value.toString();
    } else if (value.isDouble()) {
        const std::optional<qint64> number = wholeNumber(value, 1, 999999999999999);
        return number ? QString::number(*number) : QString();
    } else {
        return {};
    }
    // A full match of [1-9][0-9]{0,14}: a trailing newline does not pass.
    if (!isAsciiDigits(text) || text.size() > 15 || text.at(0) == QLatin1Char('0'))
        return {};
    return text;
}

QString foldForSearch(const QString &text)
{
    if (isAscii(text))
        return text.toLower();
    if (isLatin(text) && latinFoldTable().usable())
        return latinFoldTable().apply(text);
    return foldForSearchSlowly(text);
}

QString foldSmallCapitals(const QString &text)
{
    if (isAscii(text))
        return text;
    static const QString smallCapitals = QStringLiteral(
        u"\uA730\u029C\u1D05\u1D07\u1D20\u1D04\u0280\u1D00\u1D21\uA731\u1D18"
        u"\u1D1B\u026A\u0274\u1D0F\u1D1C\u029F\u1D0B\u1D0D\u0299\u0262\u1D0A");
    static const QString capitals = QStringLiteral("FHDEVCRAWSPTINOULKMBGJ");
    QString result = text.normalized(QString::NormalizationForm_KC);
    // The capitals are not small capitals, so one pass equals replacing the
    // table's rows one after the other.
    for (qsizetype i = 0; i < result.size(); ++i) {
        const qsizetype row = smallCapitals.indexOf(result.at(i));
        if (row >= 0)
            result[i] = capitals.at(row);
    }
    return result;
}

QString slugify(const QString &text)
{
    if (isLatin(text) && latinSlugTable().usable())
        return latinSlugTable().apply(text);
    return slugifySlowly(text);
}

QRegularExpression cachedRegex(const QString &pattern, QRegularExpression::PatternOptions options)
{
    if (regexCache.size() > regexCacheLimit)
        regexCache.clear();
    const RegexKey key{pattern, options.toInt()};
    const auto found = regexCache.constFind(key);
    if (found != regexCache.constEnd())
        return found.value();
    QRegularExpression compiled(pattern, options);
    compiled.optimize();
    regexCache.insert(key, compiled);
    return compiled;
}

qsizetype cachedRegexCount()
{
    return regexCache.size();
}

QString itemKey(const QVariantMap &item)
{
    return item.value(QStringLiteral("kind")).toString() + QLatin1Char(':')
        + item.value(QStringLiteral("seriesID")).toString() + QLatin1Char(':')
        + item.value(QStringLiteral("id")).toString();
}

void setSearchKey(QVariantMap &item)
{
    const QString title = item.value(QStringLiteral("title")).toString();
    const QString sourceTitle = item.value(QStringLiteral("sourceTitle")).toString();
    QString search = slugify(title);
    if (!sourceTitle.isEmpty() && sourceTitle != title)
        search += QLatin1Char(' ') + slugify(sourceTitle);
    item.insert(QStringLiteral("_search"), search);
}

QString categoryNameKey(const QString &name)
{
    QString key = foldForSearch(name);
    repairCodeUnits(key, false);
    const QRegularExpressionMatch prefix = cachedRegex(QStringLiteral("^tr\\s*[|:]\\s*")).match(key);
    if (prefix.hasMatch())
        key.remove(0, prefix.capturedLength());
    return key.trimmed();
}

bool isAdultName(const QString &folded)
{
    QString text = folded;
    repairCodeUnits(text, false);
    return cachedRegex(QStringLiteral(
                           "(?:^|[^\\p{L}\\p{N}])(?:xxx|adults?|yetiskin(?:ler)?|erotik|\\+18|18\\+)"
                           "(?=$|[^\\p{L}\\p{N}])"))
        .match(text)
        .hasMatch();
}
