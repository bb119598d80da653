#pragma once

// The PL/SQL blocks of the DBMS_JOB jobs: a new job, the changes of a job, and the scheduler
// job that replaces one. Each is a list of script lines; values the user typed are written as
// quoted string expressions, never pasted into the block.

#include "core/CoreTypes.h"

#include <QString>
#include <QStringList>

class QWidget;

// What a job dialog holds: the first (or next) run as "yyyy/MM/dd HH:mm:ss", the interval
// expression and the code to run.
struct TJobScriptFields {
    QString When;
    QString Interval;
    QString What;

    bool operator==(const TJobScriptFields &Other) const = default;
};

// dbms_job.submit, or with a forced number (ForcedJobNo >= 0) dbms_job.isubmit; ends with "/".
QStringList NewJobScript(const TJobScriptFields &Fields, int ForcedJobNo = -1);

// One dbms_job call per field that differs from Original, between "begin" and "end;" and ended
// with "/" so that a script run executes it; empty when nothing changed.
QStringList AlterJobScript(qint64 JobNo, const TJobScriptFields &Original,
                           const TJobScriptFields &Changed);

// The DBMS_SCHEDULER block that recreates the job as a scheduler job named "converted_job_" and
// the number, and removes the DBMS_JOB job; keywords in the formatter's keyword letter case.
QStringList ConvertJobScript(qint64 JobNo, const QString &What, const QString &Interval);

// The job number a node caption or object name holds: digits only (a leading "[" number "]" is
// read as well); -1 when there is none.
qint64 JobNumberOf(const QString &Text);

