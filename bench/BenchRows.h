#pragma once

// Test data for the benchmarks that fetch many rows from the embedded engine.

#include "engine/Engine.h"

#include <QString>

#include <cmath>

// Fills Table (already created) with Rows rows; Values is the select list, over the row number
// "id" (1 .. Rows). The numbers come from a cross join of a small seed table with itself, because
// the engine's CONNECT BY slows down with depth.
inline void BenchFillRows(engine::TSession &session, const QString &table, const QString &values, int rows)
{
    const int side = int(std::ceil(std::sqrt(double(rows))));
    session.Execute(QStringLiteral("create table bench_seed (n number(9))"));
    session.Execute(QStringLiteral("insert into bench_seed select level from dual connect by level <= %1").arg(side));
    session.Execute(QStringLiteral("insert into %1 select %2 from (select (a.n - 1) * %3 + b.n id "
                                   "from bench_seed a, bench_seed b) where id <= %4")
                        .arg(table, values)
                        .arg(side)
                        .arg(rows));
}

// A table of ten columns of mixed types (numbers, texts, a date, a timestamp, NULLs in one in
// three rows), filled with Rows rows.
inline void BenchCreateMixedRows(engine::TSession &session, const QString &table, int rows)
{
    session.Execute(QStringLiteral("create table %1 (id number(9), qty number(10,2), price number, "
                                   "name varchar2(30), code char(8), descr varchar2(100), created date, "
                                   "stamp timestamp(6), flag number(1), note varchar2(20))")
                        .arg(table));
    BenchFillRows(session, table,
                  QStringLiteral("id, mod(id, 1000) + 0.25, id * 1.5, 'name ' || id, 'C' || mod(id, 9999), "
                                 "'a description of row ' || id || ' with some words in it', "
                                 "to_date('2020-01-01', 'YYYY-MM-DD') + mod(id, 3650), "
                                 "to_timestamp('2021-06-01 12:00:00.5', 'YYYY-MM-DD HH24:MI:SS.FF') + mod(id, 1000), "
                                 "mod(id, 2), case when mod(id, 3) = 0 then null else 'note' end"),
                  rows);
}
