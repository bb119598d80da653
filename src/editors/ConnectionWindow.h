#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"

#include <QPointer>
#include <QStringList>

class QMenu;

// Base of the free-standing windows that work on one connection beside an editor: the caption
// names the connection, the window frees itself when closed, and the control that had the focus
// when the user left the window gets it back on return.
class TfrmOracleWindow : public TfrmBasic
{
    Q_OBJECT
public:
    explicit TfrmOracleWindow(QWidget *AOwner = nullptr);
    ~TfrmOracleWindow() override;

    // Tool bars take the module button bar colour.
    void NotifySettingsChanged() override;
    virtual void SetConnection(TConnID Value);

    TConnID ConnID() const { return FConnID; }
    TConnID GetCurrentConnection() const { return FConnID; }
    int ImageIndex() const { return FImageIndex; }
    QString OriginalCaption() const { return FOriginalCaption; }
    QStringList &SQL() { return FSQL; }
    QMenu *CaptionPopupMenu() const { return FCaptionPopupMenu; }
    bool UseDBAViews() const;
    QString GetConnectionCaption() const;
    QString GetDescriptiveCaption() const { return windowTitle(); }

protected:
    // Descendants call it once their controls exist: the caption the window was made with is kept
    // and the window's position restored.
    void FormCreate();
    void FormActivate();
    void FormDeactivate();
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

    TConnID FConnID = NoConnection;
    int FImageIndex = -1;
    QString FOriginalCaption;
    QStringList FSQL;
    QPointer<QWidget> FActiveControl;
    QMenu *FCaptionPopupMenu = nullptr; // not owned
};
