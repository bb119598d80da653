#include "results/FieldEditFrames.h"

#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/TextUtils.h"
#include "dac/OraField.h"
#include "dac/OraQuery.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/OracleManager.h"
#include "results/FieldEditorDialogs.h"
#include "results/RecordDialogs.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace
{

constexpr int FieldFrameHeight = 29;
constexpr int FieldFrameTallHeight = 146;
constexpr int FieldLabelLeft = 8;
constexpr int FieldGap = 8;
const char *const FieldDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

TGridConfig *FieldGridConfig()
{
    return ConfigManager && ConfigManager->SchemaBrowser() ? ConfigManager->SchemaBrowser()->Grid.get()
                                                          : nullptr;
}

// The field's display width: the declared characters of a text column.
int FieldDisplayWidth(const TOraField *Field)
{
    return Field->Size() > 0 ? Field->Size() : 32767;
}

void FieldCentre(QWidget *Control, int X, int Width, int FrameHeight)
{
    const int h = Control->sizeHint().height();
    Control->setGeometry(X, std::max(0, (FrameHeight - h) / 2), std::max(10, Width), h);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TNullableDateTimeEdit

TNullableDateTimeEdit::TNullableDateTimeEdit(QWidget *AOwner)
    : QDateTimeEdit(AOwner)
{
    setTimeSpec(Qt::UTC);
    setDisplayFormat(QLatin1String(FieldDateTimeFormat));
    setCalendarPopup(true);
    setMinimumDate(QDate(100, 1, 1));
    // A new picker starts with the current date and time.
    const QDateTime now = QDateTime::currentDateTime();
    setDateTime(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()),
                          Qt::UTC));
}

void TNullableDateTimeEdit::SetNull(bool Value)
{
    if (Value == FNull) {
        return;
    }
    FNull = Value;
    if (Value) {
        // The picker shows its minimum as a blank text; the value is kept for the next key.
        FKept = dateTime();
        setSpecialValueText(QStringLiteral(" "));
        setDateTime(minimumDateTime());
    } else {
        setSpecialValueText(QString());
        setDateTime(FKept);
    }
}

void TNullableDateTimeEdit::keyPressEvent(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Escape:
        SetNull(true);
        Event->accept();
        return;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        QDateTimeEdit::keyPressEvent(Event);
        return;
    default:
        if (FNull) {
            SetNull(false);
        }
        QDateTimeEdit::keyPressEvent(Event);
    }
}

// ---------------------------------------------------------------------------------------------
// TfreStandardFieldEdit

TfreStandardFieldEdit::TfreStandardFieldEdit(QWidget *AOwner)
    : TfreBasic(AOwner)
{
    setFrameShape(QFrame::NoFrame);
    if (TGridConfig *grid = FieldGridConfig()) {
        QFont f = font();
        f.setFamily(grid->DefaultFontName);
        setFont(f);
    }
    lblFieldName = new QLabel(this);
    lblFieldName->setObjectName(QStringLiteral("lblFieldName"));
    setFixedHeight(FieldFrameHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TfreStandardFieldEdit::SetReadOnly()
{
    FReadOnly = true;
}

void TfreStandardFieldEdit::SetField(TOraField *AField, bool APKField)
{
    FField = AField;
    FPKField = APKField;
    if (!AField) {
        return;
    }
    lblFieldName->setText(AField->FieldName());
    QFont f = lblFieldName->font();
    TGridConfig *grid = FieldGridConfig();
    f.setBold(!AField->Column().Nullable && (!grid || grid->PopupHighlightRequired));
    f.setUnderline(APKField && (!ConfigManager || !ConfigManager->SchemaBrowser() ||
                                ConfigManager->SchemaBrowser()->UnderlinePKColumns));
    lblFieldName->setFont(f);
    lblFieldName->adjustSize();
    lblFieldName->move(FieldLabelLeft, (height() - lblFieldName->height()) / 2);
}

int TfreStandardFieldEdit::GetLabelSize() const
{
    return lblFieldName->sizeHint().width();
}

void TfreStandardFieldEdit::SetLabelSize(int LabelSize)
{
    FLabelSize = LabelSize;
    lblFieldName->adjustSize();
    lblFieldName->move(FieldLabelLeft, std::min(6, (height() - lblFieldName->height()) / 2));
    PlaceControls();
}

int TfreStandardFieldEdit::EditorLeft() const
{
    return FLabelSize + lblFieldName->x() + FieldGap;
}

void TfreStandardFieldEdit::SetEditorFocus()
{
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->focusPolicy() & Qt::TabFocus && w->isEnabled()) {
            w->setFocus();
            return;
        }
    }
    setFocus();
}

