#include "FrameTestSupport.h"
#include "TestRegistry.h"

#include "core/DialogManager.h"
#include "core/MainForm.h"
#include "core/MainMenu.h"
#include "core/SystemUtils.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>
#include <optional>

namespace
{

QByteArray ReadAll(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Puts a release notes file into the folder of the running program, or takes it away, for the
// life of the object; what stood there before is put back.
class TProgramFolderNotes
{
public:
    explicit TProgramFolderNotes(const QByteArray *content)
        : FFileName(QApplication::applicationDirPath() + QStringLiteral("/releasenotes.txt"))
    {
        if (QFile::exists(FFileName)) {
            FOld = ReadAll(FFileName);
            QFile::remove(FFileName);
        }
        if (content != nullptr) {
            QFile f(FFileName);
            FWritten = f.open(QIODevice::WriteOnly) && f.write(*content) == content->size();
        }
    }
    ~TProgramFolderNotes()
    {
        QFile::remove(FFileName);
        if (FOld) {
            QFile f(FFileName);
            if (f.open(QIODevice::WriteOnly)) {
                f.write(*FOld);
            }
        }
    }
    const QString &FileName() const { return FFileName; }
    bool Written() const { return FWritten; }

private:
    QString FFileName;
    std::optional<QByteArray> FOld;
    bool FWritten = false;
};

} // namespace

class tst_ReleaseNotes : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        FSettings = std::make_unique<TTempSettings>();
        FOpened.clear();
        SetShellOpenHandler([this](const QString &fileName, const QString &verb) {
            FOpened << verb + QLatin1Char(' ') + fileName;
            return seSuccess;
        });
        RegisterMainMenu();
        FForm = std::make_unique<TfrmMain>();
    }
    void cleanup()
    {
        FForm.reset();
        FreeOracleManager();
        FreeDialogManager();
        SetShellOpenHandler(nullptr);
        FSettings.reset();
    }

    // The build copies the project's release notes beside the program it builds.
    void release_notes_stand_beside_the_built_program()
    {
        const QByteArray shipped = ReadAll(TestPath("APP_DIR") + QStringLiteral("/releasenotes.txt"));
        QVERIFY2(!shipped.isEmpty(), "releasenotes.txt beside the program is missing or empty");
        QCOMPARE(shipped, ReadAll(TestPath("SOURCE_DIR") + QStringLiteral("/releasenotes.txt")));
    }

    // Help > Release notes shows releasenotes.txt of the program's folder in a read-only window;
    // without the file the action is off and does nothing.
    void release_notes_show_in_a_read_only_window_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("shipped") << true;
        QTest::newRow("missing") << false;
    }
    void release_notes_show_in_a_read_only_window()
    {
        QFETCH(bool, present);
        const QByteArray shipped = ReadAll(TestPath("APP_DIR") + QStringLiteral("/releasenotes.txt"));
        TProgramFolderNotes notes(present ? &shipped : nullptr);
        QCOMPARE(notes.Written(), present);
        QStringList shown;
        TDialogManager::SetModalHook([&shown](QDialog *dialog) {
            if (auto *memo = dialog->findChild<QPlainTextEdit *>("memNotes")) {
                shown << dialog->objectName() << (memo->isReadOnly() ? "read-only" : "editable")
                      << memo->toPlainText();
            }
            QTimer::singleShot(0, dialog, &QDialog::reject);
        });
        FForm.reset();
        FForm = std::make_unique<TfrmMain>(); // looks for the file when it starts
        QCOMPARE(FForm->acReleaseNotes->isEnabled(), present);
        FForm->acReleaseNotes->trigger();
        TDialogManager::SetModalHook({});
        const QStringList expected =
            present ? QStringList{"frmReleaseNotes", "read-only", QString::fromUtf8(shipped)}
                    : QStringList{};
        QCOMPARE(shown, expected);
        QVERIFY(FOpened.isEmpty()); // nothing goes to the desktop
    }

private:
    std::unique_ptr<TTempSettings> FSettings;
    std::unique_ptr<TfrmMain> FForm;
    QStringList FOpened;
};

BRENVO_TEST(tst_ReleaseNotes)
#include "tst_ReleaseNotes.moc"
