#pragma once

#include "core/CoreTypes.h"
#include "oracle/OraUtils.h"

#include <QString>

class QWidget;
class TfreOracleBrowser;

// A kind of browser frame, found by its class name: the schema browser's tab table and the frame
// factory ask for a class here, so a frame that is not built yet is simply not available.
struct TBrowserFrameClass
{
    QString ClassName;                                // "TfreBrowserTables"
    TfreOracleBrowser *(*Create)(QWidget *AOwner) = nullptr;
    bool (*IsAvailable)(TConnID AConnID) = nullptr; // the class's own server-version rule
};

template <class TFrame> TBrowserFrameClass BrowserFrameClassOf(const QString &ClassName)
{
    return {ClassName, [](QWidget *AOwner) -> TfreOracleBrowser * { return new TFrame(AOwner); },
            &TFrame::IsAvailable};
}

// Registers a frame class under its class name; a second registration of a name replaces the
// first.
void RegisterBrowserFrameClass(const TBrowserFrameClass &FrameClass);
// The registered class of that name, or null.
const TBrowserFrameClass *FindBrowserFrameClass(const QString &ClassName);
// The class name of the frame that shows a kind of object ("" for ootUnknown).
QString BrowserFrameClassName(TOraObjectType ObjectType);

// The selection code a frame of ObjectType is positioned with (the procedures frame tells its
// kinds and package members apart by it).
quintptr BrowserSelectionCode(TOraObjectType ObjectType, const QString &SubObjectName);
// Makes the browser frame that shows ObjectType, child of Parent, on the connection, positioned on
// the object (and on SubObjectName inside it when that is not empty). Null for ootUnknown (and
// for a kind whose frame class was never registered); nothing is made then.
TfreOracleBrowser *CreateBrowserFrame(TConnID ConnID, QWidget *Parent, TOraObjectType ObjectType,
                                      const QString &SchemaName, const QString &ObjectName,
                                      const QString &SubObjectName);
