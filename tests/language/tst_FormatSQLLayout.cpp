#include "TestRegistry.h"

#include "language/FormatSQLMgr.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace
{

// "Name=value,Name=value" onto the manager: the settings a golden case switches.
void ApplyLayoutSettings(TFormatSQLManager &m, const QString &settings)
{
    for (const QString &item : settings.split(u',', Qt::SkipEmptyParts)) {
        const QString name = item.section(u'=', 0, 0);
        const int value = item.section(u'=', 1).toInt();
        const bool on = value != 0;
        if (name == "AlignFieldList") {
            m.AlignFieldList = on;
        } else if (name == "RightAlignKeywords") {
            m.RightAlignKeywords = on;
        } else if (name == "BreakAfterSQL") {
            m.BreakAfterSQL = on;
        } else if (name == "BreakAfterWhere") {
            m.BreakAfterWhere = on;
        } else if (name == "BreakOrderGroupBy") {
            m.BreakOrderGroupBy = on;
        } else if (name == "FunctionReturnOnNewLine") {
            m.FunctionReturnOnNewLine = on;
        } else if (name == "Indent") {
            m.Indent = value;
        } else if (name == "MaxLineLen") {
            m.MaxLineLen = value;
        } else if (name == "OutLineParamPLSQL") {
            m.OutLineParamPLSQL = on;
        } else if (name == "OutLineDeclaration") {
            m.OutLineDeclaration = on;
        } else if (name == "PackageExtraLineSpace") {
            m.PackageExtraLineSpace = on;
        } else if (name == "PackageLineSpace") {
            m.PackageLineSpace = value;
        } else if (name == "SpaceComma") {
            m.SpaceComma = on;
        } else if (name == "SpaceCommaSQL") {
            m.SpaceCommaSQL = on;
        } else if (name == "SpaceParenInner") {
            m.SpaceParenInner = on;
        } else if (name == "SpaceParenOuter") {
            m.SpaceParenOuter = on;
        } else if (name == "UnindentBooleanOperator") {
            m.UnindentBooleanOperator = on;
        } else if (name == "OutLineFieldPLSQL") {
            m.OutLineFieldPLSQL = on;
        } else if (name == "PackageSpaceFirstMethod") {
            m.PackageSpaceFirstMethod = on;
        } else if (name == "PackageSpaceLastMethod") {
            m.PackageSpaceLastMethod = on;
        } else if (name == "PackageBodyExtraLineSpace") {
            m.PackageBodyExtraLineSpace = on;
        } else if (name == "PackageBodyLineSpace") {
            m.PackageBodyLineSpace = value;
        } else if (name == "TypeBodyExtraLineSpace") {
            m.TypeBodyExtraLineSpace = on;
        } else if (name == "IndentComment") {
            m.IndentComment = on;
        } else if (name == "ReformatComment") {
            m.ReformatComment = on;
        } else if (name == "SpaceCommaPLSQLParamList") {
            m.SpaceCommaPLSQLParamList = on;
        } else if (name == "IndentMethodInPackageBody") {
            m.IndentMethodInPackageBody = on;
        } else if (name == "KeywordLower") {
            m.Case_Key = ccLower;
        } else if (name == "KeywordInitCap") {
            m.Case_Key = ccInitCap;
        } else if (name == "OtherUpper") {
            m.Case_Other = ccUpper;
        } else if (name == "OtherInitCapCap") {
            m.Case_Other = ccInitCapCap;
        } else if (name == "VariableLower") {
            m.Case_Variable = ccLower;
        } else if (name == "TypeLower") {
            m.Case_Type = ccLower;
        } else if (name == "ParamPLSQLAsWritten") {
            m.Case_ParamPLSQL = ccNone;
        } else if (name == "ExceptionUpper") {
            m.Case_Exception = ccUpper;
        } else {
            QFAIL(qPrintable("unknown setting " + name));
        }
    }
}

QString FormatWith(const QString &settings, const QString &text)
{
    TFormatSQLManager m;
    m.UseOwnSettings = true;
    ApplyLayoutSettings(m, settings);
    m.SetSQL(text);
    m.FormatSQL();
    return m.SQL();
}

} // namespace

class tst_FormatSQLLayout : public QObject
{
    Q_OBJECT
private slots:
    void layout_follows_the_rules_data();
    void layout_follows_the_rules();
    void dump();
};

void tst_FormatSQLLayout::layout_follows_the_rules_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Cases as a JSON array of {name, settings, in, out}: exact texts, trailing blanks included.
    QFile file(TestDataPath(QStringLiteral("/formatter/golden.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray cases = QJsonDocument::fromJson(file.readAll()).array();
    QVERIFY(!cases.isEmpty());
    for (const QJsonValue &value : cases) {
        const QJsonObject c = value.toObject();
        QTest::newRow(qPrintable(c["name"].toString()))
            << c["settings"].toString() << c["in"].toString() << c["out"].toString();
    }
}

void tst_FormatSQLLayout::layout_follows_the_rules()
{
    QFETCH(QString, settings);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(FormatWith(settings, text), expected);
}

// Developer aid: FMT_DUMP=<folder> formats <folder>/in.txt (cases split by "\n====\n", an
// optional first line "@@settings") into <folder>/out.txt, and as golden cases into
// <folder>/out.json.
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
    QJsonArray golden;
    for (QString c : cases) {
        QString settings;
        if (c.startsWith(QLatin1String("@@"))) {
            settings = c.section(u'\n', 0, 0).mid(2);
            c = c.section(u'\n', 1);
        }
        const QString result = FormatWith(settings, c);
        const QString twice = FormatWith(settings, result);
        out.write(("----- " + settings + "\n" + c + "\n----- OUT\n" + result + "\n=====END" +
                   (twice == result ? QString() : "\n----- SECOND RUN DIFFERS\n" + twice) +
                   (result == c ? "\n(unchanged)" : QString()) + "\n")
                      .toUtf8());
        golden.append(QJsonObject{{"name", QString()}, {"settings", settings}, {"in", c},
                                  {"out", result}});
    }
    QFile json(QString::fromLocal8Bit(dir) + "/out.json");
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(golden).toJson());
}

BRENVO_TEST(tst_FormatSQLLayout)
#include "tst_FormatSQLLayout.moc"
