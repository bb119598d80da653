#include "TestRegistry.h"

#include "CompletionTestUtil.h"

#include "language/AdvOracleSQLMemoStyler.h"
#include "language/CodeCompletionMgr.h"
#include "language/CompletionProposal.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

class tst_CompletionProposal : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void markup_runs_data();
    void markup_runs();
    void opens_at_the_caret_after_non_ascii_text();
    void narrows_as_the_user_types();
    void tab_and_enter_insert_the_insert_text_data();
    void tab_and_enter_insert_the_insert_text();
    void escape_and_leaving_the_word_close();
    void parameter_hint_follows_the_comma_count();
    void busy_session_gives_busy_title_and_no_cached_list();
    void column_list_from_the_builder();
    void a_name_no_sql_can_carry_is_shown_and_refused();

private:
    // An editor with Text, the caret at its end, and a proposal on it holding Items.
    void Open(const QString &Text, const QStringList &Items, const QStringList &Inserts);
    QString Typed(const QString &Text) const;

    std::unique_ptr<QsciScintilla> FEditor;
    TCompletionProposal *FProposal = nullptr;
    std::unique_ptr<QAbstractItemModelTester> FTester;
};

void tst_CompletionProposal::init()
{
    FEditor = std::make_unique<QsciScintilla>();
    FEditor->setUtf8(true);
    FEditor->resize(600, 300);
    FEditor->show();
    FProposal = new TCompletionProposal(FEditor.get());
    FTester = std::make_unique<QAbstractItemModelTester>(
        FProposal->Model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_CompletionProposal::cleanup()
{
    FTester.reset();
    FEditor.reset();
    FProposal = nullptr;
}

void tst_CompletionProposal::Open(const QString &Text, const QStringList &Items, const QStringList &Inserts)
{
    FEditor->setText(Text);
    FEditor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    FProposal->Layout().Title = QStringLiteral("COLUMNS of EMP");
    FProposal->SetItems(Items, Inserts);
    int start = int(Text.size());
    while (start > 0 && (Text.at(start - 1).isLetterOrNumber() || Text.at(start - 1) == QLatin1Char('_'))) {
        --start;
    }
    FProposal->Execute(start);
}

void tst_CompletionProposal::markup_runs_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("runs"); // text|color|bold|underline|column

    QTest::newRow("plain") << "EMP" << QStringList{"EMP||0|0|0"};
    QTest::newRow("primary key column")
        << "\\color{clBlack}\\style{+U}empno\\style{-U}\\color{clBlack} \\column{}\\style{+B}\\color{clGreen}NUMBER(4)"
           "\\color{clBlack} (\\color{clOlive}EMP\\color{clBlack}) \\style{-B} \\column{}NOT NULL"
        << QStringList{"empno|#000000|0|1|0", "NUMBER(4)|#008000|1|0|1", " (|#000000|1|0|1",
                       "EMP|#808000|1|0|1", ") |#000000|1|0|1", "NOT NULL|#000000|0|0|2"};
    QTest::newRow("hexadecimal in blue-green-red order")
        << "\\color{$000080FF}PAY_PKG\\color{clHotLight} \\column{}x"
        << QStringList{"PAY_PKG|#ff8000|0|0|0", "x|#0066cc|0|0|1"};
}

void tst_CompletionProposal::markup_runs()
{
    QFETCH(QString, line);
    QFETCH(QStringList, runs);
    QStringList got;
    for (const TProposalRun &r : ParseProposalMarkup(line)) {
        got << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(r.Text, r.Color.isValid() ? r.Color.name() : QString())
                   .arg(int(r.Bold))
                   .arg(int(r.Underline))
                   .arg(r.Column);
    }
    QCOMPARE(got, runs);
}

void tst_CompletionProposal::opens_at_the_caret_after_non_ascii_text()
{
    const QString line = QStringLiteral("select 'Größe €' , e");
    Open(line, {QStringLiteral("EMPNO"), QStringLiteral("ENAME")}, {});
    QVERIFY(FProposal->isVisible());
    QCOMPARE(FProposal->findChild<QLabel *>(QStringLiteral("lblTitle"))->text(),
             QStringLiteral("COLUMNS of EMP"));
    // The word starts after the UTF-8 bytes of everything before it.
    const long byte = long(line.left(line.size() - 1).toUtf8().size());
    const int x = int(FEditor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, byte));
    const int y = int(FEditor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, byte));
    const int h = int(FEditor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0L));
    QCOMPARE(FProposal->pos(), FEditor->viewport()->mapToGlobal(QPoint(x, y + h)));
    QCOMPARE(FProposal->Model()->rowCount(), 2); // "e" matches both
}

