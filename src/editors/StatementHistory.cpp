#include "editors/StatementHistory.h"

#include "language/AdvOracleSQLMemoStyler.h"
#include "oracle/BindVariables.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

// Trimmed as the history stores entries: no leading or trailing characters below the blank.
QString HistTrim(const QString &S)
{
    int from = 0;
    int to = int(S.size());
    while (from < to && S.at(from).unicode() <= 32) {
        ++from;
    }
    while (to > from && S.at(to - 1).unicode() <= 32) {
        --to;
    }
    return S.mid(from, to - from);
}

// Letter case folded for a to z only, as the history compares entries.
QString HistUpperAscii(const QString &S)
{
    QString result = S;
    for (QChar &c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            c = QChar(c.unicode() - 32);
        }
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// THistoryList

THistoryList::THistoryList(int AMaxCount)
{
    SetMaxCount(AMaxCount);
}

void THistoryList::SetMaxCount(int Value)
{
    if (Value < 1) {
        throw EHistoryError(QStringLiteral("History list maxcount must be > 0"));
    }
    FMaxCount = Value;
}

void THistoryList::RemoveEquals(const QString &Text)
{
    if (!IgnoreDuplicates) {
        return;
    }
    const QString key = HistUpperAscii(Text);
    for (int i = Count() - 1; i >= 0; --i) {
        if (HistUpperAscii(HistTrim(FItems.at(i))) == key) {
            FItems.removeAt(i);
        }
    }
}

void THistoryList::MakeRoom()
{
    while (!FItems.isEmpty() && Count() >= FMaxCount) {
        FItems.removeLast();
    }
}

int THistoryList::Add(const QString &Text)
{
    if (Count() == FMaxCount) {
        return -1;
    }
    // Passwords never reach the list, its file or its dialog.
    const QString text = HistTrim(MaskSQLPasswords(Text));
    RemoveEquals(text);
    MakeRoom();
    FItems.append(text);
    return Count() - 1;
}

void THistoryList::Insert(int Index, const QString &S)
{
    const QString text = HistTrim(MaskSQLPasswords(S));
    RemoveEquals(text);
    MakeRoom();
    FItems.insert(qBound(0, Index, Count()), text);
}

// ---------------------------------------------------------------------------------------------
// TdtmHistoryLoader

void TdtmHistoryLoader::LoadFromFile(const QString &FileName, THistoryList &HistoryList)
{
    if (!QFileInfo::exists(FileName)) {
        return;
    }
    if (!LoadXMLDocument(FileName)) {
        throw EHistoryError(QStringLiteral("Invalid history file: ") + FileName);
    }
    const QDomElement root = XMLDocument.documentElement();
    QDomElement list;
    if (root.tagName() == HistoryList.ID) {
        list = root;
    } else {
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.tagName().compare(HistoryList.ID, Qt::CaseInsensitive) == 0 &&
                e.attribute(QStringLiteral("description"))
                        .compare(HistoryList.Description, Qt::CaseInsensitive) == 0 &&
                e.attribute(QStringLiteral("project")).compare(HistoryList.Project,
                                                               Qt::CaseInsensitive) == 0) {
                list = e;
            }
        }
    }
    if (list.isNull()) {
        return;
    }
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName().compare(QLatin1String("command"), Qt::CaseInsensitive) != 0) {
            throw EHistoryError(QStringLiteral("Invalid history node encountered: <%1>")
                                    .arg(e.tagName()));
        }
        // A command without its statement holds nothing to remember.
        const QDomElement sql = e.firstChildElement(QStringLiteral("sql"));
        if (!sql.isNull()) {
            HistoryList.Add(HistTrim(sql.text()));
        }
    }
}

void TdtmHistoryLoader::SaveToFile(const QString &FileName, const THistoryList &HistoryList)
{
    QDomElement root = ResetXMLDocument(QStringLiteral("historylists"));
    QDomElement list = XMLDocument.createElement(HistoryList.ID);
    list.setAttribute(QStringLiteral("project"), HistoryList.Project);
    list.setAttribute(QStringLiteral("description"), HistoryList.Description);
    root.appendChild(list);
    for (const QString &entry : HistoryList.Items()) {
        QDomElement command = XMLDocument.createElement(QStringLiteral("command"));
        QDomElement sql = XMLDocument.createElement(QStringLiteral("sql"));
        sql.appendChild(XMLDocument.createTextNode(HistTrim(entry)));
        command.appendChild(sql);
        list.appendChild(command);
    }
    SaveXMLDocument(FileName);
}

// ---------------------------------------------------------------------------------------------
// THistoryManager

THistoryManager::TEntry &THistoryManager::Entry(const QString &Name) const
{
    const auto it = FHistoryLists.constFind(Name.toUpper());
    if (it == FHistoryLists.constEnd()) {
        throw EHistoryError(
            QStringLiteral("History manager error. Wrong or unknown history list id: ") + Name);
    }
    return *it.value();
}

