#pragma once

// The conventions every browser frame and sub-browser shares: when an object counts as
// selected, status images, how a statement is built, confirmed and run, how a tool dialog is
// shown, how a rename asks for its name, and how an object is described or opened in an editor.

#include "browser/OracleBrowser.h"
#include "browser/SchemaData.h"
#include "core/CoreTypes.h"
#include "core/Seams.h"
#include "oracle/OraUtils.h"
#include "oracle/QueryFactory.h"

#include <QAction>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QToolBar;
class QWidget;

// Images of the shared image list with a fixed meaning for the browser frames.
inline constexpr int imgBrowserInvalid = 16;
inline constexpr int imgBrowserValid = 17;
inline constexpr int imgBrowserFilter = 36;
inline constexpr int imgBrowserFilterSet = 172;
inline constexpr int imgBrowserEnabled = 194;
inline constexpr int imgBrowserDisabled = 195;

// An object is selected when a schema and an object name are set.
bool BrowserObjectSelected(const QString &SchemaName, const QString &ObjectName);
// 16 for "INVALID", 17 for "VALID", -1 for anything else.
int BrowserStatusImage(const QString &Status);
// 194 for "ENABLED", else 195.
int BrowserEnabledImage(const QString &Status);

// Runs Body; an exception it raises is shown as the application shows errors. True when Body
// ended normally.
bool BrowserGuarded(QWidget *Owner, const std::function<void()> &Body);

// Builds the statement of a catalogue command class for the object into SQL.
void BrowserBuildStatement(TConnID ConnID, const QString &SchemaName, const QString &ObjectName,
                           TOracleFactoryQueryClass CommandClass, TSQLLines &SQL,
                           const QStringList &CustomInfo = {});
// Runs SQL on the connection (bind variables on). With a ConfirmMessage the statement is first
// shown through the dialog manager's SQL confirmation and runs only on Yes. True when it ran;
// an Oracle error passes to the caller, so no follow-up runs.
bool BrowserRunStatement(QObject *Owner, TConnID ConnID, const TSQLLines &SQL,
                         const QString &ConfirmMessage = QString());

// Shows a tool dialog modally and frees it, also when an exception passes; true for OK.
bool BrowserRunToolDialog(std::unique_ptr<QDialog> Dialog);

// The rename input box: the current name prefilled, OK and Cancel. False on Cancel. A name that
// Oracle cannot read as a name is refused with EOracleNameError before anything runs; NewName is
// the text as typed (the rename commands quote it themselves).
bool BrowserAskNewName(QWidget *Owner, const QString &Title, const QString &Prompt,
                       const QString &CurrentName, QString &NewName);
// The plain RENAME statement works only in the user's own schema: raises with the message for
// the user otherwise.
void BrowserRequireOwnerForRename(TConnID ConnID, const QString &SchemaName);

// Where a browser frame's describe requests go when set (tests watch them); by default the
// shared describe window.
using TBrowserDescribeTarget =
    std::function<void(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                       const QString &ObjectName, TOraObjectType ObjectType)>;
TBrowserDescribeTarget &BrowserDescribeTarget();
// Describes the object in the single describe window.
void BrowserDescribe(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                     const QString &ObjectName, TOraObjectType ObjectType);

// Opens Source in a new window of the SQL editor (or, with PlSql, of the PL/SQL editor) on the
// connection, under ProposedName; raises when that editor is not available.
void BrowserOpenInEditor(TConnID ConnID, const QString &Source, const QString &ProposedName,
                         bool PlSql);

// The export-source dialog, shown modally for the connection, schema and selected object and
// freed. The scripting units install it (RegisterExportSourceDialog()); unset, the export
// actions raise that it is not available.
using TBrowserExportSourceDialog = std::function<void(
    QWidget *Owner, TConnID ConnID, const QString &SchemaName, const QString &ObjectName)>;
TBrowserExportSourceDialog &BrowserExportSourceDialog();
// "Export...": the export-source dialog for the schema, with the selected object.
void BrowserExportSource(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                         const QString &ObjectName);
// "Drop multiple objects ...": the drop-objects dialog for the schema and object type.
void BrowserDropMultipleObjects(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                                const QString &ObjectType, const QString &Suffix = QString());
// Whether the browser settings hold a data filter for the object (the "Define filter" check).
bool BrowserHasDataFilter(TConnID ConnID, const QString &SchemaName, const QString &ObjectName);
// "Define filter": the data filter dialog for the object.
void BrowserDefineFilter(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                         const QString &ObjectName);

class TBrenvoDataset;

// Opens a dictionary query of the catalogue for the object, with Owner as the dataset's owner.
std::unique_ptr<TBrenvoDataset> BrowserOpenQuery(QObject *Owner, TConnID ConnID,
                                                 const QString &SchemaName,
                                                 const QString &ObjectName,
                                                 TOracleFactoryQueryClass QueryClass,
                                                 const QStringList &CustomInfo = {});
