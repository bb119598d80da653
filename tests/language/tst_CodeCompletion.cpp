/*
 * Checks the proposal lists that code completion offers: display lines carrying \color, \style and
 * \column markup, the insert texts that go with them, and the layout with its title and widths.
 * One demo database and one styler serve the whole run, while init() puts the shared case settings
 * back before every test, because the expected spellings depend on them. Many tests go through
 * Build(), which gathers the outputs of BuildProposalList in one value; the tests for failing and
 * busy sessions call LoadProposalList instead. The others resolve object names, or feed fixed text
 * to the helpers for shortcuts, argument lists, formatting, sorting and colours.
 */
#include "TestRegistry.h"

#include "CompletionTestUtil.h"

#include "language/AdvOracleSQLMemoStyler.h"
#include "language/CodeCompletion.h"
#include "language/OracleSyntaxWords.h"

#include <QTest>

// QTest::addColumn and QFETCH carry their values in a QVariant, so the enum has to be known as a
// metatype before a test table can have a column of this type.
Q_DECLARE_METATYPE(TProposalType)

namespace
{

// Holds the outputs of one build. Items and Inserts need not be equally long: the columns of EMP
// give 11 display lines but 8 insert texts, since the closing lines *, rowid and rownum have none.
struct TBuilt {
    TProposalBuildResult Result = pbrNothing;
    TProposalLayout Layout;
    QStringList Items;
    QStringList Inserts;
    // Runs parallel to Inserts, not to Items: entry i is the overload that insert text i belongs
    // to.
    QList<int> Overloads;
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. It treats initTestCase,
// cleanupTestCase and init as hooks, and a slot ending in _data supplies the rows for the slot of
// the same name without that ending.
class tst_CodeCompletion : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void build_proposal_list_data();
    void build_proposal_list();
    void column_list_marks_keys_types_and_references();
    void arguments_in_code_and_hint_form();
    void package_members_then_public_items();
    void standard_functions_with_overloads();
    void names_with_quotes_build_nothing();
    void failing_query_gives_empty_list_and_restores_cursor();
    void busy_session_builds_nothing();
    void shortcut_to_proposal_type_data();
    void shortcut_to_proposal_type();
    void resolve_object_type_data();
    void resolve_object_type();
    void named_argument_list();
    void format_proposal_columns();
    void split_long_proposal_lines_data();
    void split_long_proposal_lines();
    void compare_and_sort_proposal_items();
    void markup_colours_round_trip();

private:
    TBuilt Build(TProposalType Kind, const QString &Object = QString(),
                 const QString &Prefix = QString(), const QString &Schema = QString(),
                 bool ParameterMode = false);