bool THistoryManager::AddHistoryList(const QString &Name, int MaxCount)
{
    const QString key = Name.toUpper();
    if (FHistoryLists.contains(key)) {
        return false;
    }
    auto entry = std::make_shared<TEntry>();
    entry->List = std::make_unique<THistoryList>(MaxCount);
    FHistoryLists.insert(key, entry);
    return true;
}

void THistoryManager::AddToHistory(const QString &Name, const QString &Text)
{
    GetHistoryList(Name)->Insert(0, Text);
}

void THistoryManager::Delete(const QString &Name, int Index)
{
    GetHistoryList(Name)->Delete(Index);
}

THistoryList *THistoryManager::GetHistoryList(const QString &Name) const
{
    return Entry(Name).List.get();
}

int THistoryManager::GetMaxCount(const QString &Name) const
{
    return GetHistoryList(Name)->MaxCount();
}

void THistoryManager::SetMaxCount(const QString &Name, int AValue)
{
    GetHistoryList(Name)->SetMaxCount(AValue);
}

void THistoryManager::LoadHistory(const QString &Name, const QString &FileName)
{
    TEntry &entry = Entry(Name);
    TdtmHistoryLoader loader;
    try {
        loader.LoadFromFile(FileName, *entry.List);
    } catch (...) {
        entry.LoadFailed = true;
        throw;
    }
}

void THistoryManager::SaveHistory(const QString &Name, const QString &FileName)
{
    TEntry &entry = Entry(Name);
    if (entry.LoadFailed) {
        return;
    }
    TdtmHistoryLoader loader;
    loader.SaveToFile(FileName, *entry.List);
}

bool THistoryManager::LoadFailed(const QString &Name) const
{
    return Entry(Name).LoadFailed;
}

THistoryManager &HistoryManager()
{
    static THistoryManager manager;
    return manager;
}

// ---------------------------------------------------------------------------------------------
// TfrmHistoryDialog

TfrmHistoryDialog::TfrmHistoryDialog(QWidget *AOwner)
    : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmHistoryDialog"));
    setWindowTitle(QStringLiteral("SQL statement history"));
    resize(640, 480);

    auto *main = new QVBoxLayout(pnlMain);
    main->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QToolBar(pnlMain);
    bar->setObjectName(QStringLiteral("tbrHistory"));
    acCopy = new QAction(QStringLiteral("Copy"), this);
    acCopy->setObjectName(QStringLiteral("acCopy"));
    acCopy->setToolTip(QStringLiteral("Copy to clipboard"));
    acPasteNow = new QAction(QStringLiteral("Paste"), this);
    acPasteNow->setObjectName(QStringLiteral("acPasteNow"));
    acPasteNow->setToolTip(QStringLiteral("Paste to editor"));
    acDelete = new QAction(QStringLiteral("Delete"), this);
    acDelete->setObjectName(QStringLiteral("acDelete"));
    acDelete->setToolTip(QStringLiteral("Delete from list"));
    acDelete->setShortcut(QKeySequence::Delete);
    acDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    bar->addAction(acCopy);
    bar->addAction(acPasteNow);
    bar->addAction(acDelete);
    addAction(acDelete);
    bar->addSeparator();
    auto *lblFilter = new QLabel(QStringLiteral("Filter"), bar);
    bar->addWidget(lblFilter);
    edtFilter = new QLineEdit(bar);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setToolTip(QStringLiteral("Limit list to statements including filter text"));
    bar->addWidget(edtFilter);
    main->addWidget(bar);

    auto *split = new QSplitter(Qt::Vertical, pnlMain);
    lbxHistory = new QListWidget(split);
    lbxHistory->setObjectName(QStringLiteral("lbxHistory"));
    lbxHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    mmoPreview = new QsciScintilla(split);
    mmoPreview->setObjectName(QStringLiteral("mmoPreview"));
    mmoPreview->setReadOnly(true);
    mmoPreview->setWrapMode(QsciScintilla::WrapNone);
    FStyler = new TAdvOracleSQLMemoStyler(this);
    main->addWidget(split, 1);

    tmrFilter = new QTimer(this);
    tmrFilter->setObjectName(QStringLiteral("tmrFilter"));
    tmrFilter->setInterval(100);

    connect(acCopy, &QAction::triggered, this, &TfrmHistoryDialog::acCopyExecute);
    connect(acPasteNow, &QAction::triggered, this, &TfrmHistoryDialog::acPasteNowExecute);
    connect(acDelete, &QAction::triggered, this, &TfrmHistoryDialog::acDeleteExecute);
    connect(lbxHistory, &QListWidget::itemClicked, this, &TfrmHistoryDialog::lbxHistoryClick);
    connect(lbxHistory, &QListWidget::currentRowChanged, this,
            &TfrmHistoryDialog::lbxHistoryClick);
    connect(lbxHistory, &QListWidget::itemDoubleClicked, this,
            &TfrmHistoryDialog::lbxHistoryDblClick);
    connect(edtFilter, &QLineEdit::textChanged, this, &TfrmHistoryDialog::edtFilterChange);
    connect(tmrFilter, &QTimer::timeout, this, &TfrmHistoryDialog::tmrFilterTimer);
    disconnect(btnOk, nullptr, this, nullptr);
    connect(btnOk, &QPushButton::clicked, this, &TfrmHistoryDialog::btnOkClick);
    UpdateActions();
    FormCreate();
}

