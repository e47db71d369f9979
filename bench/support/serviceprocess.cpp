/*
 * Runs the fake service as a child process, learns its address from the first line it prints, and
 * counts provider calls by reading the log that its standard error goes to. start() must succeed
 * before base() means anything; the destructor ends the process.
 */
#include "bench/support/serviceprocess.h"

#include "bench/support/childruns.h"

#include <QFile>
#include <QUrlQuery>

ServiceProcess::~ServiceProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    m_process.waitForFinished(10000);
}

bool ServiceProcess::start(const QString &dataDir, const QStringList &options, const QString &cpus)
{
    if (!m_logFolder.isValid())
        return false;
    QStringList command{QStringLiteral(ZENVARO_FAKE_SERVICE_PROGRAM), QStringLiteral("--print-base"),
                        QStringLiteral("--verbose"), QStringLiteral("--data"), dataDir};
    command = pinnedCommand(command + options, cpus);
    m_process.setProgram(command.takeFirst());
    m_process.setArguments(command);
    m_process.setStandardErrorFile(m_logFolder.filePath(QStringLiteral("service.log")));
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return false;
    // Each wait has its own 15 seconds, so output that arrives in pieces extends the total; an
    // exit of the program ends the loop too.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(15000))
            return false;
    }
    m_base = QUrl(QString::fromUtf8(m_process.readLine().trimmed()));
    return m_base.isValid();
}

int ServiceProcess::providerCalls(const QString &action) const
{
    QFile log(m_logFolder.filePath(QStringLiteral("service.log")));
    // Before start() there is no log, which counts as zero calls.
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    int calls = 0;
    // One line a request: "GET /player_api.php?username=…&action=…".
    for (const QByteArray &line : log.readAll().split('\n')) {
        const qsizetype path = line.indexOf(" /player_api.php");
        if (path < 0 || line.startsWith("artwork "))
            continue;
        const QUrl target(QString::fromUtf8(line.mid(path + 1)));
        // A request without an action is counted just when no action is asked for.
        if (action.isEmpty() || QUrlQuery(target).queryItemValue(QStringLiteral("action")) == action)
            ++calls;
    }
    return calls;
}
