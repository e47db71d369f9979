/*
 * Holds the fixed key and title rows of the browse pages and turns them into Qt containers. The
 * rows are UTF-16 literals in file-local arrays; column() copies one side of them into a list that
 * keeps row order, and keyToTitle() makes a hash for lookup by key. Each public accessor keeps its
 * container in a function-local static, so it is built on the first call and later calls return
 * the same object.
 */
#include "catalog/tables.h"

namespace {

struct KeyTitle
{
    const char16_t *key;
    const char16_t *title;
};

// Display order matters: facets list the keys in this order.
const KeyTitle countryRows[] = {
    {u"tr", u"Türkiye"},     {u"de", u"Almanya"},        {u"fr", u"Fransa"},
    {u"gb", u"İngiltere"},   {u"us", u"ABD"},            {u"it", u"İtalya"},
    {u"es", u"İspanya"},     {u"pt", u"Portekiz"},       {u"bg", u"Bulgaristan"},
    {u"gr", u"Yunanistan"},  {u"se", u"İsveç"},          {u"dk", u"Danimarka"},
    {u"ru", u"Rusya"},       {u"br", u"Brezilya"},       {u"latam", u"Latin Amerika"},
    {u"arabic", u"Arapça"},  {u"kurdish", u"Kürtçe"},    {u"other", u"Diğer"},
};

const KeyTitle liveCategoryRows[] = {
    {u"national", u"Ulusal"},    {u"news", u"Haber"},    {u"sports", u"Spor"},
    {u"kids", u"Çocuk"},         {u"documentary", u"Belgesel"},
    {u"music", u"Müzik"},        {u"local", u"Yerel"},   {u"themed", u"7/24"},
    {u"radio", u"Radyo"},        {u"adult", u"+18"},
};

const KeyTitle kindRows[] = {
    {u"live", u"Canlı TV"}, {u"movie", u"Filmler"}, {u"series", u"Diziler"}, {u"episode", u"Bölümler"},
};

template<size_t N>
QStringList column(const KeyTitle (&rows)[N], bool titles)
{
    QStringList result;
    result.reserve(qsizetype(N));
    for (const KeyTitle &row : rows)
        result.append(QString::fromUtf16(titles ? row.title : row.key));
    return result;
}

template<size_t N>
QHash<QString, QString> keyToTitle(const KeyTitle (&rows)[N])
{
    QHash<QString, QString> result;
    result.reserve(qsizetype(N));
    // insert() replaces, so of two rows with the same key the later title would win.
    for (const KeyTitle &row : rows)
        result.insert(QString::fromUtf16(row.key), QString::fromUtf16(row.title));
    return result;
}

} // namespace

const QStringList &countryKeys()
{
    static const QStringList keys = column(countryRows, false);
    return keys;
}

const QHash<QString, QString> &countryTitles()
{
    static const QHash<QString, QString> titles = keyToTitle(countryRows);
    return titles;
}

const QStringList &liveCategoryKeys()
{
    static const QStringList keys = column(liveCategoryRows, false);
    return keys;
}

const QStringList &liveCategoryTitles()
{
    // Built from the same rows as liveCategoryKeys(), so position 0 is "national" in one list and
    // "Ulusal" in the other; a change to the rows keeps both aligned.
    static const QStringList titles = column(liveCategoryRows, true);
    return titles;
}

const QHash<QString, QString> &kindTitles()
{
    static const QHash<QString, QString> titles = keyToTitle(kindRows);
    return titles;
}
