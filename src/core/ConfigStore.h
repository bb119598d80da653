#pragma once

#include "platform/TypedSettings.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QWidget;
class QTreeView;
class QsciLexer;

// Colours as the configuration stores them: 0x00BBGGRR, or a system colour (0xFF0000nn), or
// clNone / clDefault.
using TColor = qint32;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clWindow = TColor(0xFF000005);
inline constexpr TColor clWindowText = TColor(0xFF000008);
inline constexpr TColor clBtnFace = TColor(0xFF00000F);
inline constexpr TColor clGrayText = TColor(0xFF000011);
inline constexpr TColor clHighlight = TColor(0xFF00000D);

// "clRed", or "$" and eight upper-case hexadecimal digits when the colour has no name.
QString ColorToString(TColor Color);
// A colour name, a number text ("$" hexadecimal allowed); nothing when the text is neither.
std::optional<TColor> StringToColor(const QString &Text);
// The colour on screen: system colours come from the application palette; clNone and clDefault
// give an invalid QColor.
QColor TColorToQColor(TColor Color);
TColor QColorToTColor(const QColor &Color);

// The store's own failures.
class EConfigError : public std::runtime_error
{
public:
    explicit EConfigError(const QString &Message)
        : std::runtime_error(Message.toStdString()), FMessage(Message)
    {
    }
    const QString &Message() const { return FMessage; }

private:
    QString FMessage;
};

class TCustomConfigManager;
class TConfigItem;
class TConfigStringList;
class TConfigCollection;

enum TConfigPropType {
    cptInteger,
    cptCardinal,
    cptInt64,
    cptEnumeration, // Booleans included
    cptSet,
    cptDouble,
    cptDateTime,
    cptString,
    cptColor,
    cptEncryptedString,
    cptEncodedString,
    cptObject,
};

// One entry of an item's property table.
struct TConfigProperty {
    QString Name;
    TConfigPropType Type = cptInteger;
    bool Stored = true;
    QVariant Default;
    const QStringList *EnumNames = nullptr; // enumerations and sets
    std::function<QVariant()> Get;
    std::function<void(const QVariant &)> Set;
    TConfigItem *Item = nullptr; // object properties: exactly one of these three
    TConfigStringList *StringList = nullptr;
    TConfigCollection *Collection = nullptr;
};

// Names of an enumeration's values in ordinal order; specialised next to each enumeration.
template <typename E> const QStringList &EnumNames();
template <> const QStringList &EnumNames<bool>();

// A configuration item: named, typed properties with defaults, kept in a key of the store.
class TConfigItem
{
public:
    virtual ~TConfigItem();
    TConfigItem(const TConfigItem &) = delete;
    TConfigItem &operator=(const TConfigItem &) = delete;

    const QString &Name() const { return FName; }
    TConfigItem *Parent() const { return FParent; }
    TCustomConfigManager *Manager() const;
    // The key path of this item below the store's root: its parents' names and its own.
    QString Path() const;

    const std::vector<TConfigProperty> &Properties() const { return FProperties; }
    const TConfigProperty *FindProperty(const QString &Name) const;

    virtual void AfterLoad() {}
    virtual void BeforeLoad() {}
    // Assigns every property its default (base: the defaults of the property table).
    virtual void SetDefaults();
    virtual void ReadSubObject(TTypedSettings &Reg, const QString &Key, const TConfigProperty &Prop,
                               bool &Done);
    virtual void WriteSubObject(TTypedSettings &Reg, const QString &Key,
                                const TConfigProperty &Prop, bool &Done);
    virtual void ReadFromRegistry(TTypedSettings &Reg, const QString &Key);
    virtual void WriteToRegistry(TTypedSettings &Reg, const QString &Key);

    // Builds an item of class T in two steps, so its defaults are set through its own table.
    template <typename T, typename... A> static std::unique_ptr<T> Make(A &&...Args)
    {
        auto item = std::unique_ptr<T>(new T(std::forward<A>(Args)...));
        item->SetDefaults();
        return item;
    }

    QString ClassName() const;

protected:
    TConfigItem(TCustomConfigManager *AMgr, const QString &AName);
    TConfigItem(TConfigItem *AParent, const QString &AName);

