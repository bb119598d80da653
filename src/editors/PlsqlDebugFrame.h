#pragma once

#include "editors/DBMSDebugger.h"
#include "editors/EditorFrame.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TfrePLSQLNavigator;
class TfrePanelPLSQLDebugger;

// One tab of the PL/SQL debugger window: the stored source of a function, procedure or package
// body, read-only, with its executable lines, breakpoints and watches, and the DBMS output and
// call stack of the last run. Server work goes through the window that owns the frame.
class TfrePLSQLDebug : public TfreStandardSplitEdit
{
    Q_OBJECT
public:
    explicit TfrePLSQLDebug(QWidget *owner = nullptr);
    ~TfrePLSQLDebug() override;

    // The window whose debug session serves this frame.
    void SetDebugWindow(TfrePanelPLSQLDebugger *Window);

    bool CanBeReUsed() override;
    QString GetEditorTitle() override;
    QString RunningCallMessage() const override;
    void AfterLoad() override;
    void SetConnection(TConnID Value) override;

    // Reads the object's type, source and line map; raises with the user's message when the
    // object is not a function, procedure or package, or has no source.
    void LoadObjectSource(const QString &SchemaName, const QString &ObjectName);
    // Toggles the breakpoint of the caret line.
    void SetBreakpoint();
    void AddWatch();
    bool AllowAddWatch() const;
    void UpdateWatchList();
    void UpdateCallstack();
    // Sets every breakpoint on the server at the start of a run.
    void SetAllBreakpoints();
    // Deletes every breakpoint from the server at the end of a run.
    void RemoveAllBreakpoints();
    void RunProcedure();
    void Compile();
    void OpenInPLSQLEditor();
    // A breakpoint click in the gutter (or F5) on Line, counted from 1.
    void ToggleBreakpoint(int Line);
    // Paints the run's current line anew.
    void UpdateCurrentLine();
    // Reads the executable lines of the object from the server (none without debug
    // information) and marks them.
    void LoadLineMap();

    const TBreakpoint &GetBreakpoint(int i) const { return *FBreakpoints.at(size_t(i)); }
    int BreakpointCount() const { return int(FBreakpoints.size()); }
    // Why the server refused the breakpoint of Line; empty when it did not.
    QString BreakpointRefusal(int Line) const { return FRefusals.value(Line); }
    const QList<int> &LineMarks() const { return FLineMarks; }
    // The server said the object carries no debug information (its variables cannot be read).
    bool LacksDebugInfo() const { return FLacksDebugInfo; }
    QString ObjectType() const { return FObjectType; }
    QString SchemaName() const { return FSchemaName; }
    QString ObjectName() const { return FProposedName; }
    const TDebugProgramInfo &ProgInfo() const { return FProgInfo; }
    const QStringList &Watches() const { return FWatches; }
    // Whether the text of Line (from 1) is blank.
    bool IsBlankLine(int Line) const;
    // The caret line, from 1.
    int CaretLine() const;

    // Marker numbers: the gutter images and the line colours (a higher number is drawn above).
    static constexpr int BreakpointMarker = 11;
    static constexpr int ExecutableLineMarker = 12;
    static constexpr int BreakpointLineMarker = 13;
    static constexpr int InactiveBreakpointLineMarker = 14;
    static constexpr int CurrentLineMarker = 15;

    QTabWidget *pcDebugger = nullptr;      // child
    QWidget *tsBreakpoints = nullptr;      // child
    QTreeWidget *lvBreakpoints = nullptr;  // child
    QWidget *tsWatches = nullptr;          // child
    QTreeWidget *lvWatches = nullptr;      // child
    QWidget *tsDBMSOutput = nullptr;       // child
    QPlainTextEdit *mmoDBMSOutput = nullptr; // child
    QWidget *tsCallStack = nullptr;        // child
    QListWidget *lbxCallStack = nullptr;   // child

private:
    TBreakpoint *FindBreakpoint(int Line);
    void DeleteBreakpoint(int Line);
    // Asks the window to set B on the server; a refusal is kept with its reason.
    void SendBreakpoint(TBreakpoint &B);
    void UpdateBreakpointList();
    void UpdateGutterMarks();
    void EditBreakpointCondition(QTreeWidgetItem *Item);
    int CurrentLine() const;

    TfrePLSQLNavigator *pnrSource = nullptr; // child
    QSplitter *strVert = nullptr;            // child

    QPointer<TfrePanelPLSQLDebugger> FDebugWindow;
    std::vector<std::unique_ptr<TBreakpoint>> FBreakpoints;
    QHash<int, QString> FRefusals; // by line
    QList<int> FLineMarks;
    bool FLacksDebugInfo = false;
    QString FObjectType;
    TDebugProgramInfo FProgInfo;
    QString FSchemaName;
    QStringList FWatches;
    int FShownCurrentLine = 0;
};

// "Select PL/SQL object": an object type and an object of the connection's current schema.
class TfrmSelectPLSQLObjectDialog : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectPLSQLObjectDialog(QWidget *owner = nullptr);

    void SetConnection(TConnID AConnID);
    QString GetSelectedObject() const;
    QString GetSelectedType() const;

    QComboBox *cbxObjectType = nullptr; // child
    QListWidget *lbxObjects = nullptr;  // child

private:
    void cbxObjectTypeChange();

    TConnID FConnID = NoConnection;
};
