#pragma once

#include <memory>

class QMenu;
class QWidget;
class TfreBasic;

// The navigator tree at the side of the main window. The main window makes one instance while it
// builds its controls; the frame it makes replaces the empty placeholder in place. The null one
// makes no frame, so the placeholder stays and the navigator's menus are missing.
class TNavigatorSeam
{
public:
    virtual ~TNavigatorSeam() = default;
    // Makes the frame as a child of Parent (which owns it); null when there is no navigator.
    virtual TfreBasic *CreateFrame(QWidget *Parent)
    {
        (void)Parent;
        return nullptr;
    }
    // The managers exist: the branches are built and the frame follows connections and project.
    virtual void Initialize() {}
    // The module panel manager's events.
    virtual void PanelListChanged() {}
    virtual void FileListChanged() {}
    virtual void SelectionChanged() {}
    // The popup menus of the main window's header: the project popup (project icon and panel)
    // and the connections popup (connections icon). Null without a navigator.
    virtual QMenu *ProjectPopup() { return nullptr; }
    virtual QMenu *ConnectionsPopup() { return nullptr; }
    // The project popup's recent-projects submenu, for the project manager.
    virtual QMenu *ReopenMenu() { return nullptr; }
    // Puts the navigator's project actions into the main window's Project menu.
    virtual void FillProjectMenu(QMenu *Menu) { (void)Menu; }
    static std::unique_ptr<TNavigatorSeam> CreateNull()
    {
        return std::make_unique<TNavigatorSeam>();
    }
};
