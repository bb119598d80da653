#include "scripting/ScriptExporterSearch.h"

#include "browser/DescribeWindow.h"
#include "core/Application.h"
#include "core/ConfigManager.h"
#include "core/TextUtils.h"
#include "language/AdvOracleSQLMemoStyler.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQuerySourceSession.h"
#include "oracle/DDQueryLists.h"
#include "oracle/OraUtils.h"
#include "oracle/OracleManager.h"
#include "scripting/ScriptExporterWindow.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <stdexcept>

namespace
{

const QString GapText = QStringLiteral(". . . .");

std::unique_ptr<TBrenvoDataset> OpenSearchQuery(TConnID ConnID, const QString &Schema,
                                                const QString &ObjectName,
                                                TOracleFactoryQueryClass QueryClass,
                                                const QStringList &CustomInfo = {})
{
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        throw std::runtime_error("No database connection is available.");
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID, Schema, ObjectName, QueryClass, sql, CustomInfo);
    return std::unique_ptr<TBrenvoDataset>(manager->OpenQuery(ConnID, nullptr, sql, nullptr, true));
}

TSearchNodeData LineNode(const TSearchNodeData &Object, int Line, const QString &Text)
{
    TSearchNodeData line;
    line.Kind = snkLine;
    line.Owner = Object.Owner;
    line.ObjectType = Object.ObjectType;
    line.ObjectName = Object.ObjectName;
    line.Line = Line;
    line.Text = Text;
    return line;
}

TSearchNodeData GapNode(const TSearchNodeData &Object)
{
    return LineNode(Object, -1, GapText);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The model

struct TSearchResultsModel::TNode {
    TSearchNodeData Data;
    TNode *Parent = nullptr; // not owned
    int Row = 0;             // in the parent's children: nodes are only appended
    std::vector<std::unique_ptr<TNode>> Children;
    bool Loaded = false; // the loader ran for it
    bool WaitsForLines() const
    {
        return Data.Kind == snkObject && !Loaded && !Data.Lines.isEmpty();
    }
};

TSearchResultsModel::TSearchResultsModel(QObject *owner)
    : QAbstractItemModel(owner), FRoot(std::make_unique<TNode>())
{
}

TSearchResultsModel::~TSearchResultsModel() = default;

TSearchResultsModel::TNode *TSearchResultsModel::NodeOf(const QModelIndex &Index) const
{
    return Index.isValid() ? static_cast<TNode *>(Index.internalPointer()) : FRoot.get();
}

void TSearchResultsModel::Clear()
{
    beginResetModel();
    FRoot = std::make_unique<TNode>();
    endResetModel();
}

QModelIndex TSearchResultsModel::AddNode(const QModelIndex &Parent, const TSearchNodeData &Data)
{
    TNode *parent = NodeOf(Parent);
    const int row = int(parent->Children.size());
    beginInsertRows(Parent, row, row);
    auto node = std::make_unique<TNode>();
    node->Data = Data;
    node->Parent = parent;
    node->Row = row;
    parent->Children.push_back(std::move(node));
    endInsertRows();
    return index(row, 0, Parent);
}

void TSearchResultsModel::SetLines(const QModelIndex &Index, const QString &Lines)
{
    TNode *node = NodeOf(Index);
    if (node != FRoot.get()) {
        node->Data.Lines = Lines;
        emit dataChanged(Index, Index);
    }
}

const TSearchNodeData &TSearchResultsModel::NodeData(const QModelIndex &Index) const
{
    return NodeOf(Index)->Data;
}

QString TSearchResultsModel::DisplayText(const TSearchNodeData &Data)
{
    if (Data.Kind != snkLine) {
        return Data.Text;
    }
    if (Data.Line >= 1) {
        return LPad(QString::number(Data.Line), 4, u' ') + QStringLiteral(": ") + Data.Text;
    }
    return QString(6, u' ') + Data.Text;
}

QModelIndex TSearchResultsModel::index(int row, int column, const QModelIndex &parent) const
{
    TNode *node = NodeOf(parent);
    if (column != 0 || row < 0 || row >= int(node->Children.size())) {
        return {};
    }
    return createIndex(row, 0, node->Children[size_t(row)].get());
}

QModelIndex TSearchResultsModel::parent(const QModelIndex &child) const
{
    if (!child.isValid()) {
        return {};
    }
    TNode *parent = NodeOf(child)->Parent;
    if (!parent || parent == FRoot.get()) {
        return {};
    }
    return createIndex(parent->Row, 0, parent);
}

int TSearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return int(NodeOf(parent)->Children.size());
}

int TSearchResultsModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool TSearchResultsModel::hasChildren(const QModelIndex &parent) const
{
    const TNode *node = NodeOf(parent);
    return !node->Children.empty() || node->WaitsForLines();
}

QVariant TSearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    const TSearchNodeData &d = NodeOf(index)->Data;
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(d);
    case Qt::FontRole:
        if (d.Kind == snkGroup) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case NodeKindRole:
        return int(d.Kind);
    case LineRole:
        return d.Line;
    case RawTextRole:
        return d.Text;
    default:
        return {};
    }
}

bool TSearchResultsModel::canFetchMore(const QModelIndex &parent) const
{
    return parent.isValid() && NodeOf(parent)->WaitsForLines();
}

void TSearchResultsModel::fetchMore(const QModelIndex &parent)
{
    TNode *node = NodeOf(parent);
    if (!parent.isValid() || !node->WaitsForLines()) {
        return;
    }
    // Once only, whatever the loader finds: a failed read is not repeated on every expand.
    node->Loaded = true;
    std::vector<TSearchNodeData> children;
    if (FLoader) {
        children = FLoader(node->Data);
    }
    if (children.empty()) {
        // The expand button goes.
        emit dataChanged(parent, parent);
        return;
    }
    beginInsertRows(parent, 0, int(children.size()) - 1);
    for (TSearchNodeData &data : children) {
        auto child = std::make_unique<TNode>();
        child->Data = std::move(data);
        child->Parent = node;
        child->Row = int(node->Children.size());
        node->Children.push_back(std::move(child));
    }
    endInsertRows();
}

// ---------------------------------------------------------------------------------------------
// The marks

TSearchResultsDelegate::TSearchResultsDelegate(std::function<QString()> SearchText, QObject *owner)
    : QStyledItemDelegate(owner), FSearchText(std::move(SearchText))
{
}

QList<QRect> TSearchResultsDelegate::MarkRects(const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    QList<QRect> rects;
    const QString search = FSearchText ? FSearchText() : QString();
    if (search.isEmpty() || index.data(TSearchResultsModel::NodeKindRole).toInt() != snkLine) {
        return rects;
    }
    const QString text = index.data(TSearchResultsModel::RawTextRole).toString();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QFontMetrics metrics(opt.font);
    const int start =
        textRect.left() + margin + metrics.horizontalAdvance(QStringLiteral("123456"));
    for (qsizetype at = text.indexOf(search, 0, Qt::CaseInsensitive);
         at >= 0 && rects.size() < MaxMarks;
         at = text.indexOf(search, at + search.size(), Qt::CaseInsensitive)) {
        const int left = start + metrics.horizontalAdvance(text.left(at));
        const int width = metrics.horizontalAdvance(text.mid(at, search.size()));
        rects.append(QRect(left, textRect.top(), width, textRect.height()));
    }
    return rects;
}

void TSearchResultsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const QList<QRect> marks = MarkRects(option, index);
    if (!marks.isEmpty()) {
        painter->save();
        for (const QRect &mark : marks) {
            painter->fillRect(mark, QColor(255, 255, 0));
        }
        painter->restore();
    }
    QStyledItemDelegate::paint(painter, option, index);
}

void TRefillingComboBox::showPopup()
{
    if (OnDropDown) {
        OnDropDown();
    }
    QComboBox::showPopup();
}

// ---------------------------------------------------------------------------------------------
// The page

