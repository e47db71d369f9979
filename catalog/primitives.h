#pragma once

#include <QJsonValue>
#include <QRegularExpression>
#include <QString>
#include <QVariantMap>

// Text, id and key building blocks of the catalogue normaliser. All are
// reentrant; the only mutable state is each thread's own pattern cache.

// The string value of `value` with control characters (C0 and C1) turned into
// spaces and white space simplified; empty for a non-string or for a string
// longer than `maxLength` (measured before cleaning).
QString cleanJsonText(const QJsonValue &value, int maxLength);

// A provider id as 1 to 15 decimal digits without a leading zero, from a
// string taken as it stands or a whole number; empty for anything else.
QString normalizeNumericId(const QJsonValue &value);

// Compatibility-decomposed, lower-cased without regard to locale, dotless i
// mapped to i and combining marks removed: "İstanbul" gives "istanbul".
QString foldForSearch(const QString &text);

// Small-capital letters (as used in stylised channel names) replaced by their
// ASCII capitals, after compatibility composition: "ᴛʀᴛ ꜱᴘᴏʀ" gives "TRT SPOR".
QString foldSmallCapitals(const QString &text);

// Only the letters and digits of the folded text: "Show: Part 2!" gives
// "showpart2".
QString slugify(const QString &text);

// The compiled pattern from the calling thread's cache. By default it is
// compiled with Unicode properties for \w, \d, \s, \b and the POSIX classes;
// a pattern meant to run without them passes NoPatternOption. The returned
// copy shares the compiled form and stays valid whatever the cache does later.
// A cache that holds more than 256 entries is emptied before the lookup.
QRegularExpression cachedRegex(const QString &pattern,
                               QRegularExpression::PatternOptions options
                               = QRegularExpression::UseUnicodePropertiesOption);

// How many patterns the calling thread's cache holds (for diagnostics).
qsizetype cachedRegexCount();

// The key that identifies a catalogue item everywhere: kind, series id and id
// joined by colons ("movie::42", "episode:7:99").
QString itemKey(const QVariantMap &item);

// Writes the item's `_search`: the slug of its title, followed by a space and
// the slug of its source title when that differs from the title.
void setSearchKey(QVariantMap &item);

// The key under which a provider category name is compared with built-in
// names: folded, with a leading "tr |" or "tr:" removed, trimmed.
QString categoryNameKey(const QString &name);

// Whether an already folded text holds an adult-content word standing alone.
bool isAdultName(const QString &folded);