    // Owns the database that FDemo refers to, so connection ids are of no use once it is reset.
    std::unique_ptr<TCompletionFixture> FFixture;
    std::unique_ptr<TAdvOracleSQLMemoStyler> FStyler;
    // Id of the demo connection shared by the tests; 0 until initTestCase() has opened it.
    TConnID FDemo = 0;
};

// The fixture must exist before it can hand out a connection, and the objects are created through
// that connection. They are created once for all tests, so adding a table or view there changes
// the exact counts expected below, such as 5 tables and 2 views.
void tst_CodeCompletion::initTestCase()
{
    FFixture = std::make_unique<TCompletionFixture>();
    FStyler = std::make_unique<TAdvOracleSQLMemoStyler>();
    FDemo = FFixture->Demo();
    FFixture->CreateObjects(FDemo);
}

void tst_CodeCompletion::cleanupTestCase()
{
    FStyler.reset();
    FFixture.reset();
}

// The format manager is shared, and named_argument_list() switches Case_Other to upper case.
// Without this reset later tests would inherit that, and a name expected as p_a would come out as
// P_A.
void tst_CodeCompletion::init()
{
    TFormatSQLManager *f = FormatSQLManager();
    f->Case_Key = ccUpper;
    f->Case_Type = ccUpper;
    f->Case_Exception = ccInitCap;
    f->Case_Other = ccLower;
}

// The layout works in both directions: ParameterMode has to be set before the call because the
// builder takes it from there, and the title, width and column widths come back in the same
// object.
TBuilt tst_CodeCompletion::Build(TProposalType Kind, const QString &Object, const QString &Prefix,
                                 const QString &Schema, bool ParameterMode)
{
    TBuilt b;
    b.Layout.ParameterMode = ParameterMode;
    b.Result = BuildProposalList(b.Layout, FStyler.get(), FDemo, Kind, Object, Prefix, Schema,
                                 QString(), b.Items, b.Inserts, nullptr, &b.Overloads);
    return b;
}

// One row per kind: the title, the number of display lines (-1: not checked), some display lines
// by position (negative: from the end) and the insert texts that must be there.
void tst_CodeCompletion::build_proposal_list_data()
{
    QTest::addColumn<TProposalType>("kind");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("title");
    // A fixed number also catches surplus lines; -1 suits lists whose length is left open, such as
    // users and indexes.
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("lines"); // "index|line"
    // The texts are looked up by membership, so an empty list here does not claim that the kind
    // has no insert texts.
    QTest::addColumn<QStringList>("inserts");

    QTest::newRow("help") << ptHelp << "" << "" << "PROPOSAL SHORTCUTS (# Ctrl+Space)" << 19
                          << QStringList{"0|\\color{clBlack}A \\column{}Parameter [PL/SQL]",
                                         "5|\\color{clBlack}K \\column{}Keywords",
                                         "-1|\\color{clBlack}? \\column{}This list of proposal shortcuts"}
                          << QStringList{};
    QTest::newRow("collection methods")
        << ptCollectionMethod << "" << "" << "COLLECTION METHODS" << 10
        << QStringList{"3|\\color{clBlack}EXTEND \\column{}Increases the size of a collection",
                       "-1|\\color{clBlack}TRIM \\column{}TRIM(n) removes n elements from the end of the collection"}
        << QStringList{};
    // The count is taken from the table itself, so the row stays right when a type is added. The
    // first name is put in upper case because init() sets Case_Type to ccUpper.
    QTest::newRow("data types") << ptDatatype << "" << "" << "DATATYPE" << int(std::size(OracleTypes))
                                << QStringList{QStringLiteral("0|\\color{clGreen}") +
                                               QString::fromLatin1(OracleTypes[0]).toUpper() +
                                               QStringLiteral(" \\column{}")}
                                << QStringList{};
    // Names are padded to 24 characters so that the descriptions line up: Access_into_null has 16
    // letters and gets 8 blanks, Self_is_null has 12 and gets 12. The mixed case follows from
    // Case_Exception being ccInitCap.
    QTest::newRow("exceptions")
        << ptException << "" << "" << "EXCEPTION" << 22
        << QStringList{"0|\\color{clRed}Access_into_null        \\column{} \\style{-B}\\color{clBlack}"
                       "Trying to assign values to attributes of an uninitialized object.",
                       "13|\\color{clRed}Self_is_null            \\column{} \\style{-B}\\color{clBlack}"
                       "Your program attempts to call a MEMBER method on a null instance. "}
        << QStringList{};
    // The expected count is the plain sum of the four word tables, so the builder may neither drop
    // a word nor merge one that stands in two of them. The first line has no markup and keeps the
    // spelling of the table.
    QTest::newRow("keywords") << ptKeywords << "" << "" << "KEYWORDS"
                              << int(std::size(OracleKeywords) + std::size(OraclePLSQLKeywords) +
                                     std::size(OracleExceptions) + std::size(OracleFunctions))
                              << QStringList{QStringLiteral("0|") + QLatin1String(OracleKeywords[0])}
                              << QStringList{};
    QTest::newRow("sequence values") << ptSequenceVal << "" << "" << "SEQUENCE" << 2
                                     << QStringList{"0|\\color{clBlack}CurrVal", "1|\\color{clBlack}NextVal"}
                                     << QStringList{};
    QTest::newRow("% of a table") << ptVarColumnType << "" << "EMP" << "TYPE" << 2
                                  << QStringList{"0|\\color{clBlack}TYPE \\column{}variable of type equal to column",
                                                 "1|\\color{clBlack}ROWTYPE \\column{}record variable of type equal to object"}
                                  << QStringList{};
    // Same kind as the row before, with another prefix: EMP gives the two type attributes, while
    // c_emp gives four cursor attributes and the title CURSOR.
    QTest::newRow("% of a cursor") << ptVarColumnType << "" << "c_emp" << "CURSOR" << 4
                                   << QStringList{"2|\\color{clBlack}NOTFOUND \\column{}returns FALSE if the last fetch returned a row"}
                                   << QStringList{};
    QTest::newRow("% of a record") << ptVarRecordType << "" << "r" << "TYPE" << 2
                                   << QStringList{"0|\\color{clBlack}ROWTYPE \\column{}record variable of type equal to object"}
                                   << QStringList{};
    // Emp$Hist is displayed bare but inserted in quotes, as its mixed case would be lost
    // otherwise. Its position 3 shows a case-sensitive order, where EMP_NOTES comes first because
    // M sorts before m; ignoring case, $ sorts before _ and it would stand at 2.
    QTest::newRow("tables") << ptTable << "" << "" << "TABLE" << 5
                            << QStringList{"0|\\color{clOlive}DEPT\\color{clBlack} \\column{}\\style{+B}TABLE",
                                           "3|\\color{clOlive}Emp$Hist\\color{clBlack} \\column{}\\style{+B}TABLE"}
                            << QStringList{"DEPT", "EMP", "EMP_NOTES", "\"Emp$Hist\"", "PROJECT"};
    QTest::newRow("views") << ptView << "" << "" << "VIEW" << 2
                           << QStringList{"0|\\color{clOlive}EMP_DEPT_V\\color{clBlack} \\column{}\\style{+B}VIEW",
                                          "1|\\color{clOlive}EMP_NAMES\\color{clBlack} \\column{}\\style{+B}VIEW"}
                           << QStringList{"EMP_DEPT_V", "EMP_NAMES"};
    QTest::newRow("sequences") << ptSequence << "" << "" << "SEQUENCE" << 2
                               << QStringList{"0|\\color{clOlive}EMP_SEQ\\color{clBlack}",
                                              "1|\\color{clOlive}NOTES_SEQ\\color{clBlack}"}
                               << QStringList{"EMP_SEQ", "NOTES_SEQ"};
    QTest::newRow("triggers") << ptTrigger << "" << "" << "TRIGGER" << 1
                              << QStringList{"0|\\color{clBlack}EMP_NOTES_BI\\color{clBlack}"}
                              << QStringList{"EMP_NOTES_BI"};
    // The line for a synonym also names its target, here demo.emp, while the insert text is the
    // synonym alone.
    QTest::newRow("synonyms")
        << ptSynonym << "" << "" << "SYNONYM" << 1
        << QStringList{"0|\\color{clOlive}EMPS\\color{clBlack} \\column{}\\style{+B}SYNONYM \\style{-B}\\color{clBlack} "
                       "demo.\\style{-B}\\color{clOlive}emp \\style{-B}\\color{clBlack}"}
        << QStringList{"EMPS"};
    QTest::newRow("methods") << ptMethod << "" << "" << "PROCEDURES & FUNCTIONS" << 2
                             << QStringList{"0|\\color{clBlack}EMP_COUNT\\color{clBlack} \\column{}\\style{+B}function",
                                            "1|\\color{clBlack}RAISE_SAL\\color{clBlack} \\column{}\\style{+B}procedure"}
                             << QStringList{"EMP_COUNT", "RAISE_SAL"};
    QTest::newRow("packages") << ptPackage << "" << "" << "PACKAGE" << 1
                              << QStringList{"0|\\color{$000080FF}PAY_PKG\\color{clBlack} \\column{}\\style{+B}PACKAGE"}
                              << QStringList{"PAY_PKG"};
    // The length is left open with -1, so further accounts in the database do not disturb the
    // test; these two must be among the insert texts.
    QTest::newRow("users") << ptUser << "" << "" << "USER/SCHEMA" << -1 << QStringList{}
                           << QStringList{"DEMO", "SYSTEM"};
    QTest::newRow("indexes") << ptIndex << "" << "" << "INDEX" << -1 << QStringList{}
                             << QStringList{"EMP_DEPTNO_IX"};
    // No lines are given here because the names come from outside the test; build_proposal_list()
    // compares them with the manager's own list instead.
    QTest::newRow("tns names") << ptTNSName << "" << "" << "TNS NAMES" << -1 << QStringList{}
                               << QStringList{};
    // An unknown kind gives an empty title and no lines.
    QTest::newRow("unknown") << ptUnknown << "" << "" << "" << 0 << QStringList{} << QStringList{};
}

void tst_CodeCompletion::build_proposal_list()
{
    QFETCH(TProposalType, kind);
    QFETCH(QString, object);
    QFETCH(QString, prefix);
    QFETCH(QString, title);
    QFETCH(int, count);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, inserts);