void TfreStandardFieldEdit::resizeEvent(QResizeEvent *Event)
{
    TfreBasic::resizeEvent(Event);
    if (FLabelSize > 0) {
        PlaceControls();
    }
}

// ---------------------------------------------------------------------------------------------
// TfreFieldEditRowID

TfreFieldEditRowID::TfreFieldEditRowID(QWidget *AOwner)
    : TfreStandardFieldEdit(AOwner)
{
    sbnRowId = new QToolButton(this);
    sbnRowId->setObjectName(QStringLiteral("sbnRowId"));
    sbnRowId->setText(QStringLiteral("..."));
    sbnRowId->setToolTip(QStringLiteral("Show the details of this ROWID"));
    lblRowID = new QLabel(this);
    lblRowID->setObjectName(QStringLiteral("lblRowID"));
    lblRowID->setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(sbnRowId, &QToolButton::clicked, this, [this] {
        if (!FField) {
            return;
        }
        try {
            TfrmEditRowIDField dialog(this);
            dialog.SetField(FField);
            TDialogManager::ExecModal(&dialog);
        } catch (const std::exception &e) {
            DialogManager()->ShowError(this, QString::fromUtf8(e.what()));
        }
    });
}

void TfreFieldEditRowID::SetField(TOraField *AField, bool APKField)
{
    TfreStandardFieldEdit::SetField(AField, APKField);
    if (AField) {
        lblRowID->setText(AField->AsString());
    }
}

void TfreFieldEditRowID::PlaceControls()
{
    FieldCentre(sbnRowId, EditorLeft(), sbnRowId->sizeHint().width(), height());
    lblRowID->adjustSize();
    lblRowID->move(sbnRowId->geometry().right() + 1 + FieldGap, (height() - lblRowID->height()) / 2);
}

// ---------------------------------------------------------------------------------------------
// TfreFieldEditNumber

TfreFieldEditNumber::TfreFieldEditNumber(QWidget *AOwner)
    : TfreStandardFieldEdit(AOwner)
{
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
}

void TfreFieldEditNumber::SetField(TOraField *AField, bool APKField)
{
    TfreStandardFieldEdit::SetField(AField, APKField);
    if (AField) {
        edtValue->setText(AField->AsString());
    }
}

void TfreFieldEditNumber::SetReadOnly()
{
    TfreStandardFieldEdit::SetReadOnly();
    edtValue->setReadOnly(true);
}

void TfreFieldEditNumber::SaveData()
{
    if (FField && !FReadOnly && edtValue->text() != FField->AsString()) {
        FField->SetAsString(edtValue->text());
    }
}

void TfreFieldEditNumber::PlaceControls()
{
    FieldCentre(edtValue, EditorLeft(), 160, height());
}

// ---------------------------------------------------------------------------------------------
// TfreFieldEditString

TfreFieldEditString::TfreFieldEditString(QWidget *AOwner)
    : TfreStandardFieldEdit(AOwner)
{
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
}

void TfreFieldEditString::SetField(TOraField *AField, bool APKField)
{
    TfreStandardFieldEdit::SetField(AField, APKField);
    if (AField) {
        edtValue->setMaxLength(FieldDisplayWidth(AField));
        edtValue->setText(AField->AsString());
    }
}

void TfreFieldEditString::SetReadOnly()
{
    TfreStandardFieldEdit::SetReadOnly();
    edtValue->setReadOnly(true);
}

void TfreFieldEditString::SaveData()
{
    if (FField && !FReadOnly && edtValue->text() != FField->AsString()) {
        FField->SetAsString(edtValue->text());
    }
}

void TfreFieldEditString::PlaceControls()
{
    FieldCentre(edtValue, EditorLeft(), width() - FieldGap - EditorLeft(), height());
}

// ---------------------------------------------------------------------------------------------
// TfreFieldEditLongString

TfreFieldEditLongString::TfreFieldEditLongString(QWidget *AOwner)
    : TfreStandardFieldEdit(AOwner)
{
    setFixedHeight(FieldFrameTallHeight);
    mmoValue = new QPlainTextEdit(this);
    mmoValue->setObjectName(QStringLiteral("mmoValue"));
    mmoValue->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoValue->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoValue->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoValue->installEventFilter(this);
}

void TfreFieldEditLongString::SetField(TOraField *AField, bool APKField)
{
    TfreStandardFieldEdit::SetField(AField, APKField);
    if (AField) {
        mmoValue->setPlainText(AField->AsString());
    }
}

void TfreFieldEditLongString::SetReadOnly()
{
    TfreStandardFieldEdit::SetReadOnly();
    mmoValue->setReadOnly(true);
}

