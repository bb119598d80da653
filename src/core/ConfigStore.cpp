#include "core/ConfigStore.h"

#include "platform/PasswordCrypt.h"
#include "platform/PasswordEncoding.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPalette>
#include <QScreen>
#include <QTreeView>
#include <QWidget>
#include <QtEndian>

#include <Qsci/qscilexer.h>

#include <cxxabi.h>
#include <cstdlib>
#include <cstring>

namespace
{

struct TConfigColorName {
    TColor Color;
    const char *Name;
};

// Standard colour names; the first name of a colour is the one written.
const TConfigColorName ConfigColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {clCream, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {TColor(0xFF00000A), "clActiveBorder"},
    {TColor(0xFF000002), "clActiveCaption"},
    {TColor(0xFF00000C), "clAppWorkSpace"},
    {TColor(0xFF000001), "clBackground"},
    {clBtnFace, "clBtnFace"},
    {TColor(0xFF000014), "clBtnHighlight"},
    {TColor(0xFF000010), "clBtnShadow"},
    {TColor(0xFF000012), "clBtnText"},
    {TColor(0xFF000009), "clCaptionText"},
    {clDefault, "clDefault"},
    {TColor(0xFF00001B), "clGradientActiveCaption"},
    {TColor(0xFF00001C), "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {TColor(0xFF00000E), "clHighlightText"},
    {TColor(0xFF00001A), "clHotLight"},
    {TColor(0xFF00000B), "clInactiveBorder"},
    {TColor(0xFF000003), "clInactiveCaption"},
    {TColor(0xFF000013), "clInactiveCaptionText"},
    {TColor(0xFF000018), "clInfoBk"},
    {TColor(0xFF000017), "clInfoText"},
    {TColor(0xFF000004), "clMenu"},
    {TColor(0xFF00001E), "clMenuBar"},
    {TColor(0xFF00001D), "clMenuHighlight"},
    {TColor(0xFF000007), "clMenuText"},
    {clNone, "clNone"},
    {TColor(0xFF000000), "clScrollBar"},
    {TColor(0xFF000015), "cl3DDkShadow"},
    {TColor(0xFF000016), "cl3DLight"},
    {clWindow, "clWindow"},
    {TColor(0xFF000006), "clWindowFrame"},
    {clWindowText, "clWindowText"},
    {clSilver, "clLtGray"},
    {clGray, "clDkGray"},
};

QString ConfigPropertyMessage(const QString &Start, const TConfigItem *Item, const QString &Name,
                              const QString &End)
{
    return Start + Item->ClassName() + u'.' + Name + End;
}

QByteArray ConfigDoubleToBinary(double Value)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian(Value, bytes.data());
    return bytes;
}

double ConfigBinaryToDouble(const QByteArray &Bytes)
{
    return qFromLittleEndian<double>(Bytes.constData());
}

// Dates are kept as days since 30 December 1899, the time of day as the fraction.
const QDateTime &ConfigDateBase()
{
    static const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return base;
}

double ConfigDateTimeToDouble(const QDateTime &Value)
{
    if (!Value.isValid()) {
        return 0;
    }
    return double(ConfigDateBase().msecsTo(Value)) / 86400000.0;
}

QDateTime ConfigDoubleToDateTime(double Value)
{
    return ConfigDateBase().addMSecs(qint64(Value * 86400000.0 + (Value >= 0 ? 0.5 : -0.5)));
}

int ConfigFindEnumName(const QStringList &Names, const QString &Text)
{
    for (int i = 0; i < Names.size(); ++i) {
        if (Names.at(i).compare(Text, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

QString ConfigKeyPart(QString Name)
{
    return Name.replace(u'/', u'_').replace(u'\\', u'_');
}

bool ConfigFormIsSizeable(const QWidget *Wnd)
{
    return Wnd->minimumSize() != Wnd->maximumSize();
}

} // namespace

template <> const QStringList &EnumNames<bool>()
{
    static const QStringList names{QStringLiteral("False"), QStringLiteral("True")};
    return names;
}

// ---------------------------------------------------------------------------------------------
// Colours

QString ColorToString(TColor Color)
{
    for (const auto &entry : ConfigColorNames) {
        if (entry.Color == Color) {
            return QString::fromLatin1(entry.Name);
        }
    }
    return QStringLiteral("$%1").arg(quint32(Color), 8, 16, QChar(u'0')).toUpper();
}

std::optional<TColor> StringToColor(const QString &Text)
{
    const QString text = Text.trimmed();
    for (const auto &entry : ConfigColorNames) {
        if (text.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0) {
            return entry.Color;
        }
    }
    bool ok = false;
    qint64 value = 0;
    if (text.startsWith(u'$')) {
        value = text.mid(1).toLongLong(&ok, 16);
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        value = text.mid(2).toLongLong(&ok, 16);
    } else {
        value = text.toLongLong(&ok, 10);
    }
    if (!ok || value < -2147483648LL || value > 0xFFFFFFFFLL) {
        return std::nullopt;
    }
    return TColor(quint32(value));
}

QColor TColorToQColor(TColor Color)
{
    if (Color == clNone || Color == clDefault) {
        return QColor();
    }
    if ((quint32(Color) & 0xFF000000u) == 0xFF000000u) {
        const QPalette palette = QGuiApplication::palette();
        switch (quint32(Color) & 0xFF) {
        case 0x05:
            return palette.color(QPalette::Base);
        case 0x07:
        case 0x08:
        case 0x13:
            return palette.color(QPalette::Text);
        case 0x02:
        case 0x0D:
        case 0x1B:
        case 0x1D:
            return palette.color(QPalette::Highlight);
        case 0x09:
        case 0x0E:
            return palette.color(QPalette::HighlightedText);
        case 0x00:
        case 0x0F:
            return palette.color(QPalette::Button);
        case 0x10:
        case 0x0C:
            return palette.color(QPalette::Dark);
        case 0x11:
            return palette.color(QPalette::Disabled, QPalette::Text);
        case 0x12:
            return palette.color(QPalette::ButtonText);
        case 0x14:
            return palette.color(QPalette::Light);
        case 0x06:
        case 0x15:
            return palette.color(QPalette::Shadow);
        case 0x16:
            return palette.color(QPalette::Midlight);
        case 0x17:
            return palette.color(QPalette::ToolTipText);
        case 0x18:
            return palette.color(QPalette::ToolTipBase);
        case 0x1A:
            return palette.color(QPalette::Link);
        default:
            return palette.color(QPalette::Window);
        }
    }
    const quint32 c = quint32(Color);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColor QColorToTColor(const QColor &Color)
{
    if (!Color.isValid()) {
        return clNone;
    }
    return TColor(quint32(Color.red()) | (quint32(Color.green()) << 8) |
                  (quint32(Color.blue()) << 16));
}

// ---------------------------------------------------------------------------------------------
// TConfigItem

TConfigItem::TConfigItem(TCustomConfigManager *AMgr, const QString &AName)
    : FName(AName), FManager(AMgr)
{
}

TConfigItem::TConfigItem(TConfigItem *AParent, const QString &AName)
    : FName(AName), FParent(AParent), FManager(AParent != nullptr ? AParent->Manager() : nullptr)
{
}

TConfigItem::~TConfigItem() = default;

TCustomConfigManager *TConfigItem::Manager() const
{
    return FManager;
}

QString TConfigItem::Path() const
{
    QString path = FName;
    for (const TConfigItem *p = FParent; p != nullptr; p = p->FParent) {
        path = p->FName + u'\\' + path;
    }
    return path;
}

QString TConfigItem::ClassName() const
{
    const char *mangled = typeid(*this).name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled != nullptr ? demangled : mangled);
    std::free(demangled);
    return name;
}

const TConfigProperty *TConfigItem::FindProperty(const QString &Name) const
{
    for (const TConfigProperty &p : FProperties) {
        if (p.Name == Name) {
            return &p;
        }
    }
    return nullptr;
}

void TConfigItem::SetDefaults()
{
    for (const TConfigProperty &p : FProperties) {
        if (p.Type != cptObject && p.Set) {
            p.Set(p.Default);
        }
    }
}

void TConfigItem::ResetProperty(const QString &Name)
{
    if (const TConfigProperty *p = FindProperty(Name); p != nullptr && p->Set) {
        p->Set(p->Default);
    }
}

void TConfigItem::NotStored()
{
    if (!FProperties.empty()) {
        FProperties.back().Stored = false;
    }
}

namespace
{

template <typename T>
TConfigProperty ConfigFieldProperty(const QString &Name, TConfigPropType Type, T *Field)
{
    TConfigProperty p;
    p.Name = Name;
    p.Type = Type;
    p.Default = QVariant::fromValue(*Field);
    p.Get = [Field] { return QVariant::fromValue(*Field); };
    p.Set = [Field](const QVariant &V) { *Field = V.value<T>(); };
    return p;
}

} // namespace

void TConfigItem::Prop(const QString &Name, qint32 *Field)
{
    FProperties.push_back(ConfigFieldProperty(Name, cptInteger, Field));
}

void TConfigItem::Prop(const QString &Name, quint32 *Field)
{
    FProperties.push_back(ConfigFieldProperty(Name, cptCardinal, Field));
}

void TConfigItem::Prop(const QString &Name, qint64 *Field)
{
    FProperties.push_back(ConfigFieldProperty(Name, cptInt64, Field));
}

void TConfigItem::Prop(const QString &Name, bool *Field)
{
    TConfigProperty p;
    p.Name = Name;
    p.Type = cptEnumeration;
    p.Default = int(*Field);
    p.EnumNames = &EnumNames<bool>();
    p.Get = [Field] { return QVariant(int(*Field)); };
    p.Set = [Field](const QVariant &V) { *Field = V.toInt() != 0; };
    FProperties.push_back(std::move(p));
}

void TConfigItem::Prop(const QString &Name, double *Field)
{
    FProperties.push_back(ConfigFieldProperty(Name, cptDouble, Field));
}

void TConfigItem::Prop(const QString &Name, QDateTime *Field)
{
    FProperties.push_back(ConfigFieldProperty(Name, cptDateTime, Field));
}

void TConfigItem::Prop(const QString &Name, QString *Field)
{
    FProperties.push_back(ConfigFieldProperty(Name, cptString, Field));
}

void TConfigItem::ColorProp(const QString &Name, TColor *Field)
{
    FProperties.push_back(ConfigFieldProperty(Name, cptColor, Field));
}

void TConfigItem::EncryptedProp(const QString &Name, QString *Field)
{
    FProperties.push_back(ConfigFieldProperty(Name, cptEncryptedString, Field));
}

void TConfigItem::EncodedProp(const QString &Name, QString *Field)
{
    FProperties.push_back(ConfigFieldProperty(Name, cptEncodedString, Field));
}

void TConfigItem::SetProp(const QString &Name, quint32 *Field, const QStringList &Names)
{
    TConfigProperty p = ConfigFieldProperty(Name, cptSet, Field);
    p.EnumNames = &Names;
    FProperties.push_back(std::move(p));
}

void TConfigItem::ObjectProp(const QString &Name, TConfigItem *Item)
{
    TConfigProperty p;
    p.Name = Name;
    p.Type = cptObject;
    p.Item = Item;
    FProperties.push_back(std::move(p));
}

void TConfigItem::ObjectProp(const QString &Name, TConfigStringList *List)
{
    TConfigProperty p;
    p.Name = Name;
    p.Type = cptObject;
    p.StringList = List;
    FProperties.push_back(std::move(p));
}

void TConfigItem::ObjectProp(const QString &Name, TConfigCollection *Collection)
{
    TConfigProperty p;
    p.Name = Name;
    p.Type = cptObject;
    p.Collection = Collection;
    FProperties.push_back(std::move(p));
}

void TConfigItem::ReadSubObject(TTypedSettings &Reg, const QString &Key,
                                const TConfigProperty &Prop, bool &Done)
{
    if (Done) {
        return;
    }
    if (Prop.StringList != nullptr) {
        Prop.StringList->ReadConfiguration(Reg, Key);
        Done = true;
    } else if (Prop.Collection != nullptr) {
        Prop.Collection->ReadConfiguration(Reg, Key);
        Done = true;
    } else if (Prop.Item != nullptr) {
        Prop.Item->ReadFromRegistry(Reg, Key);
        Done = true;
    }
}

void TConfigItem::WriteSubObject(TTypedSettings &Reg, const QString &Key,
                                 const TConfigProperty &Prop, bool &Done)
{
    if (Done) {
        return;
    }
    if (Prop.StringList != nullptr) {
        Prop.StringList->WriteConfiguration(Reg, Key);
        Done = true;
    } else if (Prop.Collection != nullptr) {
        Prop.Collection->WriteConfiguration(Reg, Key);
        Done = true;
    } else if (Prop.Item != nullptr) {
        Prop.Item->WriteToRegistry(Reg, Key);
        Done = true;
    }
}

void TConfigItem::ReadProperty(TTypedSettings &Reg, const QString &Key, const TConfigProperty &Prop)
{
    const QString &name = Prop.Name;
    if (Prop.Type == cptObject) {
        const QString subKey = Key + u'\\' + name;
        if (!Reg.KeyExists(subKey)) {
            return;
        }
        bool done = false;
        ReadSubObject(Reg, subKey, Prop, done);
        if (!done) {
            throw EConfigError(ConfigPropertyMessage(
                QStringLiteral("Unsupported property type for "), this, name, QString()));
        }
        return;
    }
    const TSettingsValueKind kind = Reg.ValueKind(Key, name);
    if (kind == svkNone) {
        return;
    }
    const auto mismatch = [&] {
        return EConfigError(ConfigPropertyMessage(
            QStringLiteral("Datatype in registry does not match the datatype of "), this, name,
            QString()));
    };
    switch (Prop.Type) {
    case cptEncryptedString:
    case cptEncodedString: {
        if (kind != svkString) {
            throw mismatch();
        }
        const QString text = *Reg.ReadString(Key, name);
        if (Prop.Type == cptEncryptedString && !IsEncryptedPasswordText(text)) {
            // The older scramble of single-byte text.
            Prop.Set(QString::fromLatin1(UnscrambleText(text.toLatin1())));
        } else {
            Prop.Set(DecryptPassword(text).Password);
        }
        return;
    }
    case cptColor:
        if (kind == svkString) {
            const auto color = StringToColor(*Reg.ReadString(Key, name));
            if (!color) {
                throw EConfigError(QStringLiteral("Invalid colour for ") + name);
            }
            Prop.Set(QVariant::fromValue(*color));
        } else if (kind == svkDWord) {
            Prop.Set(QVariant::fromValue(TColor(*Reg.ReadDWord(Key, name))));
        }
        return;
    case cptInteger:
        if (kind != svkDWord) {
            throw mismatch();
        }
        Prop.Set(QVariant::fromValue(qint32(*Reg.ReadDWord(Key, name))));
        return;
    case cptCardinal:
        if (kind != svkDWord) {
            throw mismatch();
        }
        Prop.Set(QVariant::fromValue(*Reg.ReadDWord(Key, name)));
        return;
    case cptInt64:
        // Older settings hold the low 32 bits as a DWORD.
        if (kind == svkQWord) {
            Prop.Set(QVariant::fromValue(*Reg.ReadQWord(Key, name)));
        } else if (kind == svkDWord) {
            Prop.Set(QVariant::fromValue(qint64(qint32(*Reg.ReadDWord(Key, name)))));
        } else {
            throw mismatch();
        }
        return;
    case cptEnumeration: {
        if (kind != svkString) {
            throw mismatch();
        }
        const QString text = *Reg.ReadString(Key, name);
        if (text.isEmpty()) {
            return;
        }
        const int ordinal = ConfigFindEnumName(*Prop.EnumNames, text);
        if (ordinal < 0) {
            throw EConfigError(
                QStringLiteral("Invalid value '%1' for property '%2'.").arg(text, name));
        }
        Prop.Set(ordinal);
        return;
    }
    case cptSet: {
        if (kind != svkString) {
            throw mismatch();
        }
        const QString text = *Reg.ReadString(Key, name);
        if (text.isEmpty()) {
            return;
        }
        quint32 bits = 0;
        for (const QString &member : text.split(u',', Qt::SkipEmptyParts)) {
            const int ordinal = ConfigFindEnumName(*Prop.EnumNames, member.trimmed());
            if (ordinal < 0 || ordinal > 31) {
                throw EConfigError(
                    QStringLiteral("Invalid value '%1' for property '%2'.").arg(text, name));
            }
            bits |= 1u << ordinal;
        }
        Prop.Set(QVariant::fromValue(bits));
        return;
    }
    case cptDouble:
    case cptDateTime: {
        if (kind != svkBinary) {
            throw mismatch();
        }
        const QByteArray bytes = *Reg.ReadBinary(Key, name);
        if (bytes.size() != 8) {
            throw mismatch();
        }
        const double value = ConfigBinaryToDouble(bytes);
        if (Prop.Type == cptDouble) {
            Prop.Set(value);
        } else {
            Prop.Set(ConfigDoubleToDateTime(value));
        }
        return;
    }
    case cptString:
        if (kind != svkString) {
            throw mismatch();
        }
        Prop.Set(*Reg.ReadString(Key, name));
        return;
    case cptObject:
        return;
    }
}

void TConfigItem::ReadFromRegistry(TTypedSettings &Reg, const QString &Key)
{
    BeforeLoad();
    for (const TConfigProperty &p : FProperties) {
        if (!p.Stored) {
            continue;
        }
        // A value that cannot be read keeps the property as it was; the others are still read.
        try {
            ReadProperty(Reg, Key, p);
        } catch (const std::exception &) {
        }
    }
    AfterLoad();
}

void TConfigItem::WriteProperty(TTypedSettings &Reg, const QString &Key,
                                const TConfigProperty &Prop)
{
    const QString &name = Prop.Name;
    switch (Prop.Type) {
    case cptEncryptedString:
    case cptEncodedString:
        Reg.WriteString(Key, name, EncryptPassword(Prop.Get().toString()));
        return;
    case cptColor:
        Reg.WriteString(Key, name, ColorToString(Prop.Get().value<TColor>()));
        return;
    case cptInteger:
        Reg.WriteDWord(Key, name, quint32(Prop.Get().value<qint32>()));
        return;
    case cptCardinal:
        Reg.WriteDWord(Key, name, Prop.Get().value<quint32>());
        return;
    case cptInt64:
        Reg.WriteQWord(Key, name, Prop.Get().value<qint64>());
        return;
    case cptEnumeration: {
        const int ordinal = Prop.Get().toInt();
        if (ordinal < 0 || ordinal >= Prop.EnumNames->size()) {
            throw EConfigError(ConfigPropertyMessage(
                QStringLiteral("Unsupported property type for "), this, name, QString()));
        }
        Reg.WriteString(Key, name, Prop.EnumNames->at(ordinal));
        return;
    }
    case cptSet: {
        const quint32 bits = Prop.Get().value<quint32>();
        QStringList members;
        for (int i = 0; i < Prop.EnumNames->size() && i < 32; ++i) {
            if ((bits & (1u << i)) != 0) {
                members << Prop.EnumNames->at(i);
            }
        }
        Reg.WriteString(Key, name, members.join(u','));
        return;
    }
    case cptDouble:
        Reg.WriteBinary(Key, name, ConfigDoubleToBinary(Prop.Get().toDouble()));
        return;
    case cptDateTime:
        Reg.WriteBinary(Key, name,
                        ConfigDoubleToBinary(ConfigDateTimeToDouble(Prop.Get().toDateTime())));
        return;
    case cptString:
        Reg.WriteString(Key, name, Prop.Get().toString());
        return;
    case cptObject: {
        if (Prop.Item == nullptr && Prop.StringList == nullptr && Prop.Collection == nullptr) {
            return;
        }
        const QString subKey = Key + u'\\' + name;
        Reg.CreateKey(subKey);
        bool done = false;
        WriteSubObject(Reg, subKey, Prop, done);
        if (!done) {
            throw EConfigError(ConfigPropertyMessage(
                QStringLiteral("Unsupported property type for "), this, name, QString()));
        }
        return;
    }
    }
}

void TConfigItem::WriteToRegistry(TTypedSettings &Reg, const QString &Key)
{
    for (const TConfigProperty &p : FProperties) {
        if (p.Stored) {
            WriteProperty(Reg, Key, p);
        }
    }
}

bool TCollectedConfigItem::IsSimilar(const TCollectedConfigItem *) const
{
    return false;
}

// ---------------------------------------------------------------------------------------------
// TConfigStringList

TConfigStringList &TConfigStringList::operator=(const QStringList &Entries)
{
    QStringList::operator=(Entries);
    SetSorted(FSorted);
    return *this;
}

void TConfigStringList::SetSorted(bool Value)
{
    FSorted = Value;
    if (FSorted) {
        QStringList copy = *this;
        clear();
        for (const QString &s : copy) {
            Add(s);
        }
    }
}

int TConfigStringList::Add(const QString &S)
{
    if (!FSorted) {
        append(S);
        return int(size()) - 1;
    }
    // Sorted lists compare without regard to letter case and ignore duplicates.
    auto it = std::lower_bound(begin(), end(), S, [](const QString &A, const QString &B) {
        return A.compare(B, Qt::CaseInsensitive) < 0;
    });
    if (it != end() && it->compare(S, Qt::CaseInsensitive) == 0) {
        return -1;
    }
    const int index = int(it - begin());
    insert(index, S);
    return index;
}

int TConfigStringList::IndexOfName(const QString &Name) const
{
    for (int i = 0; i < size(); ++i) {
        const QString &entry = at(i);
        const qsizetype eq = entry.indexOf(u'=');
        if (eq >= 0 && entry.left(eq).compare(Name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

QString TConfigStringList::Value(const QString &Name) const
{
    const int i = IndexOfName(Name);
    return i < 0 ? QString() : at(i).mid(at(i).indexOf(u'=') + 1);
}

void TConfigStringList::SetValue(const QString &Name, const QString &Value)
{
    const int i = IndexOfName(Name);
    if (i >= 0) {
        (*this)[i] = Name + u'=' + Value;
    } else {
        Add(Name + u'=' + Value);
    }
}

void TConfigStringList::Cleanup()
{
    while (FMaxCount > 0 && size() > FMaxCount) {
        removeLast();
    }
}

void TConfigStringList::ReadConfiguration(TTypedSettings &Reg, const QString &Key)
{
    clear();
    FRegKeyAvailable = true;
    for (int i = 0;; ++i) {
        const auto value = Reg.ReadString(Key, QString::number(i));
        if (!value || value->isEmpty()) {
            break;
        }
        Add(*value);
    }
}

void TConfigStringList::WriteConfiguration(TTypedSettings &Reg, const QString &Key)
{
    Cleanup();
    Reg.CreateKey(Key);
    for (int i = 0; i < size(); ++i) {
        Reg.WriteString(Key, QString::number(i), at(i));
    }
}

// ---------------------------------------------------------------------------------------------
// TConfigCollection

TConfigCollection::TConfigCollection(TConfigItem *AParent, TItemFactory ItemFactory)
    : FParent(AParent), FItemFactory(std::move(ItemFactory))
{
}

TConfigCollection::~TConfigCollection() = default;

TCollectedConfigItem *TConfigCollection::AddConfigItem()
{
    std::unique_ptr<TCollectedConfigItem> item = FItemFactory(FParent);
    item->FCollection = this;
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

TCollectedConfigItem *TConfigCollection::ContainsSimilar(const TCollectedConfigItem *Item) const
{
    for (const auto &entry : FItems) {
        if (entry.get() != Item && entry->IsSimilar(Item)) {
            return entry.get();
        }
    }
    return nullptr;
}

void TConfigCollection::RemoveDuplicates(const TCollectedConfigItem *Item)
{
    if (TCollectedConfigItem *similar = ContainsSimilar(Item)) {
        for (size_t i = 0; i < FItems.size(); ++i) {
            if (FItems[i].get() == similar) {
                FItems.erase(FItems.begin() + qsizetype(i));
                return;
            }
        }
    }
}

void TConfigCollection::Delete(int I)
{
    FItems.erase(FItems.begin() + I);
}

void TConfigCollection::Clear()
{
    FItems.clear();
}

void TConfigCollection::ReadConfiguration(TTypedSettings &Reg, const QString &Key)
{
    for (int i = 0;; ++i) {
        const QString subKey = Key + u'\\' + QString::number(i);
        if (!Reg.KeyExists(subKey)) {
            break;
        }
        AddConfigItem()->ReadFromRegistry(Reg, subKey);
    }
}

void TConfigCollection::WriteConfiguration(TTypedSettings &Reg, const QString &Key)
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        const QString subKey = Key + u'\\' + QString::number(i);
        Reg.CreateKey(subKey);
        FItems[i]->WriteToRegistry(Reg, subKey);
    }
}

// ---------------------------------------------------------------------------------------------
// TCustomConfigManager

TCustomConfigManager::TCustomConfigManager(const QString &Organization, const QString &Application)
    : FStore(std::make_unique<TTypedSettings>(Organization, Application))
{
}

TCustomConfigManager::~TCustomConfigManager()
{
    FItems.clear();
}

QString TCustomConfigManager::RootKey() const
{
    return FStore->Organization() + u'/' + FStore->Application();
}

void TCustomConfigManager::Initialize()
{
    CreateItems();
    ReadConfiguration();
}

void TCustomConfigManager::ReadConfiguration()
{
    for (const auto &item : FItems) {
        if (FStore->KeyExists(item->Name())) {
            item->ReadFromRegistry(*FStore, item->Name());
        }
    }
}

void TCustomConfigManager::SyncStore()
{
    try {
        FStore->Sync();
    } catch (const ESettingsError &E) {
        throw EConfigError(E.Message());
    }
}

void TCustomConfigManager::ReplaceKey(const QString &Key, bool KeepSubKeys,
                                      const std::function<void()> &Write)
{
    FStore->BeginReplace(Key, KeepSubKeys);
    try {
        FStore->CreateKey(Key);
        Write();
    } catch (...) {
        // What was written so far stays beside the old values; nothing is removed.
        FStore->AbortReplace();
        throw;
    }
    FStore->CommitReplace();
    SyncStore();
}

void TCustomConfigManager::WriteConfigItem(TConfigItem *AItem)
{
    const QString path = AItem->Path();
    ReplaceKey(path, false, [&] { AItem->WriteToRegistry(*FStore, path); });
}

void TCustomConfigManager::WriteConfiguration()
{
    for (const auto &item : FItems) {
        WriteConfigItem(item.get());
    }
}

QString TCustomConfigManager::ComponentPath(const QWidget *Component) const
{
    QString path;
    GetComponentPath(Component, path);
    return path;
}

void TCustomConfigManager::GetComponentPath(const QWidget *Component, QString &Path) const
{
    QStringList parts;
    for (const QWidget *w = Component; w != nullptr; w = w->parentWidget()) {
        const QString name = w->objectName();
        parts.prepend(ConfigKeyPart(
            name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name));
        if (w->isWindow()) {
            break;
        }
    }
    Path = parts.join(u'\\');
}

void TCustomConfigManager::ReadFormPos(QWidget *Wnd)
{
    const QString key = QStringLiteral("FormPos\\") +
                        ConfigKeyPart(QString::fromLatin1(Wnd->metaObject()->className()));
    if (!FStore->KeyExists(key)) {
        return;
    }
    const bool sizeable = ConfigFormIsSizeable(Wnd);
    int left = Wnd->x();
    int top = Wnd->y();
    int width = Wnd->width();
    int height = Wnd->height();
    if (const auto v = FStore->ReadDWord(key, QStringLiteral("Left"))) {
        left = qint32(*v);
    }
    if (const auto v = FStore->ReadDWord(key, QStringLiteral("Top"))) {
        top = qint32(*v);
    }
    bool maximized = false;
    if (sizeable) {
        if (const auto v = FStore->ReadDWord(key, QStringLiteral("Width"))) {
            width = qint32(*v);
        }
        if (const auto v = FStore->ReadDWord(key, QStringLiteral("Height"))) {
            height = qint32(*v);
        }
        if (const auto v = FStore->ReadDWord(key, QStringLiteral("Maximized"))) {
            maximized = *v != 0;
        }
    }
    // Keep the window on the primary screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        if (left + width > s.width()) {
            left = s.width() - width;
        }
        if (top + height > s.height()) {
            top = s.height() - height;
        }
        top = qMax(top, 0);
        left = qMax(left, 0);
        if (sizeable) {
            height = qMin(height, s.height());
            width = qMin(width, s.width());
        }
    }
    Wnd->move(left, top);
    if (sizeable) {
        Wnd->resize(width, height);
        if (maximized) {
            Wnd->setWindowState(Wnd->windowState() | Qt::WindowMaximized);
        }
    }
}

void TCustomConfigManager::WriteFormPos(QWidget *Wnd)
{
    const QString key = QStringLiteral("FormPos\\") +
                        ConfigKeyPart(QString::fromLatin1(Wnd->metaObject()->className()));
    const bool sizeable = ConfigFormIsSizeable(Wnd);
    // The tree column widths below the key stay; the form writes them itself.
    ReplaceKey(key, true, [&] {
        if (Wnd->isMaximized() && sizeable) {
            const QRect normal = Wnd->normalGeometry();
            if (normal.isValid()) {
                FStore->WriteDWord(key, QStringLiteral("Left"), quint32(normal.left()));
                FStore->WriteDWord(key, QStringLiteral("Top"), quint32(normal.top()));
                FStore->WriteDWord(key, QStringLiteral("Width"), quint32(normal.width()));
                FStore->WriteDWord(key, QStringLiteral("Height"), quint32(normal.height()));
            }
            FStore->WriteDWord(key, QStringLiteral("Maximized"), 1);
        } else {
            FStore->WriteDWord(key, QStringLiteral("Left"), quint32(Wnd->x()));
            FStore->WriteDWord(key, QStringLiteral("Top"), quint32(Wnd->y()));
            if (sizeable) {
                FStore->WriteDWord(key, QStringLiteral("Maximized"), 0);
                FStore->WriteDWord(key, QStringLiteral("Width"), quint32(Wnd->width()));
                FStore->WriteDWord(key, QStringLiteral("Height"), quint32(Wnd->height()));
            }
        }
    });
}

void TCustomConfigManager::ReadControlPos(QWidget *Ctl)
{
    const QString key = QStringLiteral("ControlPos\\") + ComponentPath(Ctl);
    if (!FStore->KeyExists(key)) {
        return;
    }
    QRect r = Ctl->geometry();
    if (const auto v = FStore->ReadDWord(key, QStringLiteral("Left"))) {
        r.moveLeft(qint32(*v));
    }
    if (const auto v = FStore->ReadDWord(key, QStringLiteral("Top"))) {
        r.moveTop(qint32(*v));
    }
    if (const auto v = FStore->ReadDWord(key, QStringLiteral("Width"))) {
        r.setWidth(qint32(*v));
    }
    if (const auto v = FStore->ReadDWord(key, QStringLiteral("Height"))) {
        r.setHeight(qint32(*v));
    }
    Ctl->setGeometry(r);
}

void TCustomConfigManager::WriteControlPos(QWidget *Ctl)
{
    const QString key = QStringLiteral("ControlPos\\") + ComponentPath(Ctl);
    const QRect r = Ctl->geometry();
    ReplaceKey(key, false, [&] {
        FStore->WriteDWord(key, QStringLiteral("Left"), quint32(r.left()));
        FStore->WriteDWord(key, QStringLiteral("Top"), quint32(r.top()));
        FStore->WriteDWord(key, QStringLiteral("Width"), quint32(r.width()));
        FStore->WriteDWord(key, QStringLiteral("Height"), quint32(r.height()));
    });
}

namespace
{

QString ConfigColumnValueName(const QTreeView *Tree, int Column)
{
    QString caption;
    if (const QAbstractItemModel *model = Tree->model()) {
        caption = model->headerData(Column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return QString::number(Column) + u'.' + caption;
}

} // namespace

void TCustomConfigManager::ReadColumnWidths(QWidget *Wnd, QTreeView *Tree)
{
    const QString key = QStringLiteral("FormPos\\") +
                        ConfigKeyPart(QString::fromLatin1(Wnd->metaObject()->className())) + u'\\' +
                        ConfigKeyPart(Tree->objectName());
    if (!FStore->KeyExists(key)) {
        return;
    }
    QHeaderView *header = Tree->header();
    for (int i = 0; i < header->count(); ++i) {
        if (const auto v = FStore->ReadDWord(key, ConfigColumnValueName(Tree, i))) {
            header->resizeSection(i, qBound(25, qint32(*v), 4000));
        }
    }
}

void TCustomConfigManager::WriteColumnWidths(QWidget *Wnd, QTreeView *Tree)
{
    const QString key = QStringLiteral("FormPos\\") +
                        ConfigKeyPart(QString::fromLatin1(Wnd->metaObject()->className())) + u'\\' +
                        ConfigKeyPart(Tree->objectName());
    const QHeaderView *header = Tree->header();
    ReplaceKey(key, false, [&] {
        for (int i = 0; i < header->count(); ++i) {
            FStore->WriteDWord(key, ConfigColumnValueName(Tree, i),
                               quint32(header->sectionSize(i)));
        }
    });
}

void TCustomConfigManager::ReadListViewSortOrder(QTreeView *AListView)
{
    AListView->setSortingEnabled(false);
    const QString key = QStringLiteral("ListViews\\") + ComponentPath(AListView);
    if (FStore->KeyExists(key)) {
        if (const auto v = FStore->ReadDWord(key, QStringLiteral("SortOrder"))) {
            AListView->setProperty("Tag", qint32(*v));
        }
    }
    AListView->setSortingEnabled(true);
    const int tag = AListView->property("Tag").toInt();
    if (tag != 0) {
        AListView->sortByColumn(tag / 10, tag % 10 == 3 ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

void TCustomConfigManager::WriteListViewSortOrder(QTreeView *AListView)
{
    const QString key = QStringLiteral("ListViews\\") + ComponentPath(AListView);
    const int tag = AListView->property("Tag").toInt();
    if (tag == 0) {
        FStore->DeleteKey(key);
        SyncStore();
        return;
    }
    ReplaceKey(key, false,
               [&] { FStore->WriteDWord(key, QStringLiteral("SortOrder"), quint32(tag)); });
}

void TCustomConfigManager::ReadStylerSettings(const QString &StylerClassName,
                                              QList<TStylerStyleSettings> &Styles)
{
    for (TStylerStyleSettings &style : Styles) {
        if (style.Name.isEmpty()) {
            continue;
        }
        const QString key = QStringLiteral("Styler\\") + ConfigKeyPart(StylerClassName) + u'\\' +
                            ConfigKeyPart(style.Name);
        if (!FStore->KeyExists(key)) {
            continue;
        }
        if (const auto v = FStore->ReadDWord(key, QStringLiteral("Background"))) {
            style.Background = TColor(*v);
        }
        if (const auto v = FStore->ReadDWord(key, QStringLiteral("Foreground"))) {
            style.Foreground = TColor(*v);
        }
        if (const auto v = FStore->ReadDWord(key, QStringLiteral("Style"))) {
            style.Style = int(*v & 0xF);
        }
    }
}

void TCustomConfigManager::WriteStylerSettings(const QString &StylerClassName,
                                               const QList<TStylerStyleSettings> &Styles)
{
    for (const TStylerStyleSettings &style : Styles) {
        if (style.Name.isEmpty()) {
            continue;
        }
        const QString key = QStringLiteral("Styler\\") + ConfigKeyPart(StylerClassName) + u'\\' +
                            ConfigKeyPart(style.Name);
        FStore->CreateKey(key);
        FStore->WriteDWord(key, QStringLiteral("Background"), quint32(style.Background));
        FStore->WriteDWord(key, QStringLiteral("Foreground"), quint32(style.Foreground));
        FStore->WriteDWord(key, QStringLiteral("Style"), quint32(style.Style & 0xF));
    }
    SyncStore();
}

namespace
{

QString ConfigHighlighterKey(const QsciLexer *HL)
{
    return QStringLiteral("Highlighter\\") +
           ConfigKeyPart(QString::fromLatin1(HL->metaObject()->className()));
}

int ConfigFontStyleBits(const QFont &Font)
{
    return (Font.bold() ? 1 : 0) | (Font.italic() ? 2 : 0) | (Font.underline() ? 4 : 0) |
           (Font.strikeOut() ? 8 : 0);
}

QFont ConfigFontWithStyle(QFont Font, int Bits)
{
    Font.setBold((Bits & 1) != 0);
    Font.setItalic((Bits & 2) != 0);
    Font.setUnderline((Bits & 4) != 0);
    Font.setStrikeOut((Bits & 8) != 0);
    return Font;
}

// Lower-case letters of a style description only ("PL/SQL word" -> "plsqlword").
QString ConfigStyleKey(const QString &Description)
{
    QString key;
    for (const QChar c : Description) {
        if (c.isLetterOrNumber()) {
            key += c.toLower();
        }
    }
    return key;
}

struct TConfigDefaultStyle {
    const char *Key;
    TColor Color;
    int Style;
};

const TConfigDefaultStyle ConfigSQLDefaults[] = {
    {"comment", clNavy, 2},
    {"consoleoutput", clPurple, 1 | 4},
    {"datatype", clGreen, 1},
    {"defaultpackage", clTeal, 1},
    {"exception", clRed, 2},
    {"function", clBlack, 1},
    {"identifier", clBlack, 0},
    {"keyword", clBlack, 1},
    {"number", clBlue, 0},
    {"plsqlword", clBlack, 1},
    {"space", clDefault, 0},
    {"sqlpluscommand", clMaroon, 1},
    {"string", clBlue, 0},
    {"symbol", clDefault, 0},
    {"procedurename", 0x000080FF, 1},
    {"tablename", clOlive, 0},
    {"variable", clDefault, 0},
};

const TConfigDefaultStyle ConfigJavaDefaults[] = {
    {"comment", clNavy, 2},  {"documentation", clBlack, 2}, {"invalid", clRed, 1},
    {"keyword", clBlack, 1}, {"number", clBlue, 0},         {"string", clBlue, 0},
};

} // namespace

void TCustomConfigManager::GetDefaultHighlighterSettings(QsciLexer *HL)
{
    const QString language = QString::fromLatin1(HL->language());
    const TConfigDefaultStyle *begin = nullptr;
    const TConfigDefaultStyle *end = nullptr;
    if (language.compare(QLatin1String("SQL"), Qt::CaseInsensitive) == 0) {
        begin = std::begin(ConfigSQLDefaults);
        end = std::end(ConfigSQLDefaults);
    } else if (language.compare(QLatin1String("Java"), Qt::CaseInsensitive) == 0) {
        begin = std::begin(ConfigJavaDefaults);
        end = std::end(ConfigJavaDefaults);
    } else {
        return;
    }
    for (int style = 0; style < 256; ++style) {
        const QString key = ConfigStyleKey(HL->description(style));
        if (key.isEmpty()) {
            continue;
        }
        for (const TConfigDefaultStyle *d = begin; d != end; ++d) {
            if (key == QLatin1String(d->Key)) {
                HL->setColor(d->Color == clDefault ? HL->defaultColor() : TColorToQColor(d->Color),
                             style);
                HL->setFont(ConfigFontWithStyle(HL->font(style), d->Style), style);
                break;
            }
        }
    }
}

void TCustomConfigManager::ReadHighlighterSettings(QsciLexer *HL)
{
    GetDefaultHighlighterSettings(HL);
    const QString key = ConfigHighlighterKey(HL);
    if (!FStore->KeyExists(key)) {
        return;
    }
    for (int style = 0; style < 256; ++style) {
        const QString description = HL->description(style);
        if (description.isEmpty()) {
            continue;
        }
        const QString sub = key + u'\\' + ConfigKeyPart(description);
        if (!FStore->KeyExists(sub)) {
            continue;
        }
        if (const auto v = FStore->ReadDWord(sub, QStringLiteral("Foreground"))) {
            HL->setColor(TColorToQColor(TColor(*v)), style);
        }
        if (const auto v = FStore->ReadDWord(sub, QStringLiteral("Background"))) {
            HL->setPaper(TColorToQColor(TColor(*v)), style);
        }
        if (const auto v = FStore->ReadDWord(sub, QStringLiteral("Style"))) {
            HL->setFont(ConfigFontWithStyle(HL->font(style), int(*v & 0xF)), style);
        }
    }
}

void TCustomConfigManager::WriteHighlighterSettings(QsciLexer *HL)
{
    const QString key = ConfigHighlighterKey(HL);
    ReplaceKey(key, false, [&] {
        for (int style = 0; style < 256; ++style) {
            const QString description = HL->description(style);
            if (description.isEmpty()) {
                continue;
            }
            const QString sub = key + u'\\' + ConfigKeyPart(description);
            FStore->CreateKey(sub);
            FStore->WriteDWord(sub, QStringLiteral("Foreground"),
                               quint32(QColorToTColor(HL->color(style))));
            FStore->WriteDWord(sub, QStringLiteral("Background"),
                               quint32(QColorToTColor(HL->paper(style))));
            FStore->WriteDWord(sub, QStringLiteral("Style"),
                               quint32(ConfigFontStyleBits(HL->font(style))));
        }
    });
}
