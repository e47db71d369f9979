#pragma once

#include <QString>
#include <QVariantMap>

// The shape every analytics event must have before it is queued or sent: a
// closed list of names and parameter keys, with a type and range per key.
// Free text goes through sanitizeAnalyticsText and catalogue ids through the
// pseudonym functions, so that no personal data or raw id leaves the client.

// True when the event (name and parameters) may be recorded or sent.
bool isValidAnalyticsEvent(const QString &name, const QVariantMap &params);

// The text as it may be sent (trimmed and cut to `limit` UTF-16 code units,
// 1..100), or "" when it must not be sent at all: anything that looks like an
// address, an e-mail, a credential, an escape, a control character or a
// 16-character code.
QString sanitizeAnalyticsText(const QString &text, int limit);

// The pseudonym of a catalogue item ("kind" and a numeric "id"), or "".
QString analyticsContentId(const QVariantMap &item);

// The content parameters of an event about an item: "content_type" (its
// kind), "content_id" (the given pseudonym) and, when it may be sent, the
// title as "content_name".
QVariantMap analyticsContentParams(const QVariantMap &item, const QString &contentId);

// The pseudonym of a provider category id or a live-category group word, or "".
QString analyticsCategoryId(const QString &category);

// The first 24 lower-case hex characters of SHA-256 over the text's UTF-8.
QString analyticsHash(const QString &text);
