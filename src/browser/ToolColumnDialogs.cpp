#include "browser/ToolColumnDialogs.h"

#include "core/CharCase.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/OraVersionUtils.h"
#include "oracle/OracleManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

constexpr TOracleVersion TcdIdentityVersion{12, 1, 0, 0, 0};

bool TcdIs(const QString &T, const char *Name)
{
    return T.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0;
}

bool TcdIsOneOf(const QString &T, std::initializer_list<const char *> Names)
{
    for (const char *name : Names) {
        if (TcdIs(T, name)) {
            return true;
        }
    }
    return false;
}

QString TcdType(const QString &Text)
{
    return ApplyCharCase(Text, ReadCharCaseSetting(ccsType));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Column base

TfrmToolColumn::TfrmToolColumn(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                               const QString &AnObjectName, bool OfferIdentity)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    auto *layout = new QVBoxLayout(tsGeneral);
    pnlName = new QWidget(tsGeneral);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    layout->addWidget(pnlName);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    cbxDataType = new QComboBox(tsGeneral);
    cbxDataType->setObjectName(QStringLiteral("cbxDataType"));
    QStringList types{QString(), QStringLiteral("ANYDATA"), QStringLiteral("BFILE"),
                      QStringLiteral("BLOB"), QStringLiteral("CHAR"), QStringLiteral("CFILE"),
                      QStringLiteral("CLOB"), QStringLiteral("DATE"), QStringLiteral("FLOAT")};
    bool identity = false;
    if (OfferIdentity) {
        if (TOracleManager *manager = TOracleManager::Instance()) {
            identity = OracleVersionAtLeast(manager->GetOracleVersion(AConnID), TcdIdentityVersion);
        }
    }
    if (identity) {
        types << QStringLiteral("IDENTITY");
    }
    types << QStringLiteral("INTEGER") << QStringLiteral("INTERVAL YEAR TO MONTH")
          << QStringLiteral("INTERVAL DAY TO SECOND") << QStringLiteral("LONG")
          << QStringLiteral("LONG RAW") << QStringLiteral("MLSLABEL") << QStringLiteral("NCHAR")
          << QStringLiteral("NCLOB") << QStringLiteral("NUMBER") << QStringLiteral("NVARCHAR")
          << QStringLiteral("NVARCHAR2") << QStringLiteral("RAW") << QStringLiteral("TIMESTAMP")
          << QStringLiteral("TIMESTAMP WITH TIME ZONE")
          << QStringLiteral("TIMESTAMP WITH LOCAL TIME ZONE") << QStringLiteral("URITYPE")
          << QStringLiteral("VARCHAR") << QStringLiteral("VARCHAR2") << QStringLiteral("XMLTYPE");
    cbxDataType->addItems(types);
    edtDataSize = new QSpinBox(tsGeneral);
    edtDataSize->setObjectName(QStringLiteral("edtDataSize"));
    edtDataSize->setRange(0, 4000);
    edtDataSize->setValue(1);
    edtDataScale = new QSpinBox(tsGeneral);
    edtDataScale->setObjectName(QStringLiteral("edtDataScale"));
    edtDataScale->setRange(-84, 127);
    edtDataScale->setValue(0);
    cbxSizeType = new QComboBox(tsGeneral);
    cbxSizeType->setObjectName(QStringLiteral("cbxSizeType"));
    cbxSizeType->addItems({QString(), QStringLiteral("BYTE"), QStringLiteral("CHAR")});
    chkNotNull = new QCheckBox(tr("Column is mandatory (NOT NULL constraint)"), tsGeneral);
    chkNotNull->setObjectName(QStringLiteral("chkNotNull"));
    edtDefaultValue = new QLineEdit(tsGeneral);
    edtDefaultValue->setObjectName(QStringLiteral("edtDefaultValue"));
    mmoComments = new QPlainTextEdit(tsGeneral);
    mmoComments->setObjectName(QStringLiteral("mmoComments"));
    lblDataSize = new QLabel(tr("Data size"), tsGeneral);
    lblDataScale = new QLabel(tr("Scale"), tsGeneral);
    lblSizeType = new QLabel(tr("Size type"), tsGeneral);
    grid->addWidget(new QLabel(tr("Data type"), tsGeneral), 0, 0);
    grid->addWidget(cbxDataType, 0, 1);
    grid->addWidget(lblDataSize, 1, 0);
    grid->addWidget(edtDataSize, 1, 1);
    grid->addWidget(lblSizeType, 1, 2);
    grid->addWidget(cbxSizeType, 1, 3);
    grid->addWidget(lblDataScale, 2, 0);
    grid->addWidget(edtDataScale, 2, 1);
    grid->addWidget(new QLabel(tr("Default value"), tsGeneral), 3, 0);
    grid->addWidget(edtDefaultValue, 3, 1, 1, 3);
    grid->addWidget(chkNotNull, 4, 0, 1, 4);
    layout->addWidget(new QLabel(tr("Comment on column"), tsGeneral));
    layout->addWidget(mmoComments, 1);
    connect(cbxDataType, &QComboBox::currentIndexChanged, this,
            [this](int) { UpdateFieldVisibility(); });
    UpdateFieldVisibility();
}

