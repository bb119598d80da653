#include "platform/PasswordCrypt.h"

#include "platform/PasswordEncoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <sodium.h>

#include <memory>

namespace
{

// "bv1:" + Base64 of nonce and secretbox ciphertext of the password's UTF-8 bytes.
const QString PasswordCryptPrefix = QStringLiteral("bv1:");
const QString PasswordKeyringService = QStringLiteral("Brenvo");
const QString PasswordKeyringEntry = QStringLiteral("password-key");
const QString PasswordKeyFileName = QStringLiteral("brenvo_password.key");
// The keyring is asked once per process; a desktop that does not answer in this time is
// treated as having none, so the window never hangs on it.
constexpr int PasswordKeyringTimeoutMs = 3000;

bool PasswordSodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray PasswordNewKey()
{
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    return key;
}

// Runs a keyring job to its end or the time limit. The job deletes itself when it finishes,
// also after the wait was given up.
bool PasswordRunKeychainJob(QKeychain::Job *Job, QKeychain::Error &Error, QByteArray *Data)
{
    struct TJobResult {
        bool Done = false;
        QKeychain::Error Error = QKeychain::OtherError;
        QByteArray Data;
    };
    auto result = std::make_shared<TJobResult>();
    QEventLoop loop;
    Job->setAutoDelete(true);
    Job->setInsecureFallback(false);
    QObject::connect(Job, &QKeychain::Job::finished, &loop, [result, &loop](QKeychain::Job *J) {
        result->Done = true;
        result->Error = J->error();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(J)) {
            result->Data = read->binaryData();
        }
        loop.quit();
    });
    QTimer::singleShot(PasswordKeyringTimeoutMs, &loop, &QEventLoop::quit);
    Job->start();
    if (!result->Done) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!result->Done) {
        return false;
    }
    Error = result->Error;
    if (Data != nullptr) {
        *Data = result->Data;
    }
    return true;
}

} // namespace

TPasswordKeyStore &TPasswordKeyStore::Instance()
{
    static TPasswordKeyStore store;
    return store;
}

TPasswordKeyStore::TPasswordKeyStore() = default;