void tst_CompletionProposal::narrows_as_the_user_types()
{
    Open(QStringLiteral("select "), {QStringLiteral("EMPNO"), QStringLiteral("ENAME"), QStringLiteral("JOB"),
                                     QStringLiteral("\\color{clBlack}\"my col\"")},
         {QStringLiteral("EMPNO"), QStringLiteral("ENAME"), QStringLiteral("JOB"), QStringLiteral("\"My Col\"")});
    auto *view = FProposal->findChild<QListView *>(QStringLiteral("lvItems"));
    QVERIFY(view);
    QCOMPARE(view->model()->rowCount(), 4);
    QTest::keyClicks(FEditor.get(), QStringLiteral("e"));
    QCOMPARE(view->model()->rowCount(), 2);
    QTest::keyClicks(FEditor.get(), QStringLiteral("N"));
    QCOMPARE(view->model()->rowCount(), 1);
    QCOMPARE(view->currentIndex().data(TProposalModel::InsertTextRole).toString(), QStringLiteral("ENAME"));
    QTest::keyClick(FEditor.get(), Qt::Key_Backspace);
    QTest::keyClick(FEditor.get(), Qt::Key_Backspace);
    QCOMPARE(view->model()->rowCount(), 4);
    QTest::keyClicks(FEditor.get(), QStringLiteral("my"));
    QCOMPARE(view->model()->rowCount(), 1);
    QCOMPARE(FEditor->text(), QStringLiteral("select my"));
}

void tst_CompletionProposal::tab_and_enter_insert_the_insert_text_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("down");
    QTest::addColumn<QString>("result");
    QTest::newRow("tab") << int(Qt::Key_Tab) << "e" << 1 << "select ENAME";
    QTest::newRow("enter, quoted name") << int(Qt::Key_Return) << "m" << 0 << "select \"My Col\"";
    QTest::newRow("enter, mixed-case table") << int(Qt::Key_Enter) << "" << 3 << "select \"Emp$Hist\"";
    QTest::newRow("display text without insert text") << int(Qt::Key_Tab) << "" << 4 << "select rowid";
}

void tst_CompletionProposal::tab_and_enter_insert_the_insert_text()
{
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(int, down);
    QFETCH(QString, result);
    Open(QStringLiteral("select "),
         {QStringLiteral("EMPNO"), QStringLiteral("ENAME"), QStringLiteral("\"my col\""),
          QStringLiteral("\\color{clOlive}Emp$Hist"), QStringLiteral("\\color{clGreen}rowid")},
         {QStringLiteral("EMPNO"), QStringLiteral("ENAME"), QStringLiteral("\"My Col\""), QStringLiteral("\"Emp$Hist\"")});
    QSignalSpy completed(FProposal, &TCompletionProposal::Completed);
    QTest::keyClicks(FEditor.get(), typed);
    for (int i = 0; i < down; ++i) {
        QTest::keyClick(FEditor.get(), Qt::Key_Down);
    }
    QTest::keyClick(FEditor.get(), Qt::Key(key));
    QCOMPARE(FEditor->text(), result);
    QVERIFY(!FProposal->isVisible());
    QCOMPARE(completed.size(), 1);
    // The caret stands after the inserted text, and keys reach the editor again.
    QTest::keyClicks(FEditor.get(), QStringLiteral(" x"));
    QCOMPARE(FEditor->text(), result + QStringLiteral(" x"));
}