void TfrePanelScriptExporter::CreateSearchPage()
{
    tsSearch = new QWidget(pcMain);
    tsSearch->setObjectName(QStringLiteral("tsSearch"));
    pcMain->addTab(tsSearch, QStringLiteral("Search sources"));

    acSearch = new QAction(QStringLiteral("Search"), this);
    acSearch->setObjectName(QStringLiteral("acSearch"));
    connect(acSearch, &QAction::triggered, this, [this] { btnSearchClick(); });

    auto *page = new QVBoxLayout(tsSearch);
    auto *form = new QFormLayout;
    cbbSearchSchemaList = new TRefillingComboBox(tsSearch);
    cbbSearchSchemaList->setObjectName(QStringLiteral("cbbSearchSchemaList"));
    cbbSearchSchemaList->OnDropDown = [this] { cbbSearchSchemaListDropDown(); };
    form->addRow(QStringLiteral("Search in this schema"), cbbSearchSchemaList);
    auto *searchRow = new QHBoxLayout;
    edtSearchText = new QLineEdit(tsSearch);
    edtSearchText->setObjectName(QStringLiteral("edtSearchText"));
    btnSearch = new QToolButton(tsSearch);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setDefaultAction(acSearch);
    btnSearch->setToolButtonStyle(Qt::ToolButtonTextOnly);
    searchRow->addWidget(edtSearchText, 1);
    searchRow->addWidget(btnSearch);
    form->addRow(QStringLiteral("Search this expression using REGEXP_LIKE"), searchRow);
    // The stored sources are searched on the server with the expression, the view texts (LONG
    // columns, which REGEXP_LIKE does not take) here for the text as written.
    auto *viewNote = new QLabel(QStringLiteral("View texts are searched as plain text, not as a "
                                               "regular expression."),
                                tsSearch);
    viewNote->setObjectName(QStringLiteral("lblViewTextSearch"));
    viewNote->setWordWrap(true);
    form->addRow(QString(), viewNote);
    page->addLayout(form);
    page->addWidget(new QLabel(QStringLiteral("Search results"), tsSearch));

    FSearchResults = new TSearchResultsModel(this);
    FSearchResults->SetChildLoader(
        [this](const TSearchNodeData &Node) { return vstSearchResultsInitChildren(Node); });
    vstSearchResults = new QTreeView(tsSearch);
    vstSearchResults->setObjectName(QStringLiteral("vstSearchResults"));
    vstSearchResults->setHeaderHidden(true);
    vstSearchResults->setUniformRowHeights(true);
    vstSearchResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstSearchResults->setModel(FSearchResults);
    vstSearchResults->setItemDelegate(
        new TSearchResultsDelegate([this] { return FSearchText; }, vstSearchResults));
    vstSearchResults->setContextMenuPolicy(Qt::CustomContextMenu);
    page->addWidget(vstSearchResults, 1);

    pumSearchResults = new QMenu(vstSearchResults);
    pumSearchResults->setObjectName(QStringLiteral("pumSearchResults"));
    mimSearchExpandAll = pumSearchResults->addAction(QStringLiteral("Expand all"));
    mimSearchExpandAll->setObjectName(QStringLiteral("mimSearchExpandAll"));
    mimSearchCollapseAll = pumSearchResults->addAction(QStringLiteral("Collapse all"));
    mimSearchCollapseAll->setObjectName(QStringLiteral("mimSearchCollapseAll"));
    connect(mimSearchExpandAll, &QAction::triggered, this, [this] { mimSearchExpandAllClick(); });
    connect(mimSearchCollapseAll, &QAction::triggered, this,
            [this] { mimSearchCollapseAllClick(); });

    connect(edtSearchText, &QLineEdit::returnPressed, acSearch, &QAction::trigger);
    connect(vstSearchResults, &QTreeView::doubleClicked, this,
            [this](const QModelIndex &Index) { vstSearchResultsDblClick(Index); });
    connect(vstSearchResults, &QWidget::customContextMenuRequested, this, [this](const QPoint &At) {
        // A right click selects the node under it first.
        const QModelIndex index = vstSearchResults->indexAt(At);
        if (index.isValid()) {
            vstSearchResults->setCurrentIndex(index);
        }
        pumSearchResults->popup(vstSearchResults->viewport()->mapToGlobal(At));
    });
    ApplySearchFont();
}

void TfrePanelScriptExporter::ApplySearchFont()
{
    if (!vstSearchResults || !ConfigManager) {
        return;
    }
    const TEditorConfig *editor = ConfigManager->StandardEditor();
    vstSearchResults->setFont(FixedWidthFont(editor->EditFontName, editor->EditFontSize));
}

