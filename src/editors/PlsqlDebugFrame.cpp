#include "editors/PlsqlDebugFrame.h"

#include "core/DialogManager.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/Seams.h"
#include "editors/PlsqlDebuggerWindow.h"
#include "editors/PlsqlEditorWindow.h"
#include "editors/PlsqlNavigator.h"
#include "editors/RunProcedureDialog.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace
{

constexpr int BreakpointMargin = 1;

// DBMS_DEBUG's error numbers as a reader of the breakpoint list wants them.
QString DebugErrorText(int Code)
{
    switch (Code) {
    case 2:
        return QStringLiteral("no debug information");
    case 3:
        return QStringLiteral("no such object");
    case 12:
        return QStringLiteral("no code on this line");
    case 16:
        return QStringLiteral("unknown program");
    default:
        return QStringLiteral("DBMS_DEBUG error %1").arg(Code);
    }
}

QTreeWidget *NewReportList(QWidget *owner, const char *name, const QStringList &columns)
{
    auto *list = new QTreeWidget(owner);
    list->setObjectName(QString::fromLatin1(name));
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHeaderLabels(columns);
    return list;
}

QWidget *NewPage(QTabWidget *pages, const char *name, const QString &caption, QWidget *content)
{
    auto *page = new QWidget(pages);
    page->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(page);
    layout->addWidget(content);
    pages->addTab(page, caption);
    return page;
}

} // namespace

TfrePLSQLDebug::TfrePLSQLDebug(QWidget *owner) : TfreStandardSplitEdit(owner)
{
    setObjectName(QStringLiteral("frePLSQLDebug"));
    seEditor->setReadOnly(true);

    // The outline left of the editor.
    auto *editorLayout = qobject_cast<QVBoxLayout *>(pnlEditor->layout());
    editorLayout->removeWidget(seEditor);
    strVert = new QSplitter(Qt::Horizontal, pnlEditor);
    strVert->setObjectName(QStringLiteral("strVert"));
    pnrSource = new TfrePLSQLNavigator(strVert);
    pnrSource->setObjectName(QStringLiteral("pnrSource"));
    strVert->addWidget(pnrSource);
    strVert->addWidget(seEditor);
    strVert->setStretchFactor(1, 1);
    strVert->setSizes({166, 600});
    editorLayout->addWidget(strVert);
    pnrSource->SetEditor(seEditor);

    // Gutter marks and line colours.
    seEditor->setMarginType(BreakpointMargin, QsciScintilla::SymbolMargin);
    seEditor->setMarginWidth(BreakpointMargin, 16);
    seEditor->setMarginSensitivity(BreakpointMargin, true);
    seEditor->setMarginSensitivity(0, true);
    seEditor->setMarginMarkerMask(BreakpointMargin,
                                  (1 << BreakpointMarker) | (1 << ExecutableLineMarker));
    seEditor->markerDefine(QsciScintilla::Circle, BreakpointMarker);
    seEditor->setMarkerBackgroundColor(QColor(0xFF, 0x00, 0x00), BreakpointMarker);
    seEditor->setMarkerForegroundColor(QColor(0x80, 0x00, 0x00), BreakpointMarker);
    seEditor->markerDefine(QsciScintilla::SmallRectangle, ExecutableLineMarker);
    seEditor->setMarkerBackgroundColor(QColor(0x00, 0x80, 0x00), ExecutableLineMarker);
    seEditor->setMarkerForegroundColor(QColor(0x00, 0x80, 0x00), ExecutableLineMarker);
    seEditor->markerDefine(QsciScintilla::Background, BreakpointLineMarker);
    seEditor->setMarkerBackgroundColor(QColor(0xFF, 0x00, 0x00), BreakpointLineMarker);
    seEditor->markerDefine(QsciScintilla::Background, InactiveBreakpointLineMarker);
    seEditor->setMarkerBackgroundColor(QColor(0x80, 0x80, 0x00), InactiveBreakpointLineMarker);
    seEditor->markerDefine(QsciScintilla::Background, CurrentLineMarker);
    seEditor->setMarkerBackgroundColor(QColor(0x00, 0x80, 0x00), CurrentLineMarker);
    connect(seEditor, &QsciScintilla::marginClicked, this,
            [this](int, int line, Qt::KeyboardModifiers) { ToggleBreakpoint(line + 1); });

    // The pages of the bottom panel.
    auto *bottom = new QVBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    pcDebugger = new QTabWidget(pnlBottom);
    pcDebugger->setObjectName(QStringLiteral("pcDebugger"));
    pcDebugger->setTabPosition(QTabWidget::South);
    bottom->addWidget(pcDebugger);

    lvBreakpoints = NewReportList(this, "lvBreakpoints", {tr("Line nr."), tr("Condition"), tr("Server")});
    lvBreakpoints->setColumnWidth(0, 60);
    lvBreakpoints->setColumnWidth(1, 300);
    tsBreakpoints = NewPage(pcDebugger, "tsBreakpoints", tr("Breakpoints"), lvBreakpoints);
    connect(lvBreakpoints, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item, int) { EditBreakpointCondition(item); });

    lvWatches = NewReportList(this, "lvWatches", {tr("Variable"), tr("Value")});
    lvWatches->setColumnWidth(0, 200);
    lvWatches->header()->setStretchLastSection(true);
    tsWatches = NewPage(pcDebugger, "tsWatches", tr("Watches"), lvWatches);

    mmoDBMSOutput = new QPlainTextEdit(this);
    mmoDBMSOutput->setObjectName(QStringLiteral("mmoDBMSOutput"));
    mmoDBMSOutput->setReadOnly(true);
    mmoDBMSOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoDBMSOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoDBMSOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tsDBMSOutput = NewPage(pcDebugger, "tsDBMSOutput", tr("DBMS output"), mmoDBMSOutput);

    lbxCallStack = new QListWidget(this);
    lbxCallStack->setObjectName(QStringLiteral("lbxCallStack"));
    tsCallStack = NewPage(pcDebugger, "tsCallStack", tr("Call stack"), lbxCallStack);

    pcDebugger->setCurrentIndex(0);
    strBottom->setSizes({400, 160});
    FProgInfo.LineNr = 1;
}