bool TfrmToolColumn::TypeHasSize(const QString &T)
{
    return TcdIsOneOf(T, {"NUMBER", "CHAR", "INTERVAL DAY TO SECOND", "VARCHAR", "VARCHAR2",
                          "NCHAR", "NVARCHAR", "NVARCHAR2", "RAW", "IDENTITY"});
}

bool TfrmToolColumn::TypeHasScale(const QString &T)
{
    return TcdIsOneOf(T, {"NUMBER", "INTERVAL YEAR TO MONTH", "INTERVAL DAY TO SECOND",
                          "TIMESTAMP", "TIMESTAMP WITH TIME ZONE",
                          "TIMESTAMP WITH LOCAL TIME ZONE", "IDENTITY"});
}

bool TfrmToolColumn::TypeHasSizeType(const QString &T)
{
    return TcdIsOneOf(T, {"CHAR", "VARCHAR", "VARCHAR2"});
}

QString TfrmToolColumn::BuildDataTypeText(const QString &T, int S, int P, const QString &U)
{
    const QString s = QString::number(S);
    const QString p = QString::number(P);
    QString text;
    if (TcdIs(T, "NUMBER")) {
        // NUMBER(0, 0) is no type: without a precision the column is a plain NUMBER.
        text = S == 0 ? T : T + QLatin1Char('(') + s + QStringLiteral(", ") + p + QLatin1Char(')');
    } else if (TcdIs(T, "IDENTITY")) {
        text = QStringLiteral("NUMBER");
        if (S != 0) {
            text += QLatin1Char('(') + s + (P != 0 ? QStringLiteral(", ") + p : QString())
                    + QLatin1Char(')');
        }
        return TcdType(text) + ApplyKeywordCase(QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY"));
    } else if (TcdIs(T, "INTERVAL YEAR TO MONTH") && P != 0) {
        text = QStringLiteral("INTERVAL YEAR (") + p + QStringLiteral(") TO MONTH");
    } else if (TcdIs(T, "INTERVAL DAY TO SECOND")) {
        text = QStringLiteral("INTERVAL DAY") + (S != 0 ? QStringLiteral(" (") + s + QLatin1Char(')') : QString())
               + QStringLiteral(" TO SECOND")
               + (P != 0 ? QStringLiteral(" (") + p + QLatin1Char(')') : QString());
    } else if (TcdIs(T, "TIMESTAMP") && P != 0) {
        text = T + QLatin1Char('(') + p + QLatin1Char(')');
    } else if (TcdIs(T, "TIMESTAMP WITH TIME ZONE") && P != 0) {
        text = QStringLiteral("TIMESTAMP (") + p + QStringLiteral(") WITH TIME ZONE");
    } else if (TcdIs(T, "TIMESTAMP WITH LOCAL TIME ZONE") && P != 0) {
        text = QStringLiteral("TIMESTAMP (") + p + QStringLiteral(") WITH LOCAL TIME ZONE");
    } else if (TcdIsOneOf(T, {"CHAR", "VARCHAR", "VARCHAR2"})) {
        text = T + QLatin1Char('(') + s + (U.isEmpty() ? QString() : QLatin1Char(' ') + U)
               + QLatin1Char(')');
    } else if (TcdIsOneOf(T, {"NCHAR", "NVARCHAR", "NVARCHAR2"})) {
        text = T + QLatin1Char('(') + s + QLatin1Char(')');
    } else if (TcdIs(T, "RAW")) {
        // The server needs the size of a RAW column.
        if (S < 1 || S > 2000) {
            throw EToolDialogError(QStringLiteral("The size of a RAW column must be 1 to 2000."));
        }
        text = T + QLatin1Char('(') + s + QLatin1Char(')');
    } else {
        text = T;
    }
    return TcdType(text);
}

QString TfrmToolColumn::SizeType() const
{
    return cbxSizeType->currentText();
}

QString TfrmToolColumn::DataTypeText() const
{
    return BuildDataTypeText(cbxDataType->currentText(), edtDataSize->value(),
                             edtDataScale->value(), SizeType());
}

void TfrmToolColumn::UpdateFieldVisibility()
{
    const QString type = cbxDataType->currentText();
    const bool scale = TypeHasScale(type);
    const bool size = TypeHasSize(type);
    const bool sizeType = TypeHasSizeType(type);
    lblDataScale->setVisible(scale);
    edtDataScale->setVisible(scale);
    lblDataSize->setVisible(size);
    edtDataSize->setVisible(size);
    lblSizeType->setVisible(sizeType);
    cbxSizeType->setVisible(sizeType);
}

// ---------------------------------------------------------------------------------------------
// New column

TfrmToolNewColumn::TfrmToolNewColumn(QWidget *AOwner, TConnID AConnID,
                                     const QString &ASchemaName, const QString &AnObjectName)
    : TfrmToolColumn(AOwner, AConnID, ASchemaName, AnObjectName, true)
{
    setWindowTitle(tr("Add a new column to table") + QLatin1Char(' ') + ASchemaName
                   + QLatin1Char('.') + AnObjectName);
    auto *form = new QFormLayout(pnlName);
    form->setContentsMargins(0, 0, 0, 0);
    edtColumnName = new QLineEdit(pnlName);
    edtColumnName->setObjectName(QStringLiteral("edtColumnName"));
    form->addRow(tr("Name"), edtColumnName);
}

void TfrmToolNewColumn::BuildSQLStatement(const TAddLineProc &AddProc)
{
    const QString column =
        DictName(TypedName(edtColumnName->text(), QStringLiteral("Specify a name for the column first!")));
    const QString table = DictName(FSchemaName) + QLatin1Char('.') + DictName(FObjectName);
    QString line = QStringLiteral("  ") + column + QLatin1Char(' ') + DataTypeText();
    if (!edtDefaultValue->text().isEmpty()) {
        line += Kw(QStringLiteral(" DEFAULT ")) + edtDefaultValue->text();
    }
    line += chkNotNull->isChecked() ? Kw(QStringLiteral(" NOT NULL")) : Kw(QStringLiteral(" NULL"));
    AddProc(Kw(QStringLiteral("ALTER TABLE ")) + table + Kw(QStringLiteral(" ADD")) + QStringLiteral(" ("));
    AddProc(line);
    AddProc(QStringLiteral(");"));
    const QString comment = mmoComments->toPlainText();
    if (!comment.isEmpty()) {
        AddProc(Kw(QStringLiteral("COMMENT ON COLUMN ")) + table + QLatin1Char('.') + column);
        AddProc(Kw(QStringLiteral("  IS ")) + QuoteSQLLiteral(comment) + QLatin1Char(';'));
    }
}

// ---------------------------------------------------------------------------------------------
// Alter column

TfrmToolAlterColumn::TfrmToolAlterColumn(QWidget *AOwner, TConnID AConnID,
                                         const QString &ASchemaName, const QString &AnObjectName)
    : TfrmToolColumn(AOwner, AConnID, ASchemaName, AnObjectName, false)
{
    setWindowTitle(tr("Alter column"));
    pnlName->hide();
}

QString TfrmToolAlterColumn::TypeListName(const QString &DataType, QList<int> *Numbers)
{
    static const QRegularExpression parens(QStringLiteral("\\s*\\(\\s*(\\d*)\\s*\\)"));
    QString name = DataType;
    auto it = parens.globalMatch(DataType);
    while (it.hasNext()) {
        const auto match = it.next();
        if (Numbers != nullptr) {
            *Numbers << match.captured(1).toInt();
        }
    }
    name.replace(parens, QString());
    return name.simplified().toUpper();
}

void TfrmToolAlterColumn::SetColumn(const QString &AColumn)
{
    FColumn = AColumn;
    setWindowTitle(tr("Alter column ") + FSchemaName + QLatin1Char('.') + FObjectName
                   + QLatin1Char('.') + AColumn);
    Guarded([this] {
        auto dataset = OpenDictionary(TDDQueryColumnInfo::Class(), FSchemaName, FObjectName,
                                      {FColumn});
        if (dataset->Eof()) {
            return;
        }
        auto field = [&](const char *Name) -> TOraField & {
            return dataset->FieldByName(QString::fromLatin1(Name));
        };
        // The whole type is kept ("TIMESTAMP(6) WITH TIME ZONE", "LONG RAW"), so that changing
        // a precision alone keeps the type.
        QList<int> numbers;
        QString type = TypeListName(field("DATA_TYPE").AsString(), &numbers);
        int size = 0;
        int scale = 0;
        if (type == QLatin1String("NUMBER")) {
            scale = field("DATA_SCALE").IsNull() ? 0 : field("DATA_SCALE").AsString().toInt();
            if (field("DATA_PRECISION").IsNull()) {
                size = 0;
                // A NUMBER with scale 0 and no precision is how INTEGER is kept; a plain NUMBER
                // has no scale either.
                if (!field("DATA_SCALE").IsNull() && scale == 0) {
                    type = QStringLiteral("INTEGER");
                }
            } else {
                size = field("DATA_PRECISION").AsString().toInt();
            }
        } else if (type.startsWith(QLatin1String("TIMESTAMP"))) {
            scale = field("DATA_SCALE").IsNull() ? numbers.value(0) : field("DATA_SCALE").AsString().toInt();
        } else if (type == QLatin1String("INTERVAL DAY TO SECOND")) {
            size = field("DATA_PRECISION").IsNull() ? numbers.value(0) : field("DATA_PRECISION").AsString().toInt();
            scale = field("DATA_SCALE").IsNull() ? numbers.value(1) : field("DATA_SCALE").AsString().toInt();
        } else if (type == QLatin1String("INTERVAL YEAR TO MONTH")) {
            scale = field("DATA_PRECISION").IsNull() ? numbers.value(0) : field("DATA_PRECISION").AsString().toInt();
        } else {
            const int charLength = field("CHAR_LENGTH").IsNull() ? 0 : field("CHAR_LENGTH").AsString().toInt();
            size = charLength >= 1 ? charLength : field("LENGTH").AsString().toInt();
        }
        const QString charUsed = field("CHAR_USED").AsString();
        cbxSizeType->setCurrentIndex(charUsed == QLatin1String("B")   ? 1
                                     : charUsed == QLatin1String("C") ? 2
                                                                      : 0);
        cbxDataType->setCurrentIndex(cbxDataType->findText(type));
        edtDataSize->setValue(size);
        edtDataScale->setValue(scale);
        chkNotNull->setChecked(field("NULLABLE").AsString() != QLatin1String("Y"));
        edtDefaultValue->setText(field("DATA_DEFAULT").AsString().trimmed());
        mmoComments->setPlainText(field("COMMENTS").AsString());

        FOrgDataType = DataTypeText();
        FOrgNotNull = chkNotNull->isChecked();
        FOrgDefaultValue = edtDefaultValue->text();
        FOrgDataSize = edtDataSize->value();
        FOrgDataScale = edtDataScale->value();
        FOrgComment = mmoComments->toPlainText();
        FOrgSizeType = SizeType();
        UpdateFieldVisibility();
    });
}

void TfrmToolAlterColumn::BuildSQLStatement(const TAddLineProc &AddProc)
{
    QString part;
    const QString typeText = DataTypeText();
    if (typeText != FOrgDataType) {
        part += QLatin1Char(' ') + typeText;
    }
    if (edtDefaultValue->text() != FOrgDefaultValue) {
        part += edtDefaultValue->text().isEmpty()
                    ? Kw(QStringLiteral(" DEFAULT NULL "))
                    : Kw(QStringLiteral(" DEFAULT ")) + edtDefaultValue->text();
    }
    if (chkNotNull->isChecked() != FOrgNotNull) {
        part += chkNotNull->isChecked() ? Kw(QStringLiteral(" NOT NULL")) : Kw(QStringLiteral(" NULL"));
    }
    const QString table = DictName(FSchemaName) + QLatin1Char('.') + QuoteOracleName(FObjectName);
    if (!part.isEmpty()) {
        AddProc(Kw(QStringLiteral("ALTER TABLE ")) + table + QLatin1Char(' ')
                + Kw(QStringLiteral("MODIFY")) + QStringLiteral(" ("));
        AddProc(QStringLiteral("  ") + QuoteOracleName(FColumn) + part);
        AddProc(QStringLiteral(");"));
    }
    if (mmoComments->toPlainText() != FOrgComment) {
        AddProc(Kw(QStringLiteral("COMMENT ON COLUMN ")) + table + QLatin1Char('.')
                + QuoteOracleName(FColumn) + Kw(QStringLiteral(" IS")));
        AddProc(QuoteSQLLiteral(mmoComments->toPlainText()) + QLatin1Char(';'));
    }
}

// ---------------------------------------------------------------------------------------------
// Table comments

TfrmToolAlterTableComments::TfrmToolAlterTableComments(QWidget *AOwner, TConnID AConnID,
                                                       const QString &ASchemaName,
                                                       const QString &AnObjectName)
    : TfrmBasicOracleDialog(AOwner, AConnID, ASchemaName, AnObjectName)
{
    setWindowTitle(tr("Alter table/view comments"));
    auto *layout = new QVBoxLayout(tsGeneral);
    mmoComments = new QPlainTextEdit(tsGeneral);
    mmoComments->setObjectName(QStringLiteral("mmoComments"));
    mmoComments->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoComments->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(mmoComments);
}

void TfrmToolAlterTableComments::SetComments(const QStringList &Lines)
{
    mmoComments->setPlainText(Lines.join(QLatin1Char('\n')));
}

void TfrmToolAlterTableComments::BuildSQLStatement(const TAddLineProc &AddProc)
{
    AddProc(Kw(QStringLiteral("COMMENT ON TABLE ")) + DictName(FSchemaName) + QLatin1Char('.')
            + QuoteOracleName(FObjectName) + QLatin1Char(' ') + Kw(QStringLiteral("IS"))
            + QLatin1Char(' ') + QuoteSQLLiteral(mmoComments->toPlainText().trimmed())
            + QLatin1Char(';'));
}
