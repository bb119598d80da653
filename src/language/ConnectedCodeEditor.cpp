#include "language/ConnectedCodeEditor.h"

#include "core/ConfirmSQL.h"
#include "language/AdvOracleSQLMemoStyler.h"
#include "language/CompletionProposal.h"
#include "language/PLSQLParser.h"
#include "language/TextPositions.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <Qsci/qsciscintilla.h>

#include <QKeyEvent>
#include <QListView>

TdtmBrenvoIntelliSense::TdtmBrenvoIntelliSense(QObject *AOwner) : TdtmBasic(AOwner)
{
    setObjectName(QStringLiteral("dtmBrenvoIntelliSense"));
}

void TdtmBrenvoIntelliSense::SetConnection(TConnID Value)
{
    FConnID = Value;
    FUserName.clear();
    if (TOracleManager *m = TOracleManager::Instance(); m && Value > 0 && m->FindSession(Value)) {
        FUserName = m->GetUserName(Value);
    }
}

QStringList TdtmBrenvoIntelliSense::ShortcutHelpLines()
{
    return {QStringLiteral("A Parameter [PL/SQL]"),
            QStringLiteral("D Datatype"),
            QStringLiteral("E Type"),
            QStringLiteral("F Functions (Oracle standard)"),
            QStringLiteral("I Index"),
            QStringLiteral("M Methods (procedures & functions)"),
            QStringLiteral("N TNS Name"),
            QStringLiteral("P Package"),
            QStringLiteral("R Trigger"),
            QStringLiteral("S Sequence"),
            QStringLiteral("T Table"),
            QStringLiteral("U User / scheme"),
            QStringLiteral("V View"),
            QStringLiteral("X Exception"),
            QStringLiteral("Y Synonym"),
            QStringLiteral("@ Database link"),
            QStringLiteral("Space Table, view and synonym"),
            QStringLiteral("? This list of proposal shortcuts")};
}

void TdtmBrenvoIntelliSense::GetAutoCompletionList(const QString &AToken, QStringList &AList)
{
    if (AToken == QLatin1String("?")) {
        AList.append(ShortcutHelpLines());
        return;
    }
    if (AToken.compare(QLatin1String("t"), Qt::CaseInsensitive) != 0) {
        return;
    }
    TOracleManager *m = TOracleManager::Instance();
    if (m == nullptr || FConnID <= 0 || m->FindSession(FConnID) == nullptr ||
        m->CallRunningOn(FConnID)) {
        return;
    }
    try {
        TSQLLines sql;
        // The login as typed: an unquoted name stands for its upper-case dictionary name.
        OracleQueryFactory().BuildQuery(FConnID, TypedOracleName(FUserName), QString(),
                                        TDDQueryTableList::Class(), sql);
        FSQL = sql.Lines();
        std::unique_ptr<TBrenvoDataset> ds(m->OpenQuery(FConnID, this, sql, nullptr, true));
        for (; ds && !ds->Eof(); ds->Next()) {
            AList.append(ds->FieldByName(QStringLiteral("TABLE_NAME")).AsString());
        }
    } catch (...) {
        // A failing query proposes nothing.
    }
}

bool TdtmBrenvoIntelliSense::GetParameterHint(const QString &AToken, QString &AParameterHint)
{
    (void)AToken;
    (void)AParameterHint;
    return false;
}

// ---------------------------------------------------------------------------------------------

TfreConnectedCodeEditor::TfreConnectedCodeEditor(QWidget *owner) : TfreBasicCodeEditor(owner)
{
    setObjectName(QStringLiteral("freConnectedCodeEditor"));
    FIntelliSense = new TdtmBrenvoIntelliSense(this);
    // The base made the memo with its own styler; this frame draws with its own.
    Loaded();
    FProposal = new TCompletionProposal(mmoEditor);
    mmoEditor->installEventFilter(this);
    connect(mmoEditor, &QsciScintilla::textChanged, this, [this] {
        if (mmoEditor->folding() != QsciScintilla::NoFoldStyle) {
            UpdateFoldLevels();
        }
    });
}

TfreConnectedCodeEditor::~TfreConnectedCodeEditor()
{
    mmoEditor->removeEventFilter(this);
}

TAdvOracleSQLMemoStyler *TfreConnectedCodeEditor::Styler()
{
    if (FStyler == nullptr) {
        FStyler = new TAdvOracleSQLMemoStyler(this);
    }
    return FStyler;
}

QsciLexer *TfreConnectedCodeEditor::GetStyler()
{
    return Styler();
}

