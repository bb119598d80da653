#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"

#include <QDateTimeEdit>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TOraField;
class TOraQuery;

// A date-and-time picker that can show nothing (NULL): Backspace, Delete and Escape clear it,
// any other key brings the value back into sight.
class TNullableDateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit TNullableDateTimeEdit(QWidget *AOwner = nullptr);
    bool IsNull() const { return FNull; }
    void SetNull(bool Value);

protected:
    void keyPressEvent(QKeyEvent *Event) override;

private:
    bool FNull = false;
    QDateTime FKept; // the value behind a blank picker
};

// One field of a record: the name label, then an editor suited to the field. The record
// dialogs stack the frames and line the editors up behind the widest label.
class TfreStandardFieldEdit : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreStandardFieldEdit(QWidget *AOwner = nullptr);

    TOraField *Field() const { return FField; }
    bool PKField() const { return FPKField; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnlyFlag(bool Value)
    {
        if (Value) {
            SetReadOnly();
        }
    }

    virtual void SetReadOnly();
    virtual void SetField(TOraField *AField, bool APKField);
    virtual int GetLabelSize() const;
    virtual void SetLabelSize(int LabelSize);
    // Writes the editor's value into the field; a value the field cannot take raises.
    virtual void SaveData() {}
    // Focuses the frame's first editing control.
    void SetEditorFocus();
    QLabel *NameLabel() const { return lblFieldName; }

protected:
    void resizeEvent(QResizeEvent *Event) override;
    // Where the editor control starts.
    int EditorLeft() const;
    virtual void PlaceControls() {}

    QLabel *lblFieldName = nullptr;
    TOraField *FField = nullptr; // not owned
    bool FPKField = false;
    int FLabelSize = 0;
    bool FReadOnly = false;
};

class TfreFieldEditRowID : public TfreStandardFieldEdit
{
    Q_OBJECT
public:
    explicit TfreFieldEditRowID(QWidget *AOwner = nullptr);
    void SetField(TOraField *AField, bool APKField) override;

protected:
    void PlaceControls() override;

private:
    QToolButton *sbnRowId = nullptr;
    QLabel *lblRowID = nullptr;
};

class TfreFieldEditNumber : public TfreStandardFieldEdit
{
    Q_OBJECT
public:
    explicit TfreFieldEditNumber(QWidget *AOwner = nullptr);
    void SetField(TOraField *AField, bool APKField) override;
    void SetReadOnly() override;
    void SaveData() override;

protected:
    void PlaceControls() override;
    QLineEdit *edtValue = nullptr;
};

class TfreFieldEditString : public TfreStandardFieldEdit
{
    Q_OBJECT
public:
    explicit TfreFieldEditString(QWidget *AOwner = nullptr);
    void SetField(TOraField *AField, bool APKField) override;
    void SetReadOnly() override;
    void SaveData() override;

protected:
    void PlaceControls() override;

private:
    QLineEdit *edtValue = nullptr;
};

class TfreFieldEditLongString : public TfreStandardFieldEdit
{
    Q_OBJECT
public:
    explicit TfreFieldEditLongString(QWidget *AOwner = nullptr);
    void SetField(TOraField *AField, bool APKField) override;
    void SetReadOnly() override;
    void SaveData() override;

protected:
    void PlaceControls() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QPlainTextEdit *mmoValue = nullptr;
};

class TfreFieldEditDateTime : public TfreStandardFieldEdit
{
    Q_OBJECT
public:
    explicit TfreFieldEditDateTime(QWidget *AOwner = nullptr);
    void SetField(TOraField *AField, bool APKField) override;
    void SetReadOnly() override;
    void SaveData() override;

protected:
    void PlaceControls() override;

private:
    TNullableDateTimeEdit *dtpDateTime = nullptr;
    QToolButton *btnClear = nullptr;
    QDateTime FShown; // the value the picker showed when the field was set
};

// Base of the LOB kinds: a button that opens the field's dialog and the stored size.
class TfreFieldEditLob : public TfreStandardFieldEdit
{
    Q_OBJECT
public:
    explicit TfreFieldEditLob(QWidget *AOwner, const QString &ButtonName, const QString &Caption,
                              const QString &SizeName);
    void SetField(TOraField *AField, bool APKField) override;
    void UpdateSize();

protected:
    void PlaceControls() override;
    virtual void OpenDialog() = 0;
    // The size of the field's value, read by the row's ROWID when it has one.
    qint64 ReadSize() const;
    bool FBytes = false;
    QPushButton *FButton = nullptr;
    QLabel *FSizeLabel = nullptr;
};

class TfreFieldEditBlob : public TfreFieldEditLob
{
    Q_OBJECT
public:
    explicit TfreFieldEditBlob(QWidget *AOwner = nullptr);

protected:
    void OpenDialog() override;
};

class TfreFieldEditMemo : public TfreFieldEditLob
{
    Q_OBJECT
public:
    explicit TfreFieldEditMemo(QWidget *AOwner = nullptr);

protected:
    void OpenDialog() override;
};

class TfreFieldEditXML : public TfreFieldEditLob
{
    Q_OBJECT
public:
    explicit TfreFieldEditXML(QWidget *AOwner = nullptr);

protected:
    void OpenDialog() override;
};

class TfreFieldEditForeignKey : public TfreStandardFieldEdit
{
    Q_OBJECT
public:
    explicit TfreFieldEditForeignKey(QWidget *AOwner = nullptr);
    void SetField(TOraField *AField, bool APKField) override;
    void SaveData() override;
    void SetDataSource(TConnID ConnID, const QString &OwnerSchema, const QString &Schema,
                       const QString &Table, const QString &Column, const QString &Constraint);
    // Shows DS's value of the referenced column (or of RefColumn when given).
    void SetFieldValue(TOraQuery *DS, const QString &RefColumn = QString());
    QString Value() const;
    void Lookup();
    QString Constraint() const { return FConstraint; }

protected:
    void PlaceControls() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QLineEdit *edtValue = nullptr;
    QToolButton *sbnLookup = nullptr;
    TConnID FConnID = NoConnection;
    QString FSchema;
    QString FTable;
    QString FColumn;
    QString FConstraint;
};

class TfreFieldEditEnumeration : public TfreStandardFieldEdit
{
    Q_OBJECT
public:
    explicit TfreFieldEditEnumeration(QWidget *AOwner = nullptr);
    void SetField(TOraField *AField, bool APKField) override;
    void SaveData() override;
    void SetEnumeration(const QStringList &Values);

protected:
    void PlaceControls() override;

private:
    QComboBox *cbbValue = nullptr;
};

class TfreFieldEditSequence : public TfreFieldEditNumber
{
    Q_OBJECT
public:
    explicit TfreFieldEditSequence(QWidget *AOwner = nullptr);
    void SetField(TOraField *AField, bool APKField) override;
    void SetSequence(const QString &AOwner, const QString &ASequence, TConnID ConnID);
    // Asks, then puts the sequence's next value into the edit.
    void GenerateValue();

protected:
    void PlaceControls() override;

private:
    void DrawNext();

    QToolButton *sbnLookup = nullptr;
    QString FSequence;
    QString FOwner;
    TConnID FConnID = NoConnection;
};
