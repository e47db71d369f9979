#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// Figures measured in child processes, each run of the benchmark program
// again with "--child", so that every figure starts from a fresh process
// (its peak memory, its allocator, its caches) and can be pinned to cores.

// Figures by name, one value a run.
using Figures = std::map<QString, std::vector<double>>;

// A figure handed from a child to its parent: one "figure name value" line
// on standard output.
void reportFigure(const char *name, double value);

// `command` run through taskset on the cores of `cpus` (a taskset list);
// unchanged when `cpus` is empty.
QStringList pinnedCommand(QStringList command, const QString &cpus);

// Runs this program with "--child" and `arguments`, pinned to `cpus` when
// given, in `environment` when it is not empty; adds the figures it reports
// to `figures`. Its standard error goes to ours. False when it failed or did
// not end within ten minutes.
bool runChild(const QStringList &arguments, Figures &figures, const QString &cpus = {},
              const QProcessEnvironment &environment = {});