TfrePLSQLDebug::~TfrePLSQLDebug()
{
    SetDestroying();
}

void TfrePLSQLDebug::SetDebugWindow(TfrePanelPLSQLDebugger *Window)
{
    FDebugWindow = Window;
}

bool TfrePLSQLDebug::CanBeReUsed()
{
    return FProposedName.isEmpty();
}

QString TfrePLSQLDebug::GetEditorTitle()
{
    const QString title = TfreStandardSplitEdit::GetEditorTitle();
    return FSchemaName.isEmpty() ? title : FSchemaName + u'.' + title;
}

QString TfrePLSQLDebug::RunningCallMessage() const
{
    if (FDebugWindow && FDebugWindow->DebuggerActive()) {
        return tr("The debugger is running. Cancel the debugger before closing this object.");
    }
    return {};
}

void TfrePLSQLDebug::AfterLoad()
{
    TfreStandardSplitEdit::AfterLoad();
    pnrSource->ParseSource(seEditor->text());
}

void TfrePLSQLDebug::SetConnection(TConnID Value)
{
    TfreStandardSplitEdit::SetConnection(Value);
    FProgInfo = TDebugProgramInfo{};
    FProgInfo.LineNr = 1;
}

void TfrePLSQLDebug::LoadObjectSource(const QString &SchemaName, const QString &ObjectName)
{
    TOracleManager *manager = TOracleManager::Instance();
    if (manager == nullptr) {
        throw std::runtime_error("No Oracle manager.");
    }
    // The first type in type order: a package with a body is "PACKAGE".
    QString objectType;
    {
        TSQLLines sql;
        OracleQueryFactory().BuildQuery(FConnID, SchemaName, ObjectName,
                                        TDDQueryGetObjectType::Class(), sql);
        std::unique_ptr<TBrenvoDataset> dataset(manager->OpenQuery(FConnID, nullptr, sql));
        if (!dataset->Eof()) {
            objectType = dataset->FieldByName(QStringLiteral("OBJECT_TYPE")).AsString();
        }
    }
    TScriptGeneratorClass generator{};
    QString typeName = objectType;
    int nameSpace = 2;
    if (objectType == QLatin1String("FUNCTION")) {
        generator = TScriptGeneratorClass::TScriptFunctionGenerator;
        nameSpace = 1;
    } else if (objectType == QLatin1String("PROCEDURE")) {
        generator = TScriptGeneratorClass::TScriptProcedureGenerator;
        nameSpace = 1;
    } else if (objectType == QLatin1String("PACKAGE") ||
               objectType == QLatin1String("PACKAGE BODY")) {
        generator = TScriptGeneratorClass::TScriptPackageBodyGenerator;
        typeName = QStringLiteral("PACKAGE BODY");
    } else {
        throw std::runtime_error(
            (QStringLiteral("Unsupported object type: ") + objectType).toStdString());
    }
    // The script's lines end with CR LF, the last one too; the editor keeps the unit's lines
    // with LF, so that line N of the editor is line N of the unit.
    QString text =
        OracleScriptGenerator->GenerateScript(FConnID, generator, typeName, ObjectName, SchemaName);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n')) {
        text.chop(1);
    }
    if (text.isEmpty()) {
        throw std::runtime_error((QStringLiteral("No object source found for: ") + SchemaName +
                                  u'.' + ObjectName)
                                     .toStdString());
    }
    FBreakpoints.clear();
    FRefusals.clear();
    FShownCurrentLine = 0;
    seEditor->setReadOnly(false);
    seEditor->setText(text);
    seEditor->setReadOnly(true);
    seEditor->setModified(false);
    ClearModifiedLineMarks();
    FObjectType = objectType;
    SetProposedName(ObjectName);
    FSchemaName = SchemaName;
    FProgInfo = TDebugProgramInfo{};
    FProgInfo.LineNr = 1;
    // Stand-alone units live in the namespace of top-level units, package bodies in their own.
    FProgInfo.NameSpace = nameSpace;
    FProgInfo.Owner = SchemaName;
    FProgInfo.Name = ObjectName;
    LoadLineMap();
    UpdateBreakpointList();
    AfterLoad();
}

