#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Looking for secrets where a client may have put them: the forms a secret
// takes on its way out, and folders of their own for everything a client
// writes below HOME, the XDG locations and the temporary folder.

// A secret as typed (UTF-8); percent-encoded as a URL path segment or query
// value carries it, with upper- and lower-case escapes; as a form-encoded
// value (space as "+"); and as Base64, standard and URL-safe, at each of the
// three alignments it can have inside a longer encoded text (the characters
// that depend on its bytes alone).
QList<QByteArray> secretForms(const QString &secret);

// The first of the forms found in the bytes, as text; empty when none is.
QString secretFormIn(const QByteArray &bytes, const QList<QByteArray> &forms);

// HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME,
// XDG_RUNTIME_DIR and TMPDIR, each a folder (mode 0700) below one temporary
// root.
class PrivateFolders
{
public:
    PrivateFolders();

    bool isValid() const { return m_valid; }
    QString root() const { return m_root.path(); }
    QString folder(const QString &variable) const;

    // For a child process.
    void applyTo(QProcessEnvironment &environment) const;
    // For this process: before the application object exists and before
    // anything has read the variables.
    void applyToThisProcess() const;

    // Every file below the root, hidden ones included.
    QStringList files() const;
    // The first file below the root that holds one of the forms or cannot be
    // read, as "<path> holds <form>" or "<path> cannot be read"; empty when
    // every file was read and none holds any.
    QString firstFileHolding(const QList<QByteArray> &forms) const;

    static QStringList variables();

private:
    QTemporaryDir m_root;
    bool m_valid = false;
};
