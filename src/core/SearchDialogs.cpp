/*
 * Builds the Find and Replace dialogs and carries their input to the search manager. Showing a
 * dialog fills its combos from the configured histories, picks a starting text from the editor or
 * the history, and loads the shared option panel. A find or replace first writes the panel back to
 * the options, because the manager reads its flags, direction and scope from there and not from
 * the widgets; then it sets the texts on the manager and runs it on FEditor. Closing a dialog
 * saves the panel again, and the Replace dialog also merges its combos into the histories.
 */
#include "core/SearchDialogs.h"

#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/SearchManager.h"
#include "core/SystemUtils.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

template <class T> T *SearchDlgNamed(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Copies the list entries only; text typed into the edit field is not among them until
// SearchDlgMoveToTop inserts it.
QStringList SearchDlgComboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items.append(combo->itemText(i));
    }
    return items;
}

// Puts Text at the top of the combo's list, dropping an earlier equal entry.
void SearchDlgMoveToTop(QComboBox *combo, const QString &text)
{
    if (text.trimmed().isEmpty()) {
        return;
    }
    // The comparison is case-sensitive, so Foo and foo stay two entries.
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        combo->removeItem(index);
    }
    // Removing and inserting entries shifts the current index, so entry 0 is selected last and the
    // edit field shows the text again.
    combo->insertItem(0, text);
    combo->setCurrentIndex(0);
}

// The non-blank entries of the combo that Target lacks go to its top, the combo's last first;
// Target is then cut to MaxCount.
void SearchDlgMergeHistory(const QComboBox *combo, TConfigStringList &target, int maxCount)
{
    const QStringList items = SearchDlgComboItems(combo);
    // Walking backwards while inserting at the front keeps the combo's own order. With a target of
    // a, b and a combo of c, a, d, first d and then c go in, giving c, d, a, b; a maxCount of 3
    // then drops b.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const QString &item = items.at(i);
        if (!item.trimmed().isEmpty() && !target.contains(item)) {
            target.insert(0, item);
        }
    }
    // A maxCount of zero or less means no limit.
    while (maxCount > 0 && target.size() > maxCount) {
        target.removeLast();
    }
}

// Counts bytes, since Scintilla positions are byte offsets; callers therefore compare it with the
// UTF-8 size of a text and not with its number of characters. Gives 0 when nothing is selected.
int SearchDlgSelectionLength(QsciScintilla *editor)
{
    return int(editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND) -
               editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
}

} // namespace

// An empty result has two meanings, told apart by Unchanged. With true there is no usable text (no
// editor, or a selection over several lines) and the caller decides what to use instead; with
// false there was simply no word at the cursor, and the dialogs start with an empty field.
QString SearchTextAtCursor(QsciScintilla *Editor, bool &Unchanged)
{
    Unchanged = false;
    if (!Editor) {
        Unchanged = true;
        return {};
    }
    if (Editor->hasSelectedText()) {
        const QString selected = EditorSelectedText(Editor);
        if (selected.contains(u'\n') || selected.contains(u'\r')) {
            Unchanged = true;
            return {};
        }
        return selected;
    }
    int line = 0;
    int index = 0;
    Editor->getCursorPosition(&line, &index);
    return Editor->wordAtLineIndex(line, index);
}

// ---------------------------------------------------------------------------------------------