void TfreFieldEditLongString::SaveData()
{
    if (!FField || FReadOnly) {
        return;
    }
    const QString text = mmoValue->toPlainText();
    if (text != FField->AsString()) {
        FField->SetAsString(text);
    }
}

void TfreFieldEditLongString::PlaceControls()
{
    mmoValue->setGeometry(EditorLeft(), 4, std::max(10, width() - FieldGap - EditorLeft()), height() - 8);
}

bool TfreFieldEditLongString::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == mmoValue && Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        if (key->matches(QKeySequence::SelectAll)) {
            mmoValue->selectAll();
            return true;
        }
    }
    return TfreStandardFieldEdit::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------------------------
// TfreFieldEditDateTime

TfreFieldEditDateTime::TfreFieldEditDateTime(QWidget *AOwner)
    : TfreStandardFieldEdit(AOwner)
{
    dtpDateTime = new TNullableDateTimeEdit(this);
    dtpDateTime->setObjectName(QStringLiteral("dtpDateTime"));
    btnClear = new QToolButton(this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnClear->setText(QStringLiteral("X"));
    btnClear->setToolTip(QStringLiteral("Clear"));
    btnClear->setAutoRaise(true);
    connect(btnClear, &QToolButton::clicked, this, [this] {
        dtpDateTime->setDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC));
        dtpDateTime->SetNull(true);
    });
}

void TfreFieldEditDateTime::SetField(TOraField *AField, bool APKField)
{
    TfreStandardFieldEdit::SetField(AField, APKField);
    if (!AField) {
        return;
    }
    if (AField->IsNull()) {
        dtpDateTime->SetNull(true);
    } else {
        dtpDateTime->SetNull(false);
        dtpDateTime->setDateTime(AField->AsDateTime());
    }
    FShown = dtpDateTime->dateTime();
}

void TfreFieldEditDateTime::SetReadOnly()
{
    TfreStandardFieldEdit::SetReadOnly();
    dtpDateTime->setEnabled(false);
    btnClear->hide();
}

void TfreFieldEditDateTime::SaveData()
{
    if (!FField || FReadOnly) {
        return;
    }
    if (dtpDateTime->IsNull()) {
        if (!FField->IsNull()) {
            FField->Clear();
        }
        return;
    }
    // A value the user left alone is not written back, so a fraction the picker does not show
    // stays as stored.
    const QDateTime value = dtpDateTime->dateTime();
    if (FField->IsNull() || value != FShown) {
        FField->SetAsDateTime(value);
    }
}

void TfreFieldEditDateTime::PlaceControls()
{
    const int w = std::max(dtpDateTime->sizeHint().width(), 170);
    FieldCentre(dtpDateTime, EditorLeft(), w, height());
    FieldCentre(btnClear, dtpDateTime->geometry().right() + 1 + FieldGap, btnClear->sizeHint().width(), height());
}

// ---------------------------------------------------------------------------------------------
// TfreFieldEditLob

TfreFieldEditLob::TfreFieldEditLob(QWidget *AOwner, const QString &ButtonName, const QString &Caption,
                                   const QString &SizeName)
    : TfreStandardFieldEdit(AOwner)
{
    FButton = new QPushButton(Caption, this);
    FButton->setObjectName(ButtonName);
    FSizeLabel = new QLabel(this);
    FSizeLabel->setObjectName(SizeName);
    connect(FButton, &QPushButton::clicked, this, [this] {
        if (!FField) {
            return;
        }
        try {
            OpenDialog();
        } catch (const std::exception &e) {
            DialogManager()->ShowError(this, QString::fromUtf8(e.what()));
        }
    });
}

void TfreFieldEditLob::SetField(TOraField *AField, bool APKField)
{
    TfreStandardFieldEdit::SetField(AField, APKField);
    if (AField) {
        UpdateSize();
    }
}

qint64 TfreFieldEditLob::ReadSize() const
{
    // A LOB is measured on the server, where the row holds its whole value.
    if (IsLobOraType(FField->OraType()) || FField->DataType() == ftOraXML) {
        if (const std::optional<qint64> stored = ReadLobLength(FField)) {
            return *stored;
        }
    }
    return FBytes ? FField->AsBytes().size() : FField->AsString().size();
}

void TfreFieldEditLob::UpdateSize()
{
    if (!FField || FField->IsNull()) {
        FSizeLabel->setText(QStringLiteral("(empty)"));
    } else {
        const qint64 size = ReadSize();
        // Texts are measured in characters, binary values in bytes.
        FSizeLabel->setText(size > 0 ? QStringLiteral("(") + FormatThousands(size, false) +
                                           (FBytes ? QStringLiteral(" bytes)") : QStringLiteral(" characters)"))
                                     : QStringLiteral("(empty)"));
    }
    FSizeLabel->adjustSize();
    if (FLabelSize > 0) {
        PlaceControls();
    }
}

