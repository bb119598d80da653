/*
 * Keeps typed values in a line-based text file by giving QSettings its own reader and writer, and
 * lays a tree of keys over it. The type of each stored QVariant carries the kind of a value: the
 * reader sets it, the typed write methods store it, and ValueKind and the writer switch on it. A
 * write runs the hook, then stores the value in QSettings, then notes the name if a replace is
 * open; the file is written when QSettings syncs. A replace runs from BeginReplace through the
 * writes to CommitReplace or AbortReplace. The two hooks and the set of reported files are shared
 * by the whole process under one mutex.
 */
#include "platform/TypedSettings.h"

#include <QByteArrayList>
#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

// File form of the settings: a first line "# Brenvo settings 1", then one line per value:
//   <kind> <key path>=<payload>
// kind: s string (payload percent-encoded UTF-8), d 32-bit number, q 64-bit number (decimal),
// b binary (hexadecimal), k a key without values. The key path is percent-encoded too. A line that
// does not parse (an unknown kind, a number or hexadecimal text that does not read, a comment) is
// kept as it was and written back unchanged at the end of the file, so a damaged line or one that
// a newer version wrote costs nothing; the first store that reads such a file reports it once.

namespace
{

// Written as the first line and skipped on reading wherever it stands; a file without it is read
// just the same.
const char *const TypedSettingsHeader = "# Brenvo settings 1";
// A key that was created is marked by this entry, so it exists even without values.
const QString TypedSettingsKeyMarker = QStringLiteral(".");
// The lines of the file that did not parse, as a byte-array list under a name no key path or
// value name can take (those never hold control characters).
const QString TypedSettingsUnreadKey = QStringLiteral("\x01unread");

// Needed before QByteArray::fromHex, which skips invalid characters instead of failing. Empty text
// passes and stands for an empty byte array.
bool TypedSettingsIsHex(const QByteArray &Text)
{
    if (Text.size() % 2 != 0) {
        return false;
    }
    for (const char c : Text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

QByteArray TypedSettingsEncode(const QString &Text)
{
    // Encodes '=', '%', line ends and other control characters, so a value stays on one line and
    // the first '=' ends the key path: "a=b" becomes "a%3Db". Slashes and spaces stay readable.
    return QUrl::toPercentEncoding(Text, "/._-~ ");
}

QString TypedSettingsDecode(const QByteArray &Text)
{
    return QUrl::fromPercentEncoding(Text);
}

// One line of the file into the map; false when the line does not parse.
bool TypedSettingsReadLine(const QByteArray &Line, QSettings::SettingsMap &Map)
{
    if (Line.size() < 3 || Line.at(1) != ' ') {
        return false;
    }
    const char kind = Line.at(0);
    // For "d Main/Width=800" the '=' is found at index 12, so the key is the 10 characters from
    // index 2 and the payload starts at index 13.
    const qsizetype eq = Line.indexOf('=', 2);
    if (eq < 0) {
        return false;
    }
    const QString key = TypedSettingsDecode(Line.mid(2, eq - 2));
    const QByteArray payload = Line.mid(eq + 1);
    // The reserved name is refused here, since such an entry would share the map slot that holds
    // the list of unread lines.
    if (key.isEmpty() || key == TypedSettingsUnreadKey) {
        return false;
    }
    bool ok = true;
    switch (kind) {
    case 's':
        Map.insert(key, TypedSettingsDecode(payload));
        return true;
    case 'd': {
        // A negative number or one above 4294967295 clears ok, so the line goes to the unread ones
        // instead of being stored with a wrong value.
        const quint32 v = payload.toUInt(&ok);
        if (ok) {
            Map.insert(key, QVariant::fromValue(v));
        }
        return ok;
    }
    case 'q': {
        const qint64 v = payload.toLongLong(&ok);
        if (ok) {
            Map.insert(key, QVariant::fromValue(v));
        }
        return ok;
    }
    case 'b':
        if (!TypedSettingsIsHex(payload)) {
            return false;
        }
        Map.insert(key, QByteArray::fromHex(payload));
        return true;
    case 'k':
        // The payload of a 'k' line is ignored. The bool marks the entry as a key marker, which
        // ValueKind does not count as a value.
        Map.insert(key, QVariant(true));
        return true;
    default:
        return false;
    }
}

bool TypedSettingsRead(QIODevice &Device, QSettings::SettingsMap &Map)
{
    QByteArrayList unread;
    while (!Device.atEnd()) {
        QByteArray line = Device.readLine();
        // Takes off LF and CRLF endings alike. Other trailing blanks stay, because spaces in a
        // payload are not encoded and belong to the value.
        while (line.endsWith('\n') || line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.trimmed().isEmpty() || line == TypedSettingsHeader) {
            continue;
        }
        // When a key occurs twice, the later line wins, as insert replaces the earlier entry.
        if (!TypedSettingsReadLine(line, Map)) {
            unread << line;
        }
    }
    if (!unread.isEmpty()) {
        Map.insert(TypedSettingsUnreadKey, QVariant::fromValue(unread));
    }
    // Lines that do not parse are no failure of the read: they travel in the map under the
    // reserved name, and the good lines stay usable.
    return true;
}

bool TypedSettingsWrite(QIODevice &Device, const QSettings::SettingsMap &Map)
{
    QByteArray out = TypedSettingsHeader;
    out += '\n';
    for (auto it = Map.cbegin(); it != Map.cend(); ++it) {
        if (it.key() == TypedSettingsUnreadKey) {
            continue;
        }
        const QVariant &v = it.value();
        char kind = 's';
        QByteArray payload;
        // The variant's type picks the kind letter. An Int is written as 'd' too and comes back as
        // a UInt; types without a case of their own are written as text.
        switch (v.typeId()) {
        case QMetaType::Bool:
            kind = 'k';
            break;
        case QMetaType::UInt:
        case QMetaType::Int:
            kind = 'd';
            payload = QByteArray::number(v.toUInt());
            break;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            kind = 'q';
            payload = QByteArray::number(v.toLongLong());
            break;
        case QMetaType::QByteArray:
            kind = 'b';
            payload = v.toByteArray().toHex();
            break;
        default:
            payload = TypedSettingsEncode(v.toString());
            break;
        }
        out += kind;
        out += ' ';
        out += TypedSettingsEncode(it.key());
        out += '=';
        out += payload;
        out += '\n';
    }
    // These lines go out raw, without encoding, to stay byte for byte as they were; the reader has
    // already cut their line ends. Without unread lines the list is empty.
    for (const QByteArray &line : Map.value(TypedSettingsUnreadKey).value<QByteArrayList>()) {
        out += line;
        out += '\n';
    }
    // The whole text is built first and written in one call; a short write returns false, which
    // tells QSettings that saving failed.
    return Device.write(out) == out.size();
}

// Every key of Keys but the kept unreadable lines.
QStringList TypedSettingsOwnKeys(QStringList Keys)
{
    // The unread list sits at the root under its bare name, so this makes a difference only for
    // lists of keys taken at the root.
    Keys.removeAll(TypedSettingsUnreadKey);
    return Keys;
}

// Value names may hold characters that QSettings reads as key separators.
QString TypedSettingsEscapeName(const QString &Name)
{
    QString r;
    r.reserve(Name.size());
    for (const QChar c : Name) {
        // The percent sign is escaped as well, or a name that really contains "%2F" could not be
        // told from an escaped slash. "a/b" becomes "a%2Fb" here and "a%252Fb" in the file, where
        // the key path is encoded once more.
        if (c == u'%') {
            r += QStringLiteral("%25");
        } else if (c == u'/') {
            r += QStringLiteral("%2F");
        } else if (c == u'\\') {
            r += QStringLiteral("%5C");
        } else {
            r += c;
        }
    }
    return r;
}

QString TypedSettingsUnescapeName(const QString &Name)
{
    if (!Name.contains(u'%')) {
        return Name;
    }
    return QUrl::fromPercentEncoding(Name.toUtf8());
}

// Guards both hooks and the set of reported files. It is not recursive, so hooks are copied under
// it and called after it is released.
QMutex TypedSettingsHookMutex;
// Returns a reference to the shared hook; hold TypedSettingsHookMutex while reading or assigning
// it. The same goes for the two functions below.
TTypedSettings::TWriteHook &TypedSettingsHook()
{
    static TTypedSettings::TWriteHook hook;
    return hook;
}

TUnreadableReportHook &TypedSettingsReport()
{
    static TUnreadableReportHook hook;
    return hook;
}

// Files whose unreadable lines were reported in this process.
QSet<QString> &TypedSettingsReported()
{
    static QSet<QString> files;
    return files;
}

} // namespace

QSettings::Format BrenvoSettingsFormat()
{
    // Registered once per process: a further registerFormat call would give another format value,
    // and a path set with QSettings::setPath applies to one format only. Keys are case-sensitive,
    // the default of registerFormat.
    static const QSettings::Format format = QSettings::registerFormat(
        QStringLiteral("settings"), TypedSettingsRead, TypedSettingsWrite);
    return format;
}

TTypedSettings::TTypedSettings(const QString &Organization, const QString &Application)
    : FOrganization(Organization), FApplication(Application),
      FSettings(std::make_unique<QSettings>(BrenvoSettingsFormat(), QSettings::UserScope,
                                            Organization, Application))
{
    // Otherwise QSettings would also look in the organisation-wide and system-wide files, and a
    // value missing here could seem to exist.
    FSettings->setFallbacksEnabled(false);
    ReportUnreadLines();
}

int TTypedSettings::UnreadLineCount() const
{
    return int(FSettings->value(TypedSettingsUnreadKey).value<QByteArrayList>().size());
}

void TTypedSettings::ReportUnreadLines()
{
    const int count = UnreadLineCount();
    if (count == 0) {
        return;
    }
    const QString file = FSettings->fileName();
    // The file name is filled in last, so a "%1" inside the path is not taken for a placeholder.
    ReportUnreadableContent(
        file, QStringLiteral("%1 line(s) of the settings file \"%2\" could not be read; they are "
                             "kept unchanged in the file.")
                  .arg(count)
                  .arg(file));
}

void ReportUnreadableContent(const QString &FileName, const QString &Message)
{
    TUnreadableReportHook hook;
    {
        QMutexLocker lock(&TypedSettingsHookMutex);
        if (TypedSettingsReported().contains(FileName)) {
            return;
        }
        // Entered before the hook runs and under the same lock as the check, so two threads
        // opening the same file give one report.
        TypedSettingsReported().insert(FileName);
        hook = TypedSettingsReport();
    }
    // Called without the lock, so the hook may itself open a store or set a hook without a
    // deadlock.
    if (hook) {
        hook(Message);
    } else {
        qWarning("%s", qPrintable(Message));
    }
}

// An empty Hook brings back the warning on the log.
void SetUnreadableReportHook(TUnreadableReportHook Hook)
{
    QMutexLocker lock(&TypedSettingsHookMutex);
    TypedSettingsReport() = std::move(Hook);
    TypedSettingsReported().clear();
}

TTypedSettings::~TTypedSettings()
{
    // A failed write raises nothing here; a caller that must know of it calls Sync() first.
    FSettings->sync();
}

QString TTypedSettings::FileName() const
{
    return FSettings->fileName();
}

QString TTypedSettings::NormalizedKey(const QString &Key)
{
    // Both separators are accepted, and empty parts fall away: "\Main\\Forms/" becomes
    // "Main/Forms". An empty result means the root.
    QStringList parts = QString(Key).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    return parts.join(u'/');
}

QString TTypedSettings::FullName(const QString &Key, const QString &Name)
{
    const QString key = NormalizedKey(Key);
    // Only the value name is escaped; separators in Key do divide it. Key "Main\Forms" with name
    // "a/b" gives "Main/Forms/a%2Fb".
    const QString name = TypedSettingsEscapeName(Name);
    return key.isEmpty() ? name : key + u'/' + name;
}

bool TTypedSettings::KeyExists(const QString &Key) const
{
    const QString key = NormalizedKey(Key);
    FSettings->beginGroup(key);
    // allKeys goes down through all levels, so a key exists through its marker, a value of its own
    // or anything stored below it. The group must be closed again before FSettings is used with
    // full paths.
    const bool exists = !TypedSettingsOwnKeys(FSettings->allKeys()).isEmpty();
    FSettings->endGroup();
    return exists;
}

bool TTypedSettings::IsEmpty() const
{
    return TypedSettingsOwnKeys(FSettings->allKeys()).isEmpty();
}

QStringList TTypedSettings::SubKeys(const QString &Key) const
{
    FSettings->beginGroup(NormalizedKey(Key));
    // Direct children only. A key without values shows up too, because its marker entry makes it a
    // group.
    QStringList keys = FSettings->childGroups();
    FSettings->endGroup();
    return keys;
}

QStringList TTypedSettings::ValueNames(const QString &Key) const
{
    FSettings->beginGroup(NormalizedKey(Key));
    const QStringList keys = FSettings->childKeys();
    FSettings->endGroup();
    QStringList names;
    for (const QString &k : keys) {
        if (k != TypedSettingsKeyMarker && k != TypedSettingsUnreadKey) {
            names << TypedSettingsUnescapeName(k);
        }
    }
    return names;
}

bool TTypedSettings::ValueExists(const QString &Key, const QString &Name) const
{
    return ValueKind(Key, Name) != svkNone;
}

TSettingsValueKind TTypedSettings::ValueKind(const QString &Key, const QString &Name) const
{
    // The marker's name is reserved, so a value called "." always counts as missing.
    if (Name == TypedSettingsKeyMarker) {
        return svkNone;
    }
    const QVariant v = FSettings->value(FullName(Key, Name));
    switch (v.typeId()) {
    case QMetaType::QString:
        return svkString;
    case QMetaType::UInt:
        return svkDWord;
    case QMetaType::LongLong:
        return svkQWord;
    case QMetaType::QByteArray:
        return svkBinary;
    // Covers a missing value, whose variant is invalid, and the bool of a marker.
    default:
        return svkNone;
    }
}

std::optional<QString> TTypedSettings::ReadString(const QString &Key, const QString &Name) const
{
    // The kind is checked first because QVariant converts freely: toString would turn a stored
    // number into text.
    if (ValueKind(Key, Name) != svkString) {
        return std::nullopt;
    }
    return FSettings->value(FullName(Key, Name)).toString();
}

std::optional<quint32> TTypedSettings::ReadDWord(const QString &Key, const QString &Name) const
{
    if (ValueKind(Key, Name) != svkDWord) {
        return std::nullopt;
    }
    return FSettings->value(FullName(Key, Name)).toUInt();
}

std::optional<qint64> TTypedSettings::ReadQWord(const QString &Key, const QString &Name) const
{
    // A 32-bit value is not widened: what WriteDWord stored gives nothing here.
    if (ValueKind(Key, Name) != svkQWord) {
        return std::nullopt;
    }
    return FSettings->value(FullName(Key, Name)).toLongLong();
}

std::optional<QByteArray> TTypedSettings::ReadBinary(const QString &Key, const QString &Name) const
{
    if (ValueKind(Key, Name) != svkBinary) {
        return std::nullopt;
    }
    return FSettings->value(FullName(Key, Name)).toByteArray();
}

void TTypedSettings::BeforeWrite(const QString &Key, const QString &Name)
{
    TWriteHook hook;
    {
        QMutexLocker lock(&TypedSettingsHookMutex);
        hook = TypedSettingsHook();
    }
    // Called before the store is changed, so when the hook throws, the old value stays and the
    // name is not noted as written.
    if (hook) {
        hook(NormalizedKey(Key), Name);
    }
}

void TTypedSettings::Touch(const QString &Key, const QString &Name)
{
    if (!FReplacing) {
        return;
    }
    // The key itself and every key between it and the replaced key are kept too.
    FTouched.insert(FullName(Key, Name));
    // With "Main" being replaced, a write to "Main/A/B" notes the markers "Main/A/B/." and
    // "Main/A/.", then stops at "Main". Only lengths are compared, so Key has to lie at or below
    // the replaced key.
    QString key = NormalizedKey(Key);
    while (key.size() > FReplaceKey.size()) {
        FTouched.insert(key + u'/' + TypedSettingsKeyMarker);
        const qsizetype slash = key.lastIndexOf(u'/');
        // Reached when the root is replaced: the last part has no parent left to note.
        if (slash < 0) {
            break;
        }
        key.truncate(slash);
    }
}

void TTypedSettings::CreateKey(const QString &Key)
{
    const QString key = NormalizedKey(Key);
    if (key.isEmpty()) {
        return;
    }
    BeforeWrite(key, TypedSettingsKeyMarker);
    const QString marker = key + u'/' + TypedSettingsKeyMarker;
    if (!FSettings->contains(marker)) {
        FSettings->setValue(marker, QVariant(true));
    }
    // Needed even when the marker was already there, or CommitReplace would remove it as not
    // written again.
    Touch(key, TypedSettingsKeyMarker);
}

void TTypedSettings::WriteString(const QString &Key, const QString &Name, const QString &Value)
{
    BeforeWrite(Key, Name);
    FSettings->setValue(FullName(Key, Name), Value);
    Touch(Key, Name);
}

void TTypedSettings::WriteDWord(const QString &Key, const QString &Name, quint32 Value)
{
    BeforeWrite(Key, Name);
    // fromValue keeps the exact type quint32, by which ValueKind and the file writer recognise a
    // 32-bit number.
    FSettings->setValue(FullName(Key, Name), QVariant::fromValue(Value));
    Touch(Key, Name);
}

void TTypedSettings::WriteQWord(const QString &Key, const QString &Name, qint64 Value)
{
    BeforeWrite(Key, Name);
    FSettings->setValue(FullName(Key, Name), QVariant::fromValue(Value));
    Touch(Key, Name);
}

void TTypedSettings::WriteBinary(const QString &Key, const QString &Name, const QByteArray &Value)
{
    BeforeWrite(Key, Name);
    FSettings->setValue(FullName(Key, Name), Value);
    Touch(Key, Name);
}

void TTypedSettings::DeleteValue(const QString &Key, const QString &Name)
{
    FSettings->remove(FullName(Key, Name));
}

void TTypedSettings::DeleteKey(const QString &Key)
{
    const QString key = NormalizedKey(Key);
    // An empty path is the root, so the whole store is emptied.
    if (key.isEmpty()) {
        FSettings->clear();
        return;
    }
    FSettings->remove(key);
}

void TTypedSettings::BeginReplace(const QString &Key, bool KeepSubKeys)
{
    FReplaceKey = NormalizedKey(Key);
    FKeepSubKeys = KeepSubKeys;
    FReplacing = true;
    // Replaces do not nest: a second BeginReplace drops what the first one noted. Nothing is
    // removed from the store yet.
    FTouched.clear();
}

void TTypedSettings::RemoveUntouched(const QString &Key)
{
    FSettings->beginGroup(Key);
    // The kept unreadable lines belong to no key and are never replaced.
    const QStringList all =
        TypedSettingsOwnKeys(FKeepSubKeys ? FSettings->childKeys() : FSettings->allKeys());
    // The group is closed before removing, since the full paths below would otherwise be taken
    // relative to it.
    FSettings->endGroup();
    for (const QString &k : all) {
        // The listed names are relative to Key and still escaped, so putting Key in front gives
        // the same form that FullName put into FTouched.
        const QString full = Key.isEmpty() ? k : Key + u'/' + k;
        if (!FTouched.contains(full)) {
            FSettings->remove(full);
        }
    }
}

void TTypedSettings::CommitReplace()
{
    if (!FReplacing) {
        return;
    }
    // If "Main" held a and b and only a was written again, "Main/b" goes. The marker "Main/." goes
    // as well unless CreateKey was called for "Main" during the replace.
    RemoveUntouched(FReplaceKey);
    FReplacing = false;
    FTouched.clear();
}

void TTypedSettings::AbortReplace()
{
    // Ends only the bookkeeping: nothing was removed before the commit, so there is nothing to
    // restore.
    FReplacing = false;
    FTouched.clear();
}

void TTypedSettings::CopyAll(const TTypedSettings &Source)
{
    const QStringList all = Source.FSettings->allKeys();
    for (const QString &k : all) {
        if (k == TypedSettingsUnreadKey) {
            // Unread lines are joined rather than overwritten: 3 here and 2 in Source make 5.
            QByteArrayList lines = FSettings->value(k).value<QByteArrayList>();
            lines += Source.FSettings->value(k).value<QByteArrayList>();
            FSettings->setValue(k, QVariant::fromValue(lines));
        } else {
            // The variant is copied whole, which keeps its kind, and k is already escaped. Neither
            // the write hook nor Touch is called, so an open replace does not count these entries
            // as written.
            FSettings->setValue(k, Source.FSettings->value(k));
        }
    }
}

void TTypedSettings::Clear()
{
    FSettings->clear();
}

void TTypedSettings::Sync()
{
    FSettings->sync();
    // The status is read after sync, which is when QSettings tries to write the file.
    if (FSettings->status() == QSettings::AccessError) {
        throw ESettingsError(
            QStringLiteral("Cannot write the settings file \"%1\".").arg(FSettings->fileName()));
    }
}

void TTypedSettings::SetWriteHook(TWriteHook Hook)
{
    QMutexLocker lock(&TypedSettingsHookMutex);
    // One hook serves all stores of the process; an empty one turns the calls off.
    TypedSettingsHook() = std::move(Hook);
}