TfreSearchOptions::TfreSearchOptions(QWidget *owner) : TfreBasic(owner)
{
    setObjectName(QStringLiteral("freSearchOptions"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *options = new QGroupBox(tr(" Options "), this);
    auto *optionsLayout = new QVBoxLayout(options);
    chkWholeWords = SearchDlgNamed(new QCheckBox(tr("&Whole words only"), options), "chkWholeWords");
    chkCaseSensitive =
        SearchDlgNamed(new QCheckBox(tr("&Case sensitive"), options), "chkCaseSensitive");
    chkRegularExpressions = SearchDlgNamed(new QCheckBox(tr("&Regular expressions"), options),
                                           "chkRegularExpressions");
    chkLoopFile =
        SearchDlgNamed(new QCheckBox(tr("&Loop round if at end of file"), options), "chkLoopFile");
    for (QCheckBox *box : {chkWholeWords, chkCaseSensitive, chkRegularExpressions, chkLoopFile}) {
        optionsLayout->addWidget(box);
    }
    // Builds a titled box with two radio buttons and stores them in the members passed by
    // reference. Radio buttons exclude each other within one parent, so a separate box per pair
    // lets direction, origin and scope be chosen independently.
    const auto pair = [this](const QString &title, QRadioButton *&first, const char *firstName,
                             const QString &firstCaption, QRadioButton *&second,
                             const char *secondName, const QString &secondCaption) {
        auto *group = new QGroupBox(title, this);
        auto *layout = new QVBoxLayout(group);
        first = SearchDlgNamed(new QRadioButton(firstCaption, group), firstName);
        second = SearchDlgNamed(new QRadioButton(secondCaption, group), secondName);
        layout->addWidget(first);
        layout->addWidget(second);
        return group;
    };
    QGroupBox *direction = pair(tr(" Direction "), rbnForward, "rbnForward", tr("Forwar&d"),
                                rbnBackward, "rbnBackward", tr("&Backward"));
    QGroupBox *origin = pair(tr(" Origin "), rbnFromCursor, "rbnFromCursor", tr("&From cursor"),
                             rbnEntireScope, "rbnEntireScope", tr("&Entire scope"));
    QGroupBox *scope = pair(tr(" Scope "), rbnGlobal, "rbnGlobal", tr("&Global"), rbnSelectedText,
                            "rbnSelectedText", tr("&Selected text"));
    grid->addWidget(options, 0, 0);
    grid->addWidget(direction, 0, 1);
    grid->addWidget(origin, 1, 0);
    grid->addWidget(scope, 1, 1);
    // Each pair needs a checked button from the start: with none checked, SaveSettings would store
    // backward and entire scope.
    rbnForward->setChecked(true);
    rbnFromCursor->setChecked(true);
    rbnGlobal->setChecked(true);
}

// Only the chosen button of each pair is set; checking it unchecks its partner. For direction and
// origin the value 1 picks the second button, and any other number falls back to forward and to
// the cursor.
void TfreSearchOptions::LoadSettings()
{
    const TEditorConfig *o = TSearchManager::Options();
    chkWholeWords->setChecked(o->SearchOptionsWholeWordsOnly);
    chkCaseSensitive->setChecked(o->SearchOptionsCaseSensitive);
    chkRegularExpressions->setChecked(o->SearchOptionsRegularExpressions);
    chkLoopFile->setChecked(o->SearchOptionsLoopFile);
    (o->SearchOptionsDirection == 1 ? rbnBackward : rbnForward)->setChecked(true);
    (o->SearchOptionsOrigin == 1 ? rbnEntireScope : rbnFromCursor)->setChecked(true);
    (o->SearchOptionsSelectedText ? rbnSelectedText : rbnGlobal)->setChecked(true);
}

// Writes straight into the options object that the search manager reads, so a search started
// afterwards uses the new values. Direction and origin are stored as 0 for the first button and 1
// for the second, the coding that LoadSettings and FindFromCursor test.
void TfreSearchOptions::SaveSettings()
{
    TEditorConfig *o = TSearchManager::Options();
    o->SearchOptionsWholeWordsOnly = chkWholeWords->isChecked();
    o->SearchOptionsCaseSensitive = chkCaseSensitive->isChecked();
    o->SearchOptionsRegularExpressions = chkRegularExpressions->isChecked();
    o->SearchOptionsLoopFile = chkLoopFile->isChecked();
    o->SearchOptionsDirection = rbnForward->isChecked() ? 0 : 1;
    o->SearchOptionsOrigin = rbnFromCursor->isChecked() ? 0 : 1;
    o->SearchOptionsSelectedText = rbnSelectedText->isChecked();
}

// ---------------------------------------------------------------------------------------------

TfrmSearchDialog::TfrmSearchDialog(QWidget *owner) : TfrmBasic(owner)
{
    setObjectName(QStringLiteral("frmSearchDialog"));
    setWindowTitle(tr("Find"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout();
    lblFind = SearchDlgNamed(new QLabel(tr("&Text to find:"), this), "lblFind");
    cbxFind = SearchDlgNamed(new QComboBox(this), "cbxFind");
    cbxFind->setEditable(true);
    // Pressing Enter must not add the typed text to the list; acFindNextExecute inserts it itself,
    // at the top and without duplicates.
    cbxFind->setInsertPolicy(QComboBox::NoInsert);
    cbxFind->setMinimumWidth(260);
    lblFind->setBuddy(cbxFind);
    row->addWidget(lblFind);
    row->addWidget(cbxFind, 1);
    layout->addLayout(row);
    sosSearch = SearchDlgNamed(new TfreSearchOptions(this), "sosSearch");
    // The panel's own caption uses Alt+F, which this dialog needs for the Find button, so the
    // letter moves to o.
    sosSearch->rbnFromCursor->setText(tr("Fr&om cursor"));
    layout->addWidget(sosSearch);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    acFindNext = SearchDlgNamed(new QAction(tr("&Find (next)"), this), "acFindNext");
    // A shortcut only fires for an action attached to a widget, hence the addAction call that
    // follows.
    acFindNext->setShortcut(QKeySequence(Qt::Key_F3));
    addAction(acFindNext);
    btnFind = SearchDlgNamed(new QPushButton(acFindNext->text(), this), "btnFind");
    btnFind->setDefault(true);
    btnCancel = SearchDlgNamed(new QPushButton(tr("Cancel"), this), "btnCancel");
    buttons->addWidget(btnFind);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(acFindNext, &QAction::triggered, this, [this] { acFindNextExecute(); });
    // The button goes through the action, so a click and F3 share one path.
    connect(btnFind, &QPushButton::clicked, acFindNext, &QAction::trigger);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbxFind, &QComboBox::editTextChanged, this, [this] { UpdateActions(); });
    FormCreate();
    UpdateActions();
}

// Runs at construction, on show and on each edit of the text. Disabling the action along with the
// button also stops F3 while the field is empty.
void TfrmSearchDialog::UpdateActions()
{
    acFindNext->setEnabled(!cbxFind->currentText().isEmpty());
    btnFind->setEnabled(acFindNext->isEnabled());
}

// Chooses the starting text in this order: the text at the cursor if that option is on, else the
// first history entry if that option is on, else nothing. The previous text survives only when
// SearchTextAtCursor reports Unchanged.
void TfrmSearchDialog::FormShow()
{
    TfrmBasic::FormShow();
    TEditorConfig *o = TSearchManager::Options();
    // Read before clear, which would also empty the edit field.
    const QString current = cbxFind->currentText();
    cbxFind->clear();
    cbxFind->addItems(*o->FindHistory);
    QString text = current;
    if (o->FindTextAtCursor) {
        bool unchanged = false;
        const QString atCursor = SearchTextAtCursor(FEditor, unchanged);
        if (!unchanged) {
            text = atCursor;
        }
    } else if (o->FindFromHistory) {
        text = o->FindHistory->value(0);
    } else {
        text.clear();
    }
    cbxFind->setEditText(text);
    sosSearch->LoadSettings();
    // A selection longer than the search text is taken as the range to search, one of equal length
    // as the text itself. With foo selected and searched, 3 < 3 fails and the scope is global;
    // with 200 bytes selected, 3 < 200 picks the selection. This runs after LoadSettings because
    // it overrides the stored scope.
    const bool inSelection = FEditor && !text.trimmed().isEmpty() &&
                             text.toUtf8().size() < SearchDlgSelectionLength(FEditor);
    (inSelection ? sosSearch->rbnSelectedText : sosSearch->rbnGlobal)->setChecked(true);
    cbxFind->setFocus();
    UpdateActions();
}

// Saves first and searches last, since FindNext reads the options. Blank text or a missing editor
// ends it before anything is stored.
void TfrmSearchDialog::acFindNextExecute()
{
    const QString text = cbxFind->currentText();
    if (!FEditor || text.trimmed().isEmpty()) {
        return;
    }
    sosSearch->SaveSettings();
    // The history is replaced by the whole combo list, so the text has to be moved into the list
    // before the copy is made.
    SearchDlgMoveToTop(cbxFind, text);
    *TSearchManager::Options()->FindHistory = SearchDlgComboItems(cbxFind);
    GetSearchManager()->SetFindText(text);
    GetSearchManager()->FindNext(FEditor);
}

// Keeps option changes even if no search was run.
void TfrmSearchDialog::FormClose()
{
    sosSearch->SaveSettings();
    TfrmBasic::FormClose();
}

// Escape is consumed here and rejects the dialog; other keys go to the base class.
void TfrmSearchDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    TfrmBasic::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

TfrmReplaceDialog::TfrmReplaceDialog(QWidget *owner) : TfrmBasic(owner)
{
    setObjectName(QStringLiteral("frmReplaceDialog"));
    setWindowTitle(tr("Replace"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *texts = new QGridLayout();
    lblFind = SearchDlgNamed(new QLabel(tr("&Text to find:"), this), "lblFind");
    lblReplace = SearchDlgNamed(new QLabel(tr("Re&place with:"), this), "lblReplace");
    cbxFind = SearchDlgNamed(new QComboBox(this), "cbxFind");
    cbxReplace = SearchDlgNamed(new QComboBox(this), "cbxReplace");
    for (QComboBox *combo : {cbxFind, cbxReplace}) {
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMinimumWidth(260);
    }
    lblFind->setBuddy(cbxFind);
    lblReplace->setBuddy(cbxReplace);
    texts->addWidget(lblFind, 0, 0);
    texts->addWidget(cbxFind, 0, 1);
    texts->addWidget(lblReplace, 1, 0);
    texts->addWidget(cbxReplace, 1, 1);
    layout->addLayout(texts);
    sosReplace = SearchDlgNamed(new TfreSearchOptions(this), "sosReplace");
    // The panel's Alt+R would clash with the Replace button, so the letter x is used here.
    sosReplace->chkRegularExpressions->setText(tr("Regular e&xpressions"));
    layout->addWidget(sosReplace);
    acFindNext = SearchDlgNamed(new QAction(tr("&Find (next)"), this), "acFindNext");
    acCancel = SearchDlgNamed(new QAction(tr("Cancel"), this), "acCancel");
    btnFind = SearchDlgNamed(new QPushButton(acFindNext->text(), this), "btnFind");
    btnReplace = SearchDlgNamed(new QPushButton(tr("&Replace"), this), "btnReplace");
    btnReplaceAll = SearchDlgNamed(new QPushButton(tr("Replace &all"), this), "btnReplaceAll");
    btnCancel = SearchDlgNamed(new QPushButton(acCancel->text(), this), "btnCancel");
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    for (QPushButton *b : {btnFind, btnReplace, btnReplaceAll, btnCancel}) {
        // Push buttons in a Qt dialog are auto-default, so Enter in a field could press one;
        // turning that off keeps Enter from starting a find or a replace.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(acFindNext, &QAction::triggered, this, [this] { acFindNextExecute(); });
    connect(acCancel, &QAction::triggered, this, &QDialog::reject);
    connect(btnFind, &QPushButton::clicked, acFindNext, &QAction::trigger);
    connect(btnCancel, &QPushButton::clicked, acCancel, &QAction::trigger);
    connect(btnReplace, &QPushButton::clicked, this, [this] { ReplaceExecute(false); });
    connect(btnReplaceAll, &QPushButton::clicked, this, [this] { ReplaceExecute(true); });
    FormCreate();
}

// The find combo is filled first because the replace combo may copy its entries.
// HistorySearchIsFind makes this dialog use FindHistory, the list of the Find dialog, and
// HistoryReplaceIsSearch makes the replace list equal to the find list.
void TfrmReplaceDialog::FormShow()
{
    TfrmBasic::FormShow();
    TEditorConfig *o = TSearchManager::Options();
    cbxFind->clear();
    cbxFind->addItems(o->HistorySearchIsFind ? *o->FindHistory : *o->SearchHistory);
    cbxReplace->clear();
    cbxReplace->addItems(o->HistoryReplaceIsSearch ? SearchDlgComboItems(cbxFind)
                                                   : QStringList(*o->ReplaceHistory));
    // Stays empty if neither option applies; an earlier text is not carried over as in the Find
    // dialog.
    QString text;
    if (o->FindTextAtCursor) {
        bool unchanged = false;
        text = SearchTextAtCursor(FEditor, unchanged);
        if (unchanged && FEditor) {
            // A selection of several lines: the word at the cursor.
            int line = 0;
            int index = 0;
            FEditor->getCursorPosition(&line, &index);
            text = FEditor->wordAtLineIndex(line, index);
        }
    } else if (o->FindFromHistory) {
        text = cbxFind->itemText(0);
    }
    cbxFind->setEditText(text);
    cbxReplace->setEditText(o->ReplaceFromHistory ? cbxReplace->itemText(0) : QString());
    sosReplace->LoadSettings();
    // Only ever switches the scope to the selection. Otherwise the scope from LoadSettings stands,
    // where the Find dialog would go back to global.
    if (FEditor && !text.trimmed().isEmpty() &&
        text.toUtf8().size() < SearchDlgSelectionLength(FEditor)) {
        sosReplace->rbnSelectedText->setChecked(true);
    }
    cbxFind->setFocus();
}

// Merges the combos into the lists FormShow filled them from, so both methods must test the
// switches the same way. With both switches on, find and replace texts share FindHistory; with
// only HistoryReplaceIsSearch, replace texts go to SearchHistory; without it, to ReplaceHistory.
void TfrmReplaceDialog::StoreHistories()
{
    TEditorConfig *o = TSearchManager::Options();
    TConfigStringList &findTarget = o->HistorySearchIsFind ? *o->FindHistory : *o->SearchHistory;
    SearchDlgMergeHistory(cbxFind, findTarget, o->FindHistory->MaxCount());
    if (o->HistoryReplaceIsSearch && o->HistorySearchIsFind) {
        SearchDlgMergeHistory(cbxReplace, *o->FindHistory, o->FindHistory->MaxCount());
    } else {
        TConfigStringList &replaceTarget =
            o->HistoryReplaceIsSearch ? *o->SearchHistory : *o->ReplaceHistory;
        SearchDlgMergeHistory(cbxReplace, replaceTarget, o->ReplaceHistory->MaxCount());
    }
    sosReplace->SaveSettings();
}

// FEditor is not checked here because FindNext returns false for a null editor.
void TfrmReplaceDialog::acFindNextExecute()
{
    const QString text = cbxFind->currentText();
    if (text.trimmed().isEmpty()) {
        return;
    }
    StoreHistories();
    GetSearchManager()->SetFindText(text);
    GetSearchManager()->FindNext(FEditor);
}

// Serves both buttons. A single replace is done by Replace alone, which changes something only if
// the selection already is an occurrence; a replace of all adds ReplaceNext for the others.
void TfrmReplaceDialog::ReplaceExecute(bool All)
{
    const QString findText = cbxFind->currentText();
    const QString replaceText = cbxReplace->currentText();
    if (findText.trimmed().isEmpty() || !FEditor) {
        return;
    }
    // Taken before any replacement, which changes the selection; both ends are needed later to
    // restore it.
    const int selStart = int(FEditor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
    const int selEnd = int(FEditor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
    sosReplace->SaveSettings();
    TEditorConfig *o = TSearchManager::Options();
    // These two lines must follow SaveSettings, which writes SearchOptionsSelectedText from the
    // radio button. A single replace clears it, since its selection is the occurrence and not a
    // range.
    o->SearchOptionsReplaceAll = All;
    o->SearchOptionsSelectedText = All && sosReplace->rbnSelectedText->isChecked();
    SearchDlgMoveToTop(cbxFind, findText);
    SearchDlgMoveToTop(cbxReplace, replaceText);
    cbxReplace->setEditText(replaceText);
    if (All) {
        const int answer = Dialogs()->MessageDlgFmt(
            QStringLiteral("Are you sure you want to replace all occurances of\r\"%1\" by \"%2\"?"),
            mtConfirmation, QMessageBox::Yes | QMessageBox::No, {findText, replaceText}, true);
        if (answer != QMessageBox::Yes) {
            return;
        }
    }
    TSearchManager *manager = GetSearchManager();
    manager->SetFindText(findText);
    manager->SetReplaceText(replaceText);
    int count = manager->Replace(FEditor);
    // Replace has dealt with an occurrence that was selected. A forward run from the cursor starts
    // after the selection and would miss that one.
    if (All) {
        count += manager->ReplaceNext(FEditor);
    }
    // Selects the range again, as replacing all leaves only a caret. The end moves by the byte
    // difference for each replacement: for a range of 100 to 200, literal foo replaced by quux
    // five times gives an end of 205.
    if (o->SearchOptionsSelectedText && selStart != selEnd) {
        const int delta = int(replaceText.toUtf8().size() - findText.toUtf8().size());
        FEditor->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(selStart),
                               static_cast<long>(selEnd + count * delta));
    }
}

// ReplaceExecute only reorders the combos, so without this step its texts would not reach the
// histories unless a find followed.
void TfrmReplaceDialog::FormClose()
{
    StoreHistories();
    TfrmBasic::FormClose();
}
