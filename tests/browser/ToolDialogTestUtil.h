#pragma once

// Helpers of the administration dialog tests: a fresh embedded database logged in as DEMO, the
// keyword letter case of generated SQL, and answers to the message boxes a run shows.

#include "../results/ResultsTestUtil.h"

#include "browser/BasicOracleDialog.h"
#include "core/CharCase.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Any message box that a test does not answer itself is recorded here and closed, so a dialog's
// unexpected error fails the test instead of waiting for a click.
inline QStringList &UnansweredMessages()
{
    static QStringList texts;
    return texts;
}

inline void CloseUnansweredMessages()
{
    TResultsFixture::OnModal([](QDialog *Dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
            UnansweredMessages() << box->text();
        }
    });
}

// The database of the dialog tests, logged in as DEMO; message boxes never wait.
class TToolFixture : public TResultsFixture
{
public:
    TToolFixture()
    {
        UnansweredMessages().clear();
        CloseUnansweredMessages();
    }
};

// Keyword (and type) letter case for the life of the object.
class TKeywordCase
{
public:
    explicit TKeywordCase(TCharCase Case)
    {
        SetCharCaseSettingReader([Case](TCharCaseSetting Setting) {
            return Setting == ccsOther ? ccLower : Case;
        });
    }
    ~TKeywordCase() { SetCharCaseSettingReader({}); }
};

// Every message box shown is recorded and answered by the button of the given name (btnYes,
// btnNo, btnYesToAll, btnOk); other modal dialogs are rejected.
class TMessageAnswers
{
public:
    explicit TMessageAnswers(const QString &Button = QStringLiteral("btnOk"))
    {
        Answer = Button;
        Texts.clear();
        TResultsFixture::OnModal([this](QDialog *Dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
                Texts << box->text();
                if (OnBox) {
                    OnBox(box);
                }
                if (auto *button = box->findChild<QAbstractButton *>(Answer)) {
                    button->click();
                }
            }
        });
    }
    ~TMessageAnswers() { CloseUnansweredMessages(); }

    QString Answer;
    QStringList Texts;
    std::function<void(QMessageBox *)> OnBox;
};

// The script a dialog's options make, as one text; a refused choice gives its message in angle
// brackets, so a comparison shows it.
inline QString ScriptText(TfrmBasicOracleDialog &Dialog)
{
    try {
        return Dialog.BuildScript().join(QLatin1Char('\n'));
    } catch (const EToolDialogError &e) {
        return QStringLiteral("<") + e.Message() + QLatin1Char('>');
    } catch (const std::exception &e) {
        return QStringLiteral("<") + QString::fromUtf8(e.what()) + QLatin1Char('>');
    }
}

// Presses OK and tells whether the dialog closed with OK.
inline bool RunOk(TfrmBasicOracleDialog &Dialog)
{
    Dialog.btnOk->click();
    return Dialog.result() == QDialog::Accepted;
}
