#include "TestRegistry.h"

#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "language/BasicCodeEditor.h"
#include "core/SearchManager.h"
#include "language/TextPositions.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace
{

struct TSearchCase {
    bool CaseSensitive = false;
    bool WholeWords = false;
    bool Regex = false;
    bool Backward = false;
    bool EntireScope = false;
    bool SelectedText = false;
    bool Loop = false;
};

void SearchTestApply(const TSearchCase &c)
{
    TEditorConfig *o = TSearchManager::Options();
    o->SearchOptionsCaseSensitive = c.CaseSensitive;
    o->SearchOptionsWholeWordsOnly = c.WholeWords;
    o->SearchOptionsRegularExpressions = c.Regex;
    o->SearchOptionsDirection = c.Backward ? 1 : 0;
    o->SearchOptionsOrigin = c.EntireScope ? 1 : 0;
    o->SearchOptionsSelectedText = c.SelectedText;
    o->SearchOptionsLoopFile = c.Loop;
    o->SearchOptionsReplaceAll = false;
}

// The selection as UTF-16 indexes of the editor's text.
QPair<int, int> SearchTestSelection(QsciScintilla *editor)
{
    const int start = int(editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
    const int end = int(editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
    return {EditorToTextPos(editor, start), EditorToTextPos(editor, end)};
}

void SearchTestSelect(QsciScintilla *editor, int from, int to)
{
    editor->SendScintilla(QsciScintillaBase::SCI_SETSEL,
                          static_cast<unsigned long>(TextToEditorPos(editor, from)),
                          static_cast<long>(TextToEditorPos(editor, to)));
}

} // namespace

Q_DECLARE_METATYPE(TSearchCase)

class tst_SearchManager : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        SearchTestApply({});
        FMessages.clear();
        TDialogManager::SetModalHook([this](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            if (!box) {
                return;
            }
            FMessages << box->text();
            QTimer::singleShot(0, box, [box, this] {
                QAbstractButton *b = box->button(FAnswer);
                if (b) {
                    b->click();
                } else {
                    box->reject();
                }
            });
        });
        FAnswer = QMessageBox::Ok;
        FFrame = std::make_unique<TfreBasicCodeEditor>();
        FEditor = FFrame->CodeEditor();
        GetSearchManager()->SetFindText(QString());
        GetSearchManager()->SetReplaceText(QString());
    }
    void cleanup()
    {
        TDialogManager::SetModalHook({});
        FFrame.reset();
    }

    void find_next_follows_the_options_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selFrom");
        QTest::addColumn<int>("selTo");
        QTest::addColumn<QString>("find");
        QTest::addColumn<TSearchCase>("options");
        QTest::addColumn<int>("start"); // -1: not found
        QTest::addColumn<int>("end");

        const QString text = QStringLiteral("alpha Beta alphabet\nbeta ALPHA gamma");
        QTest::newRow("plain ignores case") << text << 0 << 0 << "beta" << TSearchCase{} << 6 << 10;
        QTest::newRow("case sensitive")
            << text << 0 << 0 << "beta" << TSearchCase{.CaseSensitive = true} << 20 << 24;
        QTest::newRow("whole words skip alphabet")
            << text << 1 << 1 << "alpha" << TSearchCase{.WholeWords = true} << 25 << 30;
        QTest::newRow("part of a word") << text << 1 << 1 << "alpha" << TSearchCase{} << 11 << 16;
        QTest::newRow("regular expression")
            << text << 0 << 0 << "al[a-z]+bet" << TSearchCase{.Regex = true} << 11 << 19;
        QTest::newRow("backward from the end")
            << text << 36 << 36 << "alpha" << TSearchCase{.Backward = true} << 25 << 30;
        QTest::newRow("entire scope starts at the top")
            << text << 30 << 30 << "alpha" << TSearchCase{.EntireScope = true} << 0 << 5;
        QTest::newRow("loops once to the top")
            << text << 30 << 30 << "alpha" << TSearchCase{.CaseSensitive = true, .Loop = true}
            << 0 << 5;
        QTest::newRow("no loop: not found")
            << text << 30 << 30 << "alpha" << TSearchCase{.CaseSensitive = true} << -1 << -1;
        QTest::newRow("backward loops to the end")
            << text << 2 << 2 << "gamma" << TSearchCase{.Backward = true, .Loop = true} << 31
            << 36;
        QTest::newRow("selected text only")
            << text << 6 << 19 << "alpha" << TSearchCase{.SelectedText = true} << 11 << 16;
        QTest::newRow("selected text only: not outside")
            << text << 6 << 10 << "alpha" << TSearchCase{.SelectedText = true} << -1 << -1;
        QTest::newRow("non-ASCII text")
            << QStringLiteral("caf\u00e9 cr\u00e8me caf\u00e9 \U0001F600 caf\u00e9") << 1 << 1
            << QStringLiteral("caf\u00e9") << TSearchCase{} << 11 << 15;
        QTest::newRow("after a surrogate pair")
            << QStringLiteral("caf\u00e9 cr\u00e8me caf\u00e9 \U0001F600 caf\u00e9") << 12 << 12
            << QStringLiteral("caf\u00e9") << TSearchCase{} << 19 << 23;
    }

    void find_next_follows_the_options()
    {
        QFETCH(QString, text);
        QFETCH(int, selFrom);
        QFETCH(int, selTo);
        QFETCH(QString, find);
        QFETCH(TSearchCase, options);
        QFETCH(int, start);
        QFETCH(int, end);
        FEditor->setText(text);
        SearchTestSelect(FEditor, selFrom, selTo);
        SearchTestApply(options);
        GetSearchManager()->SetFindText(find);
        const bool found = GetSearchManager()->FindNext(FEditor);
        QCOMPARE(found, start >= 0);
        if (found) {
            QCOMPARE(SearchTestSelection(FEditor), qMakePair(start, end));
            QVERIFY(FMessages.isEmpty());
        } else {
            QCOMPARE(FMessages, QStringList({QStringLiteral("Search text \"%1\" was not found.")
                                                 .arg(find)}));
        }
    }

    void find_again_goes_on_after_the_found_occurrence()
    {
        FEditor->setText(QStringLiteral("x a x a x"));
        SearchTestApply({.EntireScope = true});
        GetSearchManager()->SetFindText(QStringLiteral("x"));
        QVERIFY(GetSearchManager()->FindNext(FEditor));
        QCOMPARE(SearchTestSelection(FEditor), qMakePair(0, 1));
        GetSearchManager()->Next(FEditor);
        QCOMPARE(SearchTestSelection(FEditor), qMakePair(4, 5));
        GetSearchManager()->Next(FEditor);
        QCOMPARE(SearchTestSelection(FEditor), qMakePair(8, 9));
    }

    void replace_takes_only_an_exact_selection()
    {
        FEditor->setText(QStringLiteral("Alpha alpha"));
        GetSearchManager()->SetFindText(QStringLiteral("alpha"));
        GetSearchManager()->SetReplaceText(QStringLiteral("omega"));
        SearchTestSelect(FEditor, 0, 5);
        QCOMPARE(GetSearchManager()->Replace(FEditor), 0);
        QCOMPARE(FEditor->text(), QStringLiteral("Alpha alpha"));
        SearchTestSelect(FEditor, 6, 11);
        QCOMPARE(GetSearchManager()->Replace(FEditor), 1);
        QCOMPARE(FEditor->text(), QStringLiteral("Alpha omega"));
        QCOMPARE(SearchTestSelection(FEditor), qMakePair(6, 11));
        QCOMPARE(GetSearchManager()->SearchMode(), smReplace);
    }

    void replace_all_is_one_undo_step_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<TSearchCase>("options");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("result");
        QTest::newRow("plain, grows") << "a b a b a" << "a" << "xyz"
                                      << TSearchCase{.EntireScope = true} << 3
                                      << "xyz b xyz b xyz";
        QTest::newRow("whole words") << "ab a ab a" << "a" << "-"
                                     << TSearchCase{.WholeWords = true, .EntireScope = true} << 2
                                     << "ab - ab -";
        QTest::newRow("case sensitive") << "A a A" << "A" << "b"
                                        << TSearchCase{.CaseSensitive = true, .EntireScope = true}
                                        << 2 << "b a b";
        QTest::newRow("regular expression groups")
            << "scott@tiger hr@hr" << "(\\w+)@(\\w+)" << "\\2/\\1"
            << TSearchCase{.Regex = true, .EntireScope = true} << 2 << "tiger/scott hr/hr";
        QTest::newRow("from the cursor on") << "a b a b a" << "a" << "c" << TSearchCase{} << 3
                                            << "c b c b c";
        QTest::newRow("non-ASCII") << QStringLiteral("\u00e9t\u00e9 \u00e9t\u00e9")
                                   << QStringLiteral("\u00e9") << "e"
                                   << TSearchCase{.EntireScope = true} << 4 << "ete ete";
    }

    void replace_all_is_one_undo_step()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(TSearchCase, options);
        QFETCH(int, count);
        QFETCH(QString, result);
        FEditor->setText(text);
        FEditor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        SearchTestSelect(FEditor, 0, 0);
        SearchTestApply(options);
        TSearchManager::Options()->SearchOptionsReplaceAll = true;
        GetSearchManager()->SetFindText(find);
        GetSearchManager()->SetReplaceText(replacement);
        QCOMPARE(GetSearchManager()->ReplaceNext(FEditor), count);
        QCOMPARE(FEditor->text(), result);
        FEditor->undo();
        QCOMPARE(FEditor->text(), text);
        QVERIFY(!FEditor->isUndoAvailable());
    }

    void replace_next_with_nothing_found_reports_and_loops_to_the_top()
    {
        FEditor->setText(QStringLiteral("abc abc"));
        SearchTestSelect(FEditor, 7, 7);
        SearchTestApply({.Loop = true});
        GetSearchManager()->SetFindText(QStringLiteral("abc"));
        GetSearchManager()->SetReplaceText(QStringLiteral("x"));
        QCOMPARE(GetSearchManager()->ReplaceNext(FEditor), 0);
        QCOMPARE(FMessages.size(), 1);
        QCOMPARE(FEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 0L);
        QCOMPARE(GetSearchManager()->ReplaceNext(FEditor), 1);
        QCOMPARE(FEditor->text(), QStringLiteral("x abc"));
    }

private:
    std::unique_ptr<TfreBasicCodeEditor> FFrame;
    QsciScintilla *FEditor = nullptr;
    QStringList FMessages;
    QMessageBox::StandardButton FAnswer = QMessageBox::Ok;
};

BRENVO_TEST(tst_SearchManager)
#include "tst_SearchManager.moc"
