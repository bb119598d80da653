#pragma once

// The PL/SQL blocks of the scheduler dialogs, written from plain field values so that each one
// can be checked line by line. Every created name is qualified with its owner, so the object
// lands where the browser shows it: chains, jobs, destination groups, programs and schedules in
// the browsed schema; job classes, windows and window groups in SYS, the only owner the scheduler
// gives them. Every value goes in as a string expression with its quotes doubled.

#include <QString>
#include <QStringList>

// A chain, a job class or a destination group: a name and a comment. Schema is not used for a
// job class.
struct TSchedulerObjectFields {
    QString Schema;
    QString Name; // as typed
    QString Comments;
};

struct TSchedulerJobFields {
    QString Schema;
    QString Name;
    QString What;
    QString Comments;
};

struct TSchedulerProgramFields {
    QString Schema;
    QString Name;
    QString ProgramType;
    QString What;
    QString Comments;
};

struct TSchedulerScheduleFields {
    QString Schema;
    QString Name;
    QString RepeatInterval;
    QString Comments;
};

struct TSchedulerWindowFields {
    QString Name;
    QString RepeatInterval;
    QString Priority;
    QString Comments;
    int DurationMinutes = 60; // how long the window stays open
};

struct TSchedulerWindowGroupFields {
    QString Name;
    QString Comments;
    QStringList Windows; // dictionary names, in list order
};

struct TSchedulerAddWindowsFields {
    QString Group;       // dictionary name
    QStringList Windows; // dictionary names, in list order
};

// The parts of a repeat-interval calendar string, as typed.
struct TRepeatIntervalFields {
    QString Frequency;
    int Interval = 1;
    QString ByYearDay;
    QString ByMonth;
    QString ByMonthDay;
    QString ByDate;
    QString ByWeekNo;
    QString ByDay;
    QString ByHour;
    QString ByMinute;
    QString BySecond;
};

// "FREQ=..." followed by the parts that are set, in the order the scheduler documents them.
QString RepeatIntervalText(const TRepeatIntervalFields &Fields);

// 'SCHEMA.NAME' for a typed name, each part written as Oracle reads it back (a name that needs
// them in double quotes). An empty or malformed name raises EToolDialogError with a message
// that names the field.
QString SchedulerTypedQualifiedName(const QString &Schema, const QString &TypedName,
                                    const QString &Caption);
// The same for a name read from the dictionary.
QString SchedulerQualifiedName(const QString &Schema, const QString &DictionaryName);

// The lines of each block, "/" last. A bad name raises EToolDialogError.
QStringList SchedulerChainScript(const TSchedulerObjectFields &Fields);
QStringList SchedulerJobScript(const TSchedulerJobFields &Fields);
QStringList SchedulerJobClassScript(const TSchedulerObjectFields &Fields);
QStringList SchedulerGroupScript(const TSchedulerObjectFields &Fields);
QStringList SchedulerProgramScript(const TSchedulerProgramFields &Fields);
QStringList SchedulerScheduleScript(const TSchedulerScheduleFields &Fields);
QStringList SchedulerWindowScript(const TSchedulerWindowFields &Fields);
QStringList SchedulerWindowGroupScript(const TSchedulerWindowGroupFields &Fields);
// One block per window; no window gives no lines.
QStringList SchedulerAddWindowsScript(const TSchedulerAddWindowsFields &Fields);