    // Property table declarations, in table order (base class first). A property's default is
    // the value its field holds when it is declared.
    void Prop(const QString &Name, qint32 *Field);
    void Prop(const QString &Name, quint32 *Field);
    void Prop(const QString &Name, qint64 *Field);
    void Prop(const QString &Name, bool *Field);
    void Prop(const QString &Name, double *Field);
    void Prop(const QString &Name, QDateTime *Field);
    void Prop(const QString &Name, QString *Field);
    void ColorProp(const QString &Name, TColor *Field);
    void EncryptedProp(const QString &Name, QString *Field);
    void EncodedProp(const QString &Name, QString *Field);
    template <typename E> void EnumProp(const QString &Name, E *Field)
    {
        TConfigProperty p;
        p.Name = Name;
        p.Type = cptEnumeration;
        p.Default = int(*Field);
        p.EnumNames = &EnumNames<E>();
        p.Get = [Field] { return QVariant(int(*Field)); };
        p.Set = [Field](const QVariant &V) { *Field = E(V.toInt()); };
        FProperties.push_back(std::move(p));
    }
    void SetProp(const QString &Name, quint32 *Field, const QStringList &Names);
    void ObjectProp(const QString &Name, TConfigItem *Item);
    void ObjectProp(const QString &Name, TConfigStringList *List);
    void ObjectProp(const QString &Name, TConfigCollection *Collection);
    // Marks the last declared property as kept in memory only.
    void NotStored();
    // Puts one property back to its declared default.
    void ResetProperty(const QString &Name);

private:
    void ReadProperty(TTypedSettings &Reg, const QString &Key, const TConfigProperty &Prop);
    void WriteProperty(TTypedSettings &Reg, const QString &Key, const TConfigProperty &Prop);

    QString FName;
    TConfigItem *FParent = nullptr;           // not owned
    TCustomConfigManager *FManager = nullptr; // not owned
    std::vector<TConfigProperty> FProperties;
};

class TConfigCollection;

// An item that lives in a collection.
class TCollectedConfigItem : public TConfigItem
{
public:
    TConfigCollection *Collection() const { return FCollection; }
    virtual bool IsSimilar(const TCollectedConfigItem *Other) const;

protected:
    TCollectedConfigItem(TConfigItem *AParent, const QString &AName) : TConfigItem(AParent, AName)
    {
    }

private:
    friend class TConfigCollection;
    TConfigCollection *FCollection = nullptr; // not owned
};

// A list of strings kept as the numbered values "0", "1", ... of a key.
class TConfigStringList : public QStringList
{
public:
    TConfigStringList() = default;
    virtual ~TConfigStringList() = default;
    // Replaces the entries; a sorted list sorts them again.
    TConfigStringList &operator=(const QStringList &Entries);

    int MaxCount() const { return FMaxCount; }
    void SetMaxCount(int Value) { FMaxCount = Value; }
    bool RegKeyAvailable() const { return FRegKeyAvailable; }
    // A sorted list keeps its entries in order and ignores duplicates on Add.
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);

    // Adds an entry as the list's rule says; returns its index (-1 when a duplicate was ignored).
    int Add(const QString &S);
    // Entries of the form name=value.
    int IndexOfName(const QString &Name) const;
    QString Value(const QString &Name) const;
    void SetValue(const QString &Name, const QString &Value);

    void Cleanup();
    virtual void ReadConfiguration(TTypedSettings &Reg, const QString &Key);
    virtual void WriteConfiguration(TTypedSettings &Reg, const QString &Key);

private:
    int FMaxCount = 0;
    bool FRegKeyAvailable = false;
    bool FSorted = false;
};

// A list of items of one class, kept as the numbered sub-keys "0", "1", ... of a key.
class TConfigCollection
{
public:
    using TItemFactory = std::function<std::unique_ptr<TCollectedConfigItem>(TConfigItem *Parent)>;

    TConfigCollection(TConfigItem *AParent, TItemFactory ItemFactory);
    virtual ~TConfigCollection();

    TConfigItem *Parent() const { return FParent; }
    int ConfigItemCount() const { return int(FItems.size()); }
    TCollectedConfigItem *ConfigItems(int I) const { return FItems.at(size_t(I)).get(); }

