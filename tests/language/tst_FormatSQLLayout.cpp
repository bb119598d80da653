#include "TestRegistry.h"

#include "LanguageTestUtil.h"
#include "language/FormatSQLMgr.h"
#include "language/SQLContextParser.h"

#include <QTest>

class tst_FormatSQLLayout : public QObject
{
    Q_OBJECT
private slots:
    void dump();
};

void tst_FormatSQLLayout::dump()
{
    const QByteArray dir = qgetenv("FMT_DUMP");
    if (dir.isEmpty()) {
        QSKIP("developer aid");
    }
    QFile in(QString::fromLocal8Bit(dir) + "/in.txt");
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QStringList cases = QString::fromUtf8(in.readAll()).split("\n====\n");
    QFile out(QString::fromLocal8Bit(dir) + "/out.txt");
    QVERIFY(out.open(QIODevice::WriteOnly));
    TFormatSQLManager m;
    m.UseOwnSettings = true;
    for (const QString &c : cases) {
        m.SetSQL(c);
        m.FormatSQL();
        TSQLContextParser parser;
        if (qEnvironmentVariableIsSet("FMT_TOKENS")) {
            out.write(DumpTokens(parser, c).toUtf8() + "\n");
        }
        out.write(("----- IN\n" + c + "\n----- OUT\n" + m.SQL().replace(' ', "\u00b7") + "|\n").toUtf8());
    }
}

BRENVO_TEST(tst_FormatSQLLayout)
#include "tst_FormatSQLLayout.moc"