// How a page reads the things a schema keeps for itself (its recycle bin, its stored outlines, an
// account's status), which the ALL views hold only for the session's own user, or for every owner
// without telling them apart.
enum class TBrowserSchemaReach {
    Dba,  // the DBA views, by owner: the session may read them (SELECT ANY DICTIONARY)
    Own,  // the views as configured: the schema is the session's own user
    None, // another schema the session cannot read: nothing to show
};
TBrowserSchemaReach BrowserSchemaReach(TConnID ConnID, const QString &SchemaName);
// BrowserOpenQuery built with the DBA views whatever the setting says.
std::unique_ptr<TBrenvoDataset> BrowserOpenDbaQuery(QObject *Owner, TConnID ConnID,
                                                    const QString &SchemaName,
                                                    const QString &ObjectName,
                                                    TOracleFactoryQueryClass QueryClass,
                                                    const QStringList &CustomInfo = {});
// The text of a field of the current row; empty for a null value or a missing field.
QString BrowserFieldText(TBrenvoDataset &Dataset, const QString &FieldName);
// The declared data type of the current row of a column query (NUMBER(10, 2), VARCHAR2(30)).
QString BrowserDataTypeText(TBrenvoDataset &Dataset);

class QTreeWidget;
class QVBoxLayout;
class QTreeWidgetItem;
class QToolBar;
class QAction;

// A vertical layout without margins or spacing for a page or a sub-browser.
QVBoxLayout *BrowserFlatLayout(QWidget *Parent);
// An empty page for a frame's page control, named (tests and the page settings find it by name).
QWidget *BrowserNewPage(const QString &Name);
// A page's toolbar of text-only buttons.
QToolBar *BrowserTextToolBar(QWidget *Parent, const QString &Name);
// A page holding a text-only toolbar (when BarName is given; Bar is null otherwise) above a list.
QWidget *BrowserListPage(const QString &Name, const QString &BarName, QToolBar *&Bar);
// A label showing a value the user may select and copy.
QLabel *BrowserValueLabel(QWidget *Parent, const QString &Name);
// Runs an action's body on the frame; an error is shown and the frame's actions are brought up
// to date.
template <class TFrame>
void BrowserConnectAction(TFrame *Frame, QAction *Action, void (TFrame::*Body)())
{
    QObject::connect(Action, &QAction::triggered, Frame, [Frame, Body] {
        BrowserGuarded(Frame, [Frame, Body] { (Frame->*Body)(); });
        Frame->UpdateActions();
    });
}
// Puts Widget on Page as the one widget filling it; returns Widget.
template <class TWidget> TWidget *BrowserFillPage(QWidget *Page, TWidget *Widget)
{
    BrowserFlatLayout(Page)->addWidget(Widget);
    return Widget;
}

// A read-only report list named Name with its column captions and widths; the columns listed in
// RightAligned are right-aligned.
QTreeWidget *BrowserMakeList(QWidget *Parent, const QString &Name, const QStringList &Captions,
                             const QList<int> &Widths, const QList<int> &RightAligned = {});
// Adds a line of texts to List.
QTreeWidgetItem *BrowserAddLine(QTreeWidget *List, const QStringList &Texts, int ImageIndex = -1);
// The image index a line was given (-1 for none).
int BrowserLineImage(const QTreeWidgetItem *Item);
// Widens each column of List that is narrower than its heading or its values.
void BrowserWidenColumns(class QTreeWidget *List);
// Makes an input box wide enough for its title, prompt and value.
void BrowserSizeInputBox(class QInputDialog &Box);
// An action named Name with its caption and hint, added to ToolBar.
QAction *BrowserMakeAction(QWidget *Owner, QToolBar *ToolBar, const QString &Name,
                           const QString &Caption, const QString &Hint = QString());

// The DDL of one object through the program's script generator, for display: a failing
// DBMS_METADATA call gives its error text in place of the script; other errors are raised.
QString BrowserGenerateScript(TConnID ConnID, TScriptGeneratorClass Generator,
                              const QString &TypeName, const QString &Item, const QString &Schema);

class TfreOracleBrowser;
class TfreBasicSqlViewer;

// The object list fill of a browser frame: after the base fill, the frame's list query for its
// schema (CustomInfo passed on), one root node per row with NameField as caption, Image (or, with
// a StatusField, the status image of the row, and HasImages set), no expanded image, data 0 and
// no children. Each name is appended to Names when given.
void BrowserFillList(TfreOracleBrowser *Frame, const TAddNodeProc &AddProc,
                     TOracleFactoryQueryClass ListClass, const QString &NameField,
                     const QString &StatusField, int Image, bool &HasImages,
                     QStringList *Names = nullptr, const QStringList &CustomInfo = {});
// The Source page: the DDL of the selected object in the viewer, or an empty viewer without one.
void BrowserLoadSource(TfreBasicSqlViewer *Viewer, TConnID ConnID, TScriptGeneratorClass Generator,
                       const QString &TypeName, const QString &SchemaName,
                       const QString &ObjectName);
// Registers the lists with the shared list-view sorter, so a click on a heading sorts.
void BrowserRegisterLists(const QList<QTreeWidget *> &Lists);