bool TfrePLSQLDebug::IsBlankLine(int Line) const
{
    if (Line < 1 || Line > seEditor->lines()) {
        return true;
    }
    return LineText(Line - 1).trimmed().isEmpty();
}

int TfrePLSQLDebug::CaretLine() const
{
    int line = 0;
    int index = 0;
    seEditor->getCursorPosition(&line, &index);
    return line + 1;
}

TBreakpoint *TfrePLSQLDebug::FindBreakpoint(int Line)
{
    for (auto &b : FBreakpoints) {
        if (b->LineNr == Line) {
            return b.get();
        }
    }
    return nullptr;
}

void TfrePLSQLDebug::DeleteBreakpoint(int Line)
{
    FBreakpoints.erase(std::remove_if(FBreakpoints.begin(), FBreakpoints.end(),
                                      [Line](const auto &b) { return b->LineNr == Line; }),
                       FBreakpoints.end());
    FRefusals.remove(Line);
}

void TfrePLSQLDebug::SendBreakpoint(TBreakpoint &B)
{
    if (!FDebugWindow) {
        return;
    }
    FRefusals.remove(B.LineNr);
    int id = 0;
    const int result = FDebugWindow->AddBreakpoint(FProgInfo, B.LineNr, id);
    B.BreakpointID = result == 0 ? id : 0;
    if (result != 0) {
        FRefusals.insert(B.LineNr, tr("Not set: %1").arg(DebugErrorText(result)));
    }
}