    const TBuilt b = Build(kind, object, prefix);
    QCOMPARE(b.Layout.Title, title);
    if (count >= 0) {
        QCOMPARE(b.Items.size(), count);
    }
    for (const QString &expected : lines) {
        // The text before the first bar is the position. A negative one counts from the end: -1
        // with 19 lines becomes 18, the last line.
        int index = expected.section(QLatin1Char('|'), 0, 0).toInt();
        if (index < 0) {
            index += int(b.Items.size());
        }
        // The range is checked first because QList::at() must not be called with an index outside
        // the list; a list that is too short then fails with the expected line as its message.
        QVERIFY2(index >= 0 && index < b.Items.size(), qPrintable(expected));
        // Taking everything from the first bar onward keeps any further bars that belong to the
        // line itself.
        QCOMPARE(b.Items.at(index), expected.section(QLatin1Char('|'), 1));
    }
    for (const QString &insert : inserts) {
        QVERIFY2(b.Inserts.contains(insert), qPrintable(insert + QStringLiteral(" in ") + b.Inserts.join(',')));
    }
    if (kind == ptTNSName) {
        QStringList names;
        // Asks the manager directly and requires the same names in the same order. The list must
        // not be empty, or two empty lists would count as a match.
        FFixture->Manager().FillTNSNamesList(names);
        QVERIFY(!names.isEmpty());
        QCOMPARE(b.Items, names);
    }
}

