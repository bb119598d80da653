#include "language/CompletionProposal.h"

#include "core/Seams.h"
#include "language/TextPositions.h"
#include "oracle/QueryFactory.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

QList<TProposalRun> ParseProposalMarkup(const QString &Line)
{
    QList<TProposalRun> runs;
    TProposalRun current;
    auto flush = [&] {
        if (!current.Text.isEmpty()) {
            runs.append(current);
        }
        current.Text.clear();
    };
    static const QLatin1String column(" \\column{}");
    qsizetype i = 0;
    while (i < Line.size()) {
        const QStringView rest = QStringView(Line).mid(i);
        if (rest.startsWith(column) || rest.startsWith(QLatin1String("\\column{}"))) {
            flush();
            ++current.Column;
            i += rest.startsWith(column) ? column.size() : 9;
            continue;
        }
        const bool isColor = rest.startsWith(QLatin1String("\\color{"));
        const bool isStyle = rest.startsWith(QLatin1String("\\style{"));
        if (isColor || isStyle) {
            const qsizetype close = Line.indexOf(QLatin1Char('}'), i);
            if (close > 0) {
                flush();
                const QString arg = Line.mid(i + 7, close - i - 7);
                if (isColor) {
                    current.Color = ProposalColor(arg);
                } else if (arg.size() == 2) {
                    const bool on = arg.at(0) == QLatin1Char('+');
                    if (arg.at(1) == QLatin1Char('B')) {
                        current.Bold = on;
                    } else if (arg.at(1) == QLatin1Char('U')) {
                        current.Underline = on;
                    }
                }
                i = close + 1;
                continue;
            }
        }
        current.Text += Line.at(i);
        ++i;
    }
    flush();
    return runs;
}

// ---------------------------------------------------------------------------------------------

void TProposalModel::SetItems(const QStringList &Items, const QStringList &Inserts)
{
    beginResetModel();
    FItems = Items;
    FInserts = Inserts;
    FKeys.clear();
    FKeys.reserve(Items.size());
    for (int i = 0; i < Items.size(); ++i) {
        const QString insert = InsertText(i);
        if (IsRefusedProposalInsert(insert)) {
            // A name that cannot be inserted shows (and matches) as written visibly; choosing
            // it says why it is refused.
            const QString visible = VisibleOracleName(RefusedProposalName(insert));
            FItems[i] = VisibleOracleName(FItems.at(i));
            FKeys.append(visible.toUpper());
        } else {
            FKeys.append(insert.toUpper());
        }
    }
    FFilter.clear();
    FRows.resize(Items.size());
    std::iota(FRows.begin(), FRows.end(), 0);
    endResetModel();
}

QString TProposalModel::InsertText(int Row) const
{
    if (Row < 0 || Row >= FItems.size()) {
        return QString();
    }
    if (Row < FInserts.size() && !FInserts.at(Row).isEmpty()) {
        return FInserts.at(Row);
    }
    const QString plain = StripProposalMarkup(FItems.at(Row));
    return plain.section(QLatin1Char('\t'), 0, 0).trimmed();
}

int TProposalModel::RowOf(const QString &Text) const
{
    auto bare = [](QString t) {
        t = t.toUpper();
        if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) {
            t = t.mid(1, t.size() - 2);
        }
        return t;
    };
    const QString key = bare(Text);
    if (key.isEmpty()) {
        return -1;
    }
    for (int row = 0; row < FRows.size(); ++row) {
        if (bare(FKeys.at(FRows.at(row))) == key) {
            return row;
        }
    }
    return -1;
}

