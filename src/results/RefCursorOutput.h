#pragma once

#include "core/BasicForms.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class QTabWidget;
class QTableView;
class TParameter;

// The rows a REF CURSOR variable brought back, as a read-only table. The rows are copied, so a
// tab keeps them when the variable gets the rows of a later run.
class TParameterRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TParameterRowsModel(const QStringList &FieldNames, const QList<QVariantList> &Rows,
                        QObject *AOwner = nullptr);
    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;
    // The value shown in a cell.
    static QString ValueText(const QVariant &Value);

private:
    QStringList FFieldNames;
    QList<QVariantList> FRows;
};

// The window "Ref cursor output": one read-only grid tab per REF CURSOR variable of a run.
class TfrmRefCursorOutput : public TfrmBasic
{
    Q_OBJECT
public:
    explicit TfrmRefCursorOutput(QWidget *AOwner = nullptr);
    ~TfrmRefCursorOutput() override;

    // Adds one tab per parameter after those of earlier runs.
    void SetCursorList(const QList<TParameter *> &Params);
    QTabWidget *Pages() const { return pclGrids; }

    bool ColumnAutoSize = true;
    int ColumnMaxWidth = 300;
    bool ColumnMinSize = true;
    int ColumnMinWidth = 30;
    bool ColumnPreserveTitleWidth = true;

private:
    void FitColumns(QTableView *Grid, bool SetUp);

    QTabWidget *pclGrids = nullptr;
};

// The one window of the program, or null.
TfrmRefCursorOutput *RefCursorOutputWindow();
// What the SQL editor does after a run whose variables include REF CURSORs: makes the window
// when there is none (owned by Owner), shows it without making it modal and adds the tabs.
TfrmRefCursorOutput *ShowRefCursorOutput(QWidget *Owner, const QList<TParameter *> &Params);