// Checks what a column line can carry: underlining for the key, the type, a referenced table in
// brackets, and NOT NULL.
void tst_CodeCompletion::column_list_marks_keys_types_and_references()
{
    const TBuilt emp = Build(ptColumn, QStringLiteral("emp"));
    QCOMPARE(emp.Layout.Title, QStringLiteral("COLUMNS of EMP"));
    QCOMPARE(emp.Layout.Width, 500);
    // Eight columns of the table, followed by the three fixed lines *, rowid and rownum.
    QCOMPARE(emp.Items.size(), 8 + 3);
    // The key column is underlined and shown in lower case, yet its insert text is EMPNO, so the
    // display line cannot stand in for the insert text.
    QCOMPARE(emp.Items.at(0),
             QStringLiteral("\\color{clBlack}\\style{+U}empno\\style{-U}\\color{clBlack} \\column{}\\style{+B}"
                            "\\color{clGreen}NUMBER(4, 0)\\color{clBlack}\\style{-B} \\column{}NOT NULL"));
    // MGR refers to EMP, which appears in brackets after the type. The line ends without a third
    // column because MGR may be null.
    QCOMPARE(emp.Items.at(3),
             QStringLiteral("\\color{clBlack}MGR\\color{clBlack} \\column{}\\style{+B}\\color{clGreen}NUMBER(4, 0)"
                            "\\color{clBlack} (\\color{clOlive}EMP\\color{clBlack}) \\style{-B}"));
    QCOMPARE(emp.Items.mid(8), (QStringList{QStringLiteral("\\color{clBlack}*"),
                                            QStringLiteral("\\color{clGreen}rowid"),
                                            QStringLiteral("\\color{clGreen}rownum")}));
    QCOMPARE(emp.Inserts.first(), QStringLiteral("EMPNO"));
    // The three fixed lines have no insert text, so index i in Inserts matches a line in Items for
    // the first eight entries and no further.
    QCOMPARE(emp.Inserts.size(), 8);
    // The widths grow to the names and types; the first column's name is measured as text.
    QVERIFY(emp.Layout.ColumnWidths.at(0) >= 100);
    // The second column must have room for the type and the referenced table together, plus four
    // more characters, measured in the layout's own font.
    QVERIFY(emp.Layout.ColumnWidths.at(1) >= QFontMetrics(emp.Layout.Font).horizontalAdvance(
                                                  QStringLiteral("NUMBER(4, 0)EMP1234")));

    // A column name with a blank shows in quotes; it is inserted quoted as the dictionary
    // spells it, and so is every name that is not a plain upper-case identifier.
    const TBuilt notes = Build(ptColumn, QStringLiteral("emp_notes"));
    QCOMPARE(notes.Items.at(1),
             QStringLiteral("\"my col\" \\column{}\\style{+B}\\color{clGreen}VARCHAR2(10 BYTE)\\color{clBlack}\\style{-B}"
                            " \\column{}NOT NULL"));
    QVERIFY(notes.Items.at(2).contains(QStringLiteral("(\\color{clOlive}EMP\\color{clBlack}) ")));
    QCOMPARE(notes.Inserts, (QStringList{"NOTE_ID", "\"My Col\"", "EMP_REF"}));
}

// Covers both forms of the argument list: the code form has one line per argument and then a *
// line for each overload, the hint form puts a whole overload on one line.
void tst_CodeCompletion::arguments_in_code_and_hint_form()
{
    const TBuilt proc = Build(ptArgument, QStringLiteral("raise_sal"));
    // A procedure returns nothing, which the title shows as Null after two blanks; a function
    // shows its type after one.
    QCOMPARE(proc.Layout.Title, QStringLiteral("RETURN:  Null"));
    QCOMPARE(proc.Items,
             (QStringList{"\\color{clBlack}P_EMPNO\\color{clBlack} \\style{-B}\\column{}\\color{clGreen}NUMBER \\style{-B}\\color{clBlack}",
                          "\\color{clBlack}P_PCT\\color{clBlack} \\style{-B}\\column{}\\color{clGreen}NUMBER \\style{-B}\\color{clBlack}",
                          "\\color{clBlack}*"}));
    // The * line takes no part in the insert texts, so a procedure with two arguments gives three
    // lines and two inserts.
    QCOMPARE(proc.Inserts, (QStringList{"P_EMPNO", "P_PCT"}));

    const TBuilt func = Build(ptArgument, QStringLiteral("emp_count"));
    QCOMPARE(func.Layout.Title, QStringLiteral("RETURN: NUMBER"));
    QCOMPARE(func.Items.size(), 2);
    QCOMPARE(func.Items.last(), QStringLiteral("\\color{clBlack}*"));

    const TBuilt calc = Build(ptArgument, QStringLiteral("calc"), QStringLiteral("pay_pkg"));
    QCOMPARE(calc.Layout.Title, QStringLiteral("RETURN: NUMBER"));
    // With several overloads the * lines are numbered, and argument lines carry the same number,
    // as in P_C (3). A single overload shows a bare *.
    QCOMPARE(calc.Items.mid(calc.Items.size() - 3),
             (QStringList{"\\color{clBlack}*(1)", "\\color{clBlack}*(2)", "\\color{clBlack}*(3)"}));
    QVERIFY(calc.Items.contains(QStringLiteral(
        "\\color{clBlack}P_C (3)\\color{clBlack} \\style{-B}\\column{}\\color{clGreen}DATE \\style{-B}\\color{clBlack}")));
    // Equal lengths are the precondition for the loop below, which reads both lists with one
    // index.
    QCOMPARE(calc.Overloads.size(), calc.Inserts.size());
    QList<TProposalArgument> args;
    for (int i = 0; i < calc.Inserts.size(); ++i) {
        args.append({calc.Inserts.at(i), calc.Overloads.at(i)});
    }
    QString named;
    // Picks overload 2, which has p_a and p_b. The 5 puts three blanks before the comma of the
    // second line; named_argument_list() passes 2 and gets none.
    GetNamedArgumentList(args, 2, 5, named);
    QCOMPARE(named, QStringLiteral("p_a => \n   ,p_b => )"));

    // Parameter hints: one line per overload, the arguments in quotes.
    const TBuilt hint = Build(ptArgument, QStringLiteral("calc"), QStringLiteral("pay_pkg"), QString(), true);
    QCOMPARE(hint.Layout.Title, QString());
    QCOMPARE(hint.Items,
             (QStringList{"\"P_A \\color{clGreen}number\"",
                          "\"P_A \\color{clGreen}number\", \"P_B \\color{clGreen}number\"",
                          "\"P_A \\color{clGreen}varchar2\", \"P_B \\color{clGreen}number\", \"P_C \\color{clGreen}date\""}));
    // Seven arguments: the line is cut after the fourth comma.
    const TBuilt seven = Build(ptArgument, QStringLiteral("seven"), QStringLiteral("pay_pkg"), QString(), true);
    // Counting commas still gives the right argument after the cut: the second line opens with
    // four commas for the arguments left on the first, so A5 stays the fifth.
    QCOMPARE(seven.Items.size(), 2);
    QVERIFY2(seven.Items.at(0).endsWith(QStringLiteral("\"A4 \\color{clGreen}number\",")), qPrintable(seven.Items.at(0)));
    QVERIFY2(seven.Items.at(1).startsWith(QStringLiteral(",,,, \"A5 ")), qPrintable(seven.Items.at(1)));
}

