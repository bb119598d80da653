#pragma once

// The generators of objects that have no CREATE statement: DBMS_JOB jobs, queue tables and queues
// (DBMS_AQADM) and the scheduler's objects (DBMS_SCHEDULER). Each writes an anonymous PL/SQL
// block in lower case that recreates its object through the server's package.
//
// Layout: a call's further parameters stand one per line with the comma under the call's
// opening parenthesis; a string() value that holds line feeds goes on after each CHR(10) on a
// new line indented to the value's column. Values between single quotes have their quotes
// doubled; names go through QuoteScriptName (bare when Oracle reads the bare word back, else in
// double quotes), so that a mixed-case name comes back as it was.

#include "scripting/ScriptGenerator.h"

// A DBMS_JOB job (Item is the job number): dbms_job.submit with a new number, or, with the source
// setting PreserveJobNos, dbms_job.remove and dbms_job.isubmit with the old one; a broken job
// also gets dbms_job.broken. A job without an interval runs once at its next date, which is
// written as a date literal.
class TScriptJobGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// dbms_aqadm.create_queue_table with the payload type (RAW or the object type), the sort list
// and whether the table serves several consumers.
class TScriptQueueTableGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// dbms_aqadm.create_queue, start_queue and one add_subscriber per subscriber.
class TScriptQueueGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// The scheduler generators write "begin", the calls and "end;" "/", also for an object the
// dictionary does not hold (then no call) and for a kind the server does not have yet (the
// scheduler from 10.1, chains from 10.2, groups from 11.2).
class TScriptSchedulerJobClassGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// create_program and one define_program_argument per argument; a program that is enabled and
// has arguments is created disabled and enabled after its arguments.
class TScriptSchedulerProgramGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

class TScriptSchedulerScheduleGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// create_chain, its steps, then its rules; an enabled chain is enabled after them.
class TScriptSchedulerChainGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

class TScriptSchedulerWindowGroupGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

class TScriptSchedulerWindowGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

// create_job in the form its schedule, event queue and program call for, then the argument
// values; a job that is enabled and has argument values is created disabled and enabled after
// them.
class TScriptSchedulerJobGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};

class TScriptSchedulerGroupGenerator : public TOracleItemGenerator
{
public:
    using TOracleItemGenerator::TOracleItemGenerator;
    void Generate(const QString &ObjectName, const QString &SchemaName,
                  const TAddLineProc &OutputProc) override;
};
