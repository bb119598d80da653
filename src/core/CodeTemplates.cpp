#include "core/CodeTemplates.h"

void TTemplateManager::RegisterTemplate(TBrenvoCodeTemplateClass templateClass)
{
    FTemplates.push_back(std::move(templateClass));
}

TTemplateManager *TemplateManager()
{
    static TTemplateManager instance;
    return &instance;
}
