#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Stored passwords: encrypted with a key of the user, kept in the desktop keyring where one
// answers, else in a key file readable only by the user in the settings folder. The stored text
// starts with a version prefix; text without it is an older Base64 value (EncodeBase64Text).

struct TStoredPassword {
    bool Stored = false; // false: nothing stored, or a value this user cannot decrypt
    QString Password;
};

// The text to store for Password; the empty password is stored as the empty text.
QString EncryptPassword(const QString &Password);
// Reads a stored text: the encrypted form, or the older Base64 form. A text that cannot be
// decrypted (another user's or machine's key, damaged text) reads as not stored.
TStoredPassword DecryptPassword(const QString &StoredText);
// Whether the text is in the encrypted form (any version).
bool IsEncryptedPasswordText(const QString &StoredText);

// The per-user key behind EncryptPassword. Loaded once per process; the keyring is asked with a
// bounded wait, and a key file serves where no keyring answers. In test mode
// (QStandardPaths::isTestModeEnabled) only the key file is used.
class TPasswordKeyStore
{
public:
    static TPasswordKeyStore &Instance();

    // The key new values are encrypted with; made and kept on first need.
    QByteArray EncryptionKey();
    // Every key a stored value may have been encrypted with, the encryption key first; makes no
    // new key.
    QList<QByteArray> DecryptionKeys();

    // Folder of the key file; by default the settings folder.
    QString KeyFolder() const;
    QString KeyFileName() const;
    void SetKeyFolder(const QString &Folder);
    void SetUseKeyring(bool Value);
    // Forgets the loaded keys, so the next use loads them again.
    void Reset();

private:
    TPasswordKeyStore();
    enum TKeyringState { krsUnknown, krsUnavailable, krsNotFound, krsFound };
    void Load();
    QByteArray ReadKeyFile();
    bool WriteKeyFile(const QByteArray &Key);
    TKeyringState ReadKeyring(QByteArray &Key);
    bool WriteKeyring(const QByteArray &Key);

    QString FKeyFolder;
    bool FUseKeyring = true;
    bool FLoaded = false;
    bool FLoading = false;
    TKeyringState FKeyringState = krsUnknown;
    QList<QByteArray> FKeys;
};
