#pragma once

#include <QByteArray>
#include <QSettings>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The kind a stored value was written with. A reader that expects one kind and finds another
// skips the value, so a setting stored with the wrong kind keeps its default.
enum TSettingsValueKind { svkNone, svkString, svkDWord, svkQWord, svkBinary };

// QSettings format that keeps the kind of every value (see TypedSettings.cpp for the file form).
// Tests point it at a temporary folder with QSettings::setPath(BrenvoSettingsFormat(), ...).
QSettings::Format BrenvoSettingsFormat();

// A settings file with content this version cannot read keeps it and says so once per file and
// process: through the hook when one is set, else as a warning on the log.
using TUnreadableReportHook = std::function<void(const QString &Message)>;
void ReportUnreadableContent(const QString &FileName, const QString &Message);
// Test seam; setting it also forgets which files were reported.
void SetUnreadableReportHook(TUnreadableReportHook Hook);

class ESettingsError : public std::exception
{
public:
    explicit ESettingsError(QString Message)
        : FMessage(std::move(Message)), FUtf8(FMessage.toUtf8())
    {
    }
    const char *what() const noexcept override { return FUtf8.constData(); }
    const QString &Message() const { return FMessage; }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A tree of keys holding typed, named values, stored per user through QSettings. Key paths use
// "\" or "/" between their parts and are relative to the store's root (organisation/application).
// A key exists once it was created, even without values.
class TTypedSettings
{
public:
    TTypedSettings(const QString &Organization, const QString &Application);
    ~TTypedSettings();
    TTypedSettings(const TTypedSettings &) = delete;
    TTypedSettings &operator=(const TTypedSettings &) = delete;

    QString Organization() const { return FOrganization; }
    QString Application() const { return FApplication; }
    QString FileName() const;

    bool KeyExists(const QString &Key) const;
    bool IsEmpty() const;
    QStringList SubKeys(const QString &Key) const;
    QStringList ValueNames(const QString &Key) const;
    bool ValueExists(const QString &Key, const QString &Name) const;
    TSettingsValueKind ValueKind(const QString &Key, const QString &Name) const;

    // Each reader returns nothing when the value is missing or has another kind.
    std::optional<QString> ReadString(const QString &Key, const QString &Name) const;
    std::optional<quint32> ReadDWord(const QString &Key, const QString &Name) const;
    std::optional<qint64> ReadQWord(const QString &Key, const QString &Name) const;
    std::optional<QByteArray> ReadBinary(const QString &Key, const QString &Name) const;

    void CreateKey(const QString &Key);
    void WriteString(const QString &Key, const QString &Name, const QString &Value);
    void WriteDWord(const QString &Key, const QString &Name, quint32 Value);
    void WriteQWord(const QString &Key, const QString &Name, qint64 Value);
    void WriteBinary(const QString &Key, const QString &Name, const QByteArray &Value);
    void DeleteValue(const QString &Key, const QString &Name);
    // Removes the key with all its values and sub-keys.
    void DeleteKey(const QString &Key);

    // Replacing a key's whole content without a moment where old settings are gone: between
    // BeginReplace and CommitReplace every written value and created key under Key is noted;
    // CommitReplace then removes what was not written again. When the writer fails in between,
    // AbortReplace keeps everything that was there (old values and the new ones written so far).
    // With KeepSubKeys only the key's own values are replaced; its sub-keys stay as they are.
    void BeginReplace(const QString &Key, bool KeepSubKeys = false);
    void CommitReplace();
    void AbortReplace();

    // Copies every key and value of Source below this store's root.
    void CopyAll(const TTypedSettings &Source);
    void Clear();

    // Writes pending changes to disk; raises ESettingsError when the file cannot be written.
    void Sync();

    // Test seam: called before every write with the key and value name; a hook that throws
    // makes the write fail there.
    using TWriteHook = std::function<void(const QString &Key, const QString &Name)>;
    static void SetWriteHook(TWriteHook Hook);

    // Lines of the file that did not parse; they are kept and written back unchanged.
    int UnreadLineCount() const;

private:
    static QString NormalizedKey(const QString &Key);
    static QString FullName(const QString &Key, const QString &Name);
    void BeforeWrite(const QString &Key, const QString &Name);
    void Touch(const QString &Key, const QString &Name);
    void RemoveUntouched(const QString &Key);
    void ReportUnreadLines();

    QString FOrganization;
    QString FApplication;
    std::unique_ptr<QSettings> FSettings;
    QString FReplaceKey;
    bool FReplacing = false;
    bool FKeepSubKeys = false;
    QSet<QString> FTouched;
};
