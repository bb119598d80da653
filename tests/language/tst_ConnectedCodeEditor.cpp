#include "TestRegistry.h"

#include "CompletionTestUtil.h"

#include "core/ConfirmSQL.h"
#include "language/AdvOracleSQLMemoStyler.h"
#include "language/CompletionProposal.h"
#include "language/ConnectedCodeEditor.h"

#include <Qsci/qsciscintilla.h>

#include <QListView>
#include <QTest>

class tst_ConnectedCodeEditor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void question_mark_gives_the_shortcut_help();
    void t_gives_the_login_users_tables_data();
    void t_gives_the_login_users_tables();
    void ctrl_space_opens_the_list_and_inserts();
    void set_connection_adds_names_once_and_folds();
    void unbinding_adds_nothing();
    void confirm_sql_shows_its_statement_styled();

private:
    QStringList Proposed(TfreConnectedCodeEditor &Frame, const QString &Token)
    {
        QStringList list;
        Frame.IntelliSense()->GetAutoCompletionList(Token, list);
        return list;
    }

    std::unique_ptr<TCompletionFixture> FFixture;
};

void tst_ConnectedCodeEditor::init()
{
    FFixture = std::make_unique<TCompletionFixture>();
}

void tst_ConnectedCodeEditor::cleanup()
{
    FFixture.reset();
    SetConfirmSQLFrameFactory({});
}

void tst_ConnectedCodeEditor::question_mark_gives_the_shortcut_help()
{
    TfreConnectedCodeEditor frame;
    frame.SetConnection(FFixture->Demo());
    const QStringList help = Proposed(frame, QStringLiteral("?"));
    QCOMPARE(help.size(), 18);
    QCOMPARE(help.first(), QStringLiteral("A Parameter [PL/SQL]"));
    QCOMPARE(help.at(4), QStringLiteral("I Index"));
    QCOMPARE(help.at(5), QStringLiteral("M Methods (procedures & functions)"));
    QCOMPARE(help.last(), QStringLiteral("? This list of proposal shortcuts"));
    QString hint;
    QVERIFY(!frame.IntelliSense()->GetParameterHint(QStringLiteral("x"), hint));
}

void tst_ConnectedCodeEditor::t_gives_the_login_users_tables_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("tables");
    QTest::newRow("t") << "t" << true;
    QTest::newRow("T") << "T" << true;
    QTest::newRow("tab") << "tab" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("??") << "??" << false;
}

void tst_ConnectedCodeEditor::t_gives_the_login_users_tables()
{
    QFETCH(QString, token);
    QFETCH(bool, tables);
    TfreConnectedCodeEditor frame;
    const TConnID demo = FFixture->Demo();
    frame.SetConnection(demo);
    QCOMPARE(frame.IntelliSense()->UserName().toUpper(), QStringLiteral("DEMO"));
    // Another current schema does not change whose tables are listed.
    FFixture->Manager().SetCurrentSchema(demo, QStringLiteral("SYSTEM"));
    const QStringList list = Proposed(frame, token);
    if (tables) {
        QCOMPARE(list, (QStringList{"DEPT", "EMP", "PROJECT"}));
    } else {
        QVERIFY(list.isEmpty());
    }
}

void tst_ConnectedCodeEditor::ctrl_space_opens_the_list_and_inserts()
{
    TfreConnectedCodeEditor frame;
    frame.resize(500, 300);
    frame.show();
    frame.SetConnection(FFixture->Demo());
    QsciScintilla *memo = frame.findChild<QsciScintilla *>(QStringLiteral("mmoEditor"));
    QVERIFY(memo);
    memo->setText(QStringLiteral("select * from t"));
    memo->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
    auto *popup = memo->findChild<TCompletionProposal *>(QStringLiteral("CodeProposal"));
    QVERIFY(popup && popup->isVisible());
    auto *view = popup->findChild<QListView *>(QStringLiteral("lvItems"));
    QCOMPARE(view->model()->rowCount(), 3);
    QTest::keyClick(memo, Qt::Key_Down);
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(memo->text(), QStringLiteral("select * from EMP"));
    // "?" opens the help; nothing opens for a word without a list.
    memo->setText(QStringLiteral("?"));
    memo->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(popup->isVisible());
    QCOMPARE(view->model()->rowCount(), 18);
    QTest::keyClick(memo, Qt::Key_Escape);
    memo->setText(QStringLiteral("tab"));
    memo->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(!popup->isVisible());
    QCOMPARE(memo->text(), QStringLiteral("tab"));
}

