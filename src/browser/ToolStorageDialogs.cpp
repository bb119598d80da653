#include "browser/ToolStorageDialogs.h"

#include "browser/BrowserFamily.h"
#include "core/DialogManager.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQuerySingle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Larger than any file or quota Oracle takes in kibibytes, and still exact in a double.
constexpr double MaxStorageNumber = 999999999999999.0;
// What the dictionary reports as the maximum of a file without a limit.
constexpr double UnlimitedMaxBytes = 34359721984.0;

QWidget *SizeRow(QWidget *Parent, QDoubleSpinBox *Edit, QComboBox *Unit, QWidget *Before = nullptr)
{
    auto *row = new QWidget(Parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (Before) {
        Before->setParent(row);
        layout->addWidget(Before);
    }
    Edit->setParent(row);
    Unit->setParent(row);
    layout->addWidget(Edit);
    layout->addWidget(Unit);
    layout->addStretch();
    return row;
}

QCheckBox *NamedCheck(QWidget *Parent, const QString &Name, const QString &Caption)
{
    auto *box = new QCheckBox(Caption, Parent);
    box->setObjectName(Name);
    return box;
}

TStorageSize SizeOfEdit(const QDoubleSpinBox *Edit, const QComboBox *Unit)
{
    return {static_cast<qint64>(std::llround(Edit->value())), Unit->currentText()};
}

void ShowSize(QDoubleSpinBox *Edit, QComboBox *Unit, const TStorageSize &Size)
{
    Edit->setValue(static_cast<double>(Size.Number));
    Unit->setCurrentIndex(Unit->findText(Size.Unit));
}

QString SizeText(const TStorageSize &Size)
{
    return QString::number(Size.Number) + Size.Unit;
}

} // namespace

TStorageSize StorageSizeOf(double Bytes)
{
    const qint64 bytes = std::llround(Bytes);
    if (bytes % (1024 * 1024) == 0) {
        return {bytes / (1024 * 1024), QStringLiteral("M")};
    }
    return {bytes / 1024, QStringLiteral("K")};
}

QDoubleSpinBox *MakeStorageNumberEdit(QWidget *Parent, const QString &Name, qint64 Value)
{
    auto *edit = new QDoubleSpinBox(Parent);
    edit->setObjectName(Name);
    edit->setDecimals(0);
    edit->setRange(0, MaxStorageNumber);
    edit->setGroupSeparatorShown(false);
    edit->setValue(static_cast<double>(Value));
    edit->setMinimumWidth(120);
    return edit;
}

QComboBox *MakeStorageUnitBox(QWidget *Parent, const QString &Name)
{
    auto *box = new QComboBox(Parent);
    box->setObjectName(Name);
    box->addItems({QStringLiteral("K"), QStringLiteral("M")});
    box->setCurrentIndex(1);
    return box;
}

QString StorageNumberText(const QDoubleSpinBox *Edit)
{
    return QString::number(static_cast<qint64>(std::llround(Edit->value())));
}

// ---------------------------------------------------------------------------------------------
// Resize