void TfreConnectedCodeEditor::SetConnection(TConnID Value)
{
    if (Value != FConnID) {
        FConnID = Value;
        FIntelliSense->SetConnection(Value);
        TOracleManager *m = TOracleManager::Instance();
        if (Value != -1 && m != nullptr && m->FindSession(Value)) {
            QStringList names;
            m->GetCatalogList(Value, names);
            Styler()->AddObjectNames(names);
            names.clear();
            m->GetPLSQLList(Value, names);
            Styler()->AddPLSQLNames(names);
            ScrollSourceToTop();
        }
    }
    mmoEditor->setFolding(QsciScintilla::NoFoldStyle);
    mmoEditor->setFolding(QsciScintilla::BoxedTreeFoldStyle);
    UpdateFoldLevels();
}

void TfreConnectedCodeEditor::ScrollSourceToTop()
{
    mmoEditor->setFirstVisibleLine(0);
}

void TfreConnectedCodeEditor::UpdateFoldLevels()
{
    // Each line folds at the block level the tokenizer is in at its start; a line after which the
    // level rises heads a fold.
    const QString text = mmoEditor->text();
    const int lines = mmoEditor->lines();
    QList<int> levels(lines + 1, 0);
    TPLSQLParser parser;
    parser.StartParser(text);
    int line = 0;
    for (TTokenType t = parser.Next(); t != ttNull; t = parser.Next()) {
        if (t == ttNewLine) {
            ++line;
            if (line <= lines) {
                levels[line] = parser.Level();
            }
        }
    }
    for (int i = line + 1; i <= lines; ++i) {
        levels[i] = parser.Level();
    }
    for (int i = 0; i < lines; ++i) {
        int value = QsciScintillaBase::SC_FOLDLEVELBASE + levels[i];
        if (i + 1 < lines && levels[i + 1] > levels[i]) {
            value |= QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
        }
        mmoEditor->SendScintilla(QsciScintillaBase::SCI_SETFOLDLEVEL, i, value);
    }
}

QString TfreConnectedCodeEditor::WordBeforeCaret(int *Start) const
{
    const QString text = mmoEditor->text();
    const int caret = EditorToTextPos(
        mmoEditor, int(mmoEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
    int from = caret;
    if (from > 0 && text.at(from - 1) == QLatin1Char('?')) {
        from -= 1;
    } else {
        while (from > 0) {
            const QChar ch = text.at(from - 1);
            if (!(ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('$') ||
                  ch == QLatin1Char('#'))) {
                break;
            }
            --from;
        }
    }
    if (Start) {
        *Start = from;
    }
    return text.mid(from, caret - from);
}

void TfreConnectedCodeEditor::mmoEditorGetAutoCompletionList(const QString &AToken, QStringList &AList)
{
    FIntelliSense->GetAutoCompletionList(AToken, AList);
}

bool TfreConnectedCodeEditor::mmoEditorGetParameterHint(const QString &AToken, QString &AParameterHint)
{
    return FIntelliSense->GetParameterHint(AToken, AParameterHint);
}

void TfreConnectedCodeEditor::ShowCompletionList()
{
    int start = 0;
    const QString token = WordBeforeCaret(&start);
    QStringList list;
    mmoEditorGetAutoCompletionList(token, list);
    if (list.isEmpty()) {
        return;
    }
    QStringList inserts;
    if (token == QLatin1String("?")) {
        FProposal->Layout().Title = QStringLiteral("PROPOSAL SHORTCUTS (# Ctrl+Space)");
        for (const QString &line : std::as_const(list)) {
            inserts.append(line.section(QLatin1Char(' '), 0, 0));
        }
    } else {
        FProposal->Layout().Title = QStringLiteral("TABLE");
        for (const QString &name : std::as_const(list)) {
            inserts.append(ProposalInsertName(name));
        }
    }
    FProposal->Layout().ParameterMode = false;
    FProposal->SetItems(list, inserts);
    // The token itself is replaced by the choice: the list opens unnarrowed at its start.
    FProposal->Execute(start);
    FProposal->Model()->SetFilter(QString());
    FProposal->ListView()->setCurrentIndex(FProposal->Model()->index(0));
}

bool TfreConnectedCodeEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mmoEditor && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier)) {
            ShowCompletionList();
            return true;
        }
    }
    return TfreBasicCodeEditor::eventFilter(watched, event);
}

void RegisterConnectedCodeFrame()
{
    SetConfirmSQLFrameFactory([](QWidget *Parent, QsciScintilla *&Memo) -> QWidget * {
        auto *frame = new TfreConnectedCodeEditor(Parent);
        Memo = frame->CodeEditor();
        return frame;
    });
}