QString TPasswordKeyStore::KeyFolder() const
{
    if (!FKeyFolder.isEmpty()) {
        return FKeyFolder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Torv/Brenvo");
}

QString TPasswordKeyStore::KeyFileName() const
{
    return KeyFolder() + u'/' + PasswordKeyFileName;
}

void TPasswordKeyStore::SetKeyFolder(const QString &Folder)
{
    FKeyFolder = Folder;
    Reset();
}

void TPasswordKeyStore::SetUseKeyring(bool Value)
{
    FUseKeyring = Value;
    Reset();
}

void TPasswordKeyStore::Reset()
{
    for (QByteArray &key : FKeys) {
        sodium_memzero(key.data(), size_t(key.size()));
    }
    FKeys.clear();
    FLoaded = false;
    FLoading = false;
    FKeyringState = krsUnknown;
}

QByteArray TPasswordKeyStore::ReadKeyFile()
{
    QFile file(KeyFileName());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if ((file.permissions() & ~(own | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0) {
        // Others could read it: keep using it, but close it to them.
        file.setPermissions(own);
    }
    const QByteArray key = QByteArray::fromBase64(file.readAll().trimmed());
    if (key.size() != crypto_secretbox_KEYBYTES) {
        return {};
    }
    return key;
}

bool TPasswordKeyStore::WriteKeyFile(const QByteArray &Key)
{
    if (!QDir().mkpath(KeyFolder())) {
        return false;
    }
    QFile file(KeyFileName());
    // NewOnly: a key that is already there is never replaced, or its values would be lost.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return false;
    }
    const QByteArray text = Key.toBase64() + '\n';
    if (file.write(text) != text.size() || !file.flush()) {
        file.close();
        file.remove();
        return false;
    }
    return true;
}

TPasswordKeyStore::TKeyringState TPasswordKeyStore::ReadKeyring(QByteArray &Key)
{
    if (!FUseKeyring || QStandardPaths::isTestModeEnabled() ||
        QCoreApplication::instance() == nullptr) {
        return krsUnavailable;
    }
    auto *job = new QKeychain::ReadPasswordJob(PasswordKeyringService);
    job->setKey(PasswordKeyringEntry);
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
    if (!PasswordRunKeychainJob(job, error, &data)) {
        return krsUnavailable;
    }
    if (error == QKeychain::EntryNotFound) {
        return krsNotFound;
    }
    if (error != QKeychain::NoError) {
        return krsUnavailable;
    }
    const QByteArray key = QByteArray::fromBase64(data);
    if (key.size() != crypto_secretbox_KEYBYTES) {
        return krsUnavailable;
    }
    Key = key;
    return krsFound;
}

bool TPasswordKeyStore::WriteKeyring(const QByteArray &Key)
{
    auto *job = new QKeychain::WritePasswordJob(PasswordKeyringService);
    job->setKey(PasswordKeyringEntry);
    job->setBinaryData(Key.toBase64());
    QKeychain::Error error = QKeychain::OtherError;
    return PasswordRunKeychainJob(job, error, nullptr) && error == QKeychain::NoError;
}

void TPasswordKeyStore::Load()
{
    if (FLoaded || FLoading) {
        // A call that arrives while the keyring is asked (the wait lets events through) finds
        // no key yet and stores or reads nothing rather than making a second key.
        return;
    }
    FLoading = true;
    FKeys.clear();
    QByteArray keyringKey;
    FKeyringState = ReadKeyring(keyringKey);
    const QByteArray fileKey = ReadKeyFile();
    if (FKeyringState == krsFound) {
        FKeys << keyringKey;
    }
    if (!fileKey.isEmpty() && !FKeys.contains(fileKey)) {
        FKeys << fileKey;
    }
    // A key file made while no keyring answered moves into the keyring once one does.
    if (FKeyringState == krsNotFound && !fileKey.isEmpty() && WriteKeyring(fileKey)) {
        FKeyringState = krsFound;
        QFile::remove(KeyFileName());
    }
    FLoading = false;
    FLoaded = true;
}

QByteArray TPasswordKeyStore::EncryptionKey()
{
    Load();
    if (!FKeys.isEmpty()) {
        return FKeys.first();
    }
    if (!FLoaded || FLoading) {
        return {};
    }
    // Writing to the keyring waits too; no second key may be made meanwhile.
    FLoading = true;
    struct TLoadingReset {
        bool &Flag;
        ~TLoadingReset() { Flag = false; }
    } reset{FLoading};
    QByteArray key = PasswordNewKey();
    if (FKeyringState == krsNotFound && WriteKeyring(key)) {
        FKeyringState = krsFound;
        FKeys << key;
        return key;
    }
    if (!WriteKeyFile(key)) {
        // Another process may have made the file in the meantime; its key wins.
        const QByteArray existing = ReadKeyFile();
        if (existing.isEmpty()) {
            return {};
        }
        key = existing;
    }
    FKeys << key;
    return key;
}

QList<QByteArray> TPasswordKeyStore::DecryptionKeys()
{
    Load();
    return FKeys;
}

bool IsEncryptedPasswordText(const QString &StoredText)
{
    return StoredText.startsWith(PasswordCryptPrefix);
}

QString EncryptPassword(const QString &Password)
{
    if (Password.isEmpty()) {
        return QString();
    }
    if (!PasswordSodiumReady()) {
        return QString();
    }
    const QByteArray key = TPasswordKeyStore::Instance().EncryptionKey();
    if (key.size() != crypto_secretbox_KEYBYTES) {
        // Without a key nothing is stored rather than the password in the clear.
        return QString();
    }
    QByteArray plain = Password.toUtf8();
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                   Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          quint64(plain.size()), nonce,
                          reinterpret_cast<const unsigned char *>(key.constData()));
    sodium_memzero(plain.data(), size_t(plain.size()));
    return PasswordCryptPrefix + QString::fromLatin1(box.toBase64());
}

TStoredPassword DecryptPassword(const QString &StoredText)
{
    TStoredPassword result;
    if (StoredText.isEmpty()) {
        return result;
    }
    if (!IsEncryptedPasswordText(StoredText)) {
        result.Stored = true;
        result.Password = DecodeBase64Text(StoredText);
        return result;
    }
    if (!PasswordSodiumReady()) {
        return result;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(StoredText.mid(PasswordCryptPrefix.size()).toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() <
                        qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) {
        return result;
    }
    const QByteArray &box = decoded.decoded;
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    const qsizetype cipherSize = box.size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    for (const QByteArray &key : TPasswordKeyStore::Instance().DecryptionKeys()) {
        if (crypto_secretbox_open_easy(
                reinterpret_cast<unsigned char *>(plain.data()),
                nonce + crypto_secretbox_NONCEBYTES, quint64(cipherSize), nonce,
                reinterpret_cast<const unsigned char *>(key.constData())) == 0) {
            result.Stored = true;
            result.Password = QString::fromUtf8(plain);
            sodium_memzero(plain.data(), size_t(plain.size()));
            return result;
        }
    }
    return result;
}