void TfrePLSQLDebug::ToggleBreakpoint(int Line)
{
    if (FProposedName.isEmpty() || (FDebugWindow && FDebugWindow->CallWaiting())) {
        return;
    }
    if (TBreakpoint *b = FindBreakpoint(Line)) {
        if (FDebugWindow && b->BreakpointID != 0) {
            FDebugWindow->RemoveBreakpoint(b->BreakpointID);
        }
        DeleteBreakpoint(Line);
    } else if (!IsBlankLine(Line)) {
        FBreakpoints.push_back(std::make_unique<TBreakpoint>());
        TBreakpoint &added = *FBreakpoints.back();
        added.LineNr = Line;
        if (FDebugWindow && FDebugWindow->DebuggerActive()) {
            SendBreakpoint(added);
        }
    }
    UpdateBreakpointList();
}

void TfrePLSQLDebug::SetBreakpoint()
{
    ToggleBreakpoint(CaretLine());
}

void TfrePLSQLDebug::UpdateBreakpointList()
{
    std::vector<TBreakpoint *> sorted;
    for (auto &b : FBreakpoints) {
        sorted.push_back(b.get());
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const TBreakpoint *a, const TBreakpoint *b) { return a->LineNr < b->LineNr; });
    lvBreakpoints->clear();
    for (TBreakpoint *b : sorted) {
        auto *item = new QTreeWidgetItem(lvBreakpoints);
        item->setText(0, QString::number(b->LineNr));
        item->setText(1, b->Condition);
        item->setText(2, FRefusals.value(b->LineNr));
        item->setToolTip(2, item->text(2));
        item->setData(0, Qt::UserRole, b->LineNr);
    }
    UpdateGutterMarks();
}

void TfrePLSQLDebug::EditBreakpointCondition(QTreeWidgetItem *Item)
{
    TBreakpoint *b = Item ? FindBreakpoint(Item->data(0, Qt::UserRole).toInt()) : nullptr;
    if (b == nullptr) {
        return;
    }
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgEditBreakpoint"));
    dialog.setWindowTitle(tr("Edit breakpoint"));
    dialog.setLabelText(tr("Condition"));
    dialog.setTextValue(b->Condition);
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    b->Condition = dialog.textValue();
    Item->setText(1, b->Condition);
}

void TfrePLSQLDebug::SetAllBreakpoints()
{
    for (auto &b : FBreakpoints) {
        SendBreakpoint(*b);
    }
    UpdateBreakpointList();
}

void TfrePLSQLDebug::RemoveAllBreakpoints()
{
    std::exception_ptr error;
    for (auto &b : FBreakpoints) {
        if (b->BreakpointID != 0 && FDebugWindow) {
            try {
                FDebugWindow->RemoveBreakpoint(b->BreakpointID);
            } catch (...) {
                if (!error) {
                    error = std::current_exception();
                }
            }
        }
        b->BreakpointID = 0;
    }
    FRefusals.clear();
    UpdateBreakpointList();
    if (error) {
        std::rethrow_exception(error);
    }
}

void TfrePLSQLDebug::LoadLineMap()
{
    FLineMarks.clear();
    FLacksDebugInfo = false;
    if (FDebugWindow) {
        int maxLine = 0;
        QString map;
        const int result = FDebugWindow->GetLineMap(FProgInfo, maxLine, map);
        FLacksDebugInfo = result == DebugResult::NoDebugInfo;
        if (result == DebugResult::Success) {
            const QByteArray bytes = QByteArray::fromHex(map.toLatin1());
            for (int n = 1; n <= maxLine; ++n) {
                const int index = n / 8;
                if (index < bytes.size() && (quint8(bytes.at(index)) >> (n % 8)) & 1) {
                    FLineMarks.append(n);
                }
            }
        }
    }
    UpdateGutterMarks();
}

int TfrePLSQLDebug::CurrentLine() const
{
    return FDebugWindow ? FDebugWindow->CurrentLineOf(this) : 0;
}

