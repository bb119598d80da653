#pragma once

#include "core/BasicForms.h"

#include <memory>

// The two bars of the main window that the workspace supplies: the quick-launch bar in the header
// and the module taskbar along the bottom. The main window makes each through its seam
// (TSeam<...>::Create, Seams.h) at its place in the layout and owns it as a child widget; without
// the workspace each is an empty frame.

// The quick-launch bar: large buttons that open the tools.
class TQuickLaunchSeam : public TfreBasic
{
    Q_OBJECT
public:
    explicit TQuickLaunchSeam(QWidget *owner = nullptr);
    // Brings the buttons in step with what the tools can do now; the main window's idle handler
    // calls it, and the bar itself keeps that to a few times a second.
    virtual void InitiateActions() {}
    static std::unique_ptr<TQuickLaunchSeam> CreateNull();
};

// The module taskbar: a button per open module window and the start menu. It follows the module
// panel manager's window list by itself once the main window's settings reach it.
class TModuleTaskbarSeam : public TfreBasic
{
    Q_OBJECT
public:
    explicit TModuleTaskbarSeam(QWidget *owner = nullptr);
    static std::unique_ptr<TModuleTaskbarSeam> CreateNull();
};