void tst_CompletionProposal::escape_and_leaving_the_word_close()
{
    Open(QStringLiteral("select e"), {QStringLiteral("EMPNO")}, {});
    QTest::keyClick(FEditor.get(), Qt::Key_Escape);
    QVERIFY(!FProposal->isVisible());
    QCOMPARE(FEditor->text(), QStringLiteral("select e"));
    Open(QStringLiteral("select e"), {QStringLiteral("EMPNO")}, {});
    QTest::keyClicks(FEditor.get(), QStringLiteral(","));
    QVERIFY(!FProposal->isVisible());
    QCOMPARE(FEditor->text(), QStringLiteral("select e,"));
    Open(QStringLiteral("select e"), {QStringLiteral("EMPNO")}, {});
    QTest::keyClick(FEditor.get(), Qt::Key_Backspace);
    QTest::keyClick(FEditor.get(), Qt::Key_Backspace);
    QVERIFY(!FProposal->isVisible());
    // Leaving the editor closes the list.
    Open(QStringLiteral("select e"), {QStringLiteral("EMPNO")}, {});
    QVERIFY(FProposal->isVisible());
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(FEditor.get(), &leave);
    QVERIFY(!FProposal->isVisible());
}

void tst_CompletionProposal::parameter_hint_follows_the_comma_count()
{
    FEditor->setText(QStringLiteral("x := pay_pkg.calc("));
    FEditor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    const int start = int(FEditor->text().size());
    FProposal->Layout().Title.clear();
    FProposal->ExecuteParameterHint(
        {QStringLiteral("\"P_A \\color{clGreen}number\""),
         QStringLiteral("\"P_A \\color{clGreen}number\", \"P_B \\color{clGreen}number\"")},
        start);
    QVERIFY(FProposal->isVisible());
    QVERIFY(FProposal->IsParameterHint());
    QCOMPARE(FProposal->Model()->rowCount(), 2);
    QVERIFY(!FProposal->TitleLabel()->isVisible());
    QCOMPARE(FProposal->CurrentArgument(), 0);
    QTest::keyClicks(FEditor.get(), QStringLiteral("f(1, 2), 'a,b'"));
    QCOMPARE(FProposal->CurrentArgument(), 1);
    // The second argument is drawn highlighted: only in the overload that has one.
    QListView *view = FProposal->ListView();
    const QImage image = view->viewport()->grab().toImage();
    const QRect first = view->visualRect(FProposal->Model()->index(0));
    const QRect second = view->visualRect(FProposal->Model()->index(1));
    auto highlighted = [&image](const QRect &row) {
        int count = 0;
        for (int y = row.top(); y <= row.bottom() && y < image.height(); ++y) {
            for (int x = row.left(); x <= row.right() && x < image.width(); ++x) {
                count += image.pixelColor(x, y) == QColor(0xFF, 0xFF, 0xC0) ? 1 : 0;
            }
        }
        return count;
    };
    QCOMPARE(highlighted(first), 0);
    QVERIFY(highlighted(second) > 0);
    // Not the first argument: the highlight starts after its text.
    const int firstArgument = QFontMetrics(FProposal->Layout().Font).horizontalAdvance(QStringLiteral("P_A number"));
    QCOMPARE(highlighted(QRect(second.left(), second.top(), firstArgument, second.height())), 0);
    QTest::keyClicks(FEditor.get(), QStringLiteral(", "));
    QCOMPARE(FProposal->CurrentArgument(), 2);
    QVERIFY(FProposal->isVisible());
    QTest::keyClicks(FEditor.get(), QStringLiteral("3)"));
    QVERIFY(!FProposal->isVisible());
    QCOMPARE(FEditor->text(), QStringLiteral("x := pay_pkg.calc(f(1, 2), 'a,b', 3)"));
}

void tst_CompletionProposal::busy_session_gives_busy_title_and_no_cached_list()
{
    RegisterCodeCompletionManager();
    FreeCompletionCache();
    {
        TCompletionFixture fixture;
        const TConnID demo = fixture.Demo();
        TAdvOracleSQLMemoStyler styler;
        TBrenvoSession *session = fixture.Manager().FindSession(demo);
        session->StartQueryRunning();
        QStringList items;
        QStringList inserts;
        const TProposalBuildResult result =
            LoadCachedProposalList(FProposal->Layout(), &styler, demo, ptTable, QString(), QString(),
                                   QString(), items, inserts, nullptr);
        session->EndQueryRunning();
        QCOMPARE(result, pbrBusy);
        FEditor->setText(QStringLiteral("select * from "));
        FEditor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        FProposal->SetItems(items, inserts);
        FProposal->Execute(int(FEditor->text().size()));
        QCOMPARE(FProposal->TitleLabel()->text(), ProposalBusyTitle());
        QCOMPARE(FProposal->Model()->rowCount(), 0);
        QCOMPARE(GetCodeCompletionManager()->SlotCount(), 0);
        // Idle again, the list is built and kept.
        bool fromCache = true;
        LoadCachedProposalList(FProposal->Layout(), &styler, demo, ptTable, QString(), QString(),
                               QString(), items, inserts, nullptr, &fromCache);
        QVERIFY(!fromCache);
        QVERIFY(items.size() >= 3);
        QVERIFY(GetCodeCompletionManager()->HasSlot(demo));
    }
    TSeam<TCompletionCacheSeam>::SetFactory({});
    FreeCompletionCache();
}

