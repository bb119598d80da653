#pragma once

#include "core/CoreTypes.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TBrenvoModule;

// A new-item template: makes something new (a connection, a script, an object) for a connection.
// The editor templates (editors/EditorTemplates.h) run a wizard first when they have one and
// write their text into a tab of their editor module.
class TBrenvoCodeTemplate
{
public:
    virtual ~TBrenvoCodeTemplate() = default;
    // Produces the new item; false when the user cancelled or nothing was made.
    virtual bool Execute(TConnID connID) = 0;
};

// What the template class tells before an instance exists, and how to make an instance. Menus
// and the "Select template" dialog ask these on the registered classes.
struct TBrenvoCodeTemplateClass {
    QString Description;
    bool NeedConnection = true;
    std::function<std::unique_ptr<TBrenvoCodeTemplate>()> Create;
    // The class name ("TTemplateView"): the key of its icon.
    QString ClassName;
    // The longer remark of the dialog; empty: the description.
    QString FullDescription;
    // The class name of the module descriptor that receives the code ("TModuleSQLEditor"); empty
    // for templates that open no editor.
    QString ModuleClass;
    // The class name of the wizard form run first; empty for none.
    QString WizardClass;
    // False: the class has no icon of its own (the dialog shows the application's icon).
    bool HasIcon = true;

    QString GetDescription() const { return Description; }
    QString GetFullDescription() const
    {
        return FullDescription.isEmpty() ? Description : FullDescription;
    }
    // The icon drawn for the class name in upper case; a null icon when the class has none.
    QIcon GetIcon() const;
    // The module's descriptor class is exactly ModuleClass.
    bool NeedsModule(const TBrenvoModule *AModule) const;
};

// The registered template classes, in registration order, each in a named group.
class TTemplateManager
{
public:
    void RegisterTemplate(const QString &AGroup, TBrenvoCodeTemplateClass templateClass);
    int TemplateCount() const { return int(FTemplates.size()); }
    // Throws std::out_of_range outside 0 .. TemplateCount() - 1.
    const TBrenvoCodeTemplateClass &GetTemplate(int i) const { return FTemplates.at(size_t(i)).Class; }
    const QString &GetTemplateGroup(int i) const { return FTemplates.at(size_t(i)).Group; }
    // The index of the class registered under that class name, or -1.
    int IndexOfClass(const QString &ClassName) const;
    // Appends, in registration order, each group not yet in AList that has a usable template (one
    // that needs no connection, or any when HasConnection).
    void GetTemplateGroups(QStringList &AList, bool HasConnection) const;
    // Appends, in registration order, the indexes of the usable templates of exactly that group.
    void GetTemplatesInGroup(const QString &AGroup, QList<int> &AList, bool HasConnection) const;
    void Clear() { FTemplates.clear(); }

private:
    struct TTemplate {
        QString Group;
        TBrenvoCodeTemplateClass Class;
    };
    std::vector<TTemplate> FTemplates;
};

// The single template manager, made on first use.
TTemplateManager *TemplateManager();

// The icon of a template drawn in code, by the upper-case class name (TTEMPLATEVIEW, ...); a
// null icon for a name without a drawing.
QIcon DrawTemplateIcon(const QString &ResourceName, int Size = 32);