void TfrePanelScriptExporter::SetSearchSchema(const QString &Schema)
{
    cbbSearchSchemaList->clear();
    if (!Schema.isEmpty()) {
        cbbSearchSchemaList->addItem(Schema);
        cbbSearchSchemaList->setCurrentIndex(0);
    }
}

void TfrePanelScriptExporter::cbbSearchSchemaListDropDown()
{
    // Every schema that owns objects, the chosen one kept.
    if (ConnID() == NoConnection) {
        return;
    }
    try {
        const QString chosen = cbbSearchSchemaList->currentText();
        QStringList schemas;
        auto ds = OpenSearchQuery(ConnID(), QString(), QString(), TDDQuerySchemaList::Class());
        for (; !ds->Eof(); ds->Next()) {
            schemas.append(ds->FieldByName(QStringLiteral("USERNAME")).AsString());
        }
        cbbSearchSchemaList->clear();
        cbbSearchSchemaList->addItems(schemas);
        cbbSearchSchemaList->setCurrentIndex(schemas.indexOf(chosen));
    } catch (const std::exception &e) {
        DisplayErrorMessage(this, e);
    }
}

void TfrePanelScriptExporter::btnSearchClick()
{
    FSearchText.clear();
    FSearchResults->Clear();
    if (edtSearchText->text().trimmed().isEmpty()) {
        return;
    }
    const QString schema = cbbSearchSchemaList->currentText();
    if (schema.isEmpty()) {
        // Without a schema the queries would search every schema the user can see.
        return;
    }
    FSearchText = edtSearchText->text();
    try {
        SearchSources(schema);
        SearchViewSources(schema);
    } catch (const std::exception &e) {
        // The nodes found so far stay.
        DisplayErrorMessage(this, e);
    }
}

void TfrePanelScriptExporter::SearchSources(const QString &Schema)
{
    auto ds = OpenSearchQuery(ConnID(), Schema, FSearchText, TDDQuerySearchSources::Class());
    QModelIndex group;
    QModelIndex object;
    QString type;
    QString name;
    QList<int> lines;
    QSet<int> seen;
    const auto closeObject = [&] {
        if (!object.isValid()) {
            return;
        }
        QStringList numbers;
        for (int line : lines) {
            numbers.append(QString::number(line));
        }
        FSearchResults->SetLines(object, numbers.join(u','));
        lines.clear();
        seen.clear();
    };
    for (bool first = true; !ds->Eof(); ds->Next(), first = false) {
        const QString rowType = ds->FieldByName(QStringLiteral("TYPE")).AsString();
        const QString rowName = ds->FieldByName(QStringLiteral("NAME")).AsString();
        const QString owner = ds->FieldByName(QStringLiteral("OWNER")).AsString();
        const int line = ds->FieldByName(QStringLiteral("LINE")).AsInteger();
        if (first || rowType != type) {
            closeObject();
            TSearchNodeData data;
            data.Kind = snkGroup;
            data.Owner = owner;
            data.ObjectType = rowType;
            data.Text = rowType;
            group = FSearchResults->AddNode({}, data);
            object = QModelIndex();
            type = rowType;
            name.clear();
        }
        if (!object.isValid() || rowName != name) {
            closeObject();
            TSearchNodeData data;
            data.Kind = snkObject;
            data.Owner = owner;
            data.ObjectType = rowType;
            data.ObjectName = rowName;
            data.Text = rowName;
            object = FSearchResults->AddNode(group, data);
            name = rowName;
        }
        for (int l : {line - 1, line, line + 1}) {
            if (!seen.contains(l)) {
                seen.insert(l);
                lines.append(l);
            }
        }
    }
    closeObject();
}

std::vector<TSearchNodeData>
TfrePanelScriptExporter::vstSearchResultsInitChildren(const TSearchNodeData &Node)
{
    std::vector<TSearchNodeData> children;
    try {
        auto ds =
            OpenSearchQuery(ConnID(), Node.Owner, Node.ObjectName,
                            TDDQuerySearchSourceContext::Class(), {Node.ObjectType, Node.Lines});
        int previous = 0;
        for (bool first = true; !ds->Eof(); ds->Next(), first = false) {
            const int line = ds->FieldByName(QStringLiteral("LINE")).AsInteger();
            if (!first && line != previous + 1) {
                children.push_back(GapNode(Node));
            }
            // A stored line keeps its line end; the tree shows one line a node.
            children.push_back(
                LineNode(Node, line,
                         TrimRightLineBreaks(ds->FieldByName(QStringLiteral("TEXT")).AsString())));
            previous = line;
        }
    } catch (const std::exception &e) {
        DisplayErrorMessage(this, e);
    }
    return children;
}

