#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

// The dictionary's comments on the columns of the TABLES views (what a table's properties page
// shows next to each value): Oracle's descriptions, one for every column.
class tst_TableViewComments : public QObject
{
    Q_OBJECT

private slots:
    void every_column_has_its_comment_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("columns");
        QTest::newRow("ALL_TABLES") << "ALL_TABLES" << "84";
        QTest::newRow("DBA_TABLES") << "DBA_TABLES" << "84";
        QTest::newRow("USER_TABLES") << "USER_TABLES" << "83";
    }
    void every_column_has_its_comment()
    {
        QFETCH(QString, view);
        QFETCH(QString, columns);
        auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        const QString counts = QStringLiteral("select count(*), count(m.comments) from all_tab_columns c left join all_col_comments m "
                                              "on m.owner = c.owner and m.table_name = c.table_name and m.column_name = c.column_name "
                                              "where c.owner = 'SYS' and c.table_name = '%1'").arg(view);
        QCOMPARE(QueryText(*system, counts), columns + QLatin1Char('|') + columns);
    }

    void comments_read_as_the_reference_describes_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("comment");
        QTest::newRow("shared name, table's own text") << "TABLE_NAME" << "Name of the table";
        QTest::newRow("statistics") << "NUM_ROWS" << "Number of rows in the table";
        QTest::newRow("gathered by ANALYZE only")
            << "EMPTY_BLOCKS"
            << "Number of empty (never used) data blocks in the table. This value is only gathered if you use the ANALYZE "
               "statement to gather statistics.";
        QTest::newRow("a flag") << "PARTITIONED" << "Indicates whether the table is partitioned (YES) or not (NO)";
        QTest::newRow("last column") << "LOGICAL_REPLICATION"
                                     << "Indicates whether logical replication is enabled for the table (ENABLED) or disabled (DISABLED)";
    }
    void comments_read_as_the_reference_describes()
    {
        QFETCH(QString, column);
        QFETCH(QString, comment);
        auto demo = DemoSession(TDatabase::OpenMemory());
        for (const QString &view : {QStringLiteral("ALL_TABLES"), QStringLiteral("USER_TABLES")}) {
            QCOMPARE(QueryText(*demo, QStringLiteral("select comments from all_col_comments where owner = 'SYS' and table_name = '%1' "
                                                     "and column_name = '%2'").arg(view, column)),
                     comment);
        }
    }
};

BRENVO_TEST(tst_TableViewComments)
#include "tst_TableViewComments.moc"