QString TfrmHistoryDialog::SelectedStatement() const
{
    return mmoPreview->text();
}

QString TfrmHistoryDialog::ItemCaption(const QString &Entry)
{
    const QString head = Entry.left(200);
    QString caption;
    QString segment;
    for (const QChar c : head) {
        if ((c == QLatin1Char('\r') || c == QLatin1Char('\n')) && !segment.isEmpty()) {
            caption += HistTrim(segment) + QLatin1Char(' ');
            segment.clear();
        } else {
            segment += c;
        }
    }
    return caption + HistTrim(segment);
}

void TfrmHistoryDialog::FormShow()
{
    TfrmBasicOkCancelDialog::FormShow();
    mmoPreview->setLexer(FStyler);
    FillList();
    if (lbxHistory->count() > 0) {
        lbxHistory->setCurrentRow(0);
        lbxHistoryClick();
    }
    tmrFilter->start();
}

void TfrmHistoryDialog::FillList()
{
    const QSignalBlocker block(lbxHistory);
    lbxHistory->clear();
    if (HistoryList == nullptr) {
        return;
    }
    const QString filter = edtFilter->text().trimmed().toUpper();
    for (int i = 0; i < HistoryList->Count(); ++i) {
        const QString &entry = HistoryList->Strings(i);
        if (!filter.isEmpty() && !entry.toUpper().contains(filter)) {
            continue;
        }
        auto *item = new QListWidgetItem(ItemCaption(entry), lbxHistory);
        item->setData(Qt::UserRole, i);
    }
}

void TfrmHistoryDialog::lbxHistoryClick()
{
    QListWidgetItem *item = lbxHistory->currentItem();
    if (item == nullptr || HistoryList == nullptr) {
        return;
    }
    const int index = item->data(Qt::UserRole).toInt();
    if (index < 0 || index >= HistoryList->Count()) {
        return;
    }
    QStringList lines = HistoryList->Strings(index).split(QRegularExpression(QStringLiteral("[\r\n]")));
    lines.removeAll(QString());
    mmoPreview->setText(lines.join(QLatin1Char('\n')));
    UpdateActions();
}

void TfrmHistoryDialog::lbxHistoryDblClick()
{
    lbxHistoryClick();
    acPasteNowExecute();
}

void TfrmHistoryDialog::btnOkClick()
{
    if (FNothingPasted) {
        acPasteNowExecute();
    }
    accept();
}

void TfrmHistoryDialog::acPasteNowExecute()
{
    if (OnPasteSelected) {
        OnPasteSelected(this);
    }
    FNothingPasted = false;
}

void TfrmHistoryDialog::acCopyExecute()
{
    QApplication::clipboard()->setText(mmoPreview->text());
}

void TfrmHistoryDialog::acDeleteExecute()
{
    QListWidgetItem *item = lbxHistory->currentItem();
    if (item == nullptr || HistoryList == nullptr) {
        return;
    }
    const int row = lbxHistory->currentRow();
    const int index = item->data(Qt::UserRole).toInt();
    if (index >= 0 && index < HistoryList->Count()) {
        HistoryList->Delete(index);
    }
    FillList();
    if (lbxHistory->count() > 0) {
        const QSignalBlocker block(lbxHistory);
        lbxHistory->setCurrentRow(qMin(row, lbxHistory->count() - 1));
    }
}

void TfrmHistoryDialog::edtFilterChange()
{
    FFilterTicks = 0;
}

void TfrmHistoryDialog::tmrFilterTimer()
{
    ++FFilterTicks;
    if (FFilterTicks != 4) {
        return;
    }
    FillList();
    if (lbxHistory->count() == 0) {
        mmoPreview->clear();
        UpdateActions();
    } else {
        lbxHistory->setCurrentRow(0);
        lbxHistoryClick();
    }
}

void TfrmHistoryDialog::UpdateActions()
{
    const bool hasLines = !mmoPreview->text().isEmpty();
    acCopy->setEnabled(hasLines);
    acPasteNow->setEnabled(hasLines);
    acDelete->setEnabled(hasLines);
}
