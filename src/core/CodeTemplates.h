#pragma once

#include "core/CoreTypes.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A new-item template: makes something new (a connection, a script, an object) for a connection.
class TBrenvoCodeTemplate
{
public:
    virtual ~TBrenvoCodeTemplate() = default;
    // Produces the new item; false when the user cancelled.
    virtual bool Execute(TConnID connID) = 0;
};

// What the template class tells before an instance exists: its menu caption and whether it
// works on a connection, and how to make an instance.
struct TBrenvoCodeTemplateClass {
    QString Description;
    bool NeedConnection = false;
    std::function<std::unique_ptr<TBrenvoCodeTemplate>()> Create;
};

// The registered template classes, in registration order.
class TTemplateManager
{
public:
    void RegisterTemplate(TBrenvoCodeTemplateClass templateClass);
    int TemplateCount() const { return int(FTemplates.size()); }
    // Throws std::out_of_range outside 0 .. TemplateCount() - 1.
    const TBrenvoCodeTemplateClass &GetTemplate(int i) const { return FTemplates.at(size_t(i)); }
    void Clear() { FTemplates.clear(); }

private:
    std::vector<TBrenvoCodeTemplateClass> FTemplates;
};

// The single template manager, made on first use.
TTemplateManager *TemplateManager();
