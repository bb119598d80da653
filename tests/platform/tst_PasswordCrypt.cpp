#include "TestRegistry.h"

#include "platform/PasswordCrypt.h"
#include "platform/PasswordEncoding.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class tst_PasswordCrypt : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> FDir;

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        TPasswordKeyStore::Instance().SetKeyFolder(FDir->path());
    }

    void cleanup()
    {
        TPasswordKeyStore::Instance().SetKeyFolder(QString());
        FDir.reset();
    }

    void base64_text_data()
    {
        QTest::addColumn<QString>("Plain");
        QTest::addColumn<QString>("Encoded");
        QTest::newRow("empty") << QString() << QStringLiteral("77u/");
        QTest::newRow("ascii") << QStringLiteral("tiger") << QStringLiteral("77u/dGlnZXI=");
        QTest::newRow("non-latin") << QStringLiteral("пароль€") << QString();
        // 54 UTF-8 bytes and the mark fill one line; one more byte starts a second.
        QTest::newRow("two lines") << QString(55, u'x') << QString();
    }
    void base64_text()
    {
        QFETCH(QString, Plain);
        QFETCH(QString, Encoded);
        const QString encoded = EncodeBase64Text(Plain);
        if (!Encoded.isEmpty()) {
            QCOMPARE(encoded, Encoded);
        }
        for (const QString &line : encoded.split(QStringLiteral("\r\n"))) {
            QVERIFY(line.size() <= 76);
        }
        QCOMPARE(encoded.contains(u'\n'), Plain.toUtf8().size() > 54);
        QCOMPARE(DecodeBase64Text(encoded), Plain);
    }

    void base64_without_mark_reads_as_utf8()
    {
        const QString text = QStringLiteral("Grüße");
        QCOMPARE(DecodeBase64Text(QString::fromLatin1(text.toUtf8().toBase64())), text);
    }

    void scramble_round_trips()
    {
        const QByteArray text("Secret 123\xE9", 11);
        QVERIFY(ScrambleText(text) != text);
        QCOMPARE(UnscrambleText(ScrambleText(text)), text);
    }

    void encrypted_password_round_trips()
    {
        const QString password = QStringLiteral("s3cr€t пароль");
        const QString stored = EncryptPassword(password);
        QVERIFY(IsEncryptedPasswordText(stored));
        QVERIFY(!stored.contains(password));
        // A fresh nonce each time: the same password never gives the same text.
        QVERIFY(EncryptPassword(password) != stored);
        const TStoredPassword read = DecryptPassword(stored);
        QVERIFY(read.Stored);
        QCOMPARE(read.Password, password);
        QCOMPARE(EncryptPassword(QString()), QString());
        QVERIFY(!DecryptPassword(QString()).Stored);
    }

    void the_key_file_is_private_to_the_user()
    {
        EncryptPassword(QStringLiteral("x"));
        QFile key(TPasswordKeyStore::Instance().KeyFileName());
        QVERIFY(key.exists());
        QCOMPARE(key.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The key outlives the process: a second load decrypts what the first encrypted.
        const QString stored = EncryptPassword(QStringLiteral("again"));
        TPasswordKeyStore::Instance().Reset();
        QCOMPARE(DecryptPassword(stored).Password, QStringLiteral("again"));
    }

    void an_old_base64_value_is_still_read()
    {
        const TStoredPassword read = DecryptPassword(EncodeBase64Text(QStringLiteral("tiger")));
        QVERIFY(read.Stored);
        QCOMPARE(read.Password, QStringLiteral("tiger"));
    }

    void an_undecryptable_value_reads_as_not_stored_data()
    {
        QTest::addColumn<QString>("Case");
        QTest::newRow("other user's key") << QStringLiteral("otherkey");
        QTest::newRow("damaged text") << QStringLiteral("damaged");
        QTest::newRow("truncated") << QStringLiteral("truncated");
        QTest::newRow("not base64") << QStringLiteral("garbage");
    }
    void an_undecryptable_value_reads_as_not_stored()
    {
        QFETCH(QString, Case);
        QString stored = EncryptPassword(QStringLiteral("tiger"));
        if (Case == QLatin1String("otherkey")) {
            QTemporaryDir other;
            TPasswordKeyStore::Instance().SetKeyFolder(other.path());
        } else if (Case == QLatin1String("damaged")) {
            const qsizetype i = stored.size() - 5;
            stored[i] = stored[i] == u'A' ? u'B' : u'A';
        } else if (Case == QLatin1String("truncated")) {
            stored.truncate(10);
        } else {
            stored = QStringLiteral("bv1:!!!not base64!!!");
        }
        const TStoredPassword read = DecryptPassword(stored);
        QVERIFY(!read.Stored);
        QVERIFY(read.Password.isEmpty());
    }

    void tests_never_ask_the_keyring()
    {
        QVERIFY(QStandardPaths::isTestModeEnabled());
        EncryptPassword(QStringLiteral("x"));
        // With the keyring left out the key can only be in the file.
        QVERIFY(QFile::exists(TPasswordKeyStore::Instance().KeyFileName()));
    }
};

BRENVO_TEST(tst_PasswordCrypt)
#include "tst_PasswordCrypt.moc"
