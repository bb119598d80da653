#pragma once

// The browser frames of the schema browser's Operators, Sequences, Synonyms and Types tabs, each
// also the describe window's frame of its kind. The synonym frame shows the target's own frame
// inside its Details page.

#include "browser/OracleBrowser.h"

#include <QPointer>

class QAction;
class QLabel;
class QTreeWidget;
class TfreSourceViewer;
class TfreSubBrowserDependencies;
class TfreSubBrowserErrors;
class TfreSubBrowserGrants;

class TfreBrowserOperators : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TOperatorPage { opAncillary, opArguments, opBindings, opDependencies, opGrants, opSource };

    explicit TfreBrowserOperators(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;

    // Schema, "." when both are there, then the name.
    static QString QualifiedName(const QString &Schema, const QString &Name);

    QTreeWidget *lvAncillaries = nullptr;
    QTreeWidget *lvArguments = nullptr;
    QTreeWidget *lvBindings = nullptr;
    TfreSubBrowserDependencies *sbrDependencies = nullptr;
    TfreSubBrowserGrants *sbrGrants = nullptr;
    TfreSourceViewer *svrViewer = nullptr;
    QAction *acDrop = nullptr;

private:
    void LoadList(QTreeWidget *List, TOracleFactoryQueryClass QueryClass);
    void DropExecute();
};

class TfreBrowserSequences : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TSequencePage { spInfo, spGrants, spDependencies, spSource };

    explicit TfreBrowserSequences(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;

    QLabel *lblName = nullptr;
    QLabel *lblMinValue = nullptr;
    QLabel *lblMaxValue = nullptr;
    QLabel *lblIncBy = nullptr;
    QLabel *lblLastNr = nullptr;
    QLabel *lblCacheSize = nullptr;
    TfreSubBrowserGrants *sbrGrants = nullptr;
    TfreSubBrowserDependencies *sbrDependencies = nullptr;
    TfreSourceViewer *svrViewer = nullptr;
    QAction *acDrop = nullptr;
    QAction *acRename = nullptr;
    QAction *acnDropObjects = nullptr;

private:
    void LoadInfo();
    void UpdateActions();
    void DropExecute();
    void RenameExecute();
};

class TfreBrowserSynonyms : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TSynonymPage { ypDetails, ypDependencies, ypSource };

    explicit TfreBrowserSynonyms(QWidget *AOwner = nullptr);
    ~TfreBrowserSynonyms() override;

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;

    // The embedded frame of the current target; null when there is none.
    TfreOracleBrowser *SynBrowser() const { return FSynBrowser; }

    QLabel *lblObjectOwner = nullptr;
    QLabel *lblObjectName = nullptr;
    QLabel *lblDBLink = nullptr;
    QLabel *lblObjectType = nullptr;
    QWidget *pnlDetails = nullptr;
    QLabel *lblDetailsMessage = nullptr; // the panel's caption when it holds no frame
    TfreSubBrowserDependencies *sbrDependencies = nullptr;
    TfreSourceViewer *svrViewer = nullptr;
    QAction *acNewSynonym = nullptr;
    QAction *acDropSynonym = nullptr;
    QAction *acRenameSynonym = nullptr;
    QAction *acSynonymCompile = nullptr;
    QAction *acSynonymCompileInvalid = nullptr;
    QAction *acnDropObjects = nullptr;

private:
    void LoadDetails();
    void FreeSynBrowser();
    void UpdateActions();
    void DropExecute();
    void RenameExecute();
    void CompileExecute();

    QPointer<TfreOracleBrowser> FSynBrowser;
};

class TfreBrowserTypes : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TTypePage { tyAttributes, tyMethods, tyGrants, tyDependencies, tyErrors, tySource };

    explicit TfreBrowserTypes(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    QString GetObjectType() override;
    // Object types came with Oracle 8.0.
    static bool IsAvailable(TConnID AConnID);

    QTreeWidget *lvAttributes = nullptr;
    QTreeWidget *lvMethods = nullptr;
    TfreSubBrowserGrants *sbrGrants = nullptr;
    TfreSubBrowserDependencies *sbrDependencies = nullptr;
    TfreSubBrowserErrors *sbrErrors = nullptr;
    TfreSourceViewer *svrViewer = nullptr;
    QAction *acDrop = nullptr;
    QAction *acRecompile = nullptr;
    QAction *acExport = nullptr;
    QAction *acnDropObjects = nullptr;
    QAction *acOpenInPLSQLeditor = nullptr;

private:
    void UpdateActions();
    void DropExecute();
};

// Makes the four frames available to the schema browser and the frame factory by their names.
void RegisterMiscBrowserFrames();
