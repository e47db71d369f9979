#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Country recognition in provider channel and category names. Codes are
// upper-case ISO 3166-1 alpha-2. All casing here ignores the locale: Turkish
// rules would turn "it" into "İT", which is no code at all.

// The officially assigned alpha-2 codes, upper case, in alphabetical order.
const QStringList &isoCountryCodes();

// Other codes seen in provider names ("UK", "GER", "KSA") -> ISO code.
const QMap<QString, QString> &countryCodeAliases();

// ISO code -> folded country names separated by "|", English first, then the
// country's own name where it is written in Latin letters, then Turkish.
// Searched in ascending order of code.
const QMap<QString, QString> &countryNameAliases();

// The ISO code of a code or alias in any case ("uk" -> "GB", "de" -> "DE"),
// or empty ("xx", "eng").
QString canonicalCountryCode(const QString &code);

struct CountryPrefix
{
    QString code;    // ISO code, or empty when the name has no country prefix
    QString quality; // quality word of the prefix as written ("HD"), or empty
    QString rest;    // the name after the prefix, or the whole name
};

// A leading country code with a quality word and/or separators, as in
// "TR HD | TRT 1", "UK: BBC One" or "FR • TF1".
CountryPrefix splitCountryPrefix(const QString &name);

// The country of a name: a code prefix, a leading code word ("tr ulusal"), or
// a leading country name ("almanya spor"); empty when none is found.
QString detectCountry(const QString &name);