void TfreFieldEditLob::PlaceControls()
{
    FieldCentre(FButton, EditorLeft(), FButton->sizeHint().width(), height());
    FSizeLabel->adjustSize();
    FSizeLabel->move(FButton->geometry().right() + 1 + FieldGap, (height() - FSizeLabel->height()) / 2);
}

TfreFieldEditBlob::TfreFieldEditBlob(QWidget *AOwner)
    : TfreFieldEditLob(AOwner, QStringLiteral("btnBlob"), QStringLiteral("&Blob"), QStringLiteral("lblBlobSize"))
{
    FBytes = true;
}

void TfreFieldEditBlob::OpenDialog()
{
    TfrmEditBlobField dialog(this);
    dialog.SetField(FField);
    if (FReadOnly) {
        dialog.SetReadOnly();
    }
    if (TDialogManager::ExecModal(&dialog) == QDialog::Accepted) {
        UpdateSize();
    }
}

TfreFieldEditMemo::TfreFieldEditMemo(QWidget *AOwner)
    : TfreFieldEditLob(AOwner, QStringLiteral("btnMemo"), QStringLiteral("&Memo"), QStringLiteral("lblMemoSize"))
{
}

void TfreFieldEditMemo::OpenDialog()
{
    TfrmEditMemoField dialog(this);
    dialog.SetField(FField);
    if (FReadOnly) {
        dialog.SetReadOnly();
    }
    if (TDialogManager::ExecModal(&dialog) == QDialog::Accepted) {
        UpdateSize();
    }
}

TfreFieldEditXML::TfreFieldEditXML(QWidget *AOwner)
    : TfreFieldEditLob(AOwner, QStringLiteral("btnXML"), QStringLiteral("&XML"), QStringLiteral("lblMemoSize"))
{
}

void TfreFieldEditXML::OpenDialog()
{
    TfrmEditXMLField dialog(this);
    dialog.SetField(FField);
    if (FReadOnly) {
        dialog.SetReadOnly();
    }
    if (TDialogManager::ExecModal(&dialog) == QDialog::Accepted) {
        UpdateSize();
    }
}

// ---------------------------------------------------------------------------------------------
// TfreFieldEditForeignKey

TfreFieldEditForeignKey::TfreFieldEditForeignKey(QWidget *AOwner)
    : TfreStandardFieldEdit(AOwner)
{
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->installEventFilter(this);
    sbnLookup = new QToolButton(this);
    sbnLookup->setObjectName(QStringLiteral("sbnLookup"));
    sbnLookup->setText(QStringLiteral("..."));
    sbnLookup->setToolTip(QStringLiteral("Lookup foreign key value"));
    connect(sbnLookup, &QToolButton::clicked, this, [this] { Lookup(); });
}

void TfreFieldEditForeignKey::SetField(TOraField *AField, bool APKField)
{
    TfreStandardFieldEdit::SetField(AField, APKField);
    if (AField) {
        edtValue->setText(AField->AsString());
    }
}

void TfreFieldEditForeignKey::SaveData()
{
    if (FField && !FReadOnly && edtValue->text() != FField->AsString()) {
        FField->SetAsString(edtValue->text());
    }
}

QString TfreFieldEditForeignKey::Value() const
{
    return edtValue->text();
}

void TfreFieldEditForeignKey::SetDataSource(TConnID ConnID, const QString &OwnerSchema, const QString &Schema,
                                            const QString &Table, const QString &Column,
                                            const QString &Constraint)
{
    FConnID = ConnID;
    FSchema = Schema;
    FTable = Table;
    FColumn = Column;
    FConstraint = Constraint;
    sbnLookup->setToolTip(QStringLiteral("Lookup foreign key value (") +
                          (Schema != OwnerSchema ? Schema + u'.' : QString()) + Table + u'.' + Column + u')');
}

void TfreFieldEditForeignKey::SetFieldValue(TOraQuery *DS, const QString &RefColumn)
{
    if (TOraField *ref = DS ? DS->FindField(RefColumn.isEmpty() ? FColumn : RefColumn) : nullptr) {
        edtValue->setText(ref->AsString());
    }
}