// CALC appears once per overload. The public cursor, type and variable follow in blue after the
// procedures and functions; c_emp, t_ids, g_rate is not alphabetical, so sorting the whole list
// would break this test.
void tst_CodeCompletion::package_members_then_public_items()
{
    const TBuilt b = Build(ptProcedure, QStringLiteral("pay_pkg"));
    QCOMPARE(b.Layout.Title, QStringLiteral("MEMBERS of PAY_PKG"));
    QCOMPARE(b.Items,
             (QStringList{"\\color{clBlack}CALC\\color{clBlack} \\column{}\\style{+B}",
                          "\\color{clBlack}CALC\\color{clBlack} \\column{}\\style{+B}",
                          "\\color{clBlack}CALC\\color{clBlack} \\column{}\\style{+B}",
                          "\\color{clBlack}SEVEN\\color{clBlack} \\column{}\\style{+B}",
                          "\\color{clBlue}c_emp\\color{clBlack}", "\\color{clBlue}t_ids\\color{clBlack}",
                          "\\color{clBlue}g_rate\\color{clBlack}"}));
}

void tst_CodeCompletion::standard_functions_with_overloads()
{
    const TBuilt b = Build(ptStandardFunctions);
    QCOMPARE(b.Layout.Title, QStringLiteral("STANDARD FUNCTIONS"));
    // The list is held to a width of 850, however long the lines with all their arguments become.
    QVERIFY(b.Layout.Width <= 850);
    // Collects the lines of one function. The colour mark right after the name is part of the
    // match, so that asking for SUBSTR does not also find a longer name such as SUBSTRB.
    auto linesOf = [&](const QString &name) {
        QStringList found;
        for (const QString &line : b.Items) {
            if (line.startsWith(QStringLiteral("\\color{clBlack}") + name + QStringLiteral("\\color{"))) {
                found << line;
            }
        }
        return found;
    };
    const QStringList upper = linesOf(QStringLiteral("UPPER"));
    QVERIFY2(!upper.isEmpty(), qPrintable(b.Items.mid(0, 5).join('\n')));
    // Checks pieces of the line, the result type here and an argument next, so that the test does
    // not depend on the whole signature.
    QVERIFY2(upper.first().contains(QStringLiteral("\\style{-B}return \\style{+B}\\color{clGreen} varchar2")),
             qPrintable(upper.first()));
    QVERIFY2(upper.first().contains(QStringLiteral(" \\style{+B}\\color{clBlack}ch \\style{+B}\\color{clGreen} varchar2")),
             qPrintable(upper.first()));
    const QStringList substr = linesOf(QStringLiteral("SUBSTR"));
    QVERIFY2(substr.size() >= 1, qPrintable(substr.join('\n')));
    // One line per overload, each with its arguments after the result.
    QVERIFY2(substr.size() >= 2, qPrintable(substr.join('\n')));
    QVERIFY2(substr.first().contains(QStringLiteral(" \\style{+B}\\color{clBlack}pos \\style{+B}\\color{clGreen} ")),
             qPrintable(substr.first()));
}