void tst_ConnectedCodeEditor::set_connection_adds_names_once_and_folds()
{
    const TConnID demo = FFixture->Demo();
    FFixture->CreateObjects(demo);
    TfreConnectedCodeEditor frame;
    auto *styler = qobject_cast<TAdvOracleSQLMemoStyler *>(frame.CodeEditor()->lexer());
    QVERIFY(styler);
    QCOMPARE(styler, frame.Styler());
    QCOMPARE(styler->WordStyle(u"EMP_NOTES"), int(ossDefault));
    frame.CodeEditor()->setText(QStringLiteral("begin\n  null;\nend;\n").repeated(40));
    frame.CodeEditor()->setFirstVisibleLine(30);
    QCOMPARE(frame.CodeEditor()->folding(), QsciScintilla::NoFoldStyle);
    frame.SetConnection(demo);
    QCOMPARE(frame.ConnID(), demo);
    QCOMPARE(frame.IntelliSense()->ConnID(), demo);
    QCOMPARE(styler->WordStyle(u"EMP_NOTES"), int(ossTableNames));
    QCOMPARE(styler->WordStyle(u"pay_pkg"), int(ossPLSQLNames));
    QCOMPARE(frame.CodeEditor()->firstVisibleLine(), 0);
    QVERIFY(frame.CodeEditor()->folding() != QsciScintilla::NoFoldStyle);
    const int level0 = int(frame.CodeEditor()->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, 0L));
    const int level1 = int(frame.CodeEditor()->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, 1L));
    QVERIFY(level0 & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG);
    QVERIFY((level1 & QsciScintillaBase::SC_FOLDLEVELNUMBERMASK) >
            (level0 & QsciScintillaBase::SC_FOLDLEVELNUMBERMASK));

    // The same id again: no names, no scrolling, but folding is still switched on.
    FFixture->Exec(demo, QStringLiteral("create table later_one (id number)"));
    FFixture->Manager().ReConnect(demo); // the catalogue would list the new table now
    frame.CodeEditor()->setFirstVisibleLine(30);
    frame.CodeEditor()->setFolding(QsciScintilla::NoFoldStyle);
    frame.SetConnection(demo);
    QCOMPARE(styler->WordStyle(u"LATER_ONE"), int(ossDefault));
    QCOMPARE(frame.CodeEditor()->firstVisibleLine(), 30);
    QVERIFY(frame.CodeEditor()->folding() != QsciScintilla::NoFoldStyle);
}

void tst_ConnectedCodeEditor::unbinding_adds_nothing()
{
    TfreConnectedCodeEditor frame;
    const TConnID demo = FFixture->Demo();
    frame.SetConnection(demo);
    FFixture->Exec(demo, QStringLiteral("create table after_unbind (id number)"));
    FFixture->Manager().ReConnect(demo); // the catalogue would list the new table now
    frame.SetConnection(-1);
    QCOMPARE(frame.ConnID(), -1);
    QCOMPARE(frame.IntelliSense()->ConnID(), -1);
    QCOMPARE(frame.Styler()->WordStyle(u"AFTER_UNBIND"), int(ossDefault));
    QVERIFY(Proposed(frame, QStringLiteral("t")).isEmpty());
    QVERIFY(frame.CodeEditor()->folding() != QsciScintilla::NoFoldStyle);
}

void tst_ConnectedCodeEditor::confirm_sql_shows_its_statement_styled()
{
    RegisterConnectedCodeFrame();
    TfrmConfirmSQL form(nullptr, QStringLiteral("Drop the table?"), {QStringLiteral("drop table emp")});
    auto *source = form.findChild<QsciScintilla *>(QStringLiteral("ccrSource"));
    QVERIFY(source);
    QCOMPARE(source->text(), QStringLiteral("drop table emp"));
    QVERIFY(source->isReadOnly());
    QVERIFY(qobject_cast<TAdvOracleSQLMemoStyler *>(source->lexer()));
    QVERIFY(qobject_cast<TfreConnectedCodeEditor *>(source->parentWidget()));
    // The keyword "drop" is drawn in the keyword style.
    source->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    QCOMPARE(int(source->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 1L)), int(ossOracleKeywords));
}

BRENVO_TEST(tst_ConnectedCodeEditor)
#include "tst_ConnectedCodeEditor.moc"
