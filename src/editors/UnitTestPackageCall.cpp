#include "editors/UnitTestPackageCall.h"

#include "core/Application.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/OraUtils.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace
{

// The expression as text for DBMS_OUTPUT: character types as they are, Booleans through 1 and 0.
QString TextOf(const QString &Expression, const QString &Type)
{
    const QString upper = Type.trimmed().toUpper();
    for (const char *prefix : {"CHAR", "NCHAR", "VARCHAR", "NVARCHAR"}) {
        if (upper.startsWith(QLatin1String(prefix))) {
            return Expression;
        }
    }
    if (upper.startsWith(QLatin1String("BOOLEAN"))) {
        return QStringLiteral("TO_CHAR(SYS.DIUTIL.BOOL_TO_INT(") + Expression +
               QStringLiteral("))");
    }
    return QStringLiteral("TO_CHAR(") + Expression + QStringLiteral(")");
}

QString FieldText(TBrenvoDataset &Ds, const QString &Name)
{
    TOraField *f = Ds.FindField(Name);
    return f && !f->IsNull() ? f->AsString() : QString();
}

QString UserSchema(TConnID ConnID)
{
    TOracleManager *m = TOracleManager::Instance();
    return m ? m->GetUserName(ConnID).toUpper() : QString();
}

std::unique_ptr<TBrenvoDataset> OpenDictionary(TConnID ConnID, TOracleFactoryQueryClass Class,
                                               const QString &Object,
                                               const QStringList &CustomInfo = {})
{
    TOracleManager *m = TOracleManager::Instance();
    if (m == nullptr) {
        return nullptr;
    }
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID, UserSchema(ConnID), Object, Class, sql, CustomInfo);
    return std::unique_ptr<TBrenvoDataset>(m->OpenQuery(ConnID, nullptr, sql));
}

} // namespace

void GeneratePackageCall(const QString &Package, const QString &Proc,
                         const QList<TPackageCallArgument> &Arguments, bool UseVariables,
                         QStringList &Lines)
{
    const TPackageCallArgument *result = nullptr;
    if (!Arguments.isEmpty()) {
        Lines.append(QStringLiteral("DECLARE"));
        for (const TPackageCallArgument &a : Arguments) {
            if (a.IsResult()) {
                result = &a;
                Lines.append(QStringLiteral("  Result ") + a.DataType + QStringLiteral(";"));
                continue;
            }
            QString line = QStringLiteral("  V_") + a.Name + QLatin1Char(' ') + a.DataType;
            if (UseVariables && a.InOut.contains(QLatin1String("IN"))) {
                line += QStringLiteral(" := :") + a.Name;
            }
            Lines.append(line + QLatin1Char(';'));
        }
    }
    Lines.append(QStringLiteral("BEGIN"));
    QString call = QStringLiteral("  ");
    if (result != nullptr) {
        call += QStringLiteral("Result := ");
    }
    call += Package + QLatin1Char('.') + Proc;
    const int indent = int(call.size());
    bool first = true;
    for (const TPackageCallArgument &a : Arguments) {
        if (a.IsResult()) {
            continue;
        }
        if (first) {
            call += QLatin1Char('(') + a.Name + QStringLiteral(" => V_") + a.Name;
            first = false;
        } else {
            Lines.append(call);
            call = QString(indent, QLatin1Char(' ')) + QLatin1Char(',') + a.Name +
                   QStringLiteral(" => V_") + a.Name;
        }
    }
    if (!first) {
        call += QLatin1Char(')');
    }
    Lines.append(call + QLatin1Char(';'));
    if (result != nullptr) {
        Lines.append(QStringLiteral("  DBMS_OUTPUT.PUT_LINE('Result: ' || ") +
                     TextOf(QStringLiteral("Result"), result->DataType) + QStringLiteral(");"));
        if (UseVariables) {
            Lines.append(QStringLiteral("  :Result := Result;"));
        }
    }
    for (const TPackageCallArgument &a : Arguments) {
        if (a.IsResult() || !a.InOut.contains(QLatin1String("OUT"))) {
            continue;
        }
        Lines.append(QStringLiteral("  DBMS_OUTPUT.PUT_LINE('") + a.Name +
                     QStringLiteral(": ' || ") + TextOf(QStringLiteral("V_") + a.Name, a.DataType) +
                     QStringLiteral(");"));
        if (UseVariables) {
            Lines.append(QStringLiteral("  :") + a.Name + QStringLiteral(" := V_") + a.Name +
                         QLatin1Char(';'));
        }
    }
    Lines.append(QStringLiteral("END;"));
}

QString PackageCallArgumentType(const QString &DataTypeText, const QString &TypeOwner,
                                const QString &TypeName, const QString &TypeSubname,
                                const QString &TypeLink)
{
    if (TypeName.isEmpty()) {
        QString type = DataTypeText;
        if (type.startsWith(QLatin1String("PL/SQL "))) {
            type.remove(0, 7);
        }
        if (type == QLatin1String("VARCHAR2")) {
            type += QStringLiteral("(4000)");
        }
        return type;
    }
    QString type = TypeName;
    if (!TypeOwner.isEmpty()) {
        type = TypeOwner + QLatin1Char('.') + type;
    }
    if (!TypeSubname.isEmpty()) {
        type += QLatin1Char('.') + TypeSubname;
    }
    if (!TypeLink.isEmpty()) {
        type += QLatin1Char('@') + TypeLink;
    }
    return type;
}

// ---------------------------------------------------------------------------------------------

