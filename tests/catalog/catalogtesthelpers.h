#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTest>

#include <stdexcept>

// Small helpers shared by the catalogue tests: JSON from literal text, the
// fixture files of data/, and the message of a thrown std::runtime_error.

inline QJsonDocument parsedJson(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad JSON in test: %s", qPrintable(error.errorString()));
    return document;
}

inline QJsonArray jsonArray(const QByteArray &text)
{
    return parsedJson(text).array();
}

inline QJsonObject jsonObject(const QByteArray &text)
{
    return parsedJson(text).object();
}

inline QByteArray fixtureBytes(const QString &name)
{
    // ctest names the folder; run by hand, the test looks beside this header.
    const QString folder = qEnvironmentVariable("ZENVARO_TEST_DATA");
    QFile file(folder.isEmpty() ? QTest::qFindTestData(QStringLiteral("data/") + name, __FILE__, __LINE__)
                                : folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The message of the std::runtime_error that `call` throws, or empty.
template<typename Call>
QString thrownMessage(Call call)
{
    try {
        call();
    } catch (const std::runtime_error &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}
