#pragma once

// The object list and the table browser frame that the tables and columns picker embeds. They
// live in the browser library, which builds on the editors, so the browser side installs a
// factory (RegisterPickerFrames(), src/browser/PickerTableFrames.h) and the picker asks it.

#include "core/CoreTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractItemView;
class QTreeWidget;
class QWidget;
class TfreBasicSqlViewer;

class TPickerFrames
{
public:
    virtual ~TPickerFrames() = default;

    // The object list of the schema's tables (several nodes selectable) and its tree.
    virtual QWidget *List() const = 0;
    virtual QAbstractItemView *ListView() const = 0;
    // The table browser frame of the current table and the column list of its Columns page
    // (several rows selectable).
    virtual QWidget *Browser() const = 0;
    virtual QTreeWidget *Columns() const = 0;
    // The viewer of the frame's Source page.
    virtual TfreBasicSqlViewer *SourceViewer() const = 0;

    virtual void SetConnection(TConnID Value) = 0;
    // Lists the tables of the schema.
    virtual void SetSchema(const QString &Schema) = 0;
    // The names of the listed tables, in list order.
    virtual QStringList TableNames() const = 0;
    // The selected tables in list order.
    virtual QStringList SelectedTables() const = 0;
    // Selects the first table whose name equals Name ignoring letter case (and no other) and
    // makes it current; false, changing nothing, when none does.
    virtual bool SelectTable(const QString &Name) = 0;
    // Selects the named tables (exact names) and makes the first of them current.
    virtual void SelectTables(const QStringList &Names) = 0;
    // The table the browser frame shows.
    virtual QString ShownTable() const = 0;
    virtual void ShowColumnsPage() = 0;
    virtual void ShowSourcePage() = 0;
    virtual bool ColumnsPageShown() const = 0;

    // The current table changed (a click or the keyboard).
    std::function<void()> OnTableClick;
    // A double click on a table.
    std::function<void()> OnDoubleClick;
};

using TPickerFramesFactory = std::function<std::unique_ptr<TPickerFrames>(QWidget *Owner)>;
// Installs the factory (null removes it).
void SetPickerFramesFactory(TPickerFramesFactory Factory);
// The frames for a new picker; null while no factory is installed.
std::unique_ptr<TPickerFrames> CreatePickerFrames(QWidget *Owner);
