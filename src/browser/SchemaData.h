#pragma once

#include <QString>
#include <QtGlobal>

class TNodeItem;

// The record of one node of the schema browser's object list, copied by value. Texts hold at
// most 255 characters.
struct TSchemaData {
    QString Caption;
    quintptr Data = 0; // a code the browser frame chooses
    int ImageIndex = -1;
    int ImageIndexExpanded = -1;
    bool HasChilds = false;
    QString HintText;
    bool HasHint = false;
    int LineNr = 0;
    int PackageCount = 0;
    int PackageBodyCount = 0;
    qint64 CustomNr = 0;
    QString CustomInfo;
    TNodeItem *Item = nullptr; // the model node; not owned
};
using PSchemaData = TSchemaData *;