void TfreFieldEditForeignKey::Lookup()
{
    try {
        TfrmLookupRecordDialog dialog(this);
        dialog.SetDataSource(FConnID, FSchema, FTable);
        if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
            return;
        }
        TOraQuery *picked = dialog.Dataset();
        if (!picked || !picked->Active() || picked->IsEmpty()) {
            return;
        }
        // Every column of the key comes from the one picked row.
        auto *owner = qobject_cast<TfrmEditRecordDialog *>(window());
        if (owner) {
            owner->UpdateFKFields(FConstraint, picked);
        } else {
            SetFieldValue(picked);
        }
    } catch (const std::exception &e) {
        DialogManager()->ShowError(this, QString::fromUtf8(e.what()));
    }
}

void TfreFieldEditForeignKey::PlaceControls()
{
    const int buttonLeft = width() - 29;
    FieldCentre(sbnLookup, buttonLeft, sbnLookup->sizeHint().width(), height());
    FieldCentre(edtValue, EditorLeft(), buttonLeft - FieldGap - EditorLeft(), height());
}

bool TfreFieldEditForeignKey::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == edtValue && Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
            Lookup();
            return true;
        }
    }
    return TfreStandardFieldEdit::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------------------------
// TfreFieldEditEnumeration

TfreFieldEditEnumeration::TfreFieldEditEnumeration(QWidget *AOwner)
    : TfreStandardFieldEdit(AOwner)
{
    cbbValue = new QComboBox(this);
    cbbValue->setObjectName(QStringLiteral("cbbValue"));
    cbbValue->setEditable(true);
    cbbValue->setInsertPolicy(QComboBox::NoInsert);
}

void TfreFieldEditEnumeration::SetField(TOraField *AField, bool APKField)
{
    TfreStandardFieldEdit::SetField(AField, APKField);
    if (AField) {
        cbbValue->lineEdit()->setMaxLength(FieldDisplayWidth(AField));
        cbbValue->setCurrentText(AField->AsString());
    }
}

void TfreFieldEditEnumeration::SaveData()
{
    if (FField && !FReadOnly && cbbValue->currentText() != FField->AsString()) {
        FField->SetAsString(cbbValue->currentText());
    }
}

void TfreFieldEditEnumeration::SetEnumeration(const QStringList &Values)
{
    const QString current = cbbValue->currentText();
    cbbValue->clear();
    cbbValue->addItems(Values);
    cbbValue->setCurrentText(current);
}

void TfreFieldEditEnumeration::PlaceControls()
{
    FieldCentre(cbbValue, EditorLeft(), width() - FieldGap - EditorLeft(), height());
}

// ---------------------------------------------------------------------------------------------
// TfreFieldEditSequence

TfreFieldEditSequence::TfreFieldEditSequence(QWidget *AOwner)
    : TfreFieldEditNumber(AOwner)
{
    edtValue->setStyleSheet(QStringLiteral("QLineEdit { background-color: yellow; }"));
    sbnLookup = new QToolButton(this);
    sbnLookup->setObjectName(QStringLiteral("sbnLookup"));
    sbnLookup->setText(QStringLiteral("..."));
    sbnLookup->setToolTip(QStringLiteral("Generate a new number from the sequence"));
    connect(sbnLookup, &QToolButton::clicked, this, [this] { GenerateValue(); });
}

void TfreFieldEditSequence::SetSequence(const QString &AOwner, const QString &ASequence, TConnID ConnID)
{
    FOwner = AOwner;
    FSequence = ASequence;
    FConnID = ConnID;
}

void TfreFieldEditSequence::SetField(TOraField *AField, bool APKField)
{
    TfreFieldEditNumber::SetField(AField, APKField);
    TGridConfig *grid = FieldGridConfig();
    if (AField && edtValue->text().isEmpty() && grid && grid->AutoSequence && !FSequence.isEmpty()) {
        DrawNext();
    }
}

void TfreFieldEditSequence::DrawNext()
{
    edtValue->setText(QString::number(TOracleManager::Instance()->GetSequenceNext(FConnID, FOwner, FSequence)));
}

void TfreFieldEditSequence::GenerateValue()
{
    if (FSequence.isEmpty()) {
        return;
    }
    if (!Dialogs()->Confirm(QStringLiteral("Do you want to generate a sequence number for this field from ") +
                            FOwner + u'.' + FSequence + u'?')) {
        return;
    }
    try {
        DrawNext();
    } catch (const std::exception &e) {
        DialogManager()->ShowError(this, QString::fromUtf8(e.what()));
    }
}

void TfreFieldEditSequence::PlaceControls()
{
    TfreFieldEditNumber::PlaceControls();
    FieldCentre(sbnLookup, edtValue->geometry().right() + 1 + FieldGap, sbnLookup->sizeHint().width(), height());
}