void TfrePLSQLDebug::UpdateGutterMarks()
{
    for (int marker : {BreakpointMarker, ExecutableLineMarker, BreakpointLineMarker,
                       InactiveBreakpointLineMarker}) {
        seEditor->markerDeleteAll(marker);
    }
    for (int line : FLineMarks) {
        seEditor->markerAdd(line - 1, ExecutableLineMarker);
    }
    for (const auto &b : FBreakpoints) {
        seEditor->markerAdd(b->LineNr - 1, BreakpointMarker);
        const bool executable = std::binary_search(FLineMarks.begin(), FLineMarks.end(), b->LineNr);
        seEditor->markerAdd(b->LineNr - 1,
                            executable ? BreakpointLineMarker : InactiveBreakpointLineMarker);
    }
    UpdateCurrentLine();
}

void TfrePLSQLDebug::UpdateCurrentLine()
{
    const int line = CurrentLine();
    if (line == FShownCurrentLine) {
        return;
    }
    seEditor->markerDeleteAll(CurrentLineMarker);
    if (line > 0) {
        seEditor->markerAdd(line - 1, CurrentLineMarker);
    }
    FShownCurrentLine = line;
}

void TfrePLSQLDebug::AddWatch()
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgAddWatch"));
    dialog.setWindowTitle(tr("Add watch"));
    dialog.setLabelText(tr("Enter variable name"));
    dialog.setTextValue(seEditor->wordAtLineIndex(CaretLine() - 1, [this] {
        int line = 0;
        int index = 0;
        seEditor->getCursorPosition(&line, &index);
        return index;
    }()));
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    FWatches.append(dialog.textValue());
    UpdateWatchList();
}

bool TfrePLSQLDebug::AllowAddWatch() const
{
    return !FProposedName.isEmpty();
}

void TfrePLSQLDebug::UpdateWatchList()
{
    lvWatches->clear();
    for (const QString &name : FWatches) {
        auto *item = new QTreeWidgetItem(lvWatches);
        item->setText(0, name);
        item->setText(1, FDebugWindow ? FDebugWindow->GetWatchValue(FProgInfo, name)
                                      : QStringLiteral("n/a"));
    }
}

void TfrePLSQLDebug::UpdateCallstack()
{
    lbxCallStack->clear();
    const QString stack = FDebugWindow ? FDebugWindow->GetCallStack() : QString();
    for (const QString &line : TextLines(stack)) {
        if (!line.isEmpty()) {
            lbxCallStack->addItem(line);
        }
    }
}

void TfrePLSQLDebug::RunProcedure()
{
    if (!FDebugWindow) {
        return;
    }
    TfrmRunProcedure dialog(this);
    dialog.SetObject(FConnID, FSchemaName, FProposedName, FObjectType);
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    if (!FDebugWindow->OfferDebugCompile()) {
        return;
    }
    const QStringList block = dialog.CodeLines();
    FDebugWindow->StartDebugger(block);
}

void TfrePLSQLDebug::Compile()
{
    if (FProposedName.isEmpty()) {
        return;
    }
    TOracleManager *manager = TOracleManager::Instance();
    if (manager == nullptr) {
        throw std::runtime_error("No Oracle manager.");
    }
    manager->ExecQuery(FConnID, this,
                       QStringLiteral("ALTER ") + FObjectType + u' ' + QuoteOracleNameIfNeeded(FSchemaName) +
                           u'.' + QuoteOracleNameIfNeeded(FProposedName) + QStringLiteral(" COMPILE DEBUG"),
                       true);
    LoadLineMap();
    seEditor->update();
}

void TfrePLSQLDebug::OpenInPLSQLEditor()
{
    TBrenvoModule *module = ModuleManager()->FindModule<TModulePLSQLEditor>();
    const TBasicModulePanelClass *panelClass =
        module ? static_cast<TModulePLSQLEditor *>(module)->GetPanelClass() : nullptr;
    if (panelClass == nullptr || ModulePanelManager == nullptr) {
        throw std::runtime_error("The PL/SQL editor is not available.");
    }
    auto *editor = qobject_cast<TfrePanelPLSQLEditor *>(
        ModulePanelManager->CreateConnectedModulePanel(panelClass, module, FConnID));
    if (editor == nullptr) {
        throw std::runtime_error("The PL/SQL editor is not available.");
    }
    editor->OpenThisSource(seEditor->text(), FProposedName.toLower());
}

