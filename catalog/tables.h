#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Built-in tables of the browse pages: country keys and live-category keys in
// display order with their Turkish titles, and the section title of each
// content kind. Built once on first use and only read afterwards.

// "tr", "de", ... "other": the values of a live row's `countryID`.
const QStringList &countryKeys();

// Country key -> Turkish title ("tr" -> "Türkiye").
const QHash<QString, QString> &countryTitles();

// "national", "news", ... "adult": the values of a live row's `liveCategoryID`.
const QStringList &liveCategoryKeys();

// The Turkish title of the live category at the same position of
// liveCategoryKeys() ("national" -> "Ulusal").
const QStringList &liveCategoryTitles();

// Content kind -> Turkish section title ("movie" -> "Filmler").
const QHash<QString, QString> &kindTitles();
