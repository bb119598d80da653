#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class QAction;
class QCalendarWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QToolBar;
class QsciScintilla;
class TBrenvoDataset;
class TOraField;
class THexView;

// Where a row of a field's dataset is read again by its ROWID: the dataset's schema and object
// when it knows both, else its updating table, every name quoted.
QString FieldRowSource(TBrenvoDataset *Dataset);
// The schema and table a row of the dataset is read from, as the dictionary spells them: the
// dataset's schema and object when it knows both, else its updating table (a part without a
// schema takes the session's current schema). False when it names none.
bool FieldRowObject(TBrenvoDataset *Dataset, QString &Schema, QString &Object);
// The stored length of a LOB (or XMLTYPE) field of the current row, read by the row's ROWID
// (TDDQueryLobLength): characters of a text, bytes of a BLOB. Nothing when the row has no ROWID.
std::optional<qint64> ReadLobLength(TOraField *Field);

// Base of the dialogs that edit or show one field of the current row of a grid. OK saves
// through SaveFieldValue and closes only when that succeeded.
class TfrmStandardEditFieldDialog : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmStandardEditFieldDialog(QWidget *AOwner = nullptr);
    ~TfrmStandardEditFieldDialog() override;

    TConnID ConnID() const { return FConnID; }
    TOraField *Field() const { return FField; }
    bool ReadOnly() const { return FReadOnly; }
    virtual void SetField(TOraField *AField);
    virtual void SetReadOnly();

protected:
    virtual void SaveFieldValue() {}
    void btnOkClick();
    TBrenvoDataset *FieldDataset() const;
    bool FieldDatasetEditing() const;
    // The row can be read again by its ROWID: a dataset of a session, not inserting, with a
    // ROWID column that has a value.
    bool RefetchApplies() const;
    // Reads the row again on the field's session; the lines are the select list, the source and
    // the ROWID condition follow. Null when the refetch does not apply.
    std::unique_ptr<TBrenvoDataset> OpenRefetch(const QString &SelectList);
    // Runs a statement on the field's session with the row's ROWID bound as :brenvo__rowid and
    // Value as :brenvo__value of the given kind; the number of rows it touched.
    qint64 WriteRow(const QStringList &SQL, const QVariant &Value, int ValueType);
    void ShowError(const std::exception &Error);

    TConnID FConnID = NoConnection;
    TOraField *FField = nullptr; // not owned
    bool FReadOnly = false;
    QStringList FSQL;
    QPointer<TBrenvoDataset> FFieldDataset; // not owned
};

// Long text: CLOB and the other memo fields.
class TfrmEditMemoField : public TfrmStandardEditFieldDialog
{
    Q_OBJECT
public:
    explicit TfrmEditMemoField(QWidget *AOwner = nullptr);
    void SetField(TOraField *AField) override;
    void SetReadOnly() override;
    QString Text() const;
    void SetText(const QString &Value);

protected:
    void SaveFieldValue() override;
    void showEvent(QShowEvent *Event) override;
    void BuildToolbar(QWidget *EditorWidget);
    void UpdateActions();

    QsciScintilla *mmoMain = nullptr;
    bool FPasteWhenReadOnly = false;
    QToolBar *tbrMain = nullptr;
    QAction *acClear = nullptr;
    QAction *acLoadFromFile = nullptr;
    QAction *acSaveToFile = nullptr;
    QAction *acWordWrap = nullptr;
    QAction *acCut = nullptr;
    QAction *acCopy = nullptr;
    QAction *acPaste = nullptr;
    QAction *acnFind = nullptr;
    QAction *acnFindNext = nullptr;
    // The text shown when the dialog opened, so an unchanged text is never written back.
    QString FInitialText;
    bool FStoredValueShown = false;
    // The type the stored value is written back as (CLOB here, XMLTYPE in the XML dialog).
    int FStoredValueType = 0;
};

// XMLTYPE: the same actions over a code editor.
class TfrmEditXMLField : public TfrmEditMemoField
{
    Q_OBJECT
public:
    explicit TfrmEditXMLField(QWidget *AOwner = nullptr);

private:
    QsciScintilla *seXML = nullptr; // the base's editor
};

class TfrmEditDateTimeField : public TfrmStandardEditFieldDialog
{
    Q_OBJECT
public:
    explicit TfrmEditDateTimeField(QWidget *AOwner = nullptr);
    void SetField(TOraField *AField) override;
    void SetReadOnly() override;
    // The Oracle expression that acnToOracle copies.
    QString OracleExpression() const;

protected:
    void SaveFieldValue() override;

private:
    QCalendarWidget *mcrDatePart = nullptr;
    QTimeEdit *dtrTimePart = nullptr;
    QAction *acnNow = nullptr;
    QAction *acnClear = nullptr;
    QAction *acnToOracle = nullptr;
};

class TfrmEditTimeStampField : public TfrmStandardEditFieldDialog
{
    Q_OBJECT
public:
    explicit TfrmEditTimeStampField(QWidget *AOwner = nullptr);
    void SetField(TOraField *AField) override;
    void SetReadOnly() override;
    // The value of the controls as "YYYY-MM-DD HH24:MI:SS.FFFFFFFFF +HH:MI".
    QString TimestampText() const;

protected:
    void SaveFieldValue() override;

private:
    void ShowTimestamp(const QString &Text);

    QCalendarWidget *mcrDatePart = nullptr;
    QSpinBox *edtHour = nullptr;
    QSpinBox *edtMinute = nullptr;
    QSpinBox *edtSecond = nullptr;
    QLineEdit *edtNanoSeconds = nullptr;
    QSpinBox *edtTZHour = nullptr;
    QSpinBox *edtTZMinute = nullptr;
    bool FHasTimeZone = false;
};

class TfrmEditBlobField : public TfrmStandardEditFieldDialog
{
    Q_OBJECT
public:
    explicit TfrmEditBlobField(QWidget *AOwner = nullptr);
    ~TfrmEditBlobField() override;
    void SetField(TOraField *AField) override;
    void SetReadOnly() override;
    // The field the buttons work on: the refetched row's when there is one, else the grid's.
    TOraField *CurrentField() const;
    void LoadFromFile(const QString &FileName);
    void SaveToFile(const QString &FileName);
    void ClearValue();
    void EditInHex();
    void UpdateState();

protected:
    void SaveFieldValue() override;

private:
    QPushButton *btnLoad = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *edtEdit = nullptr;
    QCheckBox *chkOpenFile = nullptr;
    QLabel *lblBlobSize = nullptr;
    std::unique_ptr<TBrenvoDataset> FDataDS;
};

class TfrmEditHexBlobField : public TfrmStandardEditFieldDialog
{
    Q_OBJECT
public:
    explicit TfrmEditHexBlobField(QWidget *AOwner = nullptr);
    void SetField(TOraField *AField) override;
    void SetReadOnly() override;
    THexView *HexEdit() const { return FHexEdit; }

protected:
    void SaveFieldValue() override;

private:
    THexView *FHexEdit = nullptr;
};

class TfrmEditRowIDField : public TfrmStandardEditFieldDialog
{
    Q_OBJECT
public:
    explicit TfrmEditRowIDField(QWidget *AOwner = nullptr);
    void SetField(TOraField *AField) override;

private:
    QLabel *lblType = nullptr;
    QLabel *lblObjectNumber = nullptr;
    QLabel *lblRelativeFile = nullptr;
    QLabel *lblBlockNumber = nullptr;
    QLabel *lblRowNumber = nullptr;
    QLabel *lblRowID = nullptr;
    QLabel *lblFileName = nullptr;
    QLabel *lblTablespace = nullptr;
};