// A quote in the object, the prefix or the schema makes the builder refuse with pbrNothing and
// leave its outputs as they were. That differs from pbrBuilt with an empty list, where the old
// lines are gone.
void tst_CodeCompletion::names_with_quotes_build_nothing()
{
    TBuilt b;
    b.Layout.Title = QStringLiteral("BEFORE");
    b.Items << QStringLiteral("kept");
    // Every tuple in the braces must have the same type for the loop to accept them, hence
    // QString() rather than a bare "" for the unused parts.
    for (const auto &[object, prefix, schema] :
         {std::tuple{QStringLiteral("\"Emp\""), QString(), QString()},
          std::tuple{QStringLiteral("emp"), QStringLiteral("x'y"), QString()},
          std::tuple{QStringLiteral("emp"), QString(), QStringLiteral("DE'MO")}}) {
        QCOMPARE(BuildProposalList(b.Layout, FStyler.get(), FDemo, ptColumn, object, prefix, schema,
                                   QString(), b.Items, b.Inserts, nullptr),
                 pbrNothing);
        // The same TBuilt goes through all three rounds, so a change made in one round would still
        // show in the next.
        QCOMPARE(b.Layout.Title, QStringLiteral("BEFORE"));
        QCOMPARE(b.Items, QStringList{QStringLiteral("kept")});
        QVERIFY(b.Inserts.isEmpty());
    }
}

// A query that fails or finds nothing still reports pbrBuilt, so a caller has to look at the items
// to tell an empty list from a filled one.
void tst_CodeCompletion::failing_query_gives_empty_list_and_restores_cursor()
{
    // A schema that does not exist and a stale connection: empty lists, no message, no cursor left.
    TProposalLayout layout;
    QStringList items;
    QStringList inserts;
    QCOMPARE(LoadProposalList(layout, FStyler.get(), FDemo, ptTable, QString(), QString(),
                              QStringLiteral("NOBODY"), QString(), items, inserts, nullptr),
             pbrBuilt);
    QVERIFY(items.isEmpty());
    // No connection has the id 999, so this takes the failing path before any rows can be read.
    QCOMPARE(LoadProposalList(layout, FStyler.get(), 999, ptColumn, QStringLiteral("EMP"), QString(),
                              QString(), QString(), items, inserts, nullptr),
             pbrBuilt);
    QVERIFY(items.isEmpty());
    // Override cursors form a stack for the whole application. One pushed during the load and not
    // taken back on the failing path would stay visible after the call.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// While a query is running on the session, the load returns pbrBusy with its own title and no
// lines, instead of starting a second query.
void tst_CodeCompletion::busy_session_builds_nothing()
{
    TBrenvoSession *session = FFixture->Manager().FindSession(FDemo);
    QVERIFY(session);
    session->StartQueryRunning();
    TBuilt b;
    // A title is set beforehand to show that the busy title replaces it.
    b.Layout.Title = QStringLiteral("TABLE");
    b.Result = LoadProposalList(b.Layout, FStyler.get(), FDemo, ptTable, QString(), QString(),
                                QString(), QString(), b.Items, b.Inserts, nullptr);
    // The session is set idle before the results are compared. A failing QCOMPARE leaves the
    // function at once, and the shared session would then stay busy for the tests that follow.
    session->EndQueryRunning();
    QCOMPARE(b.Result, pbrBusy);
    QCOMPARE(b.Layout.Title, ProposalBusyTitle());
    QVERIFY(b.Items.isEmpty());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // GetUserList answers empty too, and a list once idle again.
    session->StartQueryRunning();
    const QStringList busyUsers = GetUserList(FDemo, nullptr);
    session->EndQueryRunning();
    QVERIFY(busyUsers.isEmpty());
    QVERIFY(GetUserList(FDemo, nullptr).contains(QStringLiteral("DEMO")));
}

// Letter case does not matter, as UPDATE, into and Select show. Single letters and SQL words lead
// to the same kinds, t and into both giving tables, while the full word table is no shortcut.
// Empty input is valid and stands for tables and views, as FROM does.
void tst_CodeCompletion::shortcut_to_proposal_type_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<TProposalType>("kind");
    QTest::newRow("t") << "t" << ptTable;
    QTest::newRow("into") << "into" << ptTable;
    QTest::newRow("UPDATE") << "UPDATE" << ptTable;
    QTest::newRow("when") << "when" << ptException;
    QTest::newRow("x") << "x" << ptException;
    QTest::newRow("empty") << "" << ptTableView;
    QTest::newRow("FROM") << "FROM" << ptTableView;
    QTest::newRow("Select") << "Select" << ptColumn;
    QTest::newRow("by") << "by" << ptColumn;
    QTest::newRow("?") << "?" << ptHelp;
    QTest::newRow("f") << "f" << ptStandardFunctions;
    QTest::newRow("a") << "a" << ptParameter;
    QTest::newRow("Z") << "Z" << ptUnknown;
    QTest::newRow("table") << "table" << ptUnknown;
}

void tst_CodeCompletion::shortcut_to_proposal_type()
{
    QFETCH(QString, word);
    QFETCH(TProposalType, kind);
    QCOMPARE(ShortcutToProposalType(word), kind);
}

