#include "TestRegistry.h"

#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/SearchDialogs.h"
#include "language/BasicCodeEditor.h"
#include "core/SearchManager.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

class tst_SearchDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TEditorConfig *o = TSearchManager::Options();
        o->SearchOptionsCaseSensitive = false;
        o->SearchOptionsWholeWordsOnly = false;
        o->SearchOptionsRegularExpressions = false;
        o->SearchOptionsDirection = 0;
        o->SearchOptionsOrigin = 0;
        o->SearchOptionsSelectedText = false;
        o->SearchOptionsLoopFile = false;
        o->SearchOptionsReplaceAll = false;
        o->FindTextAtCursor = true;
        o->FindHistory->clear();
        o->SearchHistory->clear();
        o->ReplaceHistory->clear();
        FQuestions.clear();
        FAnswer = QMessageBox::Yes;
        TDialogManager::SetModalHook([this](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            if (!box) {
                return;
            }
            FQuestions << box->text();
            QTimer::singleShot(0, box, [box, this] {
                if (QAbstractButton *b = box->button(FAnswer)) {
                    b->click();
                } else {
                    box->reject();
                }
            });
        });
        FFrame = std::make_unique<TfreBasicCodeEditor>();
        FEditor = FFrame->CodeEditor();
    }
    void cleanup()
    {
        TDialogManager::SetModalHook({});
        GetSearchManager()->FreeSearchDialog();
        FFrame.reset();
    }

    void find_dialog_starts_with_the_word_at_the_cursor_and_keeps_a_history()
    {
        FEditor->setText(QStringLiteral("select ename from emp where ename = 'X'"));
        FEditor->setCursorPosition(0, 9);
        QPointer<TfrmSearchDialog> dialog = GetSearchManager()->GetSearchDialog(FEditor);
        dialog->show();
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("cbxFind"));
        QCOMPARE(combo->currentText(), QStringLiteral("ename"));
        QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("rbnGlobal"))->isChecked());
        dialog->findChild<QCheckBox *>(QStringLiteral("chkWholeWords"))->setChecked(true);
        auto *find = dialog->findChild<QPushButton *>(QStringLiteral("btnFind"));
        find->click();
        QCOMPARE(FEditor->selectedText(), QStringLiteral("ename"));
        int line = 0;
        int index = 0;
        FEditor->getCursorPosition(&line, &index);
        QCOMPARE(index, 33);
        QVERIFY(TSearchManager::Options()->SearchOptionsWholeWordsOnly);
        QCOMPARE(QStringList(*TSearchManager::Options()->FindHistory),
                 QStringList({QStringLiteral("ename")}));
        // An empty text cannot be searched.
        combo->setEditText(QString());
        QVERIFY(!find->isEnabled());
        // Esc closes and frees the dialog.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog.isNull());
    }

    void find_dialog_takes_a_short_selection_and_searches_inside_a_long_one()
    {
        FEditor->setText(QStringLiteral("alpha beta\ngamma beta"));
        FEditor->setSelection(0, 6, 0, 10);
        auto *dialog = GetSearchManager()->GetSearchDialog(FEditor);
        dialog->show();
        QCOMPARE(dialog->cbxFind->currentText(), QStringLiteral("beta"));
        QVERIFY(dialog->sosSearch->rbnGlobal->isChecked());
        dialog->hide();
        // A selection of several lines leaves the text as it was, and a shorter text searches
        // inside it.
        FEditor->setSelection(0, 0, 1, 10);
        dialog->show();
        QCOMPARE(dialog->cbxFind->currentText(), QStringLiteral("beta"));
        QVERIFY(dialog->sosSearch->rbnSelectedText->isChecked());
    }

    void replace_all_asks_once_and_keeps_the_selection_over_the_block()
    {
        FEditor->setText(QStringLiteral("a1 a2 a3 a4"));
        FEditor->setSelection(0, 3, 0, 8); // "a2 a3"
        auto *dialog = new TfrmReplaceDialog();
        dialog->FEditor = FEditor;
        dialog->show();
        dialog->cbxFind->setEditText(QStringLiteral("a"));
        dialog->cbxReplace->setEditText(QStringLiteral("xyz"));
        dialog->sosReplace->rbnSelectedText->setChecked(true);
        FAnswer = QMessageBox::No;
        dialog->btnReplaceAll->click();
        QCOMPARE(FQuestions.size(), 1);
        QCOMPARE(FQuestions.at(0), QStringLiteral("Are you sure you want to replace all occurances "
                                                  "of\r\"a\" by \"xyz\"?"));
        QCOMPARE(FEditor->text(), QStringLiteral("a1 a2 a3 a4"));

        FAnswer = QMessageBox::Yes;
        dialog->btnReplaceAll->click();
        QCOMPARE(FEditor->text(), QStringLiteral("a1 xyz2 xyz3 a4"));
        QCOMPARE(FEditor->selectedText(), QStringLiteral("xyz2 xyz3"));
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(QStringList(*TSearchManager::Options()->SearchHistory),
                 QStringList({QStringLiteral("a")}));
        QCOMPARE(QStringList(*TSearchManager::Options()->ReplaceHistory),
                 QStringList({QStringLiteral("xyz")}));
    }

    void options_saved_are_shown_again()
    {
        auto *dialog = new TfrmReplaceDialog();
        dialog->FEditor = FEditor;
        dialog->show();
        dialog->sosReplace->rbnEntireScope->setChecked(true);
        dialog->sosReplace->rbnBackward->setChecked(true);
        dialog->sosReplace->chkRegularExpressions->setChecked(true);
        dialog->sosReplace->rbnSelectedText->setChecked(true);
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *again = new TfrmReplaceDialog();
        again->FEditor = FEditor;
        again->show();
        QVERIFY(again->sosReplace->rbnEntireScope->isChecked());
        QVERIFY(again->sosReplace->rbnBackward->isChecked());
        QVERIFY(again->sosReplace->chkRegularExpressions->isChecked());
        QVERIFY(again->sosReplace->rbnSelectedText->isChecked());
        QCOMPARE(again->sosReplace->chkRegularExpressions->text(),
                 QStringLiteral("Regular e&xpressions"));
        again->close();
        // The Find dialog works its scope out from the selection again.
        auto *find = GetSearchManager()->GetSearchDialog(FEditor);
        find->show();
        QVERIFY(find->sosSearch->rbnEntireScope->isChecked());
        QVERIFY(find->sosSearch->rbnGlobal->isChecked());
        QCOMPARE(find->sosSearch->rbnFromCursor->text(), QStringLiteral("Fr&om cursor"));
    }

private:
    std::unique_ptr<TfreBasicCodeEditor> FFrame;
    QsciScintilla *FEditor = nullptr;
    QStringList FQuestions;
    QMessageBox::StandardButton FAnswer = QMessageBox::Yes;
};

BRENVO_TEST(tst_SearchDialogs)
#include "tst_SearchDialogs.moc"
