#pragma once

// The schema browser's Java tab: the Java classes, data, resources and sources of the schema in
// four groups, each read when it is first expanded and shown by its long name (com.acme.Foo);
// the stored code, compile errors, dependencies and grants of one object; drop and recompile by
// the name the dictionary knows it by.

#include "browser/OracleBrowser.h"

class QAction;
class TfreSourceViewer;
class TfreSubBrowserDependencies;
class TfreSubBrowserErrors;
class TfreSubBrowserGrants;

class TfreBrowserJava : public TfreOracleBrowser
{
    Q_OBJECT
public:
    enum TJavaPage { jpCode, jpErrors, jpDependencies, jpGrants };
    // The codes of the groups and of their children.
    enum TJavaNode : quintptr {
        jnClass = 1,
        jnData = 2,
        jnResource = 3,
        jnSource = 4,
        jgClasses = 10,
        jgData = 20,
        jgResources = 30,
        jgSources = 40
    };

    explicit TfreBrowserJava(QWidget *AOwner = nullptr);

    void LoadPage(int PageIndex) override;
    void FillBrowseList(TNodeItem *Parent, const QString &ASchemaName, const TAddNodeProc &AddProc,
                        bool &HasImages) override;
    void SetSelectedItem(const TSchemaData &Selection) override;
    // The dictionary type of the selected object ("JAVA CLASS", ...); empty for a group.
    QString GetObjectType() override;
    // The name the dictionary knows the selected object by.
    QString GetSelectedObjectName() override;
    // Java in the database came with Oracle 8.1.
    static bool IsAvailable(TConnID AConnID);

    // The caption of a Java object: its long name with "/" read as "."; the short name when the
    // long one is empty.
    static QString JavaCaption(const QString &LongName, const QString &ObjectName);

    void acDropExecute();
    void acRecompileExecute();
    void acRecompileAllExecute();
    void acDropObjectsExecute();

    TfreSourceViewer *svrCode = nullptr;
    TfreSubBrowserErrors *sbrErrors = nullptr;
    TfreSubBrowserDependencies *sbrDependencies = nullptr;
    TfreSubBrowserGrants *sbrGrants = nullptr;
    QAction *acDrop = nullptr;
    QAction *acRecompile = nullptr;
    QAction *acRecompileAll = nullptr;
    QAction *acDropObjects = nullptr;

private:
    void UpdateActions();
    bool ObjectSelected();
    void LoadCode();
};

// Makes the Java frame available to the schema browser by its class name.
void RegisterJavaBrowserFrame();