// The kind is stored as int because TOraObjectType is not declared as a metatype here. The After
// columns hold what the call must leave in the three names.
void tst_CodeCompletion::resolve_object_type_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<QString>("prefixAfter");
    QTest::addColumn<QString>("schemaAfter");

    QTest::newRow("table") << "EMP" << "" << "" << int(ootTable) << "EMP" << "" << "";
    QTest::newRow("package") << "PAY_PKG" << "" << "" << int(ootPackage) << "PAY_PKG" << "" << "";
    // Resolving a synonym replaces the name by its target and fills in the owner: EMPS becomes EMP
    // in DEMO.
    QTest::newRow("private synonym") << "EMPS" << "" << "" << int(ootTable) << "EMP" << "" << "DEMO";
    QTest::newRow("public synonym") << "PUB_DEPT" << "" << "" << int(ootTable) << "DEPT" << "" << "DEMO";
    // The prefix turns out to be a schema, so it moves to the schema, replacing the SYSTEM passed
    // in, and the prefix is left empty.
    QTest::newRow("schema prefix") << "EMP" << "DEMO" << "SYSTEM" << int(ootTable) << "EMP" << "" << "DEMO";
    QTest::newRow("unknown") << "NOTHING_HERE" << "" << "" << int(ootUnknown) << "NOTHING_HERE" << "" << "";
    QTest::newRow("quote") << "EMP'" << "" << "" << int(ootUnknown) << "EMP'" << "" << "";
    // Though EMP exists, a name with a percent sign must not match it; as with the quote, the type
    // stays unknown and the names are left alone.
    QTest::newRow("percent") << "EMP%" << "" << "" << int(ootUnknown) << "EMP%" << "" << "";
}

void tst_CodeCompletion::resolve_object_type()
{
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    QFETCH(QString, schema);
    QFETCH(int, kind);
    QFETCH(QString, nameAfter);
    QFETCH(QString, prefixAfter);
    QFETCH(QString, schemaAfter);
    // This slot runs once per row, and the static id keeps the system connection from one row to
    // the next. Creating the public synonym a second time would fail, so both steps happen in the
    // first run alone.
    static TConnID system = 0;
    if (system == 0) {
        system = FFixture->System();
        FFixture->Exec(system, QStringLiteral("create public synonym pub_dept for demo.dept"));
    }
    // The embedded engine lists public synonyms in the DBA views only: the public synonym is
    // resolved on a session that reads them.
    const bool dba = QByteArray(QTest::currentDataTag()) == "public synonym";
    OracleConfig()->UseDBAViews = dba;
    const TOraObjectType found = ResolveObjectType(dba ? system : FDemo, name, prefix, schema);
    // The configuration is shared, so it is switched back before the comparisons, which leave the
    // function on a failure.
    OracleConfig()->UseDBAViews = false;
    QCOMPARE(int(found), kind);
    QCOMPARE(name, nameAfter);
    QCOMPARE(prefix, prefixAfter);
    QCOMPARE(schema, schemaAfter);
}

void tst_CodeCompletion::named_argument_list()
{
    // Overrides the lower case set by init(), which restores it for the next test.
    FormatSQLManager()->Case_Other = ccUpper;
    QString text;
    // Names are padded to the longest one so that the arrows line up: P_A gets one extra blank to
    // match P_BB. Lines after the first begin with a comma, and the last ends with the closing
    // bracket.
    GetNamedArgumentList({{QStringLiteral("p_a"), 0}, {QStringLiteral("p_bb"), 0}}, 0, 5, text);
    QCOMPARE(text, QStringLiteral("P_A  => \n   ,P_BB => )"));
    // Only the overload asked for, blank names skipped; -1 takes every line.
    const QList<TProposalArgument> args{{QString(), 1}, {QStringLiteral("x"), 1},
                                        {QStringLiteral("long_name"), 2}, {QStringLiteral("y"), 2}};
    // LONG_NAME has 9 characters, so Y gets 8 blanks of padding.
    GetNamedArgumentList(args, 2, 2, text);
    QCOMPARE(text, QStringLiteral("LONG_NAME => \n,Y         => )"));
    GetNamedArgumentList(args, -1, 2, text);
    // Four entries less the blank one leave three arrows, from both overloads.
    QCOMPARE(text.count(QStringLiteral("=>")), 3);
}

// The first field names the procedure and works as a filter; the fields after it become the
// columns. Case and blanks around the text are ignored, so " proc_a" and "PROC_A" both match and
// proc_b is dropped.
void tst_CodeCompletion::format_proposal_columns()
{
    QStringList list{QStringLiteral(" proc_a,p_first,IN NUMBER,default 1 "), QStringLiteral("proc_b,p_x,OUT DATE"),
                     QStringLiteral("PROC_A,p_second_long_name_here,IN VARCHAR2")};
    // The function rewrites the list it is given, so each call gets a fresh copy.
    QStringList copy = list;
    QCOMPARE(FormatProposalColumns(copy, QStringLiteral("proc_a"), ptParameter, FStyler.get()), 31);
    QCOMPARE(copy, (QStringList{"\\color{clBlack}\\style{+B}p_first \\column{}\\color{clBlack}\\style{-B}IN NUMBER \\column{}"
                                "\\color{clBlack}\\style{-B}default 1 \\column{}",
                                "\\color{clBlack}\\style{+B}p_second_long_name_here \\column{}"
                                "\\color{clBlack}\\style{-B}IN VARCHAR2 \\column{}"}));
    copy = list;
    // An empty name keeps all three lines. The width stays 31; the longest name,
    // p_second_long_name_here, is in both results.
    QCOMPARE(FormatProposalColumns(copy, QString(), ptVariable, FStyler.get()), 31);
    QCOMPARE(copy.size(), 3);
    QStringList shortList{QStringLiteral("a,b,c")};
    QCOMPARE(FormatProposalColumns(shortList, QString(), ptVariable, FStyler.get()), 15);
}

