#pragma once

#include "browser/SchemaData.h"
#include "core/BasicForms.h"
#include "core/CoreTypes.h"

#include <QStringList>

class QFrame;
class QToolBar;

// Base of the information frames a browser frame puts on a detail page for the selected object.
// It keeps what was selected and has the derived frame load its page from that.
class TfreInfoBrowser : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreInfoBrowser(QWidget *owner = nullptr);
    ~TfreInfoBrowser() override;

    // Stores the selection (the object name is the selected node's caption) and loads the page.
    virtual void LoadData(TConnID AConnID, const TSchemaData &ASelection,
                          const QString &ASchemaName, const QString &AnObjectName);

protected:
    // Loads the page from the stored fields.
    virtual void LoadInfo() = 0;

    QFrame *pnlInfoMain = nullptr;         // child; the derived frame's controls go here
    TActionList *altInfoBrowser = nullptr; // child
    QWidget *dplInfoBrowser = nullptr;     // child; the tool bar area at the top
    QToolBar *tbrInfoBrowser = nullptr;    // child

    TConnID FConnID = NoConnection;
    QString FObjectName;
    QString FSchemaName;
    TSchemaData FSelection;
    QStringList FSQL; // the frame's query buffer
};
