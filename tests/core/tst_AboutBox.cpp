#include "FrameTestSupport.h"
#include "TestRegistry.h"

#include "core/AboutBox.h"
#include "core/BuildInfo.h"
#include "core/DialogManager.h"
#include "core/MainForm.h"
#include "core/SystemUtils.h"
#include "platform/LibraryVersions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <memory>

class tst_AboutBox : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        FOpened.clear();
        FModals.clear();
        SetShellOpenHandler([this](const QString &file, const QString &verb) {
            FOpened << verb + u' ' + file;
            return seSuccess;
        });
        TDialogManager::SetModalHook([this](QDialog *dialog) {
            FModals << dialog->objectName();
            QTimer::singleShot(0, dialog, &QDialog::reject);
        });
    }
    void cleanup()
    {
        TDialogManager::SetModalHook({});
        SetShellOpenHandler(nullptr);
    }

    void version_line_in_a_test_and_a_release_build()
    {
        QCOMPARE(TfrmAbout::VersionLine("6.1.2.345", false),
                 QStringLiteral("Version 6.1.2.345 (test build)"));
        QCOMPARE(TfrmAbout::VersionLine("6.1.2.345", true), QStringLiteral("Version 6.1.2.345"));
        TfrmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Brenvo"));
        QCOMPARE(about.findChild<QLabel *>("lblVersion")->text(),
                 TfrmAbout::VersionLine(GetProgramVersionInfo("FileVersion"),
                                        BRENVO_RELEASE_BUILD != 0));
        QCOMPARE(about.findChild<QLabel *>("lblCopyright")->text(),
                 GetProgramVersionInfo("LegalCopyright"));
        QVERIFY(!about.findChild<QLabel *>("lblCopyright")->text().isEmpty());
        QCOMPARE(about.findChild<QLabel *>("Label1")->text(), QStringLiteral("Brenvo for Oracle"));
    }

    void links_open_their_address_and_an_empty_one_does_nothing()
    {
        TfrmAbout about;
        about.show();
        auto *site = about.findChild<QLabel *>("lblWebSite");
        MakeLinkLabel(site, {});
        QTest::mouseClick(site, Qt::LeftButton);
        QVERIFY(FOpened.isEmpty());
        MakeLinkLabel(site, "https://brenvo.example/");
        QTest::mouseClick(site, Qt::LeftButton);
        QCOMPARE(FOpened, QStringList{"open https://brenvo.example/"});
        // Credits opens over the About box.
        QTest::mouseClick(about.findChild<QLabel *>("lblCredits"), Qt::LeftButton);
        QCOMPARE(FModals, QStringList{"frmAboutCredits"});
    }

    void every_link_shown_opens_its_address()
    {
        // The About box's own links as the build set them, and the libraries of Credits: each
        // one that looks like a link opens its address; one without an address does not pose
        // as a link.
        TfrmAbout about;
        about.show();
        TfrmAboutCredits credits;
        credits.show();
        int links = 0;
        for (QDialog *dialog : {static_cast<QDialog *>(&about), static_cast<QDialog *>(&credits)}) {
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                if (!label->isVisibleTo(dialog) || label->objectName() == "lblCredits") {
                    continue;
                }
                const bool looksLikeLink =
                    label->font().underline() || label->cursor().shape() == Qt::PointingHandCursor;
                QCOMPARE(IsLinkLabel(label), looksLikeLink);
                if (!looksLikeLink) {
                    continue;
                }
                ++links;
                QVERIFY2(!label->toolTip().isEmpty(), qPrintable(label->objectName()));
                FOpened.clear();
                QTest::mouseClick(label, Qt::LeftButton);
                QCOMPARE(FOpened, QStringList{"open " + label->toolTip()});
            }
        }
        QVERIFY(links >= 5);
        // An address the desktop cannot open is reported, not dropped.
        QStringList errors;
        TSeam<TDialogManagerSeam>::SetFactory([&errors] {
            struct TErrors : TDialogManagerSeam {
                QStringList *Errors;
                explicit TErrors(QStringList *e) : Errors(e) {}
                void ShowError(QWidget *, const QString &text) override { *Errors << text; }
            };
            return std::make_unique<TErrors>(&errors);
        });
        FreeDialogManager();
        SetShellOpenHandler([](const QString &, const QString &) { return seErrNoAssociation; });
        QLabel *site = about.findChild<QLabel *>("lblWebSite");
        MakeLinkLabel(site, "https://brenvo.example/");
        site->show();
        QTest::mouseClick(site, Qt::LeftButton);
        TSeam<TDialogManagerSeam>::SetFactory({});
        FreeDialogManager();
        QCOMPARE(errors, QStringList{"Cannot open \"https://brenvo.example/\": the desktop has no "
                                     "program for it."});
    }

    void credits_name_every_library_with_its_run_time_version()
    {
        TfrmAboutCredits credits;
        QCOMPARE(credits.windowTitle(), QStringLiteral("Credits"));
        QStringList texts;
        for (int i = 1; auto *label = credits.findChild<QLabel *>(QStringLiteral("lblLibrary%1").arg(i));
             ++i) {
            texts << label->text();
            QVERIFY2(label->toolTip().startsWith("https://"), qPrintable(label->toolTip()));
        }
        const QString all = texts.join(u'|');
        for (const QString &wanted :
             {"Qt " + QString::fromLatin1(qVersion()), QStringLiteral("QScintilla "),
              "SQLite " + SQLiteRuntimeVersion(), "libsodium " + SodiumRuntimeVersion(),
              QStringLiteral("QtKeychain " BRENVO_QTKEYCHAIN_VERSION)}) {
            QVERIFY2(all.contains(wanted), qPrintable(wanted + " not in " + all));
        }
        QCOMPARE(texts.size(), 5);
        for (const QString &text : texts) {
            QVERIFY2(text.contains(QRegularExpression(", [A-Za-z]")), qPrintable(text)); // licence
        }
        const QString compiler = credits.findChild<QLabel *>("lblCompilerVersion")->text();
        QVERIFY2(compiler.startsWith("Compiler version: ") && compiler.contains("Qt " QT_VERSION_STR),
                 qPrintable(compiler));
    }

    void copy_url_and_escape_in_credits()
    {
        TfrmAboutCredits credits;
        credits.show();
        QVERIFY(QTest::qWaitForWindowExposed(&credits));
        auto *sqlite = credits.findChild<QLabel *>("lblLibrary3");
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), sqlite->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(sqlite, &menu);
        auto *popup = credits.findChild<QMenu *>("pmuCredits");
        QTRY_VERIFY(popup->isVisible());
        popup->close();
        QApplication::clipboard()->clear();
        credits.findChild<QAction *>("mimCopyURL")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), sqlite->toolTip());
        credits.findChild<QAction *>("mimOpenWebsite")->trigger();
        QCOMPARE(FOpened, QStringList{"open " + sqlite->toolTip()});
        QTest::keyClick(&credits, Qt::Key_Escape);
        QVERIFY(!credits.isVisible());
        QCOMPARE(credits.result(), int(QDialog::Rejected));
    }

private:
    QStringList FOpened;
    QStringList FModals;
};

BRENVO_TEST(tst_AboutBox)
#include "tst_AboutBox.moc"
