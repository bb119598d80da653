/*
 * Keeps the login history: a list of past connections held in memory and stored as XML. Load first
 * takes over entries held in the configuration, then the file's entries, each of which replaces a
 * listed entry for the same user and database. Values that cannot be read are set aside as text,
 * and whole entries that fail are set aside as nodes, so that a save writes them back. Save builds
 * the document anew from the list and the set-aside nodes, and empties the configuration copy only
 * after the file is written.
 */
#include "oracle/ConnectionHistory.h"

#include "platform/PasswordCrypt.h"
#include "platform/PasswordEncoding.h"
#include "platform/TypedSettings.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace
{

// The text follows the user's locale, so it suits display only; ReadConnection takes the time from
// the numeric When attribute instead.
QString HistoryDateTimeText(const QDateTime &value)
{
    return QLocale().toString(value, QLocale::ShortFormat);
}

// Returns false both for a missing attribute and for text that is not an integer, and leaves value
// untouched in both cases. Callers that must tell the two apart have to check the attribute
// themselves.
bool HistoryReadInt(const QDomElement &node, const QString &name, int &value)
{
    if (!node.hasAttribute(name)) {
        return false;
    }
    bool ok = false;
    const int number = node.attribute(name).trimmed().toInt(&ok);
    if (ok) {
        value = number;
    }
    return ok;
}

// The attributes as they are written, each as text, for the comparison with what was read.
QString HistoryWrittenForm(const THistoricConnection &entry, const QString &name)
{
    if (name == QLatin1String("ConnectAs")) {
        return QString::number(int(entry.FConnectAs));
    }
    if (name == QLatin1String("Direct")) {
        return entry.FDirect ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (name == QLatin1String("Color")) {
        return QString::number(entry.FColor);
    }
    // Fifteen significant digits keep milliseconds: a day number such as 45000 uses five, which
    // leaves ten decimals, or about 0.009 ms.
    if (name == QLatin1String("When")) {
        return QString::number(TdtmConnectionHistory::DateTimeToDays(entry.FWhen), 'g', 15);
    }
    // The marker is enough for the comparison: EncodedPassword is set aside only when the password
    // read as empty, so ReadAs is empty and a password entered later gives "*", which differs.
    if (name == QLatin1String("EncodedPassword")) {
        // Only whether there is one: the value is never kept beside the entry.
        return entry.FPassword.isEmpty() ? QString() : QStringLiteral("*");
    }
    return QString();
}

// Names listed here are not carried along as unknown attributes. An attribute newly handled in
// ReadConnection and WriteConnections must be added, or its old file text would be set aside and
// written over the current value. LastConnection is listed although it is not read, because each
// save derives it from FWhen.
bool HistoryKnownAttribute(const QString &name)
{
    static const QStringList known{
        QStringLiteral("Database"),       QStringLiteral("UserName"),
        QStringLiteral("Description"),    QStringLiteral("EncodedPassword"),
        QStringLiteral("Password"),       QStringLiteral("ConnectAs"),
        QStringLiteral("Direct"),         QStringLiteral("Color"),
        QStringLiteral("ProjectFile"),    QStringLiteral("When"),
        QStringLiteral("LastConnection")};
    return known.contains(name);
}

// Accepts a number or true/false in either case, with surrounding blanks ignored: "0", "-1" and "
// TRUE " pass, while "yes" and empty text do not.
bool HistoryIsBooleanText(const QString &text)
{
    bool isNumber = false;
    text.trimmed().toDouble(&isNumber);
    return isNumber || text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           text.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

} // namespace

// The time becomes the present moment, not an invalid date, so a cleared entry can still be
// written with a usable When.
void THistoricConnection::Clear()
{
    FChanged = false;
    FColor = clNone;
    FConnectAs = ocaNormal;
    FDatabase.clear();
    FDescription.clear();
    FDirect = false;
    FPassword.clear();
    FProjectFile.clear();
    FUserName.clear();
    FWhen = QDateTime::currentDateTime();
    FKeptAttributes.clear();
}

TdtmConnectionHistory::TdtmConnectionHistory(QObject *AOwner) : TdtmXMLSettingsLoader(AOwner) {}

TdtmConnectionHistory::~TdtmConnectionHistory() = default;

// The list owns the entry. The returned pointer stays valid while the list grows, because only the
// owning pointers move, and ends when the entry is deleted.
THistoricConnection *TdtmConnectionHistory::Add()
{
    FList.push_back(std::make_unique<THistoricConnection>());
    FList.back()->FChanged = true;
    return FList.back().get();
}

// Frees the entry, so pointers to it must not be used afterwards. A pointer that is not in the
// list is ignored.
void TdtmConnectionHistory::Delete(THistoricConnection *AItem)
{
    auto it = std::find_if(FList.begin(), FList.end(),
                           [AItem](const auto &entry) { return entry.get() == AItem; });
    if (it != FList.end()) {
        FList.erase(it);
    }
}

THistoricConnection *TdtmConnectionHistory::GetItem(int I) const
{
    if (I < 0 || I >= Count()) {
        throw std::out_of_range(
            QStringLiteral("List index out of bounds (%1)").arg(I).toStdString());
    }
    return FList[size_t(I)].get();
}

// User and database alone identify a connection, without regard to case: scott at ORCL equals
// SCOTT at orcl. Entries that differ only in password or connect mode therefore count as
// duplicates.
bool TdtmConnectionHistory::IsSameConnection(const THistoricConnection *A,
                                             const THistoricConnection *B)
{
    return A->FUserName.compare(B->FUserName, Qt::CaseInsensitive) == 0 &&
           A->FDatabase.compare(B->FDatabase, Qt::CaseInsensitive) == 0;
}

// The item itself is skipped by address, so the search works both for an entry already in the list
// and for one outside it.
THistoricConnection *TdtmConnectionHistory::FindDuplicate(const THistoricConnection *NewItem) const
{
    for (const auto &entry : FList) {
        if (entry.get() != NewItem && IsSameConnection(entry.get(), NewItem)) {
            return entry.get();
        }
    }
    return nullptr;
}

// Removes at most one entry per call, the first match in list order. NewItem itself stays, so its
// pointer remains usable.
void TdtmConnectionHistory::RemoveDuplicates(const THistoricConnection *NewItem)
{
    if (THistoricConnection *duplicate = FindDuplicate(NewItem)) {
        Delete(duplicate);
    }
}

void TdtmConnectionHistory::SetConnectionColorForAll(const QString &ADatabase, TColor AColor)
{
    for (const auto &entry : FList) {
        if (entry->FDatabase.compare(ADatabase, Qt::CaseInsensitive) == 0) {
            entry->FColor = AColor;
        }
    }
}

// The database is not compared, so a matching login to a different database also counts.
bool TdtmConnectionHistory::Contains(const QString &Username, const QString &Password,
                                     TOracleConnectAs ConnectAs) const
{
    return std::any_of(FList.begin(), FList.end(), [&](const auto &entry) {
        return entry->FUserName.compare(Username, Qt::CaseInsensitive) == 0 &&
               entry->FPassword.compare(Password, Qt::CaseInsensitive) == 0 &&
               entry->FConnectAs == ConnectAs;
    });
}

// Without a configuration manager passwords are kept. Reading and writing both ask here: while the
// setting is off, ReadConnection leaves the password unset and WriteConnections writes none from
// the entry.
bool TdtmConnectionHistory::RememberPasswords()
{
    return !ConfigManager || ConfigManager->Oracle()->RememberPasswords;
}

// Counts days from 1899-12-30 with the time of day as fraction: 1900-01-01 06:00 gives 2 +
// 21600000 / 86400000 = 2.25. The time zone of the value is not stored.
double TdtmConnectionHistory::DateTimeToDays(const QDateTime &Value)
{
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    return double(Value.date().toJulianDay() - epoch) +
           double(Value.time().msecsSinceStartOfDay()) / 86400000.0;
}

QDateTime TdtmConnectionHistory::DaysToDateTime(double Days)
{
    // Rounding down, not toward zero, keeps the fraction positive for dates before the epoch:
    // -0.25 splits into day -1 and 0.75, which is 1899-12-29 18:00, matching DateTimeToDays.
    const double whole = std::floor(Days);
    const qint64 msecs = qint64(std::llround((Days - whole) * 86400000.0));
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    // Adding milliseconds to midnight lets a fraction that rounds up to a full 86400000 carry into
    // the next date, which a QTime could not hold.
    return QDateTime(date, QTime(0, 0)).addMSecs(msecs);
}

// Only copies: the configuration keeps its entries until Save has written the file. The copies
// stay marked as changed by Add, since the file does not hold them yet.
void TdtmConnectionHistory::ImportLegacyHistory()
{
    if (!ConfigManager) {
        return;
    }
    const TOracleConfig *oracle = ConfigManager->Oracle();
    const TConnectionHistoryCollection *legacy = oracle->ConnectionHistory.get();
    for (int i = 0; i < legacy->ConfigItemCount(); ++i) {
        const TOracleConnectionHistoryConfig *source = legacy->ConfigItems(i);
        THistoricConnection *entry = Add();
        entry->FUserName = source->UserName;
        if (oracle->RememberPasswords) {
            entry->FPassword = source->Password;
        }
        entry->FDatabase = source->Database;
        entry->FConnectAs = source->ConnectAs;
        entry->FDirect = source->Direct;
        entry->FColor = source->Color;
        entry->FProjectFile = source->ProjectFile;
        // An invalid time is not copied, so the entry keeps the one it was created with.
        if (source->When.isValid()) {
            entry->FWhen = source->When;
        }
    }
}

// The order decides which copy wins: the file is read last, and each of its entries removes an
// imported one for the same connection. Reading adds to the list and to FUnreadEntries without
// emptying them first.
void TdtmConnectionHistory::Load()
{
    ImportLegacyHistory();
    const QString fileName = GetSettingsFileName(QString::fromLatin1(FileName), false);
    // A missing file is normal before the first save and leaves just the imported entries;
    // LoadFromFile would throw for it.
    if (QFileInfo::exists(fileName)) {
        LoadFromFile(fileName);
    }
}

void TdtmConnectionHistory::LoadFromFile(const QString &AFileName)
{
    if (!LoadXMLDocument(AFileName)) {
        throw EConnectionHistoryError(
            QStringLiteral("Cannot read \"%1\": the file is missing or is not XML.")
                .arg(AFileName)
                .toStdString());
    }
    const QDomElement root = XMLDocument.documentElement();
    if (root.tagName() != QLatin1String("connections")) {
        throw EConnectionHistoryError("Invalid root node name, \"connections\" expected!");
    }
    ReadConnections(root, AFileName);
}

void TdtmConnectionHistory::ReadConnections(const QDomElement &Root, const QString &AFileName)
{
    int unreadable = 0;
    for (QDomElement node = Root.firstChildElement(); !node.isNull();
         node = node.nextSiblingElement()) {
        // A foreign element ends the whole load with an exception, unlike a connection that fails
        // to read, which is set aside. Comments and text between the elements are passed over, as
        // the loop visits elements only.
        if (node.tagName() != QLatin1String("connection")) {
            throw EConnectionHistoryError("Invalid node name, \"connection\" expected!");
        }
        THistoricConnection *entry = Add();
        // Add marks the entry as changed, but one just read matches its file.
        entry->FChanged = false;
        try {
            ReadConnection(node, entry);
        } catch (...) {
            // The entry is not offered, but it stays in the file as it was.
            Delete(entry);
            // A deep copy in a document of its own does not depend on XMLDocument, which
            // SaveToFile resets before the node is written back.
            QDomDocument kept;
            kept.appendChild(kept.importNode(node, true));
            FUnreadEntries.push_back(kept);
            ++unreadable;
            continue;
        }
        // Counts an entry once, however many of its values failed. Unknown attributes do not
        // count, because they are kept without being unreadable.
        if (std::any_of(entry->FKeptAttributes.cbegin(), entry->FKeptAttributes.cend(),
                        [](const auto &kept) { return kept.Unreadable; })) {
            ++unreadable;
        }
        // Has to follow the reading, since the comparison needs user and database. When a file
        // lists a connection twice, the later entry stays.
        RemoveDuplicates(entry);
    }
    if (unreadable > 0) {
        ReportUnreadableContent(
            AFileName,
            QStringLiteral("%1 login history entries of \"%2\" hold values that could not be "
                           "read; they are kept unchanged in the file.")
                .arg(unreadable)
                .arg(AFileName));
    }
}

// Works in two passes: the fields are filled first, then the attributes are walked to set aside
// what was not taken. The second pass records the written form of the fields, so each field must
// have its final value by then.
void TdtmConnectionHistory::ReadConnection(const QDomElement &Node, THistoricConnection *Item) const
{
    Item->FDatabase = ReadAttribute(Node, QStringLiteral("Database"), QString());
    Item->FUserName = ReadAttribute(Node, QStringLiteral("UserName"), QString());
    Item->FDescription = ReadAttribute(Node, QStringLiteral("Description"), QString());
    if (RememberPasswords()) {
        // Files of older versions hold the scrambled form; it wins when it gives something.
        const QString scrambled = ReadAttribute(Node, QStringLiteral("Password"), QString());
        QString password;
        if (!scrambled.isEmpty()) {
            password = QString::fromLatin1(UnscrambleText(scrambled.toLatin1()));
        }
        if (password.isEmpty()) {
            // A value this user cannot decrypt reads as no stored password.
            password =
                DecryptPassword(ReadAttribute(Node, QStringLiteral("EncodedPassword"), QString()))
                    .Password;
        }
        Item->FPassword = password;
    }
    Item->FDirect = ReadBoolAttribute(Node, QStringLiteral("Direct"), false);
    // Starts as true so that a missing When does not pass for an unreadable one.
    bool whenRead = true;
    if (Node.hasAttribute(QStringLiteral("When"))) {
        const double days = Node.attribute(QStringLiteral("When")).trimmed().toDouble(&whenRead);
        if (whenRead) {
            Item->FWhen = DaysToDateTime(days);
        }
    }
    int number = 0;
    const bool colorRead = HistoryReadInt(Node, QStringLiteral("Color"), number);
    if (colorRead) {
        Item->FColor = number;
    }
    bool connectAsRead = HistoryReadInt(Node, QStringLiteral("ConnectAs"), number);
    // A number outside the known modes was parsed, yet the flag turns false here, so the loop
    // below also sets its original text aside.
    if (connectAsRead) {
        // The login dialog names the mode by this value: one it does not know reads as Normal.
        connectAsRead = number >= ocaNormal && number <= ocaSysKM;
        Item->FConnectAs = connectAsRead ? TOracleConnectAs(number) : ocaNormal;
    }
    Item->FProjectFile = ReadAttribute(Node, QStringLiteral("ProjectFile"), QString());

    // What this version does not take stays with the entry for the next save.
    const QDomNamedNodeMap attributes = Node.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        const QString name = attribute.name();
        bool unreadable = false;
        if (name == QLatin1String("When")) {
            unreadable = !whenRead;
        } else if (name == QLatin1String("Color")) {
            unreadable = !colorRead;
        } else if (name == QLatin1String("ConnectAs")) {
            unreadable = !connectAsRead;
        } else if (name == QLatin1String("Direct")) {
            // ReadBoolAttribute returns only the value, not whether the text made sense, so the
            // text is checked separately.
            unreadable = !HistoryIsBooleanText(attribute.value());
        } else if (name == QLatin1String("EncodedPassword")) {
            // A password this user cannot decrypt (another key, a damaged text) is not lost by
            // the next save; without remembered passwords none is kept.
            unreadable = RememberPasswords() && Item->FPassword.isEmpty() &&
                         !attribute.value().isEmpty();
        } else if (!HistoryKnownAttribute(name)) {
            // Unknown attributes need no ReadAs: they are written back unconditionally.
            Item->FKeptAttributes.append({name, attribute.value(), QString(), false});
            continue;
        }
        if (unreadable) {
            // ReadAs is a snapshot for spotting later edits. With Color="red" the number fails and
            // FColor keeps its earlier value; a save writes "red" again while that value stands,
            // but once the colour is set to, say, 255, the forms differ and "255" is written.
            Item->FKeptAttributes.append(
                {name, attribute.value(), HistoryWrittenForm(*Item, name), true});
        }
    }
}

void TdtmConnectionHistory::Save()
{
    const QString fileName = GetSettingsFileName(QString::fromLatin1(FileName), true);
    // SaveXMLDocument keeps the ten backup generations.
    SaveToFile(fileName);
    // Only once the file holds them may the older copy in the configuration go.
    if (ConfigManager) {
        TOracleConfig *oracle = ConfigManager->Oracle();
        // Spares the configuration a write on ordinary saves; once the old collection is empty,
        // later loads import nothing from it.
        if (oracle->ConnectionHistory->ConfigItemCount() > 0) {
            oracle->ConnectionHistory->Clear();
            ConfigManager->WriteConfigItem(oracle);
        }
    }
}

void TdtmConnectionHistory::SaveToFile(const QString &AFileName)
{
    QDomElement root = ResetXMLDocument(QStringLiteral("connections"));
    root.setAttribute(QStringLiteral("LastUpdated"),
                      HistoryDateTimeText(QDateTime::currentDateTime()));
    root.setAttribute(QStringLiteral("Version"), 1);
    WriteConnections(root);
    SaveXMLDocument(AFileName);
}

void TdtmConnectionHistory::WriteConnections(QDomElement &Root)
{
    const bool remember = RememberPasswords();
    for (const auto &entry : FList) {
        QDomElement node = XMLDocument.createElement(QStringLiteral("connection"));
        node.setAttribute(QStringLiteral("Database"), entry->FDatabase);
        node.setAttribute(QStringLiteral("UserName"), entry->FUserName);
        if (!entry->FDescription.isEmpty()) {
            node.setAttribute(QStringLiteral("Description"), entry->FDescription);
        }
        if (!entry->FPassword.isEmpty() && remember) {
            node.setAttribute(QStringLiteral("EncodedPassword"), EncryptPassword(entry->FPassword));
        }
        if (entry->FConnectAs != ocaNormal) {
            node.setAttribute(QStringLiteral("ConnectAs"), int(entry->FConnectAs));
        }
        // Left out when false, because ReadConnection takes a missing Direct as false.
        if (entry->FDirect) {
            node.setAttribute(QStringLiteral("Direct"), QStringLiteral("true"));
        }
        if (entry->FColor != clNone) {
            node.setAttribute(QStringLiteral("Color"), QString::number(entry->FColor));
        }
        if (!entry->FProjectFile.isEmpty()) {
            node.setAttribute(QStringLiteral("ProjectFile"), entry->FProjectFile);
        }
        // This number is what the next load reads; LastConnection below repeats it as text for
        // people.
        node.setAttribute(QStringLiteral("When"),
                          QString::number(DateTimeToDays(entry->FWhen), 'g', 15));
        node.setAttribute(QStringLiteral("LastConnection"), HistoryDateTimeText(entry->FWhen));
        for (const auto &kept : std::as_const(entry->FKeptAttributes)) {
            // A value changed since reading is written as it is now.
            if (!kept.Unreadable || HistoryWrittenForm(*entry, kept.Name) == kept.ReadAs) {
                node.setAttribute(kept.Name, kept.Text);
            }
        }
        Root.appendChild(node);
        entry->FChanged = false;
    }
    // Nodes belong to the document that made them, so each is imported before it is appended.
    // FUnreadEntries stays filled, which lets every further save write these entries again, after
    // the listed ones.
    for (const QDomDocument &kept : FUnreadEntries) {
        Root.appendChild(XMLDocument.importNode(kept.documentElement(), true));
    }
}
