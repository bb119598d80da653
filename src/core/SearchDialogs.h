#pragma once

#include "core/BasicForms.h"

#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QsciScintilla;

// The search options as the Find and Replace dialogs show them.
class TfreSearchOptions : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreSearchOptions(QWidget *owner = nullptr);

    void LoadSettings();
    void SaveSettings();

    QCheckBox *chkWholeWords = nullptr;
    QCheckBox *chkCaseSensitive = nullptr;
    QCheckBox *chkRegularExpressions = nullptr;
    QCheckBox *chkLoopFile = nullptr;
    QRadioButton *rbnForward = nullptr;
    QRadioButton *rbnBackward = nullptr;
    QRadioButton *rbnFromCursor = nullptr;
    QRadioButton *rbnEntireScope = nullptr;
    QRadioButton *rbnGlobal = nullptr;
    QRadioButton *rbnSelectedText = nullptr;
};

// The "Find" dialog, bound to one editor at a time; it stays open between searches and frees
// itself when closed.
class TfrmSearchDialog : public TfrmBasic
{
    Q_OBJECT
public:
    explicit TfrmSearchDialog(QWidget *owner = nullptr);

    QLabel *lblFind = nullptr;
    QComboBox *cbxFind = nullptr;
    TfreSearchOptions *sosSearch = nullptr;
    QPushButton *btnFind = nullptr;
    QPushButton *btnCancel = nullptr;
    QAction *acFindNext = nullptr;

    QPointer<QsciScintilla> FEditor;

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void acFindNextExecute();
    void UpdateActions();
};

// The "Replace" dialog.
class TfrmReplaceDialog : public TfrmBasic
{
    Q_OBJECT
public:
    explicit TfrmReplaceDialog(QWidget *owner = nullptr);

    QLabel *lblFind = nullptr;
    QLabel *lblReplace = nullptr;
    QComboBox *cbxFind = nullptr;
    QComboBox *cbxReplace = nullptr;
    TfreSearchOptions *sosReplace = nullptr;
    QPushButton *btnFind = nullptr;
    QPushButton *btnReplace = nullptr;
    QPushButton *btnReplaceAll = nullptr;
    QPushButton *btnCancel = nullptr;
    QAction *acFindNext = nullptr;
    QAction *acCancel = nullptr;

    QPointer<QsciScintilla> FEditor;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void acFindNextExecute();
    void ReplaceExecute(bool All);
    void StoreHistories();
};

// The text the dialogs start with: the selection when it has no line break, else (nothing
// selected) the word at the cursor; Unchanged is set when a selection of several lines leaves
// the text as it was.
QString SearchTextAtCursor(QsciScintilla *Editor, bool &Unchanged);
