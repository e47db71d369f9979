/*
 * Carries measurements from child runs of this program to the parent as text lines on standard
 * output. The child prints them; the parent waits for it to end and then parses the whole output,
 * so a failed run adds nothing.
 */
#include "bench/support/childruns.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

void reportFigure(const char *name, double value)
{
    std::printf("figure %s %.3f\n", name, value);
    std::fflush(stdout);
}

QStringList pinnedCommand(QStringList command, const QString &cpus)
{
    if (cpus.isEmpty())
        return command;
    return QStringList{QStringLiteral("taskset"), QStringLiteral("-c"), cpus} + command;
}

bool runChild(const QStringList &arguments, Figures &figures, const QString &cpus,
              const QProcessEnvironment &environment)
{
    QStringList command =
        pinnedCommand(QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("--child")} + arguments, cpus);
    QProcess child;
    child.setProgram(command.takeFirst());
    child.setArguments(command);
    if (!environment.isEmpty())
        child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    // On a timeout the child is still running; QProcess kills it when `child` goes out of scope.
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // "figure load 12.500" gives three parts; a name with a space would give four and be
        // dropped.
        if (parts.size() == 3 && parts.at(0) == "figure")
            figures[QString::fromLatin1(parts.at(1))].push_back(parts.at(2).toDouble());
    }
    return true;
}