void tst_CodeCompletion::split_long_proposal_lines_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("output");
    QTest::newRow("four commas stay") << QStringList{"a,b,c,d,e"} << QStringList{"a,b,c,d,e"};
    // Seven parts are cut after the fourth comma. Neighbouring lines stay as they are, and the new
    // line goes directly behind the one it came from.
    QTest::newRow("six commas") << QStringList{"x", "a,b,c,d,e,f,g", "y"}
                                << QStringList{"x", "a,b,c,d,", ",,,,e,f,g", "y"};
    // Each further line opens with as many commas as there are parts before it, 4 and then 8, so
    // that 9 remains the ninth part.
    QTest::newRow("ten commas") << QStringList{"1,2,3,4,5,6,7,8,9,10,11"}
                                << QStringList{"1,2,3,4,", ",,,,5,6,7,8,", ",,,,,,,,9,10,11"};
    const QString longLine = QString(450, QLatin1Char('x'));
    // Cuts are made behind commas, so a line of 450 characters without one stays whole.
    QTest::newRow("long without commas") << QStringList{longLine} << QStringList{longLine};
}

void tst_CodeCompletion::split_long_proposal_lines()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, output);
    SplitLongProposalLines(input);
    QCOMPARE(input, output);
}

void tst_CodeCompletion::compare_and_sort_proposal_items()
{
    const QStringList list{QStringLiteral("\\color{clOlive}EMP\\color{clBlack} \\column{}TABLE"),
                           QStringLiteral("\\color{clRed}dept"), QStringLiteral("\\color{clOlive}Emp")};
    // The visible text decides, without regard to case: dept sorts before EMP. Comparing the raw
    // lines would give the opposite, as clRed sorts after clOlive.
    QVERIFY(CompareProposalItems(list, 1, 0) < 0);
    // An index outside the list sorts before a real item instead of failing.
    QVERIFY(CompareProposalItems(list, -1, 1) < 0);
    QCOMPARE(CompareProposalItems(list, 2, 2), 0);
    QVERIFY(CompareProposalItems(list, 0, 2, Qt::CaseSensitive) < 0);
    QStringList items{QStringLiteral("\\color{a}VIEW_B"), QStringLiteral("\\color{b}TABLE_A"),
                      QStringLiteral("\\color{a}SYN_C")};
    QStringList inserts{QStringLiteral("VIEW_B"), QStringLiteral("TABLE_A"), QStringLiteral("SYN_C")};
    // Both lists must move together, or choosing a line would insert the text of another. Sorting
    // by the raw markup would put TABLE_A last because of its \color{b}; by visible text it lands
    // between SYN_C and VIEW_B.
    SortProposalItems(items, inserts);
    QCOMPARE(inserts, (QStringList{"SYN_C", "TABLE_A", "VIEW_B"}));
    QCOMPARE(items.first(), QStringLiteral("\\color{a}SYN_C"));
}

void tst_CodeCompletion::markup_colours_round_trip()
{
    QCOMPARE(ProposalColorName(QColor(0x80, 0x80, 0x00)), QStringLiteral("clOlive"));
    // A colour without a name is written with blue in the high byte and red in the low one, the
    // reverse of the QColor arguments: FF, 80, 00 becomes 0080FF behind the leading 00.
    QCOMPARE(ProposalColorName(QColor(0xFF, 0x80, 0x00)), QStringLiteral("$000080FF"));
    QCOMPARE(ProposalColor(QStringLiteral("$000080FF")), QColor(0xFF, 0x80, 0x00));
    QCOMPARE(ProposalColor(QStringLiteral("clHotLight")), QColor(0x00, 0x66, 0xCC));
    // Unknown names give an invalid colour, and an invalid colour gives an empty name, so callers
    // can test for both.
    QVERIFY(!ProposalColor(QStringLiteral("nonsense")).isValid());
    QCOMPARE(ProposalColorName(QColor()), QString());
    // A \column mark becomes a tab and takes the blank before it along; the other marks vanish.
    QCOMPARE(StripProposalMarkup(QStringLiteral("\\color{clBlue}\\style{+U}ID\\style{-U} \\column{}\\style{+B}NUMBER")),
             QStringLiteral("ID\tNUMBER"));
}

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp and not in a
// header.
BRENVO_TEST(tst_CodeCompletion)
#include "tst_CodeCompletion.moc"
