#include "oracle/ConnectionHistory.h"

#include "platform/PasswordCrypt.h"
#include "platform/PasswordEncoding.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace
{

QString HistoryDateTimeText(const QDateTime &value)
{
    return QLocale().toString(value, QLocale::ShortFormat);
}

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

} // namespace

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
}

TdtmConnectionHistory::TdtmConnectionHistory(QObject *AOwner) : TdtmXMLSettingsLoader(AOwner) {}

TdtmConnectionHistory::~TdtmConnectionHistory() = default;

THistoricConnection *TdtmConnectionHistory::Add()
{
    FList.push_back(std::make_unique<THistoricConnection>());
    FList.back()->FChanged = true;
    return FList.back().get();
}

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

bool TdtmConnectionHistory::IsSameConnection(const THistoricConnection *A,
                                             const THistoricConnection *B)
{
    return A->FUserName.compare(B->FUserName, Qt::CaseInsensitive) == 0 &&
           A->FDatabase.compare(B->FDatabase, Qt::CaseInsensitive) == 0;
}

THistoricConnection *TdtmConnectionHistory::FindDuplicate(const THistoricConnection *NewItem) const
{
    for (const auto &entry : FList) {
        if (entry.get() != NewItem && IsSameConnection(entry.get(), NewItem)) {
            return entry.get();
        }
    }
    return nullptr;
}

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

bool TdtmConnectionHistory::Contains(const QString &Username, const QString &Password,
                                     TOracleConnectAs ConnectAs) const
{
    return std::any_of(FList.begin(), FList.end(), [&](const auto &entry) {
        return entry->FUserName.compare(Username, Qt::CaseInsensitive) == 0 &&
               entry->FPassword.compare(Password, Qt::CaseInsensitive) == 0 &&
               entry->FConnectAs == ConnectAs;
    });
}

bool TdtmConnectionHistory::RememberPasswords()
{
    return !ConfigManager || ConfigManager->Oracle()->RememberPasswords;
}

double TdtmConnectionHistory::DateTimeToDays(const QDateTime &Value)
{
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    return double(Value.date().toJulianDay() - epoch) +
           double(Value.time().msecsSinceStartOfDay()) / 86400000.0;
}

QDateTime TdtmConnectionHistory::DaysToDateTime(double Days)
{
    const double whole = std::floor(Days);
    const qint64 msecs = qint64(std::llround((Days - whole) * 86400000.0));
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    return QDateTime(date, QTime(0, 0)).addMSecs(msecs);
}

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
        if (source->When.isValid()) {
            entry->FWhen = source->When;
        }
    }
}

void TdtmConnectionHistory::Load()
{
    ImportLegacyHistory();
    const QString fileName = GetSettingsFileName(QString::fromLatin1(FileName), false);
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
    ReadConnections(root);
}

void TdtmConnectionHistory::ReadConnections(const QDomElement &Root)
{
    for (QDomElement node = Root.firstChildElement(); !node.isNull();
         node = node.nextSiblingElement()) {
        if (node.tagName() != QLatin1String("connection")) {
            throw EConnectionHistoryError("Invalid node name, \"connection\" expected!");
        }
        THistoricConnection *entry = Add();
        entry->FChanged = false;
        try {
            ReadConnection(node, entry);
        } catch (...) {
            Delete(entry);
            continue;
        }
        RemoveDuplicates(entry);
    }
}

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
    if (Node.hasAttribute(QStringLiteral("When"))) {
        bool ok = false;
        const double days = Node.attribute(QStringLiteral("When")).trimmed().toDouble(&ok);
        if (ok) {
            Item->FWhen = DaysToDateTime(days);
        }
    }
    int number = 0;
    if (HistoryReadInt(Node, QStringLiteral("Color"), number)) {
        Item->FColor = number;
    }
    if (HistoryReadInt(Node, QStringLiteral("ConnectAs"), number)) {
        // The login dialog names the mode by this value: one it does not know reads as Normal.
        Item->FConnectAs =
            number >= ocaNormal && number <= ocaSysKM ? TOracleConnectAs(number) : ocaNormal;
    }
    Item->FProjectFile = ReadAttribute(Node, QStringLiteral("ProjectFile"), QString());
}

void TdtmConnectionHistory::Save()
{
    const QString fileName = GetSettingsFileName(QString::fromLatin1(FileName), true);
    // SaveXMLDocument keeps the ten backup generations.
    SaveToFile(fileName);
    // Only once the file holds them may the older copy in the configuration go.
    if (ConfigManager) {
        TOracleConfig *oracle = ConfigManager->Oracle();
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
        if (entry->FDirect) {
            node.setAttribute(QStringLiteral("Direct"), QStringLiteral("true"));
        }
        if (entry->FColor != clNone) {
            node.setAttribute(QStringLiteral("Color"), QString::number(entry->FColor));
        }
        if (!entry->FProjectFile.isEmpty()) {
            node.setAttribute(QStringLiteral("ProjectFile"), entry->FProjectFile);
        }
        node.setAttribute(QStringLiteral("When"),
                          QString::number(DateTimeToDays(entry->FWhen), 'g', 15));
        node.setAttribute(QStringLiteral("LastConnection"), HistoryDateTimeText(entry->FWhen));
        Root.appendChild(node);
        entry->FChanged = false;
    }
}