void tst_CompletionProposal::column_list_from_the_builder()
{
    TCompletionFixture fixture;
    const TConnID demo = fixture.Demo();
    TAdvOracleSQLMemoStyler styler;
    QStringList items;
    QStringList inserts;
    FProposal->Layout().Font = FEditor->font();
    QCOMPARE(BuildProposalList(FProposal->Layout(), &styler, demo, ptColumn, QStringLiteral("EMP"),
                               QString(), QString(), QString(), items, inserts, nullptr),
             pbrBuilt);
    FEditor->setText(QStringLiteral("select e.s"));
    FEditor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    FProposal->SetItems(items, inserts);
    FProposal->Execute(int(FEditor->text().size()) - 1);
    QCOMPARE(FProposal->TitleLabel()->text(), QStringLiteral("COLUMNS of EMP"));
    QCOMPARE(FProposal->width(), 500);
    QCOMPARE(FProposal->Model()->rowCount(), 1);
    QTest::keyClick(FEditor.get(), Qt::Key_Tab);
    QCOMPARE(FEditor->text(), QStringLiteral("select e.SAL"));
}

BRENVO_TEST(tst_CompletionProposal)
#include "tst_CompletionProposal.moc"

namespace
{

// The error boxes shown, kept instead of shown.
class TRecordedErrors : public TTestDialogs
{
public:
    void ShowError(QWidget *, const QString &text) override { Last = text; }
    static inline QString Last;
};

} // namespace

// A table whose name holds a line break (Oracle allows it in quotes) would carry the rest of its
// name into the editor as statements of their own: the list shows it written visibly, and
// choosing it inserts nothing and says why.
void tst_CompletionProposal::a_name_no_sql_can_carry_is_shown_and_refused()
{
    TCompletionFixture fixture;
    TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TRecordedErrors>(); });
    FreeDialogManager();
    const TConnID demo = fixture.Demo();
    fixture.Exec(demo, QStringLiteral("create table \"BAD\r\nDROP USER VICTIM\" (a number)"));
    TAdvOracleSQLMemoStyler styler;
    QStringList items;
    QStringList inserts;
    FProposal->Layout().Font = FEditor->font();
    QCOMPARE(BuildProposalList(FProposal->Layout(), &styler, demo, ptTable, QString(), QString(),
                               QString(), QString(), items, inserts, nullptr),
             pbrBuilt);
    FEditor->setText(QStringLiteral("select * from BA"));
    FEditor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    FProposal->SetItems(items, inserts);
    FProposal->Execute(int(FEditor->text().size()) - 2);
    QCOMPARE(FProposal->Model()->rowCount(), 1);
    const QString shown = FProposal->Model()->index(0, 0).data().toString();
    QVERIFY2(shown.contains(QStringLiteral("BAD<CR><LF>DROP USER VICTIM")) &&
                 !shown.contains(u'\n') && !shown.contains(u'\r'),
             qPrintable(shown));
    TRecordedErrors::Last.clear();
    QTest::keyClick(FEditor.get(), Qt::Key_Tab);
    QCOMPARE(FEditor->text(), QStringLiteral("select * from BA"));
    QVERIFY(!FProposal->isVisible());
    QVERIFY2(TRecordedErrors::Last.contains(QStringLiteral("\"BAD<CR><LF>DROP USER VICTIM\"")),
             qPrintable(TRecordedErrors::Last));
    // An ordinary table of the same list still goes in.
    FEditor->setText(QStringLiteral("select * from DE"));
    FEditor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    FProposal->SetItems(items, inserts);
    FProposal->Execute(int(FEditor->text().size()) - 2);
    QTest::keyClick(FEditor.get(), Qt::Key_Tab);
    QCOMPARE(FEditor->text(), QStringLiteral("select * from DEPT"));
}
