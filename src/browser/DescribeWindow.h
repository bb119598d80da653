#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"
#include "editors/EditorServices.h"
#include "oracle/OraUtils.h"

#include <QList>
#include <QPointer>

#include <stdexcept>

class QCheckBox;
class QTabWidget;
class TfreOracleBrowser;

// An object that cannot be described: its kind is unknown.
class EDescribeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One database object in the browser frame of its kind (a package in the frames of its header
// and its body), in a small window of its own. There is one such window at a time.
class TfrmDescribeDialog : public TfrmBasic
{
    Q_OBJECT
public:
    explicit TfrmDescribeDialog(QWidget *AOwner = nullptr);
    ~TfrmDescribeDialog() override;

    // Resolves the name in the connection's schema, then among the public objects (a synonym
    // stands for its target), and shows that object.
    void Describe(TConnID ConnID, const QString &ObjectName);
    // Raises EDescribeError for ootUnknown, after the caption has been set.
    void Describe(TConnID ConnID, const QString &SchemaName, const QString &ObjectName,
                  TOraObjectType ObjectType);
    // ObjectName2 is a member of the object: a package's procedure, a table's or view's column
    // (only shown in the caption).
    void Describe(TConnID ConnID, const QString &SchemaName, const QString &ObjectName,
                  const QString &ObjectName2, TOraObjectType ObjectType);
    // Shows the source line in every frame (a package's header and body).
    void HighlightSourceLine(int LineNr);

    const QList<TfreOracleBrowser *> &Browsers() const { return FBrowsers; }

    // The kind as the caption writes it ("package body"); empty for ootUnknown.
    static QString TypeText(TOraObjectType ObjectType);

    QTabWidget *tclObjects = nullptr; // child
    QCheckBox *chkStayOnTop = nullptr; // child

protected:
    bool event(QEvent *e) override;
    void FormClose() override;

private:
    void AddFrames(TConnID ConnID, TOraObjectType ObjectType, const QString &SchemaName,
                   const QString &ObjectName, const QString &Member);
    void AddFrame(TConnID ConnID, TOraObjectType ObjectType, const QString &SchemaName,
                  const QString &ObjectName, const QString &Member, const QString &FrameName);
    void ClearFrames();
    void tclObjectsChange();
    void chkStayOnTopClick();
    void ApplyStayOnTop(bool OnTop);

    QList<TfreOracleBrowser *> FBrowsers; // owned by the window as children
    bool FInitNeeded = true;
};

// The shared describe window, null when none is open.
TfrmDescribeDialog *DescribeDialog();
// The shared window, made with Owner when none is open.
TfrmDescribeDialog *RequireDescribeDialog(QWidget *Owner);
// Shows the shared window in front, focused.
void ShowDescribeDialog();

// The editors' describe service: names resolve as code completion resolves them, and objects show
// in the describe window.
class TEditorDescriber : public TEditorDescribeSeam
{
public:
    TOraObjectType ResolveObjectType(TConnID ConnID, QString &Name, QString &Prefix,
                                     QString &Schema) override;
    void Describe(QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                  const QString &ObjectName, const QString &Member,
                  TOraObjectType ObjectType) override;
};

// Installs TEditorDescriber as the editors' describe service (the schema browser's registration
// does it at start-up).
void RegisterDescribeWindow();