    virtual TCollectedConfigItem *AddConfigItem();
    virtual TCollectedConfigItem *ContainsSimilar(const TCollectedConfigItem *Item) const;
    virtual void ReadConfiguration(TTypedSettings &Reg, const QString &Key);
    virtual void RemoveDuplicates(const TCollectedConfigItem *Item);
    virtual void WriteConfiguration(TTypedSettings &Reg, const QString &Key);
    void Delete(int I);
    void Clear();

private:
    TConfigItem *FParent = nullptr; // not owned
    TItemFactory FItemFactory;
    std::vector<std::unique_ptr<TCollectedConfigItem>> FItems;
};

// A collection whose entries are of class T.
template <typename T> class TConfigCollectionOf : public TConfigCollection
{
public:
    explicit TConfigCollectionOf(TConfigItem *AParent)
        : TConfigCollection(AParent, [](TConfigItem *P) -> std::unique_ptr<TCollectedConfigItem> {
              return TConfigItem::Make<T>(P, QString());
          })
    {
    }
    T *ConfigItems(int I) const { return static_cast<T *>(TConfigCollection::ConfigItems(I)); }
    T *AddConfigItem() { return static_cast<T *>(TConfigCollection::AddConfigItem()); }
};

// One style of a memo styler as the store keeps it.
struct TStylerStyleSettings {
    QString Name;
    TColor Background = clNone;
    TColor Foreground = clBlack;
    int Style = 0; // bit 0 bold, 1 italic, 2 underline, 3 strike-out
};

// The store: owns the top-level items and reads and writes them, and keeps positions of forms,
// controls, tree columns and list-view sort orders.
class TCustomConfigManager
{
public:
    virtual ~TCustomConfigManager();
    TCustomConfigManager(const TCustomConfigManager &) = delete;
    TCustomConfigManager &operator=(const TCustomConfigManager &) = delete;

    // "Organisation/Application" of the store.
    QString RootKey() const;
    TTypedSettings &Store() { return *FStore; }
    const std::vector<std::unique_ptr<TConfigItem>> &Items() const { return FItems; }

    virtual void GetComponentPath(const QWidget *Component, QString &Path) const;
    virtual void ReadConfiguration();
    virtual void WriteConfigItem(TConfigItem *AItem);
    virtual void WriteConfiguration();
    virtual void ReadControlPos(QWidget *Ctl);
    virtual void WriteControlPos(QWidget *Ctl);
    virtual void ReadFormPos(QWidget *Wnd);
    virtual void WriteFormPos(QWidget *Wnd);
    virtual void ReadColumnWidths(QWidget *Wnd, QTreeView *Tree);
    virtual void WriteColumnWidths(QWidget *Wnd, QTreeView *Tree);

    // The sort state of a list view is its dynamic property "Tag": column * 10 + 3 ascending,
    // column * 10 + 1 descending, 0 unsorted.
    void ReadListViewSortOrder(QTreeView *AListView);
    void WriteListViewSortOrder(QTreeView *AListView);

    // Memo styler colours under Styler\<StylerClassName>\<style name>; the caller lists its named
    // styles and its "Comment", "Number" and "Higlight" styles.
    void ReadStylerSettings(const QString &StylerClassName, QList<TStylerStyleSettings> &Styles);
    void WriteStylerSettings(const QString &StylerClassName,
                             const QList<TStylerStyleSettings> &Styles);

    // Code-editor highlighter attributes under Highlighter\<class name of HL>.
    virtual void GetDefaultHighlighterSettings(QsciLexer *HL);
    void ReadHighlighterSettings(QsciLexer *HL);
    void WriteHighlighterSettings(QsciLexer *HL);

protected:
    TCustomConfigManager(const QString &Organization, const QString &Application);
    // Creates the items and reads the configuration; the concrete manager's constructor calls it.
    void Initialize();
    virtual void CreateItems() = 0;
    // Adds a top-level item to the item list, which owns it.
    template <typename T> T *AddItem(const QString &Name)
    {
        auto item = TConfigItem::Make<T>(this, Name);
        T *raw = item.get();
        FItems.push_back(std::move(item));
        return raw;
    }

private:
    QString ComponentPath(const QWidget *Component) const;
    // Writes pending changes to disk; a file that cannot be written raises EConfigError.
    void SyncStore();
    // Writes a key's new content, then removes what was not written again; a failing write
    // leaves the old values in place.
    void ReplaceKey(const QString &Key, bool KeepSubKeys, const std::function<void()> &Write);

    std::unique_ptr<TTypedSettings> FStore;
    std::vector<std::unique_ptr<TConfigItem>> FItems;
};
