#include "TestRegistry.h"

#include "core/ObjectFileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// File names made from the names of database objects, which may hold anything but a double quote.
class tst_ObjectFileNames : public QObject
{
    Q_OBJECT
private slots:
    void safe_base_name_data();
    void safe_base_name();
    void names_of_one_run_are_distinct_in_any_letter_case_data();
    void names_of_one_run_are_distinct_in_any_letter_case();
    void a_link_that_leads_out_of_the_folder_is_refused();
    void a_missing_folder_is_refused();
};

void tst_ObjectFileNames::safe_base_name_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain name keeps its case") << "EMP" << "EMP";
    QTest::newRow("lower case stays lower") << "emp" << "emp";
    QTest::newRow("Oracle's name characters and the hyphen") << "PAY$#-1_X" << "PAY$#-1_X";
    QTest::newRow("parent folder") << "../x" << "___x";
    QTest::newRow("separator") << "A/B" << "A_B";
    QTest::newRow("absolute path") << "/abs/path" << "_abs_path";
    QTest::newRow("backslash and drive") << "C:\\x" << "C__x";
    QTest::newRow("dot inside") << "a.b" << "a_b";
    QTest::newRow("leading dot") << ".profile" << "_profile";
    QTest::newRow("only dots") << ".." << "__";
    QTest::newRow("blank") << "Dept List" << "Dept_List";
    QTest::newRow("empty") << "" << "_";
    QTest::newRow("control characters")
        << QStringLiteral("a") + QChar(0) + QStringLiteral("b\n") << "a_b_";
    QTest::newRow("letters beyond ASCII")
        << QStringLiteral("\u00C4rger_\u00FC") << QStringLiteral("\u00C4rger_\u00FC");
    QTest::newRow("a letter outside the basic plane stays one letter")
        << QStringLiteral("x\U0001D49C") << QStringLiteral("x\U0001D49C");
    QTest::newRow("a symbol outside the basic plane is one _")
        << QStringLiteral("x\U0001F600y") << "x_y";
}

void tst_ObjectFileNames::safe_base_name()
{
    QFETCH(QString, object);
    QTEST(TObjectFileNames::SafeBaseName(object), "file");
}

void tst_ObjectFileNames::names_of_one_run_are_distinct_in_any_letter_case_data()
{
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("the same name in three letter cases")
        << QStringList{"EMP", "emp", "Emp"} << "csv"
        << QStringList{"EMP.csv", "emp_2.csv", "Emp_3.csv"};
    QTest::newRow("names that map to one file name")
        << QStringList{"../x", "__/x", "../X"} << "html"
        << QStringList{"___x.html", "___x_2.html", "___X_3.html"};
    QTest::newRow("a suffix already taken by another table")
        << QStringList{"A", "A_2", "a"} << "sql" << QStringList{"A.sql", "A_2.sql", "a_3.sql"};
    QTest::newRow("without extension") << QStringList{"T", "t"} << "" << QStringList{"T", "t_2"};
    QTest::newRow("the same object twice")
        << QStringList{"EMP", "EMP"} << "csv" << QStringList{"EMP.csv", "EMP_2.csv"};
}

void tst_ObjectFileNames::names_of_one_run_are_distinct_in_any_letter_case()
{
    QFETCH(QStringList, objects);
    QFETCH(QString, extension);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    TObjectFileNames names(dir.path());
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    QCOMPARE(names.Folder(), folder);
    QStringList made;
    for (const QString &object : objects) {
        const QString path = names.FilePath(object, extension);
        QCOMPARE(QFileInfo(path).absolutePath(), folder);
        made << QFileInfo(path).fileName();
    }
    QCOMPARE(made, files);
    // A new run starts again.
    QCOMPARE(QFileInfo(TObjectFileNames(dir.path()).FilePath(objects.constFirst(), extension))
                 .fileName(),
             files.constFirst());
}

void tst_ObjectFileNames::a_link_that_leads_out_of_the_folder_is_refused()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("out/sub")));
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString outside = dir.filePath(QStringLiteral("outside.csv"));
    {
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A file of the folder that is a link to a file elsewhere, and one whose target is gone.
    QVERIFY(QFile::link(outside, out + QStringLiteral("/EMP.csv")));
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("gone.csv")), out + QStringLiteral("/DEPT.csv")));
    // A link to a file inside the folder is still inside.
    QVERIFY(QFile::link(out + QStringLiteral("/sub/real.csv"), out + QStringLiteral("/BONUS.csv")));
    {
        QFile f(out + QStringLiteral("/sub/real.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    TObjectFileNames names(out);
    for (const char *table : {"EMP", "DEPT"}) {
        try {
            names.FilePath(QString::fromLatin1(table), QStringLiteral("csv"));
            QFAIL(qPrintable(QStringLiteral("%1 was given a path").arg(QLatin1String(table))));
        } catch (const EObjectFileNameError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("would lie outside the folder")),
                     e.what());
        }
    }
    // A refused name is not taken: the next table gets it once nothing leads out any more.
    QVERIFY(QFile::remove(out + QStringLiteral("/EMP.csv")));
    QCOMPARE(names.FilePath(QStringLiteral("emp"), QStringLiteral("csv")),
             names.Folder() + QStringLiteral("/emp.csv"));
    QCOMPARE(names.FilePath(QStringLiteral("BONUS"), QStringLiteral("csv")),
             names.Folder() + QStringLiteral("/BONUS.csv"));
}

void tst_ObjectFileNames::a_missing_folder_is_refused()
{
    QTemporaryDir dir;
    for (const QString &folder :
         {dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("file"))}) {
        if (folder.endsWith(QLatin1String("file"))) {
            QFile f(folder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        try {
            TObjectFileNames names(folder);
            QFAIL(qPrintable(QStringLiteral("%1 was taken as a folder").arg(folder)));
        } catch (const EObjectFileNameError &e) {
            QCOMPARE(e.Message(), QStringLiteral("The folder \"%1\" does not exist.").arg(folder));
        }
    }
}

BRENVO_TEST(tst_ObjectFileNames)
#include "tst_ObjectFileNames.moc"
