#include "browser/BrowserUtils.h"

#include "browser/OracleBrowser.h"

#include <QHash>
#include <QLayout>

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

quintptr BrowserSelectionCode(TOraObjectType ObjectType, const QString &SubObjectName)
{
    switch (ObjectType) {
    case ootFunction:
        return 1;
    case ootPackage:
        return SubObjectName.isEmpty() ? 2 : 100;
    case ootPackageBody:
        return SubObjectName.isEmpty() ? 3 : 101;
    case ootProcedure:
        return 4;
    default:
        return 0;
    }
}

TfreOracleBrowser *CreateBrowserFrame(TConnID ConnID, QWidget *Parent, TOraObjectType ObjectType,
                                      const QString &SchemaName, const QString &ObjectName,
                                      const QString &SubObjectName)
{
    const TBrowserFrameClass *frameClass = FindBrowserFrameClass(BrowserFrameClassName(ObjectType));
    if (frameClass == nullptr || frameClass->Create == nullptr) {
        return nullptr;
    }
    TfreOracleBrowser *frame = frameClass->Create(Parent);
    frame->SetConnID(ConnID);
    if (Parent && Parent->layout()) {
        Parent->layout()->addWidget(frame);
    }
    frame->NotifySettingsChanged();
    frame->SelectedObject = SubObjectName;
    const quintptr code = BrowserSelectionCode(ObjectType, SubObjectName);
    if (!SubObjectName.isEmpty()) {
        frame->SetSelection(SchemaName, SubObjectName.toUpper(), code, ObjectName.toUpper());
    } else {
        frame->SetSelection(SchemaName, ObjectName.toUpper(), code, QString());
    }
    return frame;
}
