#pragma once

#include "language/CodeCompletion.h"

#include <QAbstractListModel>
#include <QColor>
#include <QFrame>
#include <QStyledItemDelegate>

#include <functional>

class QLabel;
class QListView;
class QsciScintilla;

// One run of a proposal display line: text drawn in one colour and style, in one column.
struct TProposalRun {
    QString Text;
    QColor Color; // invalid: the default text colour
    bool Bold = false;
    bool Underline = false;
    int Column = 0;
};
// The runs of a display line with its markup interpreted.
QList<TProposalRun> ParseProposalMarkup(const QString &Line);

// The rows a proposal shows: display line and insert text, narrowed to those that start with
// what the user typed.
class TProposalModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    enum { InsertTextRole = Qt::UserRole + 1, MarkupRole };

    // Rows without an insert text of their own insert the first column of their display text.
    void SetItems(const QStringList &Items, const QStringList &Inserts);
    // Keeps the rows whose insert text starts with Input (letter case ignored).
    void SetFilter(const QString &Input);
    const QString &Filter() const { return FFilter; }
    int TotalCount() const { return int(FItems.size()); }
    // The shown row whose insert text is Text (letter case and enclosing double quotes
    // ignored); -1 when there is none.
    int RowOf(const QString &Text) const;
    QString InsertText(int Row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QStringList FItems;
    QStringList FInserts;
    QStringList FKeys; // upper-case texts matched against the input
    QList<int> FRows;  // shown rows: indexes of FItems
    QString FFilter;
};

// Draws display lines with their markup in the proposal's columns; in parameter-hint mode it
// highlights the current argument.
class TProposalItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TProposalItemDelegate(const TProposalLayout *Layout, QObject *parent = nullptr)
        : QStyledItemDelegate(parent), FLayout(Layout)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void SetCurrentArgument(int Value) { FCurrentArgument = Value; }

private:
    const TProposalLayout *FLayout;
    int FCurrentArgument = -1;
};

// The completion pop-up of a code editor: a title line over a list of proposal lines. It opens
// at the caret, narrows the list as the user types, completes with Tab or Enter and closes with
// Escape. In parameter-hint mode it shows one line per overload of a call and highlights the
// argument the caret is in. It holds no list logic: the caller fills it.
class TCompletionProposal : public QFrame
{
    Q_OBJECT
public:
    explicit TCompletionProposal(QsciScintilla *Editor);
    ~TCompletionProposal() override;

    TProposalLayout &Layout() { return FLayout; }
    const TProposalLayout &Layout() const { return FLayout; }
    TProposalModel *Model() const { return FModel; }
    QListView *ListView() const { return lvItems; }
    QLabel *TitleLabel() const { return lblTitle; }

    void SetItems(const QStringList &Items, const QStringList &Inserts);
    // Shows the list at the caret. TokenStart (a UTF-16 position of the editor's text) is where
    // the word being completed starts; what lies between it and the caret narrows the list.
    void Execute(int TokenStart);
    // Shows the overloads of a call (Lines from the argument list in parameter-hint mode);
    // ArgumentsStart is the position just after the opening parenthesis.
    void ExecuteParameterHint(const QStringList &Lines, int ArgumentsStart);
    // The argument the caret is in: the commas between the opening parenthesis and the caret
    // that are not inside a nested parenthesis or a string.
    int CurrentArgument() const;
    // Inserts the insert text of the selected row in place of the word and closes.
    void Complete();
    void Cancel();
    bool IsParameterHint() const { return FLayout.ParameterMode; }
    // Shapes the insert text of the chosen row before it goes into the editor.
    void SetCompletionShaper(std::function<QString(const QString &)> Shaper)
    {
        FShaper = std::move(Shaper);
    }

signals:
    void Completed(const QString &Text);
    void Closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyLayout();
    void PlaceAtCaret(int Position);
    void Narrow();
    // Makes the row that matches the input exactly current, else the first row.
    void SelectForInput(const QString &Input);
    QString TextBetween(int From, int To) const;
    int CaretPos() const;

    QsciScintilla *FEditor;
    TProposalLayout FLayout;
    QLabel *lblTitle = nullptr;
    QListView *lvItems = nullptr;
    TProposalModel *FModel = nullptr;
    TProposalItemDelegate *FDelegate = nullptr;
    int FTokenStart = 0;
    bool FForwarding = false;
    std::function<QString(const QString &)> FShaper;
};