void TProposalModel::SetFilter(const QString &Input)
{
    const QString key = Input.toUpper();
    // Typing on narrows the rows already shown; anything else starts from all rows.
    const bool narrowing = key.startsWith(FFilter.toUpper()) && !FFilter.isEmpty();
    QList<int> rows;
    rows.reserve(narrowing ? FRows.size() : FItems.size());
    auto matches = [&](int r) {
        const QString &k = FKeys.at(r);
        // Quoted names match on what is inside the quotes, too.
        return k.startsWith(key) ||
               (k.startsWith(QLatin1Char('"')) && QStringView(k).mid(1).startsWith(key));
    };
    if (narrowing) {
        for (int r : std::as_const(FRows)) {
            if (matches(r)) {
                rows.append(r);
            }
        }
    } else {
        for (int r = 0; r < FItems.size(); ++r) {
            if (key.isEmpty() || matches(r)) {
                rows.append(r);
            }
        }
    }
    beginResetModel();
    FFilter = Input;
    FRows = rows;
    endResetModel();
}

int TProposalModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FRows.size());
}

QVariant TProposalModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= FRows.size() || index.column() != 0) {
        return QVariant();
    }
    const int r = FRows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return StripProposalMarkup(FItems.at(r));
    case MarkupRole:
        return FItems.at(r);
    case InsertTextRole:
        return InsertText(r);
    default:
        return QVariant();
    }
}

// ---------------------------------------------------------------------------------------------

namespace
{

int ColumnStart(const TProposalLayout &Layout, int Column, int Fallback)
{
    if (Column == 0) {
        return 0;
    }
    int x = 0;
    for (int c = 0; c < Column; ++c) {
        if (c >= Layout.ColumnWidths.size()) {
            return qMax(x, Fallback);
        }
        x += Layout.ColumnWidths.at(c);
    }
    return qMax(x, Fallback);
}

} // namespace

void TProposalItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(opt.rect, selected ? opt.palette.highlight() : opt.palette.base());
    const QString markup = index.data(TProposalModel::MarkupRole).toString();
    const QFont base = FLayout->Font;
    int x = opt.rect.left() + 2;
    int column = 0;
    int argument = 0;
    if (FLayout->ParameterMode) {
        // A continuation line starts with one comma per argument before it.
        while (argument < markup.size() && markup.at(argument) == QLatin1Char(',')) {
            ++argument;
        }
    }
    bool inArgument = false;
    for (const TProposalRun &run : ParseProposalMarkup(markup)) {
        if (run.Column != column) {
            column = run.Column;
            x = qMax(x + 4, opt.rect.left() + 2 + ColumnStart(*FLayout, column, 0));
        }
        QString text = run.Text;
        if (FLayout->ParameterMode && argument > 0 && text.startsWith(QLatin1Char(','))) {
            // The leading commas of a continuation line only number its arguments.
            while (text.startsWith(QLatin1Char(','))) {
                text.remove(0, 1);
            }
        }
        // Draw character by character runs between argument quotes in parameter-hint mode.
        QStringList pieces;
        if (FLayout->ParameterMode) {
            QString piece;
            for (QChar ch : text) {
                if (ch == QLatin1Char('"')) {
                    pieces << piece << QStringLiteral("\"");
                    piece.clear();
                } else {
                    piece += ch;
                }
            }
            pieces << piece;
        } else {
            pieces << text;
        }
        for (const QString &piece : std::as_const(pieces)) {
            if (piece.isEmpty()) {
                continue;
            }
            if (FLayout->ParameterMode && piece == QLatin1String("\"")) {
                if (inArgument) {
                    ++argument;
                }
                inArgument = !inArgument;
                continue;
            }
            QFont f = base;
            const bool current = FLayout->ParameterMode && inArgument && argument == FCurrentArgument;
            f.setBold(run.Bold || current);
            f.setUnderline(run.Underline);
            painter->setFont(f);
            QColor color = run.Color.isValid() ? run.Color : opt.palette.color(QPalette::Text);
            if (selected && !FLayout->ParameterMode) {
                color = opt.palette.color(QPalette::HighlightedText);
            }
            const int w = QFontMetrics(f).horizontalAdvance(piece);
            if (current) {
                painter->fillRect(QRect(x, opt.rect.top(), w, opt.rect.height()),
                                  QColor(0xFF, 0xFF, 0xC0));
            }
            painter->setPen(color);
            painter->drawText(QRect(x, opt.rect.top(), w + 1, opt.rect.height()),
                              Qt::AlignVCenter | Qt::AlignLeft, piece);
            x += w;
        }
    }
    painter->restore();
}

