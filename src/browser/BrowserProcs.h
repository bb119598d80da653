#pragma once

// The browser frame of the schema browser's Procs tab and of the describe window for functions,
// procedures, packages and package bodies: a tree of the three groups, each package with its
// "Spec" and "Body" parts and their members, and the pages Source (with the compile errors and
// per-unit line numbers), Arguments, Grants and Dependencies.

#include "browser/OracleBrowser.h"
#include "core/Seams.h"

#include <QStringList>

#include <memory>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;
class TfreSourceViewer;
class TfreSubBrowserDependencies;
class TfreSubBrowserGrants;
class TPLSQLAnalyzer;
class TOracleScriptExecutor;

// Selection codes of the nodes (TSchemaData::Data).
enum TProcCode : quintptr {
    pcFunction = 1,
    pcPackageSpec = 2,
    pcPackageBody = 3,
    pcProcedure = 4,
    pcPackage = 5,
    pcFunctions = 10,
    pcPackages = 20,
    pcProcedures = 30,
    pcSpecMember = 100,
    pcBodyMember = 101
};

// Images of the tree.
inline constexpr int imgProcFunction = 30;
inline constexpr int imgProcPackage = 31;
inline constexpr int imgProcPackageBody = 32;
inline constexpr int imgProcProcedure = 93;
inline constexpr int imgProcPackageOpen = 135;
inline constexpr int imgProcPackageBodyOpen = 137;
inline constexpr int imgProcMemberMarker = 10;

// One member of a package part: its name, outline image, line in the generated source (-1 when
// it came from the dictionary) and overload number.
struct TProcMember {
    QString Name;
    int ImageIndex = -1;
    int LineNr = -1;
    int OverloadNr = 0;
    bool operator==(const TProcMember &Other) const = default;
};

// One text the Source page shows: the generator, the type word it reads the dictionary with, and
// the unit's name.
struct TProcSourcePart {
    TScriptGeneratorClass Generator = TScriptGeneratorClass::TScriptPackageGenerator;
    QString TypeName;
    QString Name;
};

class TfreBrowserProcs : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TProcPage { tpSource, tpArguments, tpGrants, tpDependencies };

    explicit TfreBrowserProcs(QWidget *AOwner = nullptr);
    ~TfreBrowserProcs() override;

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    QString GetObjectType() override;
    bool GetObjectModification(QDateTime &CreationDate, QDateTime &LastModifiedDate) override;
    QString GetSelectedObjectName() override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    static bool IsAvailable(TConnID AConnID);

    // The type word of a selection code ("" for the groups).
    static QString ObjectTypeOfCode(quintptr Code);
    // The members of a package part from the outline of its source: the children of the
    // package's item, in order.
    static QList<TProcMember> OutlineMembers(const QString &Source, const QString &PackageName);
    // The gutter texts of a text of LineCount lines, as the PL/SQL editor numbers lines per
    // unit: the lines of every unit after the first counted from the unit's first line, that
    // line marked ">> ".
    static QStringList GutterTexts(const TPLSQLAnalyzer &Analyzer, int LineCount);
    // The line (from 1) of the last member named Member of the package in Source; 0 for none.
    static int MemberLine(const QString &Source, const QString &PackageName, const QString &Member);

    // The outline of the text on the Source page.
    const TPLSQLAnalyzer &Analyzer() const { return *FAnalyzer; }
    // The gutter texts of the Source page (empty while ShowElementLineNrs is off).
    const QStringList &SourceGutterTexts() const { return FGutterTexts; }
    // The output lines of the last "&Run ...".
    const QStringList &Output() const { return FOutput; }
    // Jumps the source to the error of a line of lvErrors.
    void JumpToError(QTreeWidgetItem *Item);
    // Enables the actions for the selection.
    void UpdateActions();

    // The action handlers.
    void RecompileExecute();
    void DropExecute();
    void RecompileAllExecute();
    void RunExecute();
    void LoadAllObjectsExecute();
    void DropObjectsExecute();
    void OpenInEditorExecute();

    QWidget *tsSource = nullptr;
    QWidget *tsArguments = nullptr;
    QWidget *tsGrants = nullptr;
    QWidget *tsDependencies = nullptr;
    TfreSourceViewer *svrViewer = nullptr;
    QTreeWidget *lvErrors = nullptr;
    QTreeWidget *lvArguments = nullptr;
    TfreSubBrowserGrants *sbrGrants = nullptr;
    TfreSubBrowserDependencies *sbrDependencies = nullptr;

    QAction *acRecompile = nullptr;
    QAction *acDrop = nullptr;
    QAction *acRecompileAll = nullptr;
    QAction *acExport = nullptr;
    QAction *acRun = nullptr;
    QAction *acnLoadAllObjects = nullptr;
    QAction *acnDropObjects = nullptr;

private:
    bool CodeOneToFive() const;
    // The texts of the selection's code (the second only for a package).
    QList<TProcSourcePart> SourceParts() const;
    QString GenerateText(const TProcSourcePart &Part) const;
    bool ObjectExists(const QString &Name, const QString &Type) const;
    void FillMembers(TNodeItem *Parent, const TSchemaData &ParentData, const TAddNodeProc &AddProc);
    TSchemaData NodeData(TNodeItem *Node);
    void StoreNodeData(TNodeItem *Node, const TSchemaData &Data);
    void LoadSource();
    void LoadErrors(const QString &Name, const QString &Type, int LineOffset, int ItemData);
    void ApplyGutter();
    void LoadArguments();
    void LoadGrants();
    void LoadDependencies();

    std::unique_ptr<TPLSQLAnalyzer> FAnalyzer;
    std::unique_ptr<TOracleScriptExecutor> FExecutor;
    QStringList FOutput;
    QStringList FGutterTexts;
};

// Makes the procedures frame available to the schema browser and the frame factory by its name.
void RegisterProcBrowserFrame();