// ---------------------------------------------------------------------------------------------

TfrmSelectPLSQLObjectDialog::TfrmSelectPLSQLObjectDialog(QWidget *owner)
    : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmSelectPLSQLObjectDialog"));
    setWindowTitle(tr("Select PL/SQL object"));
    auto *layout = qobject_cast<QVBoxLayout *>(pnlMain->layout());
    if (layout == nullptr) {
        layout = new QVBoxLayout(pnlMain);
    }
    auto *label = new QLabel(tr("Select object type"), pnlMain);
    label->setObjectName(QStringLiteral("lblObjectType"));
    layout->addWidget(label);
    cbxObjectType = new QComboBox(pnlMain);
    cbxObjectType->setObjectName(QStringLiteral("cbxObjectType"));
    cbxObjectType->addItems({QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE"),
                             QStringLiteral("PACKAGE BODY"), QStringLiteral("PROCEDURE"),
                             QStringLiteral("TRIGGER"), QStringLiteral("TYPE"),
                             QStringLiteral("TYPE BODY")});
    cbxObjectType->setCurrentIndex(-1);
    layout->addWidget(cbxObjectType);
    lbxObjects = new QListWidget(pnlMain);
    lbxObjects->setObjectName(QStringLiteral("lbxObjects"));
    layout->addWidget(lbxObjects, 1);
    resize(320, 400);
    connect(cbxObjectType, &QComboBox::currentIndexChanged, this,
            [this](int) { cbxObjectTypeChange(); });
    // OK closes only with a type and an object chosen.
    QObject::disconnect(btnOk, &QPushButton::clicked, this, nullptr);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (!GetSelectedType().isEmpty() && !GetSelectedObject().isEmpty()) {
            accept();
        }
    });
    connect(lbxObjects, &QListWidget::itemDoubleClicked, btnOk, &QPushButton::click);
}

void TfrmSelectPLSQLObjectDialog::SetConnection(TConnID AConnID)
{
    FConnID = AConnID;
    if (cbxObjectType->currentIndex() == 0) {
        cbxObjectTypeChange();
    } else {
        cbxObjectType->setCurrentIndex(0);
    }
}

void TfrmSelectPLSQLObjectDialog::cbxObjectTypeChange()
{
    lbxObjects->clear();
    const QString type = GetSelectedType();
    TOracleManager *manager = TOracleManager::Instance();
    if (type.isEmpty() || manager == nullptr || FConnID == NoConnection) {
        return;
    }
    TOracleFactoryQueryClass query = TDDQueryFunctionList::Class();
    if (type == QLatin1String("PACKAGE")) {
        query = TDDQueryPackageList::Class();
    } else if (type == QLatin1String("PACKAGE BODY")) {
        query = TDDQueryPackageBodyList::Class();
    } else if (type == QLatin1String("PROCEDURE")) {
        query = TDDQueryProcList::Class();
    } else if (type == QLatin1String("TRIGGER")) {
        query = TDDQueryTriggerList::Class();
    } else if (type == QLatin1String("TYPE")) {
        query = TDDQueryTypeList::Class();
    } else if (type == QLatin1String("TYPE BODY")) {
        query = TDDQueryTypeBodyList::Class();
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(FConnID, manager->GetCurrentSchema(FConnID), QString(), query,
                                    sql);
    std::unique_ptr<TBrenvoDataset> dataset(manager->OpenQuery(FConnID, nullptr, sql));
    while (!dataset->Eof()) {
        lbxObjects->addItem(dataset->FieldByName(QStringLiteral("OBJECT_NAME")).AsString());
        dataset->Next();
    }
}

QString TfrmSelectPLSQLObjectDialog::GetSelectedObject() const
{
    QListWidgetItem *item = lbxObjects->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

QString TfrmSelectPLSQLObjectDialog::GetSelectedType() const
{
    return cbxObjectType->currentIndex() < 0 ? QString() : cbxObjectType->currentText();
}
