#pragma once

// bench_engine rows of the dynamic views and XMLTYPE: COUNT(*) over V$SQL with 10,000 cached
// statements, EXTRACTVALUE over 100,000 rows of 1 KB documents, and XMLTABLE over one 10 MB
// document of 100,000 elements.

#include "engine/Engine.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace benchviews {

inline QString FirstValue(engine::TSession &s, const QString &sql)
{
    auto stmt = s.Prepare(sql);
    stmt->Execute();
    return stmt->Next() ? stmt->Row().at(0).toString() : QString();
}

// The best time of ROUNDS runs of SQL in milliseconds; *value gets the query's first value.
inline double BestOfRuns(engine::TSession &s, const QString &sql, int rounds, QString *value)
{
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        *value = FirstValue(s, sql);
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

inline void RunViewAndXmlRows(const QString &path, int rounds)
{
    using namespace engine;
    auto db = TDatabase::OpenFile(path);
    auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
    auto demo = TSession::Logon(db, QStringLiteral("demo"), QStringLiteral("demo"));
    for (int i = 0; i < 10000; ++i) {
        demo->Execute(QStringLiteral("select %1 from dual").arg(i));
    }
    QString count;
    const double sqlMs = BestOfRuns(*system, QStringLiteral("select count(*) from v$sql"), std::max(rounds, 3), &count);
    std::printf("%-36s %9.1f ms   (%s rows; goal < 50 ms)\n", "count(*) from v$sql, 10,000 cached", sqlMs,
                qPrintable(count));

    // 100,000 documents of about 1 KB.
    demo->Execute(QStringLiteral("create table xdocs (id number(10) primary key, doc xmltype)"));
    QString filler;
    for (int i = 0; i < 30; ++i) {
        filler += QStringLiteral("<f n=\"%1\">padding text %1</f>").arg(i);
    }
    auto ins = demo->Prepare(QStringLiteral("insert into xdocs values (:1, xmltype(:2))"));
    for (int i = 0; i < 100000; ++i) {
        ins->Bind(1, QVariant(i));
        ins->Bind(2, QVariant(QStringLiteral("<r><k>%1</k>%2<v>%3</v></r>").arg(i).arg(filler).arg(i % 97)));
        ins->Execute();
    }
    demo->Commit();
    QString sum;
    const double xmlMs = BestOfRuns(*demo, QStringLiteral("select sum(to_number(extractvalue(doc, '/r/v'))) from xdocs"), rounds, &sum);
    std::printf("%-36s %9.1f ms   %.0f rows/s (sum %s; goal >= 100,000 rows/s)\n", "extractvalue, 100,000 x 1 KB", xmlMs,
                100000.0 / (xmlMs / 1000.0), qPrintable(sum));

    // One document of 100,000 elements of about 100 bytes each.
    QString big = QStringLiteral("<rows>");
    big.reserve(11 * 1024 * 1024);
    for (int i = 0; i < 100000; ++i) {
        big += QStringLiteral("<row id=\"%1\"><name>item number %1</name><qty>%2</qty><note>some padding text here</note></row>")
                   .arg(i)
                   .arg(i % 13);
    }
    big += QStringLiteral("</rows>");
    demo->Execute(QStringLiteral("create table xbig (id number(10) primary key, doc xmltype)"));
    auto insBig = demo->Prepare(QStringLiteral("insert into xbig values (1, xmltype(:1))"));
    insBig->Bind(1, QVariant(big));
    insBig->Execute();
    demo->Commit();
    QString rows;
    const double tableMs = BestOfRuns(*demo,
                                      QStringLiteral("select count(*) || ' rows, qty ' || sum(x.qty) from xbig b, "
                                                     "xmltable('/rows/row' passing b.doc columns id number path '@id', "
                                                     "name varchar2(40) path 'name', qty number path 'qty') x"),
                                      rounds, &rows);
    std::printf("%-36s %9.1f ms   (%s; %.1f MB; goal < 1 s)\n", "xmltable, 100,000 elements", tableMs, qPrintable(rows),
                big.toUtf8().size() / 1048576.0);
}

} // namespace benchviews
