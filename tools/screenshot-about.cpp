// Takes the About box, Credits and update dialog screenshots under a bare X server (see
// screenshot-about.sh). The update dialog is the one offered by a small HTTP server on the
// loopback address, with a version file signed by a key made for the run. Writes the PNG files
// into the folder named by its argument.

#include "core/AboutBox.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "core/SoftwareManager.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <sodium.h>

namespace
{

void Settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(50);
    }
}

void Shoot(QWidget *w, const QString &file)
{
    w->show();
    Settle();
    w->grab().save(file);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    {
        TfrmAbout about;
        Shoot(&about, out + QStringLiteral("/about-box.png"));
    }
    {
        TfrmAboutCredits credits;
        Shoot(&credits, out + QStringLiteral("/credits-dialog.png"));
    }
    if (sodium_init() < 0) {
        return 1;
    }
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    const QByteArray version = "6.2.0.1\n48211456\nbrenvo-6.2.0.1-amd64.deb\n"
                               "0000000000000000000000000000000000000000000000000000000000000000\n";
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(version.constData()),
                         quint64(version.size()), sk);
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [=] {
            const QByteArray request = socket->readAll();
            const QByteArray body =
                request.contains(".sig") ? QByteArray(reinterpret_cast<const char *>(sig), sizeof sig)
                                         : version;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    });
    GeneralConfig()->UpdateServerURL = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    GeneralConfig()->UpdatePublicKey = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(pk), sizeof pk).toBase64());
    GeneralConfig()->UpdateSource = dusStable;
    GeneralConfig()->PlayBrenvoSoundOnUpdate = false;
    TDialogManager::SetModalHook([&out](QDialog *dialog) {
        QTimer::singleShot(300, dialog, [dialog, out] {
            dialog->grab().save(out + QStringLiteral("/update-available.png"));
            if (auto *later = dialog->findChild<QPushButton *>(QStringLiteral("btnRemindLater"))) {
                later->click();
            } else {
                dialog->reject();
            }
        });
    });
    TdtmSoftwareManager manager;
    manager.SetLocalVersion(QStringLiteral("6.1.2.345"));
    bool done = false;
    manager.CheckForUpdatesWithReply([&done](const TUpdateCheckReply &) { done = true; });
    return QTest::qWaitFor([&done] { return done; }, 10000) ? 0 : 1;
}
