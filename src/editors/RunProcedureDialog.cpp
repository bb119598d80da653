#include "editors/RunProcedureDialog.h"

#include "core/DialogManager.h"
#include "language/BasicSqlViewer.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/OraUtils.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "core/SystemUtils.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// The name item of the result row carries this role.
constexpr int ResultRole = Qt::UserRole + 1;

std::unique_ptr<TBrenvoDataset> OpenDictionary(TConnID ConnID, TOracleFactoryQueryClass Class,
                                               const QString &Schema, const QString &Object,
                                               const QStringList &CustomInfo)
{
    TOracleManager *manager = TOracleManager::Instance();
    if (manager == nullptr || ConnID == NoConnection) {
        return nullptr;
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID, Schema, Object, Class, sql, CustomInfo);
    return std::unique_ptr<TBrenvoDataset>(manager->OpenQuery(ConnID, nullptr, sql));
}

QString FieldText(TBrenvoDataset &Dataset, const char *Name)
{
    TOraField *f = Dataset.FindField(QString::fromLatin1(Name));
    return f && !f->IsNull() ? f->AsString() : QString();
}

QTableWidgetItem *FixedItem(const QString &Text)
{
    auto *item = new QTableWidgetItem(Text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

TfrmRunProcedure::TfrmRunProcedure(QWidget *owner) : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmRunProcedure"));
    setWindowTitle(tr("Run procedure or function"));
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(8, 8, 8, 4);

    auto *lblProcName = new QLabel(tr("Procedure or function to call:"), pnlMain);
    lblProcName->setObjectName(QStringLiteral("lblProcName"));
    cbxProcName = new QComboBox(pnlMain);
    cbxProcName->setObjectName(QStringLiteral("cbxProcName"));
    lblProcName->setBuddy(cbxProcName);
    layout->addWidget(lblProcName);
    layout->addWidget(cbxProcName);

    auto *lblArguments = new QLabel(tr("Arguments"), pnlMain);
    lblArguments->setObjectName(QStringLiteral("lblArguments"));
    sgdArguments = new QTableWidget(0, 4, pnlMain);
    sgdArguments->setObjectName(QStringLiteral("sgdArguments"));
    lblArguments->setBuddy(sgdArguments);
    sgdArguments->setHorizontalHeaderLabels({tr("Name"), tr("In/Out"), tr("Type"), tr("Value")});
    sgdArguments->verticalHeader()->hide();
    sgdArguments->setSelectionMode(QAbstractItemView::SingleSelection);
    sgdArguments->setSelectionBehavior(QAbstractItemView::SelectItems);
    sgdArguments->setColumnWidth(colName, 140);
    sgdArguments->setColumnWidth(colInOut, 50);
    sgdArguments->setColumnWidth(colType, 140);
    sgdArguments->setColumnWidth(colValue, 140);
    sgdArguments->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(lblArguments);
    layout->addWidget(sgdArguments, 2);

    auto *lblSource = new QLabel(tr("Code to execute:"), pnlMain);
    lblSource->setObjectName(QStringLiteral("lblSource"));
    bsrSource = new TfreBasicSqlViewer(pnlMain);
    bsrSource->setObjectName(QStringLiteral("bsrSource"));
    layout->addWidget(lblSource);
    layout->addWidget(bsrSource, 3);

    btnCopyToClipboard = new QPushButton(tr("Copy code"), pnlBottom);
    btnCopyToClipboard->setObjectName(QStringLiteral("btnCopyToClipboard"));
    btnCopyToClipboard->setFixedSize(100, 26);
    if (auto *bottom = qobject_cast<QHBoxLayout *>(pnlBottom->layout())) {
        bottom->insertSpacing(0, 8);
        bottom->insertWidget(1, btnCopyToClipboard);
    }

    connect(cbxProcName, &QComboBox::currentIndexChanged, this, [this] {
        if (FFilling) {
            return;
        }
        try {
            cbxProcNameChange();
        } catch (const std::exception &e) {
            Dialogs()->ShowError(this, QString::fromUtf8(e.what()));
        }
    });
    connect(sgdArguments, &QTableWidget::itemChanged, this,
            &TfrmRunProcedure::sgdArgumentsItemChanged);
    connect(btnCopyToClipboard, &QPushButton::clicked, this,
            &TfrmRunProcedure::btnCopyToClipboardClick);
    resize(560, 580);
}

TfrmRunProcedure::~TfrmRunProcedure()
{
    // Hiding the dialog commits an open cell editor; this part of the dialog is gone by then.
    sgdArguments->disconnect(this);
    cbxProcName->disconnect(this);
}

bool TfrmRunProcedure::IsPackage() const
{
    return FObjectType == QLatin1String("PACKAGE") || FObjectType == QLatin1String("PACKAGE BODY");
}

void TfrmRunProcedure::SetObject(TConnID ConnID, const QString &SchemaName,
                                 const QString &ObjectName, const QString &ObjectType)
{
    FConnID = ConnID;
    FSchemaName = SchemaName;
    FObjectName = ObjectName;
    FObjectType = ObjectType;
    {
        const QScopedValueRollback<bool> filling(FFilling, true);
        cbxProcName->clear();
        if (!IsPackage()) {
            cbxProcName->addItem(ObjectName.toUpper(), 0);
        } else if (auto ds = OpenDictionary(ConnID, TDDQueryProceduresInPackage::Class(),
                                            SchemaName, ObjectName, {})) {
            for (; !ds->Eof(); ds->Next()) {
                const QString name = FieldText(*ds, "PROCEDURE_NAME");
                if (!name.isEmpty()) {
                    cbxProcName->addItem(name, FieldText(*ds, "OVERLOAD").toInt());
                }
            }
        }
        if (cbxProcName->count() > 0) {
            cbxProcName->setCurrentIndex(0);
        }
    }
    cbxProcNameChange();
}

void TfrmRunProcedure::cbxProcNameChange()
{
    LoadArguments();
    BuildCode();
}

void TfrmRunProcedure::LoadArguments()
{
    const QScopedValueRollback<bool> filling(FFilling, true);
    sgdArguments->setRowCount(0);
    const int index = cbxProcName->currentIndex();
    if (index < 0) {
        return;
    }
    QStringList custom;
    if (IsPackage()) {
        custom.append(FObjectName);
        const int overload = cbxProcName->itemData(index).toInt();
        if (overload != 0) {
            custom.append(QString::number(overload));
        }
    }
    auto ds = OpenDictionary(FConnID, TDDQueryProcArguments::Class(), FSchemaName,
                             cbxProcName->currentText(), custom);
    for (; ds && !ds->Eof(); ds->Next()) {
        if (FieldText(*ds, "DATA_LEVEL").toInt() != 0) {
            continue;
        }
        TBrenvoDataset &row = *ds;
        const QString dataType =
            GetDataTypeText([&row](const QString &Name) -> std::optional<QVariant> {
                TOraField *f = row.FindField(Name);
                if (f == nullptr) {
                    return std::nullopt;
                }
                return f->IsNull() ? QVariant() : QVariant(f->AsString());
            });
        const QString argumentName = FieldText(*ds, "ARGUMENT_NAME");
        const QString inOut = FieldText(*ds, "IN_OUT");
        const int r = sgdArguments->rowCount();
        sgdArguments->insertRow(r);
        auto *name = FixedItem(argumentName.isEmpty() ? QStringLiteral("Result") : argumentName);
        name->setData(ResultRole, argumentName.isEmpty());
        sgdArguments->setItem(r, colName, name);
        sgdArguments->setItem(r, colInOut, FixedItem(inOut));
        sgdArguments->setItem(
            r, colType,
            FixedItem(RunProcedureArgumentType(
                dataType, FieldText(*ds, "TYPE_OWNER"), FieldText(*ds, "TYPE_NAME"),
                FieldText(*ds, "TYPE_SUBNAME"), FieldText(*ds, "TYPE_LINK"))));
        auto *value = new QTableWidgetItem();
        const bool input = inOut == QLatin1String("IN") || inOut == QLatin1String("IN/OUT");
        value->setFlags(input ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                              : Qt::ItemIsEnabled);
        sgdArguments->setItem(r, colValue, value);
    }
    // The first Value cell that takes input; a function's result row never does.
    for (int r = 0; r < sgdArguments->rowCount(); ++r) {
        if (sgdArguments->item(r, colValue)->flags() & Qt::ItemIsEditable) {
            sgdArguments->setCurrentCell(r, colValue);
            break;
        }
    }
}

void TfrmRunProcedure::sgdArgumentsItemChanged(QTableWidgetItem *Item)
{
    if (FFilling) {
        return;
    }
    if (Item->column() == colValue && !(Item->flags() & Qt::ItemIsEditable) &&
        !Item->text().isEmpty()) {
        const QScopedValueRollback<bool> filling(FFilling, true);
        Item->setText(QString());
    }
    BuildCode();
}

QList<TRunProcedureArgument> TfrmRunProcedure::Arguments() const
{
    QList<TRunProcedureArgument> result;
    for (int r = 0; r < sgdArguments->rowCount(); ++r) {
        TRunProcedureArgument a;
        a.Name = sgdArguments->item(r, colName)->text();
        a.IsResult = sgdArguments->item(r, colName)->data(ResultRole).toBool();
        a.InOut = sgdArguments->item(r, colInOut)->text();
        a.DataType = sgdArguments->item(r, colType)->text();
        a.Value = sgdArguments->item(r, colValue)->text();
        result.append(a);
    }
    return result;
}

QString TfrmRunProcedure::CallText() const
{
    QString call;
    // A unit of another schema is called by its full name; one's own is called as it is written.
    TOracleManager *manager = TOracleManager::Instance();
    if (!FSchemaName.isEmpty() && manager && FSchemaName != manager->GetCurrentSchema(FConnID)) {
        call = QuoteOracleNameIfNeeded(FSchemaName) + QLatin1Char('.');
    }
    if (IsPackage()) {
        call += QuoteOracleNameIfNeeded(FObjectName) + QLatin1Char('.');
    }
    return call + QuoteOracleNameIfNeeded(cbxProcName->currentText());
}

void TfrmRunProcedure::BuildCode()
{
    bsrSource->Clear();
    FCode.clear();
    if (cbxProcName->currentIndex() < 0) {
        return;
    }
    int limit = 30;
    if (TOracleManager *manager = TOracleManager::Instance(); manager && FConnID != NoConnection) {
        limit = manager->GetMaxIdentifierLength(FConnID);
    }
    FCode = BuildRunProcedureBlock(CallText(), Arguments(), limit);
    bsrSource->SetSource(FObjectName, FCode.join(QLatin1Char('\n')), 0);
}

void TfrmRunProcedure::btnCopyToClipboardClick()
{
    QsciScintilla *editor = bsrSource->CodeEditor();
    QApplication::clipboard()->setText(editor->hasSelectedText() ? EditorSelectedText(editor)
                                                                 : FCode.join(QLatin1Char('\n')));
}
