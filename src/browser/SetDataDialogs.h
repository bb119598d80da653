#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QsciScintilla;
class TAdvOracleSQLMemoStyler;

// "Define filter": the stored data filter of one table or view, as up to three simple lines or
// free SQL, and the DISTINCT choice. OK stores them in the browser settings; nothing runs.
class TfrmSetDataFilter : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmSetDataFilter(QWidget *AOwner = nullptr);

    void SetDataSource(TConnID ConnID, const QString &Schema, const QString &Item);
    void accept() override;
    void acClearExecute();

    QTabWidget *aplMain = nullptr;
    QWidget *attSimple = nullptr;
    QWidget *attAdvanced = nullptr;
    QComboBox *cbbFieldName = nullptr;
    QComboBox *cbbFieldName2 = nullptr;
    QComboBox *cbbFieldName3 = nullptr;
    QComboBox *cbbOperator = nullptr;
    QComboBox *cbbOperator2 = nullptr;
    QComboBox *cbbOperator3 = nullptr;
    QLineEdit *edtValue = nullptr;
    QLineEdit *edtValue2 = nullptr;
    QLineEdit *edtValue3 = nullptr;
    QWidget *pnlFilterOperator1 = nullptr;
    QWidget *pnlFilterOperator2 = nullptr;
    QRadioButton *btnAnd = nullptr;
    QRadioButton *btnOr = nullptr;
    QRadioButton *btnAnd2 = nullptr;
    QRadioButton *btnOr2 = nullptr;
    QLabel *pnlTop = nullptr;
    QsciScintilla *mmoFilter = nullptr;
    QCheckBox *chkSelectDistinct = nullptr;
    QPushButton *btnClear = nullptr;
    QAction *acClear = nullptr;

private:
    void LoadSettings();
    void ShowPreview();

    TConnID FConnID = NoConnection;
    QString FSchema;
    QString FItem;
    TAdvOracleSQLMemoStyler *FStyler = nullptr; // child
};

// "Change sort order": the stored ORDER BY of one table or view.
class TfrmSetDataSortOrder : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmSetDataSortOrder(QWidget *AOwner = nullptr);

    void SetDataSource(TConnID ConnID, const QString &Schema, const QString &Item);
    void SetSelectedColumn(const QString &ColumnName);
    void accept() override;
    void lbxColumnsDblClick(QListWidgetItem *Item);

    QRadioButton *rbnSort = nullptr;
    QRadioButton *rbnNoSort = nullptr;
    QListWidget *lbxColumns = nullptr;
    QPlainTextEdit *mmoSortOrder = nullptr;

private:
    TConnID FConnID = NoConnection;
    QString FSchema;
    QString FItem;
};

// "Sequence on TABLE.FIELD": the sequence that fills a numeric column on insert.
class TfrmSetDataSequence : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmSetDataSequence(QWidget *AOwner = nullptr);

    static constexpr const char *NoSequence = " - none - ";

    void SetDataSource(TConnID ConnID, const QString &Schema, const QString &Table,
                       const QString &Field);
    void accept() override;

    QComboBox *cbbSequence = nullptr;

private:
    TConnID FConnID = NoConnection;
    QString FSchema;
    QString FTable;
    QString FField;
};
