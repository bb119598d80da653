#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"

#include <QComboBox>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TBrenvoDiagram;
class TDiagramTable;
struct TDiagramOptions;

// A schema list that can fill itself the first time it drops down.
class TDiagramSchemaComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

// "Add table to diagram": the tables of one schema that are not in the diagram yet, with a name
// filter that keeps the ticks of the tables it hides.
class TfrmAddTableToDiagram : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmAddTableToDiagram(QWidget *AOwner = nullptr);

    // Shows the connection's own schema and loads its tables. Query errors propagate.
    void SetData(TConnID ConnID, TBrenvoDiagram *ADiagram);
    // The schema shown and the ticked tables as shown: tables hidden by the filter are left out.
    void GetSelectedTables(QString &SchemaName, QStringList &TableList) const;

    // Fills the schema list with every schema, once: while it holds at most the one shown.
    void LoadSchemaList();

    QLabel *lblSchemaName = nullptr;
    TDiagramSchemaComboBox *cbxSchemaName = nullptr;
    QLineEdit *edtFilter = nullptr;
    QToolButton *btnClearFilter = nullptr;
    QListWidget *clxTables = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadTables();
    void ApplyFilter(const QString &Filter);
    // Whatever fails in an event handler is shown, not thrown into Qt.
    void Guarded(const std::function<void()> &Body);

    TConnID FConnID = NoConnection;
    TBrenvoDiagram *FDiagram = nullptr; // not owned
    QStringList FTables;
    QStringList FCheckedTables;
};

// "Add table references": the tables whose keys reference the table ("References from") and the
// tables its own keys reference ("References to"), to be ticked and added.
class TfrmAddReferingTablesToDiagram : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmAddReferingTablesToDiagram(QWidget *AOwner = nullptr);

    // Loads both lists. Query errors propagate.
    void SetData(TConnID ConnID, TDiagramTable *ATable);
    // The distinct schemas of the ticked entries, those of "References from" first.
    void GetSelectedSchemas(QStringList &SchemaList) const;
    // The ticked tables of SchemaName on both pages, each once.
    void GetSelectedTables(const QString &SchemaName, QStringList &TableList) const;

    QTabWidget *pgcReferences = nullptr;
    QWidget *tabReferencesFrom = nullptr;
    QWidget *tabReferencesTo = nullptr;
    QTreeWidget *lvwReferencesFrom = nullptr;
    QTreeWidget *lvwReferencesTo = nullptr;

private:
    TConnID FConnID = NoConnection;
    TDiagramTable *FTable = nullptr; // not owned
};

// "Diagram options": OK writes the two boxes back, Cancel changes nothing.
class TfrmDiagramOptions : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmDiagramOptions(QWidget *AOwner = nullptr);

    void SetData(TDiagramOptions *Options);
    void accept() override;

    QCheckBox *chkShowConstraintNames = nullptr;
    QCheckBox *chkShowDataTypes = nullptr;

private:
    TDiagramOptions *FOptions = nullptr; // not owned
};
