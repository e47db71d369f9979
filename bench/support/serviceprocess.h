#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// The fake service program serving a data set from a process of its own, so
// that its serving costs the measuring process nothing. The program logs
// every request into a file of this object, where the provider calls are
// counted; a file, not a pipe, so that a program that logs a lot never waits
// for a reader.
class ServiceProcess
{
public:
    ServiceProcess() = default;
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess &) = delete;
    ServiceProcess &operator=(const ServiceProcess &) = delete;

    // Starts the program on the data set in `dataDir` with further program
    // options; with `cpus` (a taskset list) pinned to those cores. False when
    // it did not start or did not print its address.
    bool start(const QString &dataDir, const QStringList &options = {}, const QString &cpus = {});

    QUrl base() const { return m_base; }

    // Provider calls logged so far; with an action, only the calls of it.
    int providerCalls(const QString &action = {}) const;

private:
    QTemporaryDir m_logFolder;
    QProcess m_process;
    QUrl m_base;
};
