#pragma once

// Process memory figures for the benchmarks, read from /proc/self.

#include <QByteArray>
#include <QFile>
#include <QString>

// A line of /proc/self/status in kB ("VmHWM:", "VmRSS:").
inline qint64 BenchStatusKb(const char *Key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(Key)) {
            return line.mid(qsizetype(qstrlen(Key)) + 1).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// Starts a new peak: writing 5 to clear_refs resets VmHWM to the current resident size.
inline void BenchResetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write("5");
    }
}
