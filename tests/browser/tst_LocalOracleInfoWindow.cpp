#include "TestRegistry.h"

#include "browser/LocalOracleInfoWindow.h"
#include "core/DialogManager.h"
#include "dac/OraHomes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <Qsci/qsciscintilla.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

void WriteText(const QString &Path, const QByteArray &Text)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile file(Path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Text);
}

// The owner, group and others flags of a file's mode (without Qt's flags for this process).
QFileDevice::Permissions Mode(const QString &Path)
{
    return QFile::permissions(Path) &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

QByteArray ReadText(const QString &Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Makes a file or folder unwritable for this process while it lives: by its mode for a normal
// user, by the file system's immutable flag for the superuser (whom modes do not stop).
class TUnwritable
{
public:
    explicit TUnwritable(const QString &Path) : FPath(Path)
    {
        if (geteuid() != 0) {
            FMode = QFile::permissions(Path);
            FDone = QFile::setPermissions(Path, FMode & ~(QFileDevice::WriteOwner |
                                                          QFileDevice::WriteUser |
                                                          QFileDevice::WriteGroup |
                                                          QFileDevice::WriteOther));
            return;
        }
        FDone = SetImmutable(true);
    }
    ~TUnwritable()
    {
        if (!FDone) {
            return;
        }
        if (geteuid() != 0) {
            QFile::setPermissions(FPath, FMode);
        } else {
            SetImmutable(false);
        }
    }
    bool Done() const { return FDone; }

private:
    bool SetImmutable(bool On)
    {
        const int fd = ::open(QFile::encodeName(FPath).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = On ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    QString FPath;
    QFileDevice::Permissions FMode;
    bool FDone = false;
};

// Three client homes and a TNS_ADMIN folder in a temporary folder: "beta" is ORACLE_HOME with
// only net80/admin and no sqlnet.ora, "alpha" comes from the oratab file with both files,
// "delta" has no configuration folder, and TNS_ADMIN holds only a sqlnet.ora.
class TLocalHomes
{
public:
    TLocalHomes()
    {
        QStandardPaths::setTestModeEnabled(true);
        WriteText(Alpha() + QStringLiteral("/network/admin/tnsnames.ora"), "ALPHA =\n  (x)\n");
        WriteText(Alpha() + QStringLiteral("/network/admin/sqlnet.ora"), "NAMES.DIRECTORY_PATH = (TNSNAMES)\n");
        WriteText(Beta() + QStringLiteral("/net80/admin/tnsnames.ora"), "BETA = (y)\r\n");
        QDir().mkpath(FDir.filePath(QStringLiteral("delta/bin")));
        WriteText(TnsAdmin() + QStringLiteral("/sqlnet.ora"), "SQLNET.EXPIRE_TIME = 10\n");
        WriteText(FDir.filePath(QStringLiteral("oratab")),
                  QStringLiteral("# homes\nALPHA:%1:N\nDELTA:%2:N\n")
                      .arg(Alpha(), FDir.filePath(QStringLiteral("delta")))
                      .toUtf8());
        FSavedTnsAdmin = qgetenv("TNS_ADMIN");
        qputenv("TNS_ADMIN", TnsAdmin().toUtf8());
        TOraHomeSources sources;
        sources.OracleHome = Beta();
        sources.OratabFile = FDir.filePath(QStringLiteral("oratab"));
        TOraHomes::Instance().Discover(sources);
    }
    ~TLocalHomes()
    {
        TDialogManager::SetModalHook({});
        if (FSavedTnsAdmin.isNull()) {
            qunsetenv("TNS_ADMIN");
        } else {
            qputenv("TNS_ADMIN", FSavedTnsAdmin);
        }
        TOraHomes::Instance().Discover(TOraHomeSources::FromEnvironment());
    }
    QString Alpha() const { return FDir.filePath(QStringLiteral("alpha")); }
    QString Beta() const { return FDir.filePath(QStringLiteral("beta")); }
    QString TnsAdmin() const { return FDir.filePath(QStringLiteral("tnsadmin")); }
    QString Path(const QString &Name) const { return FDir.filePath(Name); }
    // Every modal dialog goes to Handler; one still open afterwards is rejected. Message texts
    // are kept.
    void OnModal(std::function<void(QDialog *)> Handler)
    {
        TDialogManager::SetModalHook([this, Handler](QDialog *Dialog) {
            QTimer::singleShot(0, Dialog, [this, Dialog, Handler] {
                if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
                    Messages.append(box->text());
                }
                if (Handler) {
                    Handler(Dialog);
                }
                if (Dialog->isVisible()) {
                    Dialog->reject();
                }
            });
        });
    }
    QStringList Messages;

private:
    QTemporaryDir FDir;
    QByteArray FSavedTnsAdmin;
};

QStringList Captions(const QTabWidget *Tabs)
{
    QStringList captions;
    for (int i = 0; i < Tabs->count(); ++i) {
        captions.append(Tabs->tabText(i));
    }
    return captions;
}

} // namespace

class tst_LocalOracleInfoWindow : public QObject
{
    Q_OBJECT
private slots:
    void homes_give_tabs_in_order_with_their_files();
    void save_writes_the_text_and_keeps_the_file_mode();
    void save_as_then_save_all_writes_the_new_path();
    void failing_saves_keep_the_file_and_the_modified_state_data();
    void failing_saves_keep_the_file_and_the_modified_state();
    void a_folder_that_takes_no_new_file_is_written_in_place();
    void a_symbolic_link_is_saved_through_to_its_target();
    void next_and_prev_cycle_the_tabs();
    void without_files_no_tab_and_no_editing();
};

void tst_LocalOracleInfoWindow::homes_give_tabs_in_order_with_their_files()
{
    TLocalHomes homes;
    TfrePanelLocalOracleInfo w(nullptr, nullptr);
    QCOMPARE(w.OraHomes(),
             (QStringList{"alpha=" + homes.Alpha() + "/network/admin", "beta=" + homes.Beta() + "/net80/admin",
                          "TNS_ADMIN=" + homes.TnsAdmin()}));
    QCOMPARE(Captions(w.pclMain), (QStringList{"alpha - tnsnames.ora", "alpha - sqlnet.ora",
                                               "beta - tnsnames.ora", "TNS_ADMIN - sqlnet.ora"}));
    QCOMPARE(w.Files().size(), 4);
    QCOMPARE(w.Files()[2], homes.Beta() + QStringLiteral("/net80/admin/tnsnames.ora"));
    QCOMPARE(w.pclMain->currentIndex(), 0);
    // Each editor holds its file whole, unmodified, named after it.
    for (int i = 0; i < w.pclMain->count(); ++i) {
        TfreLocalOracleInfoEdit *editor = w.EditorOf(i);
        QVERIFY(editor);
        QCOMPARE(editor->objectName(), QStringLiteral("fre%1").arg(i + 1));
        QCOMPARE(editor->FileName(), w.Files()[i]);
        QVERIFY(!editor->Editor()->isModified());
    }
    QCOMPARE(w.EditorOf(0)->Editor()->text(), QStringLiteral("ALPHA =\n  (x)\n"));
    QCOMPARE(w.EditorOf(2)->Editor()->text(), QStringLiteral("BETA = (y)\r\n"));
    // A double click on the tabs copies the file name of the active tab.
    w.show();
    w.pclMain->setCurrentIndex(3);
    QTest::mouseDClick(w.pclMain->tabBar(), Qt::LeftButton, {},
                       w.pclMain->tabBar()->tabRect(3).center());
    QCOMPARE(QApplication::clipboard()->text(), homes.TnsAdmin() + QStringLiteral("/sqlnet.ora"));
}

void tst_LocalOracleInfoWindow::save_writes_the_text_and_keeps_the_file_mode()
{
    TLocalHomes homes;
    const QString file = homes.Beta() + QStringLiteral("/net80/admin/tnsnames.ora");
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TfrePanelLocalOracleInfo w(nullptr, nullptr);
    w.pclMain->setCurrentIndex(2);
    TfreLocalOracleInfoEdit *editor = w.CurrentEditor();
    editor->Editor()->setText(QStringLiteral("BETA = (z)\r\nGAMMA = (w)\r\n"));
    QVERIFY(editor->Editor()->isModified());
    QVERIFY(w.acSave->isEnabled());
    w.acSave->trigger();
    QCOMPARE(ReadText(file), QByteArray("BETA = (z)\r\nGAMMA = (w)\r\n"));
    QVERIFY(!editor->Editor()->isModified());
    QCOMPARE(Mode(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The other files were not touched.
    QCOMPARE(ReadText(homes.Alpha() + QStringLiteral("/network/admin/tnsnames.ora")),
             QByteArray("ALPHA =\n  (x)\n"));
}

void tst_LocalOracleInfoWindow::save_as_then_save_all_writes_the_new_path()
{
    TLocalHomes homes;
    const QString copy = homes.Path(QStringLiteral("copy.ora"));
    homes.OnModal([&](QDialog *Dialog) {
        if (auto *save = qobject_cast<QFileDialog *>(Dialog)) {
            QCOMPARE(save->windowTitle(), QStringLiteral("Save file"));
            save->selectFile(copy);
            static_cast<QDialog *>(save)->accept();
        }
    });
    TfrePanelLocalOracleInfo w(nullptr, nullptr);
    const QString original = w.Files()[1];
    w.pclMain->setCurrentIndex(1);
    w.CurrentEditor()->Editor()->setText(QStringLiteral("first\n"));
    w.acSaveAs->trigger();
    QVERIFY2(homes.Messages.isEmpty(), qPrintable(homes.Messages.join(u'\n')));
    QCOMPARE(w.pclMain->tabText(1), QStringLiteral("copy.ora"));
    QCOMPARE(w.Files()[1], copy);
    QCOMPARE(ReadText(copy), QByteArray("first\n"));
    QCOMPARE(ReadText(original), QByteArray("NAMES.DIRECTORY_PATH = (TNSNAMES)\n"));
    // Save all writes every tab, the renamed one to its new path.
    w.CurrentEditor()->Editor()->setText(QStringLiteral("second\n"));
    w.EditorOf(0)->Editor()->setText(QStringLiteral("ALPHA = (v)\n"));
    w.acSaveAll->trigger();
    QCOMPARE(ReadText(copy), QByteArray("second\n"));
    QCOMPARE(ReadText(original), QByteArray("NAMES.DIRECTORY_PATH = (TNSNAMES)\n"));
    QCOMPARE(ReadText(w.Files()[0]), QByteArray("ALPHA = (v)\n"));
    QCOMPARE(ReadText(w.Files()[3]), QByteArray("SQLNET.EXPIRE_TIME = 10\n"));
}

void tst_LocalOracleInfoWindow::failing_saves_keep_the_file_and_the_modified_state_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("read-only file") << "file";
    QTest::newRow("read-only file and folder") << "both";
    QTest::newRow("link whose target is gone") << "link";
}

void tst_LocalOracleInfoWindow::failing_saves_keep_the_file_and_the_modified_state()
{
    QFETCH(QString, how);
    TLocalHomes homes;
    const QString folder = homes.TnsAdmin();
    const QString file = folder + QStringLiteral("/sqlnet.ora");
    QString target = file;
    if (how == QLatin1String("link")) {
        target = homes.Path(QStringLiteral("real_sqlnet.ora"));
        QVERIFY(QFile::rename(file, target));
        QVERIFY(QFile::link(target, file));
    }
    homes.OnModal({});
    TfrePanelLocalOracleInfo w(nullptr, nullptr);
    w.pclMain->setCurrentIndex(3);
    TfreLocalOracleInfoEdit *editor = w.CurrentEditor();
    QCOMPARE(editor->FileName(), file);
    editor->Editor()->setText(QStringLiteral("changed\n"));
    std::unique_ptr<TUnwritable> lockFile;
    std::unique_ptr<TUnwritable> lockFolder;
    if (how == QLatin1String("link")) {
        QVERIFY(QFile::rename(target, target + QStringLiteral(".gone")));
    } else {
        lockFile = std::make_unique<TUnwritable>(file);
        QVERIFY2(lockFile->Done(), "the fixture cannot make the file unwritable");
        if (how == QLatin1String("both")) {
            lockFolder = std::make_unique<TUnwritable>(folder);
            QVERIFY2(lockFolder->Done(), "the fixture cannot make the folder unwritable");
        }
    }
    w.acSave->trigger();
    QCOMPARE(homes.Messages.size(), 1);
    QVERIFY2(homes.Messages[0].contains(QLatin1String("Cannot write file")), qPrintable(homes.Messages[0]));
    QVERIFY(editor->Editor()->isModified());
    QCOMPARE(editor->Editor()->text(), QStringLiteral("changed\n"));
    lockFolder.reset();
    lockFile.reset();
    if (how == QLatin1String("link")) {
        QCOMPARE(ReadText(target + QStringLiteral(".gone")), QByteArray("SQLNET.EXPIRE_TIME = 10\n"));
        QVERIFY(!QFileInfo::exists(target));
    } else {
        QCOMPARE(ReadText(file), QByteArray("SQLNET.EXPIRE_TIME = 10\n"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"sqlnet.ora"});
    }
}

void tst_LocalOracleInfoWindow::a_folder_that_takes_no_new_file_is_written_in_place()
{
    TLocalHomes homes;
    const QString folder = homes.TnsAdmin();
    const QString file = folder + QStringLiteral("/sqlnet.ora");
    homes.OnModal({});
    TfrePanelLocalOracleInfo w(nullptr, nullptr);
    w.pclMain->setCurrentIndex(3);
    w.CurrentEditor()->Editor()->setText(QStringLiteral("SQLNET.EXPIRE_TIME = 20\n"));
    const QString copies = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                           QStringLiteral("/network-config-copies");
    QDir(copies).removeRecursively();
    {
        TUnwritable lock(folder);
        QVERIFY2(lock.Done(), "the fixture cannot make the folder unwritable");
        w.acSave->trigger();
    }
    QVERIFY2(homes.Messages.isEmpty(), qPrintable(homes.Messages.join(u'\n')));
    QCOMPARE(ReadText(file), QByteArray("SQLNET.EXPIRE_TIME = 20\n"));
    QVERIFY(!w.CurrentEditor()->Editor()->isModified());
    // The old text was kept in the user's data folder first.
    const QStringList kept = QDir(copies).entryList(QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept[0].startsWith(QLatin1String("sqlnet.ora.")));
    QCOMPARE(ReadText(copies + u'/' + kept[0]), QByteArray("SQLNET.EXPIRE_TIME = 10\n"));
    QDir(copies).removeRecursively();
}

void tst_LocalOracleInfoWindow::a_symbolic_link_is_saved_through_to_its_target()
{
    TLocalHomes homes;
    const QString link = homes.Alpha() + QStringLiteral("/network/admin/tnsnames.ora");
    const QString target = homes.Path(QStringLiteral("shared/tnsnames.ora"));
    WriteText(target, "SHARED = (s)\n");
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadGroup);
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(target, link));
    TfrePanelLocalOracleInfo w(nullptr, nullptr);
    TfreLocalOracleInfoEdit *editor = w.EditorOf(0);
    QCOMPARE(editor->Editor()->text(), QStringLiteral("SHARED = (s)\n"));
    editor->Editor()->setText(QStringLiteral("SHARED = (t)\n"));
    w.acSave->trigger();
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QCOMPARE(ReadText(target), QByteArray("SHARED = (t)\n"));
    QCOMPARE(Mode(target),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
}

void tst_LocalOracleInfoWindow::next_and_prev_cycle_the_tabs()
{
    TLocalHomes homes;
    TfrePanelLocalOracleInfo w(nullptr, nullptr);
    w.pclMain->setCurrentIndex(3);
    w.acNext->trigger();
    QCOMPARE(w.pclMain->currentIndex(), 0);
    w.acPrev->trigger();
    QCOMPARE(w.pclMain->currentIndex(), 3);
    w.acPrev->trigger();
    QCOMPARE(w.pclMain->currentIndex(), 2);
}

void tst_LocalOracleInfoWindow::without_files_no_tab_and_no_editing()
{
    TLocalHomes homes;
    qputenv("TNS_ADMIN", QByteArray());
    TOraHomes::Instance().Discover(TOraHomeSources{});
    TfrePanelLocalOracleInfo w(nullptr, nullptr);
    QCOMPARE(w.pclMain->count(), 0);
    // the window says nothing was found and what to set
    auto *nothing = w.findChild<QLabel *>(QStringLiteral("lblNothingFound"));
    QVERIFY(nothing);
    w.show();
    QVERIFY(nothing->isVisible());
    QVERIFY(nothing->text().contains(QStringLiteral("TNS_ADMIN")));
    QVERIFY(nothing->text().contains(QStringLiteral("ORACLE_HOME")));
    for (QAction *a : {w.acSave, w.acSaveAs, w.acSaveAll, w.acUndo, w.acCut, w.acFind, w.acGotoLine,
                       w.acSelectAll, w.acCopyFileName}) {
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    }
    w.acNext->trigger();
    QCOMPARE(w.pclMain->currentIndex(), -1);
}

BRENVO_TEST(tst_LocalOracleInfoWindow)
#include "tst_LocalOracleInfoWindow.moc"
