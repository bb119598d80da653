#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class TNodeItem;

// The longest text a node record holds; longer texts are cut where they are copied in.
inline constexpr int SchemaDataTextLength = 255;

// A text as a node record keeps it: at most 255 characters.
inline QString SchemaDataText(const QString &Text)
{
    return Text.size() > SchemaDataTextLength ? Text.left(SchemaDataTextLength) : Text;
}

// The record of one node of the schema browser's object list, copied by value. A default record
// is the empty one. Texts hold at most 255 characters (SchemaDataText). Two records are equal
// when every field is, the model node included.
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

    bool operator==(const TSchemaData &Other) const = default;
};
using PSchemaData = TSchemaData *;

// One node of the object list's model tree; it owns its children.
class TNodeItem
{
public:
    TNodeItem() = default;
    TNodeItem(const TNodeItem &) = delete;
    TNodeItem &operator=(const TNodeItem &) = delete;

    const TSchemaData &Data() const { return FData; }
    TSchemaData &Data() { return FData; }
    void SetData(const TSchemaData &Value) { FData = Value; }
    // A group node that stays visible whatever the name filter.
    bool AlwaysVisible() const { return FAlwaysVisible; }
    void SetAlwaysVisible(bool Value) { FAlwaysVisible = Value; }
    // The user expanded the node; a rebuild of the visible tree keeps it so.
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool Value) { FExpanded = Value; }
    TNodeItem *Parent() const { return FParent; }
    int ChildCount() const { return int(FChilds.size()); }
    TNodeItem *GetChildNode(int I) const { return FChilds[size_t(I)].get(); }
    // The node's place among its parent's children (or the root list's), -1 when unknown.
    int Row() const { return FRow; }

    // Makes a child with its parent set, appends it and returns it.
    TNodeItem *AddChild()
    {
        auto child = std::make_unique<TNodeItem>();
        child->FParent = this;
        child->FRow = int(FChilds.size());
        FChilds.push_back(std::move(child));
        return FChilds.back().get();
    }
    void SetRow(int Value) { FRow = Value; }

private:
    bool FAlwaysVisible = false;
    std::vector<std::unique_ptr<TNodeItem>> FChilds;
    TSchemaData FData;
    bool FExpanded = false;
    TNodeItem *FParent = nullptr; // not owned
    int FRow = -1;
};
