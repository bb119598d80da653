#include "browser/BrowserUtils.h"

#include <QHash>

namespace {

QHash<QString, TBrowserFrameClass> &FrameClasses()
{
    static QHash<QString, TBrowserFrameClass> Classes;
    return Classes;
}

} // namespace

void RegisterBrowserFrameClass(const TBrowserFrameClass &FrameClass)
{
    FrameClasses().insert(FrameClass.ClassName, FrameClass);
}

const TBrowserFrameClass *FindBrowserFrameClass(const QString &ClassName)
{
    const auto &Classes = FrameClasses();
    auto It = Classes.constFind(ClassName);
    return It == Classes.constEnd() ? nullptr : &It.value();
}

QString BrowserFrameClassName(TOraObjectType ObjectType)
{
    switch (ObjectType) {
    case ootFunction:
    case ootPackage:
    case ootPackageBody:
    case ootProcedure:
        return QStringLiteral("TfreBrowserProcs");
    case ootOperator:
        return QStringLiteral("TfreBrowserOperators");
    case ootPublicSynonym:
    case ootSynonym:
        return QStringLiteral("TfreBrowserSynonyms");
    case ootMView:
        return QStringLiteral("TfreBrowserMaterializedViews");
    case ootSequence:
        return QStringLiteral("TfreBrowserSequences");
    case ootTable:
        return QStringLiteral("TfreBrowserTables");
    case ootTrigger:
        return QStringLiteral("TfreBrowserTriggers");
    case ootType:
    case ootTypeBody:
        return QStringLiteral("TfreBrowserTypes");
    case ootView:
        return QStringLiteral("TfreBrowserViews");
    case ootTablespace:
        return QStringLiteral("TfreBrowserTableSpaces");
    case ootUnknown:
        break;
    }
    return {};
}