TfrmUnitTestGeneratePackageCall::TfrmUnitTestGeneratePackageCall(QWidget *owner)
    : TfrmBasicOkCancelDialog(owner)
{
    setObjectName(QStringLiteral("frmUnitTestGeneratePackageCall"));
    setWindowTitle(tr("Generate package call"));
    resize(520, 420);
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *form = new QFormLayout();
    cbxPackageName = new QComboBox(pnlMain);
    cbxPackageName->setObjectName(QStringLiteral("cbxPackageName"));
    form->addRow(tr("Package name"), cbxPackageName);
    cbxProcName = new QComboBox(pnlMain);
    cbxProcName->setObjectName(QStringLiteral("cbxProcName"));
    form->addRow(tr("Procedure or function to call:"), cbxProcName);
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr("Arguments"), pnlMain));
    lvwArguments = new QTreeWidget(pnlMain);
    lvwArguments->setObjectName(QStringLiteral("lvwArguments"));
    lvwArguments->setRootIsDecorated(false);
    lvwArguments->setSelectionMode(QAbstractItemView::NoSelection);
    lvwArguments->setHeaderLabels({tr("Argument"), tr("In/Out"), tr("Type")});
    layout->addWidget(lvwArguments, 1);
    chkUseVariables = new QCheckBox(tr("Use unit test group variables"), pnlMain);
    chkUseVariables->setObjectName(QStringLiteral("chkUseVariables"));
    layout->addWidget(chkUseVariables);
    // A dictionary error is shown; the lists keep what was loaded.
    connect(cbxPackageName, &QComboBox::currentIndexChanged, this, [this] {
        try {
            PackageChanged();
        } catch (const std::exception &e) {
            DisplayErrorMessage(this, e);
        }
    });
    connect(cbxProcName, &QComboBox::currentIndexChanged, this, [this] {
        try {
            LoadArguments();
        } catch (const std::exception &e) {
            DisplayErrorMessage(this, e);
        }
    });
    FormCreate();
}

void TfrmUnitTestGeneratePackageCall::SetConnection(TConnID Value)
{
    FConnID = Value;
    const QSignalBlocker block(cbxPackageName);
    cbxPackageName->clear();
    std::unique_ptr<TBrenvoDataset> ds =
        OpenDictionary(FConnID, TDDQueryPackageList::Class(), QString());
    for (; ds && !ds->Eof(); ds->Next()) {
        cbxPackageName->addItem(FieldText(*ds, QStringLiteral("OBJECT_NAME")));
    }
    cbxPackageName->setCurrentIndex(-1);
}

void TfrmUnitTestGeneratePackageCall::PackageChanged()
{
    {
        const QSignalBlocker block(cbxProcName);
        cbxProcName->clear();
        if (cbxPackageName->currentIndex() >= 0) {
            std::unique_ptr<TBrenvoDataset> ds = OpenDictionary(
                FConnID, TDDQueryProceduresInPackage::Class(), cbxPackageName->currentText());
            for (; ds && !ds->Eof(); ds->Next()) {
                const QString overload = FieldText(*ds, QStringLiteral("OVERLOAD"));
                cbxProcName->addItem(FieldText(*ds, QStringLiteral("PROCEDURE_NAME")),
                                     overload.isEmpty() ? QVariant() : QVariant(overload));
            }
        }
        cbxProcName->setCurrentIndex(cbxProcName->count() > 0 ? 0 : -1);
    }
    LoadArguments();
}

void TfrmUnitTestGeneratePackageCall::LoadArguments()
{
    FArguments.clear();
    lvwArguments->clear();
    if (cbxProcName->currentIndex() < 0) {
        return;
    }
    QStringList custom{cbxPackageName->currentText()};
    const QVariant overload = cbxProcName->currentData();
    if (overload.isValid()) {
        custom.append(overload.toString());
    }
    std::unique_ptr<TBrenvoDataset> ds =
        OpenDictionary(FConnID, TDDQueryProcArguments::Class(), cbxProcName->currentText(), custom);
    for (; ds && !ds->Eof(); ds->Next()) {
        if (FieldText(*ds, QStringLiteral("DATA_LEVEL")).toInt() != 0) {
            continue;
        }
        const QString typeText =
            GetDataTypeText([&ds](const QString &Name) -> std::optional<QVariant> {
                TOraField *f = ds->FindField(Name);
                if (f == nullptr) {
                    return std::nullopt;
                }
                return f->IsNull() ? QVariant() : QVariant(f->AsString());
            });
        TPackageCallArgument a;
        a.Name = FieldText(*ds, QStringLiteral("ARGUMENT_NAME"));
        a.InOut = FieldText(*ds, QStringLiteral("IN_OUT"));
        a.DataType = PackageCallArgumentType(typeText, FieldText(*ds, QStringLiteral("TYPE_OWNER")),
                                             FieldText(*ds, QStringLiteral("TYPE_NAME")),
                                             FieldText(*ds, QStringLiteral("TYPE_SUBNAME")),
                                             FieldText(*ds, QStringLiteral("TYPE_LINK")));
        FArguments.append(a);
        new QTreeWidgetItem(
            lvwArguments, {a.IsResult() ? QStringLiteral("Result") : a.Name, a.InOut, a.DataType});
    }
}

void TfrmUnitTestGeneratePackageCall::GetSource(QStringList &Lines) const
{
    if (cbxPackageName->currentIndex() < 0 || cbxProcName->currentIndex() < 0) {
        return;
    }
    GeneratePackageCall(cbxPackageName->currentText(), cbxProcName->currentText(), FArguments,
                        chkUseVariables->isChecked(), Lines);
}