QSize TProposalItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    (void)index;
    QFont bold = FLayout->Font;
    bold.setBold(true);
    return QSize(option.rect.width(), QFontMetrics(bold).height() + 2);
}

// ---------------------------------------------------------------------------------------------

TCompletionProposal::TCompletionProposal(QsciScintilla *Editor)
    : QFrame(Editor, Qt::ToolTip | Qt::FramelessWindowHint), FEditor(Editor)
{
    setObjectName(QStringLiteral("CodeProposal"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    FLayout.Font = Editor->font();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAutoFillBackground(true);
    QPalette pal = lblTitle->palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    lblTitle->setPalette(pal);
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    layout->addWidget(lblTitle);
    lvItems = new QListView(this);
    lvItems->setObjectName(QStringLiteral("lvItems"));
    lvItems->setUniformItemSizes(true);
    lvItems->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvItems->setFocusPolicy(Qt::NoFocus);
    lvItems->setSelectionMode(QAbstractItemView::SingleSelection);
    lvItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FModel = new TProposalModel(this);
    FModel->setObjectName(QStringLiteral("mdlItems"));
    lvItems->setModel(FModel);
    FDelegate = new TProposalItemDelegate(&FLayout, this);
    lvItems->setItemDelegate(FDelegate);
    layout->addWidget(lvItems);
    connect(lvItems, &QListView::doubleClicked, this, [this] { Complete(); });
    hide();
}

TCompletionProposal::~TCompletionProposal()
{
    FEditor->removeEventFilter(this);
}

void TCompletionProposal::SetItems(const QStringList &Items, const QStringList &Inserts)
{
    FModel->SetItems(Items, Inserts);
}

int TCompletionProposal::CaretPos() const
{
    return EditorToTextPos(FEditor,
                           int(FEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
}

QString TCompletionProposal::TextBetween(int From, int To) const
{
    if (To <= From) {
        return QString();
    }
    return FEditor->text().mid(From, To - From);
}

void TCompletionProposal::ApplyLayout()
{
    lblTitle->setText(FLayout.Title);
    lblTitle->setVisible(!FLayout.Title.isEmpty());
    // Up to 15 lines show; the rows are as high as the delegate draws them.
    const int rowHeight = FDelegate->sizeHint(QStyleOptionViewItem(), QModelIndex()).height();
    const int shown = qMax(1, qMin(15, FModel->rowCount()));
    lvItems->setFixedHeight(shown * rowHeight + 2 * lvItems->frameWidth());
    setFixedWidth(qMax(FLayout.Width, 100));
    adjustSize();
}

void TCompletionProposal::PlaceAtCaret(int Position)
{
    const int bytePos = TextToEditorPos(FEditor, Position);
    const int x = int(FEditor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, long(bytePos)));
    const int y = int(FEditor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, long(bytePos)));
    const int lineHeight = int(FEditor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0L));
    move(FEditor->viewport()->mapToGlobal(QPoint(x, y + lineHeight)));
}

void TCompletionProposal::Execute(int TokenStart)
{
    FLayout.ParameterMode = false;
    FTokenStart = TokenStart;
    FEditor->installEventFilter(this);
    const QString input = TextBetween(FTokenStart, CaretPos());
    FModel->SetFilter(input);
    ApplyLayout();
    PlaceAtCaret(FTokenStart);
    show();
    SelectForInput(input);
}

void TCompletionProposal::SelectForInput(const QString &Input)
{
    if (FModel->rowCount() > 0) {
        const int exact = FModel->RowOf(Input);
        lvItems->setCurrentIndex(FModel->index(exact >= 0 ? exact : 0));
    }
}

void TCompletionProposal::ExecuteParameterHint(const QStringList &Lines, int ArgumentsStart)
{
    FLayout.ParameterMode = true;
    FTokenStart = ArgumentsStart;
    FModel->SetItems(Lines, QStringList());
    FEditor->installEventFilter(this);
    FDelegate->SetCurrentArgument(CurrentArgument());
    ApplyLayout();
    PlaceAtCaret(FTokenStart);
    show();
}

int TCompletionProposal::CurrentArgument() const
{
    const QString text = TextBetween(FTokenStart, CaretPos());
    int depth = 0;
    int commas = 0;
    bool inString = false;
    for (QChar ch : text) {
        if (ch == QLatin1Char('\'')) {
            inString = !inString;
        } else if (inString) {
            continue;
        } else if (ch == QLatin1Char('(')) {
            ++depth;
        } else if (ch == QLatin1Char(')')) {
            --depth;
        } else if (ch == QLatin1Char(',') && depth == 0) {
            ++commas;
        }
    }
    return commas;
}

void TCompletionProposal::Complete()
{
    if (FLayout.ParameterMode) {
        Cancel();
        return;
    }
    const QModelIndex current = lvItems->currentIndex();
    if (!current.isValid()) {
        Cancel();
        return;
    }
    QString text = current.data(TProposalModel::InsertTextRole).toString();
    if (IsRefusedProposalInsert(text)) {
        Cancel();
        DialogManager()->ShowError(FEditor, OracleNameProblem(RefusedProposalName(text)));
        return;
    }
    if (FShaper) {
        text = FShaper(text);
    }
    const int caret = CaretPos();
    FEditor->SendScintilla(QsciScintillaBase::SCI_SETSEL, long(TextToEditorPos(FEditor, FTokenStart)),
                           long(TextToEditorPos(FEditor, caret)));
    FEditor->replaceSelectedText(text);
    FEditor->removeEventFilter(this);
    hide();
    emit Completed(text);
    emit Closed();
}

void TCompletionProposal::Cancel()
{
    FEditor->removeEventFilter(this);
    hide();
    emit Closed();
}

void TCompletionProposal::Narrow()
{
    const int caret = CaretPos();
    if (FLayout.ParameterMode) {
        const QString text = TextBetween(FTokenStart, caret);
        int depth = 0;
        for (QChar ch : text) {
            depth += ch == QLatin1Char('(') ? 1 : ch == QLatin1Char(')') ? -1 : 0;
        }
        if (caret < FTokenStart || depth < 0) {
            Cancel();
            return;
        }
        FDelegate->SetCurrentArgument(CurrentArgument());
        lvItems->viewport()->update();
        return;
    }
    if (caret < FTokenStart) {
        Cancel();
        return;
    }
    const QString input = TextBetween(FTokenStart, caret);
    for (QChar ch : input) {
        if (!(ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('$') ||
              ch == QLatin1Char('#') || ch == QLatin1Char('"'))) {
            Cancel();
            return;
        }
    }
    FModel->SetFilter(input);
    SelectForInput(input);
}

bool TCompletionProposal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FEditor || FForwarding || !isVisible()) {
        return QFrame::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusOut) {
        // Leaving the editor closes the list (a click into the list keeps it).
        if (auto *focus = static_cast<QFocusEvent *>(event);
            focus->reason() != Qt::PopupFocusReason && !isAncestorOf(QApplication::focusWidget())) {
            Cancel();
        }
        return QFrame::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress) {
        return QFrame::eventFilter(watched, event);
    }
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Escape:
        Cancel();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FLayout.ParameterMode && key->key() == Qt::Key_Tab) {
            break;
        }
        Complete();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!FLayout.ParameterMode && FModel->rowCount() > 0) {
            const int page = 14;
            int row = lvItems->currentIndex().row();
            const int step = key->key() == Qt::Key_Up ? -1 : key->key() == Qt::Key_Down ? 1
                             : key->key() == Qt::Key_PageUp ? -page : page;
            row = qBound(0, row + step, FModel->rowCount() - 1);
            lvItems->setCurrentIndex(FModel->index(row));
            return true;
        }
        break;
    default:
        break;
    }
    // Everything else is typing: the editor takes it first, then the list follows.
    FForwarding = true;
    QCoreApplication::sendEvent(FEditor, event);
    FForwarding = false;
    if (isVisible()) {
        Narrow();
    }
    return true;
}
