#pragma once

// Fills a browser frame's object tree as the object list does, into plain nodes, and writes it
// as lines "path [image/expanded/data]" (the path of captions joined by "/"), with " +" after a
// node that announces children. With Expand, every node that announces children is filled in
// turn, as when the user opens it.

#include "browser/BrowserPageControl.h"
#include "browser/OracleBrowser.h"

#include <QStringList>

#include <functional>
#include <memory>

struct TFilledTree {
    TNodeItem Root;
    QStringList Lines;
    bool HasImages = false;
};

inline void FillTree(TfreOracleBrowser *Frame, const QString &Schema, bool Expand,
                     TFilledTree &Tree)
{
    QList<TNodeItem *> toExpand;
    const TAddNodeProc add = [&](TfreBasic *, TNodeItem *Parent, const QString &Caption, int Image,
                                 int Expanded, quintptr Data, bool HasChilds) {
        TNodeItem *node = (Parent ? Parent : &Tree.Root)->AddChild();
        TSchemaData data;
        data.Caption = Caption;
        data.Data = Data;
        data.ImageIndex = Image;
        data.ImageIndexExpanded = Expanded;
        data.HasChilds = HasChilds;
        node->SetData(data);
        if (HasChilds && Expand) {
            toExpand << node;
        }
        return node;
    };
    Frame->OnGetNodeData = [](TNodeItem *Node, TSchemaData &Data) { Data = Node->Data(); };
    Frame->FillBrowseList(nullptr, Schema, add, Tree.HasImages);
    while (!toExpand.isEmpty()) {
        Frame->FillBrowseList(toExpand.takeFirst(), Schema, add, Tree.HasImages);
    }
    const std::function<void(TNodeItem *, const QString &)> walk = [&](TNodeItem *Node,
                                                                      const QString &Path) {
        for (int i = 0; i < Node->ChildCount(); ++i) {
            const TSchemaData &d = Node->GetChildNode(i)->Data();
            const QString path = Path.isEmpty() ? d.Caption : Path + u'/' + d.Caption;
            Tree.Lines << QStringLiteral("%1 [%2/%3/%4]%5")
                              .arg(path)
                              .arg(d.ImageIndex)
                              .arg(d.ImageIndexExpanded)
                              .arg(d.Data)
                              .arg(d.HasChilds ? QStringLiteral(" +") : QString());
            walk(Node->GetChildNode(i), path);
        }
    };
    walk(&Tree.Root, QString());
}

// The node at Path (captions joined by "/"), or null.
inline TNodeItem *TreeNode(TNodeItem *Root, const QString &Path)
{
    TNodeItem *node = Root;
    for (const QString &caption : Path.split(u'/')) {
        TNodeItem *found = nullptr;
        for (int i = 0; i < node->ChildCount() && !found; ++i) {
            if (node->GetChildNode(i)->Data().Caption == caption) {
                found = node->GetChildNode(i);
            }
        }
        if (!found) {
            return nullptr;
        }
        node = found;
    }
    return node;
}

// A frame of class TFrame on the connection, showing Page, positioned on Schema.Name.
template <class TFrame>
std::unique_ptr<TFrame> ShownFrame(TConnID Conn, const QString &Schema, const QString &Name,
                                   int Page)
{
    auto frame = std::make_unique<TFrame>();
    frame->SetConnID(Conn);
    frame->pcMain->setCurrentIndex(Page);
    frame->SetSelection(Schema, Name, 0, QString());
    return frame;
}