void TfrePanelScriptExporter::SearchViewSources(const QString &Schema)
{
    auto ds = OpenSearchQuery(ConnID(), Schema, QString(), TDDQuerySearchViewSources::Class());
    const QString search = FSearchText.toUpper();
    const auto isHit = [&search](const QString &Text) { return Text.toUpper().contains(search); };
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QModelIndex group;
    for (; !ds->Eof(); ds->Next()) {
        const QString text = ds->FieldByName(QStringLiteral("TEXT")).AsString();
        if (!isHit(text)) {
            continue;
        }
        TSearchNodeData view;
        view.Kind = snkObject;
        view.Owner = ds->FieldByName(QStringLiteral("OWNER")).AsString();
        view.ObjectType = QStringLiteral("VIEW");
        view.ObjectName = ds->FieldByName(QStringLiteral("VIEW_NAME")).AsString();
        view.Text = view.ObjectName;
        if (!group.isValid()) {
            TSearchNodeData data;
            data.Kind = snkGroup;
            data.Owner = view.Owner;
            data.ObjectType = view.ObjectType;
            data.Text = view.ObjectType;
            group = FSearchResults->AddNode({}, data);
        }
        const QModelIndex object = FSearchResults->AddNode(group, view);
        // The view's text follows its CREATE line in the describe window: line k is k + 2 there.
        const QStringList lines = text.split(lineEnd);
        int lastShown = -1;
        const auto show = [&](int k) {
            FSearchResults->AddNode(object, LineNode(view, k + 2, lines.at(k)));
            lastShown = k;
        };
        for (int k = 0; k < lines.size(); ++k) {
            if (!isHit(lines.at(k))) {
                continue;
            }
            if (lastShown >= 0 && k - 1 > lastShown + 1) {
                FSearchResults->AddNode(object, GapNode(view));
            }
            if (k - 1 >= 0 && k - 1 > lastShown) {
                show(k - 1);
            }
            if (k > lastShown) {
                show(k);
            }
            if (k + 1 < lines.size()) {
                show(k + 1);
            }
        }
    }
}

void TfrePanelScriptExporter::vstSearchResultsDblClick(const QModelIndex &Index)
{
    if (!Index.isValid()) {
        return;
    }
    const TSearchNodeData node = FSearchResults->NodeData(Index);
    if (node.Kind != snkLine) {
        return;
    }
    try {
        TfrmDescribeDialog *dialog = RequireDescribeDialog(this);
        dialog->Describe(ConnID(), node.Owner, node.ObjectName,
                         StrToOraObjectType(node.Owner, node.ObjectType));
        ShowDescribeDialog();
        dialog->HighlightSourceLine(node.Line);
    } catch (const std::exception &e) {
        DisplayErrorMessage(this, e);
    }
}

namespace
{

void ExpandBelow(QTreeView *Tree, const QModelIndex &Index, bool Expand)
{
    QAbstractItemModel *model = Tree->model();
    if (Expand && model->canFetchMore(Index)) {
        model->fetchMore(Index);
    }
    for (int row = 0; row < model->rowCount(Index); ++row) {
        ExpandBelow(Tree, model->index(row, 0, Index), Expand);
    }
    if (model->hasChildren(Index)) {
        Tree->setExpanded(Index, Expand);
    }
}

QModelIndex FirstSelected(QTreeView *Tree)
{
    const QModelIndexList selected = Tree->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? Tree->currentIndex() : selected.constFirst();
}

} // namespace

void TfrePanelScriptExporter::mimSearchExpandAllClick()
{
    const QModelIndex index = FirstSelected(vstSearchResults);
    if (index.isValid()) {
        ExpandBelow(vstSearchResults, index, true);
    }
}

void TfrePanelScriptExporter::mimSearchCollapseAllClick()
{
    const QModelIndex index = FirstSelected(vstSearchResults);
    if (index.isValid()) {
        ExpandBelow(vstSearchResults, index, false);
    }
}
