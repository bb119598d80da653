#pragma once

#include "core/BasicForms.h"
#include "core/ModulePanel.h"

#include <QDateTime>
#include <QPointer>

#include <functional>

class QAction;
class QIODevice;
class QTabWidget;
class TfreStandardEdit;

// The tab page of one editor frame; the frame lives as long as its page.
class TEditorTabSheet : public QWidget
{
    Q_OBJECT
public:
    explicit TEditorTabSheet(QWidget *parent = nullptr) : QWidget(parent) {}
    ~TEditorTabSheet() override;

    TfreStandardEdit *Frame = nullptr; // child
    std::function<void()> FOnDestroy;
};

// A module window that shows editor frames as the tabs of one page control, all bound to the
// window's connection. It always keeps at least one tab. Descendants choose the frame class
// through CreateEditorFrame (and then make their first tab themselves, see the constructor).
class TfrePanelStandardEditor : public TfreBasicConnectedModulePanel
{
    Q_OBJECT
public:
    TfrePanelStandardEditor(QWidget *owner, TBrenvoModule *module);
    ~TfrePanelStandardEditor() override;

    void NotifySettingsChanged() override;
    QString GetPanelCaption() const override;
    void Activate() override;
    void SetConnection(TConnID Value) override;

    virtual int AddEditorTab(TfreStandardEdit *Frame);
    virtual bool CanCloseFile(int Index);
    virtual TfreStandardEdit *CreateEditorFrame();
    virtual void UpdateTabCaptions();
    virtual void ActivateFile(TfreStandardEdit *Edit);
    virtual void CloseThisFile(TfreStandardEdit *Edit);
    virtual TfreStandardEdit *CreateNewEditor();
    virtual TfreStandardEdit *CreateNewFile();
    virtual TfreStandardEdit *OpenThisFile(const QString &FileName);
    virtual TfreStandardEdit *OpenThisSource(const QString &Source, const QString &AProposedName);
    virtual TfreStandardEdit *OpenThisSource(QIODevice &Stream, const QString &AProposedName);

    TfreStandardEdit *ActiveFile() const;
    TfreStandardEdit *Files(int i) const { return GetFiles(i); }
    TfreStandardEdit *GetFiles(int i) const;
    int CurFile() const { return FCurFile; }
    int FileCount() const;

    TfreStandardEdit *GetCurrentFile() const;
    TfreStandardEdit *GetReusableFile();
    int IndexOfFile(TfreStandardEdit *Edit) const;
    void ShowFileIndex(int Index);
    bool CloseFileIndex(int Index);
    void ActivateNextFile();
    void ActivatePreviousFile();
    // The tab's own close button: refused right after a tab change and while the tab's
    // statement or script runs, without questions while Shift is held, else as CanCloseFile
    // answers.
    bool TabCanClose(int Index, bool ShiftHeld);
    void pclMainChange();

    QAction *acDescribe = nullptr; // child

protected:
    // For descendants with their own frame class: no tab is made here; the descendant's
    // constructor calls CreateNewEditor() once its CreateEditorFrame works.
    TfrePanelStandardEditor(QWidget *owner, TBrenvoModule *module, bool CreateFirstEditor);

    QTabWidget *pclMain = nullptr;  // child
    QWidget *dplMain = nullptr;     // child
    TActionList *altStandard = nullptr; // child

    QPointer<QWidget> FActiveControl;
    int FCurFile = 0;
    int FEditorCounter = 0;
    bool FFirstActivate = true;
    QDateTime FTabChange;

private:
    void Build();
    void TabClose(int Index);
    void TabDestroy();
    void UpdateCloseButtons();
    bool FDestroying = false;
};