TfrmToolDatafileResize::TfrmToolDatafileResize(QWidget *AOwner, TConnID AConnID,
                                               const QString &ASchemaName,
                                               const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(tr("Resize data file"));
    auto *form = new QFormLayout(tsGeneral);
    lblFileName = new QLabel(AnObjectName, tsGeneral);
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    form->addRow(tr("File name"), lblFileName);
    edtSize = MakeStorageNumberEdit(tsGeneral, QStringLiteral("edtSize"));
    cbbSizeUnit = MakeStorageUnitBox(tsGeneral, QStringLiteral("cbbSizeUnit"));
    form->addRow(tr("New datafile size"), SizeRow(tsGeneral, edtSize, cbbSizeUnit));
    chkAutoExtend = NamedCheck(tsGeneral, QStringLiteral("chkAutoExtend"), tr("Auto extend datafile"));
    form->addRow(chkAutoExtend);
    edtIncrement = MakeStorageNumberEdit(tsGeneral, QStringLiteral("edtIncrement"));
    cbbIncrementUnit = MakeStorageUnitBox(tsGeneral, QStringLiteral("cbbIncrementUnit"));
    form->addRow(tr("&Additional space to allocate to this datafile as needed"),
                 SizeRow(tsGeneral, edtIncrement, cbbIncrementUnit));
    form->addRow(new QLabel(tr("Maximum space to allow this datafile"), tsGeneral));
    chkUnlimited = NamedCheck(tsGeneral, QStringLiteral("chkUnlimited"), tr("&Unlimited"));
    form->addRow(chkUnlimited);
    edtMaxSize = MakeStorageNumberEdit(tsGeneral, QStringLiteral("edtMaxSize"));
    cbbMaxSizeUnit = MakeStorageUnitBox(tsGeneral, QStringLiteral("cbbMaxSizeUnit"));
    auto *other = new QLabel(tr("&Other"), tsGeneral);
    other->setBuddy(edtMaxSize);
    form->addRow(other, SizeRow(tsGeneral, edtMaxSize, cbbMaxSizeUnit));

    TFields values;
    Guarded([&] {
        auto ds = OpenDictionary(TDDQueryDataFileSize::Class(), FSchemaName, FObjectName);
        if (ds->Eof()) {
            return;
        }
        const QString type = BrowserFieldText(*ds, QStringLiteral("FILE_TYPE"));
        if (!type.isEmpty()) {
            FFileType = type;
        }
        const double bytes = ds->FieldByName(QStringLiteral("BYTES")).AsFloat();
        values.Size = StorageSizeOf(bytes);
        if (BrowserFieldText(*ds, QStringLiteral("AUTOEXTENSIBLE")) != QLatin1String("YES")) {
            values.MaxSize = values.Size;
            return;
        }
        values.AutoExtend = true;
        values.Increment = StorageSizeOf(ds->FieldByName(QStringLiteral("INCBYTES")).AsFloat());
        const double maxBytes = std::round(ds->FieldByName(QStringLiteral("MAXBYTES")).AsFloat());
        if (maxBytes > 0 && maxBytes < UnlimitedMaxBytes) {
            values.MaxSize = StorageSizeOf(maxBytes);
        } else {
            values.Unlimited = true;
        }
    });
    ShowFields(values);
    // The values read from the dictionary, not what the controls made of them.
    FOrg = values;
    connect(chkAutoExtend, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(chkUnlimited, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    UpdateEnabled();
}

void TfrmToolDatafileResize::ShowFields(const TFields &Values)
{
    ShowSize(edtSize, cbbSizeUnit, Values.Size);
    chkAutoExtend->setChecked(Values.AutoExtend);
    ShowSize(edtIncrement, cbbIncrementUnit, Values.Increment);
    chkUnlimited->setChecked(Values.Unlimited);
    ShowSize(edtMaxSize, cbbMaxSizeUnit, Values.MaxSize);
}

TfrmToolDatafileResize::TFields TfrmToolDatafileResize::Fields() const
{
    return {SizeOfEdit(edtSize, cbbSizeUnit), chkAutoExtend->isChecked(),
            SizeOfEdit(edtIncrement, cbbIncrementUnit), chkUnlimited->isChecked(),
            SizeOfEdit(edtMaxSize, cbbMaxSizeUnit)};
}

void TfrmToolDatafileResize::UpdateEnabled()
{
    const bool autoExtend = chkAutoExtend->isChecked();
    edtIncrement->setEnabled(autoExtend);
    cbbIncrementUnit->setEnabled(autoExtend);
    chkUnlimited->setEnabled(autoExtend);
    const bool other = autoExtend && !chkUnlimited->isChecked();
    edtMaxSize->setEnabled(other);
    cbbMaxSizeUnit->setEnabled(other);
}

void TfrmToolDatafileResize::BuildSQLStatement(const TAddLineProc &AddProc)
{
    TfrmBasicOracleDialog::BuildSQLStatement(AddProc);
    const TFields now = Fields();
    const QString file = QStringLiteral("  ") + Kw(FFileType) + QLatin1Char(' ') + QuoteSQLLiteral(FObjectName);
    if (now.Size != FOrg.Size) {
        AddProc(Kw(QStringLiteral("ALTER DATABASE")));
        AddProc(file);
        AddProc(QStringLiteral("  ") + Kw(QStringLiteral("RESIZE ")) + SizeText(now.Size) + QLatin1Char(';'));
    }
    if (now.AutoExtend != FOrg.AutoExtend || now.Increment != FOrg.Increment
        || now.Unlimited != FOrg.Unlimited || now.MaxSize != FOrg.MaxSize) {
        AddProc(Kw(QStringLiteral("ALTER DATABASE")));
        AddProc(file);
        if (!now.AutoExtend) {
            AddProc(QStringLiteral("  ") + Kw(QStringLiteral("AUTOEXTEND OFF")) + QLatin1Char(';'));
            return;
        }
        AddProc(QStringLiteral("  ") + Kw(QStringLiteral("AUTOEXTEND ON")));
        AddProc(QStringLiteral("  ") + Kw(QStringLiteral("NEXT ")) + SizeText(now.Increment));
        AddProc(QStringLiteral("  ") + Kw(QStringLiteral("MAXSIZE "))
                + (now.Unlimited ? Kw(QStringLiteral("UNLIMITED")) : SizeText(now.MaxSize))
                + QLatin1Char(';'));
    }
}

// ---------------------------------------------------------------------------------------------
// Add

TfrmToolDatafileAdd::TfrmToolDatafileAdd(QWidget *AOwner, TConnID AConnID,
                                         const QString &ASchemaName, const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    QString title = tr("Add new datafile");
    if (!AnObjectName.isEmpty()) {
        title += tr(" to tablespace ") + AnObjectName;
    }
    setWindowTitle(title);
    auto *form = new QFormLayout(tsGeneral);
    edtFileName = new QLineEdit(tsGeneral);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    form->addRow(tr("File name"), edtFileName);
    edtSize = MakeStorageNumberEdit(tsGeneral, QStringLiteral("edtSize"));
    cbbSizeUnit = MakeStorageUnitBox(tsGeneral, QStringLiteral("cbbSizeUnit"));
    form->addRow(tr("(Initial) size"), SizeRow(tsGeneral, edtSize, cbbSizeUnit));
    chkAutoExtend = NamedCheck(tsGeneral, QStringLiteral("chkAutoExtend"), tr("Auto extend datafile"));
    form->addRow(chkAutoExtend);
    edtIncrement = MakeStorageNumberEdit(tsGeneral, QStringLiteral("edtIncrement"));
    cbbIncrementUnit = MakeStorageUnitBox(tsGeneral, QStringLiteral("cbbIncrementUnit"));
    form->addRow(tr("&Additional space to allocate to this datafile as needed"),
                 SizeRow(tsGeneral, edtIncrement, cbbIncrementUnit));
    form->addRow(new QLabel(tr("Maximum space to allow this datafile"), tsGeneral));
    chkUnlimited = NamedCheck(tsGeneral, QStringLiteral("chkUnlimited"), tr("&Unlimited"));
    form->addRow(chkUnlimited);
    edtMaxSize = MakeStorageNumberEdit(tsGeneral, QStringLiteral("edtMaxSize"));
    cbbMaxSizeUnit = MakeStorageUnitBox(tsGeneral, QStringLiteral("cbbMaxSizeUnit"));
    auto *other = new QLabel(tr("&Other"), tsGeneral);
    other->setBuddy(edtMaxSize);
    form->addRow(other, SizeRow(tsGeneral, edtMaxSize, cbbMaxSizeUnit));

    // A temporary tablespace takes temporary files only.
    Guarded([this] {
        auto ds = OpenDictionary(TDDQueryTablespaceList::Class(), FSchemaName, QString());
        for (; !ds->Eof(); ds->Next()) {
            if (BrowserFieldText(*ds, QStringLiteral("TABLESPACE_NAME")) == FObjectName) {
                FTemporary = BrowserFieldText(*ds, QStringLiteral("CONTENTS")) == QLatin1String("TEMPORARY");
                break;
            }
        }
    });
}

void TfrmToolDatafileAdd::BuildSQLStatement(const TAddLineProc &AddProc)
{
    TfrmBasicOracleDialog::BuildSQLStatement(AddProc);
    if (edtFileName->text().trimmed().isEmpty()) {
        throw EToolDialogError(tr("Enter the name of the new file."));
    }
    AddProc(Kw(QStringLiteral("ALTER TABLESPACE ")) + DictName(FObjectName));
    AddProc(QStringLiteral("  ")
            + Kw(FTemporary ? QStringLiteral("ADD TEMPFILE ") : QStringLiteral("ADD DATAFILE "))
            + QuoteSQLLiteral(edtFileName->text()));
    AddProc(QStringLiteral("  ") + Kw(QStringLiteral("SIZE ")) + SizeText(SizeOfEdit(edtSize, cbbSizeUnit)));
    if (chkAutoExtend->isChecked()) {
        AddProc(QStringLiteral("  ") + Kw(QStringLiteral("AUTOEXTEND ON")));
        AddProc(QStringLiteral("  ") + Kw(QStringLiteral("NEXT "))
                + SizeText(SizeOfEdit(edtIncrement, cbbIncrementUnit)));
        AddProc(QStringLiteral("  ") + Kw(QStringLiteral("MAXSIZE "))
                + (chkUnlimited->isChecked() ? Kw(QStringLiteral("UNLIMITED"))
                                             : SizeText(SizeOfEdit(edtMaxSize, cbbMaxSizeUnit))));
    } else {
        AddProc(QStringLiteral("  ") + Kw(QStringLiteral("AUTOEXTEND OFF")));
    }
    AddProc(QStringLiteral("/"));
}

// ---------------------------------------------------------------------------------------------
// Quota

TfrmToolSetQuota::TfrmToolSetQuota(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                                   const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(tr("Set quota on tablespace"));
    auto *form = new QFormLayout(tsGeneral);
    cbbUser = new QComboBox(tsGeneral);
    cbbUser->setObjectName(QStringLiteral("cbbUser"));
    form->addRow(tr("Quota for user"), cbbUser);
    cbbTablespace = new QComboBox(tsGeneral);
    cbbTablespace->setObjectName(QStringLiteral("cbbTablespace"));
    form->addRow(tr("On tablespace"), cbbTablespace);
    form->addRow(new QLabel(tr("Specify quota"), tsGeneral));
    rbnSize = new QRadioButton(tr("Size:"), tsGeneral);
    rbnSize->setObjectName(QStringLiteral("rbnSize"));
    rbnSize->setChecked(true);
    edtQuota = MakeStorageNumberEdit(tsGeneral, QStringLiteral("edtQuota"));
    cbbQuotaUnit = MakeStorageUnitBox(tsGeneral, QStringLiteral("cbbQuotaUnit"));
    form->addRow(SizeRow(tsGeneral, edtQuota, cbbQuotaUnit, rbnSize));
    rbnUnlimited = new QRadioButton(tr("Unlimited"), tsGeneral);
    rbnUnlimited->setObjectName(QStringLiteral("rbnUnlimited"));
    form->addRow(rbnUnlimited);

    Guarded([this] {
        cbbTablespace->addItems(DictionaryValues(TDDQueryTablespaceList::Class(), FSchemaName,
                                                 QString(), QStringLiteral("TABLESPACE_NAME")));
        cbbTablespace->setCurrentIndex(cbbTablespace->count() > 0 ? 0 : -1);
        cbbUser->addItems(DictionaryValues(TDDQueryUserList::Class(), FSchemaName, QString(),
                                           QStringLiteral("USERNAME")));
        cbbUser->setCurrentIndex(-1);
    });
}

void TfrmToolSetQuota::SetTablespace(const QString &Value)
{
    cbbTablespace->setCurrentIndex(cbbTablespace->findText(Value, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TfrmToolSetQuota::SetUser(const QString &Value)
{
    cbbUser->setCurrentIndex(cbbUser->findText(Value, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TfrmToolSetQuota::BuildSQLStatement(const TAddLineProc &AddProc)
{
    TfrmBasicOracleDialog::BuildSQLStatement(AddProc);
    if (cbbUser->currentIndex() < 0) {
        throw EToolDialogError(tr("Choose the user."));
    }
    if (cbbTablespace->currentIndex() < 0) {
        throw EToolDialogError(tr("Choose the tablespace."));
    }
    const QString amount = rbnUnlimited->isChecked()
                               ? Kw(QStringLiteral("UNLIMITED"))
                               : SizeText(SizeOfEdit(edtQuota, cbbQuotaUnit));
    AddProc(Kw(QStringLiteral("ALTER USER ")) + DictName(cbbUser->currentText()));
    AddProc(QStringLiteral("  ") + Kw(QStringLiteral("QUOTA ")) + amount + Kw(QStringLiteral(" ON "))
            + DictName(cbbTablespace->currentText()) + QLatin1Char(';'));
}

// ---------------------------------------------------------------------------------------------
// Create tablespace

TfrmToolCreateTablespaceDatafile::TfrmToolCreateTablespaceDatafile(QWidget *AOwner)
    : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmToolCreateTablespaceDatafile"));
    setWindowTitle(tr("Data file"));
    auto *form = new QFormLayout(pnlMain);
    edtFileName = new QLineEdit(pnlMain);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setMinimumWidth(300);
    form->addRow(tr("File name"), edtFileName);
    edtSize = MakeStorageNumberEdit(pnlMain, QStringLiteral("edtSize"), 10);
    cbbSizeUnit = MakeStorageUnitBox(pnlMain, QStringLiteral("cbbSizeUnit"));
    form->addRow(tr("Size"), SizeRow(pnlMain, edtSize, cbbSizeUnit));
    chkReuse = NamedCheck(pnlMain, QStringLiteral("chkReuse"), tr("Reuse"));
    form->addRow(chkReuse);
    chkAutoExtend = NamedCheck(pnlMain, QStringLiteral("chkAutoExtend"), tr("Auto extend"));
    chkAutoExtend->setChecked(true);
    form->addRow(chkAutoExtend);
}

TfrmToolCreateNewTablespace::TfrmToolCreateNewTablespace(QWidget *AOwner, TConnID AConnID,
                                                         const QString &ASchemaName,
                                                         const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(tr("Create new tablespace"));
    auto *form = new QFormLayout(tsGeneral);
    edtName = new QLineEdit(tsGeneral);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(30);
    form->addRow(tr("Tablespace name"), edtName);
    cbbType = new QComboBox(tsGeneral);
    cbbType->setObjectName(QStringLiteral("cbbType"));
    cbbType->addItems({tr("Permanent"), tr("Temporary"), tr("Undo")});
    cbbType->setCurrentIndex(0);
    form->addRow(tr("Tablespace type"), cbbType);
    form->addRow(new QLabel(tr("Data files"), tsGeneral));
    auto *files = new QWidget(tsGeneral);
    auto *filesLayout = new QHBoxLayout(files);
    filesLayout->setContentsMargins(0, 0, 0, 0);
    lvFiles = new QTreeWidget(files);
    lvFiles->setObjectName(QStringLiteral("lvFiles"));
    lvFiles->setRootIsDecorated(false);
    lvFiles->setHeaderLabels({tr("File name"), tr("Size"), tr("Reuse"), tr("Auto extend")});
    lvFiles->header()->resizeSection(0, 220);
    // Every heading shows whole, the last one too: the list is as wide as its columns.
    int width = 220;
    for (int c = 1; c < lvFiles->columnCount(); ++c) {
        lvFiles->header()->resizeSection(c, lvFiles->header()->sectionSizeHint(c) + 8);
        width += lvFiles->header()->sectionSize(c);
    }
    lvFiles->setMinimumWidth(width + 2 * lvFiles->frameWidth() +
                             lvFiles->verticalScrollBar()->sizeHint().width());
    filesLayout->addWidget(lvFiles);
    auto *buttons = new QVBoxLayout;
    btnAdd = new QPushButton(tr("&Add"), files);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnEdit = new QPushButton(tr("&Edit"), files);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnDelete = new QPushButton(tr("&Delete"), files);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch();
    filesLayout->addLayout(buttons);
    form->addRow(files);
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddFile(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditFile(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteFile(); });
}

namespace {

void WriteFileRow(QTreeWidgetItem *Item, const TfrmToolCreateTablespaceDatafile &Form)
{
    Item->setText(0, Form.edtFileName->text());
    Item->setText(1, StorageNumberText(Form.edtSize) + Form.cbbSizeUnit->currentText());
    Item->setText(2, Form.chkReuse->isChecked() ? QStringLiteral("Y") : QStringLiteral(" "));
    Item->setText(3, Form.chkAutoExtend->isChecked() ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

} // namespace

void TfrmToolCreateNewTablespace::AddFile()
{
    TfrmToolCreateTablespaceDatafile form(this);
    if (TDialogManager::ExecModal(&form) == QDialog::Accepted) {
        auto *item = new QTreeWidgetItem(lvFiles);
        WriteFileRow(item, form);
        lvFiles->setCurrentItem(item);
    }
}

void TfrmToolCreateNewTablespace::EditFile()
{
    QTreeWidgetItem *item = lvFiles->currentItem();
    if (!item) {
        return;
    }
    TfrmToolCreateTablespaceDatafile form(this);
    form.edtFileName->setText(item->text(0));
    const QString size = item->text(1);
    form.edtSize->setValue(size.left(size.size() - 1).toDouble());
    form.cbbSizeUnit->setCurrentIndex(form.cbbSizeUnit->findText(size.right(1)));
    form.chkReuse->setChecked(item->text(2) == QLatin1String("Y"));
    form.chkAutoExtend->setChecked(item->text(3) == QLatin1String("ON"));
    if (TDialogManager::ExecModal(&form) == QDialog::Accepted) {
        WriteFileRow(item, form);
    }
}

void TfrmToolCreateNewTablespace::DeleteFile()
{
    delete lvFiles->currentItem();
}

void TfrmToolCreateNewTablespace::BuildSQLStatement(const TAddLineProc &AddProc)
{
    TfrmBasicOracleDialog::BuildSQLStatement(AddProc);
    // Bare when Oracle reads it back so, else in double quotes, its case kept.
    const QString name =
        DictName(TypedName(edtName->text(), tr("Enter the name of the new tablespace.")));
    if (lvFiles->topLevelItemCount() == 0) {
        throw EToolDialogError(tr("At least one datafile should be specified for the tablespace"));
    }
    QString kind;
    if (cbbType->currentIndex() == 1) {
        kind = QStringLiteral("TEMPORARY ");
    } else if (cbbType->currentIndex() == 2) {
        kind = QStringLiteral("UNDO ");
    }
    AddProc(Kw(QStringLiteral("CREATE ") + kind + QStringLiteral("TABLESPACE ")) + name);
    // One DATAFILE (TEMPFILE) keyword before the list; the files follow it separated by commas.
    const QString keyword = Kw(cbbType->currentIndex() == 1 ? QStringLiteral("TEMPFILE")
                                                            : QStringLiteral("DATAFILE"));
    for (int i = 0; i < lvFiles->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvFiles->topLevelItem(i);
        QString line = i == 0 ? QStringLiteral("  ") + keyword + QLatin1Char(' ') : QStringLiteral(" ,");
        line += QuoteSQLLiteral(item->text(0));
        if (!item->text(1).isEmpty()) {
            line += Kw(QStringLiteral(" SIZE ")) + item->text(1);
        }
        if (item->text(2) == QLatin1String("Y")) {
            line += Kw(QStringLiteral(" REUSE"));
        }
        if (!item->text(3).isEmpty()) {
            line += Kw(QStringLiteral(" AUTOEXTEND ") + item->text(3));
        }
        AddProc(line);
    }
    AddProc(QStringLiteral("/"));
}
