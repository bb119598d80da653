#include "TestRegistry.h"

#include "core/DialogManager.h"
#include "workspace/ProjectDialogs.h"
#include "workspace/ProjectModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

namespace
{

QString DialogCheckMessage(const std::function<void()> &Run)
{
    try {
        Run();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Answers the next input dialogs: Answer gets the title, the instruction and the proposed text
// and gives the text to accept, or nothing to cancel.
void AnswerMaskDialogs(
    std::function<std::optional<QString>(const QString &, const QString &, const QString &)> Answer)
{
    TDialogManager::SetModalHook([Answer](QDialog *dialog) {
        QTimer::singleShot(0, dialog, [dialog, Answer] {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            const std::optional<QString> text =
                input ? Answer(input->windowTitle(), input->labelText(), input->textValue())
                      : std::nullopt;
            if (text) {
                input->setTextValue(*text);
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
    });
}

} // namespace

class tst_ProjectDialogs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { TDialogManager::SetModalHook({}); }

    void filter_frame_proposes_a_mask_not_listed_yet_data()
    {
        QTest::addColumn<int>("Type");
        QTest::addColumn<QStringList>("Listed");
        QTest::addColumn<QString>("Proposal");
        QTest::newRow("diagram") << int(ftDiagram) << QStringList() << "*.bdx";
        QTest::newRow("diagram listed") << int(ftDiagram) << QStringList{"*.bdx"} << "*.sql";
        QTest::newRow("diagram and sql listed")
            << int(ftDiagram) << QStringList{"*.sql", "*.bdx"} << "*.*";
        QTest::newRow("unit test") << int(ftUnitTest) << QStringList{"*.sql"} << "*.butx";
        QTest::newRow("sql") << int(ftSQL) << QStringList{"*.bdx"} << "";
        QTest::newRow("plsql") << int(ftPLSQL) << QStringList() << "";
    }
    void filter_frame_proposes_a_mask_not_listed_yet()
    {
        QFETCH(int, Type);
        QFETCH(QStringList, Listed);
        QFETCH(QString, Proposal);
        TfreProjectFileFilter frame;
        frame.SetFilters(Listed);
        frame.SetFileType(TFileType(Type));
        QStringList asked;
        AnswerMaskDialogs(
            [&](const QString &title, const QString &instruction, const QString &text) {
                asked << title << instruction << text;
                return std::optional<QString>(QStringLiteral("*.pkb"));
            });
        QTest::mouseClick(frame.findChild<QPushButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);
        QCOMPARE(asked, QStringList({"Add file filter", "Enter a filter mask", Proposal}));
        QCOMPARE(frame.Filters(), Listed + QStringList{"*.pkb"});
    }

    void filter_frame_edits_and_deletes_the_selection_only()
    {
        TfreProjectFileFilter frame;
        frame.SetFilters({QStringLiteral("*.sql"), QStringLiteral("*.pks")});
        AnswerMaskDialogs([](const QString &, const QString &, const QString &text) {
            return std::optional<QString>(text + QStringLiteral("x"));
        });
        auto *list = frame.findChild<QListWidget *>(QStringLiteral("lbxFilters"));
        frame.btnEditClick();
        frame.btnDeleteClick();
        QCOMPARE(frame.Filters(), QStringList({"*.sql", "*.pks"}));
        list->setCurrentRow(1);
        frame.btnEditClick();
        QCOMPARE(frame.Filters(), QStringList({"*.sql", "*.pksx"}));
        list->setCurrentRow(0);
        frame.btnDeleteClick();
        QCOMPARE(frame.Filters(), QStringList({"*.pksx"}));
        AnswerMaskDialogs([](const QString &, const QString &, const QString &) {
            return std::optional<QString>();
        });
        list->setCurrentRow(0);
        frame.btnEditClick(); // cancelled
        frame.btnAddClick();
        QCOMPARE(frame.Filters(), QStringList({"*.pksx"}));
    }

    void folder_dialog_checks_the_name_and_derives_it_from_the_directory()
    {
        TfrmProjectFolder dialog;
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("edtName"));
        name->setText(QStringLiteral("   "));
        QCOMPARE(DialogCheckMessage([&] { dialog.CheckAndAccept(); }),
                 QStringLiteral("You must provide a descriptive folder name"));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        dialog.DirectoryChosen(QStringLiteral("C:\\data\\scripts"));
        QCOMPARE(name->text(), QStringLiteral("scripts"));
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edtDirectory"))->text(),
                 QStringLiteral("C:/data/scripts"));
        dialog.DirectoryChosen(QStringLiteral("/srv/other/"));
        QCOMPARE(name->text(), QStringLiteral("scripts")); // a given name stays
        dialog.CheckAndAccept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void folder_dialog_switches_the_directory_with_the_check_box()
    {
        TfrmProjectFolder dialog;
        auto *check = dialog.findChild<QCheckBox *>(QStringLiteral("chkAutoScan"));
        auto *directory = dialog.findChild<QLineEdit *>(QStringLiteral("edtDirectory"));
        auto *browse = dialog.findChild<QToolButton *>(QStringLiteral("btnBrowse"));
        auto *type = dialog.findChild<QComboBox *>(QStringLiteral("cbbFileType"));
        QVERIFY(!directory->isEnabled() && !browse->isEnabled());
        QCOMPARE(type->count(), 4);
        QCOMPARE(type->itemText(3), QStringLiteral("Database diagrams"));
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(directory->isEnabled() && browse->isEnabled() && type->isEnabled());
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(!directory->isEnabled() && !browse->isEnabled() && !type->isEnabled());
        // The chosen type decides the frame's proposal.
        type->setCurrentIndex(3);
        QCOMPARE(dialog.freFileFilter->Proposal(), QStringLiteral("*.bdx"));
    }

    void folder_with_its_own_items_cannot_turn_to_auto_scan()
    {
        TProject project;
        auto folder = std::make_unique<TProjectFolder>(project.Root());
        auto file = std::make_unique<TProjectFile>(folder.get());
        file->FileName = QStringLiteral("/a.sql");
        folder->AddItem(std::move(file));
        TfrmProjectFolder dialog;
        dialog.SetData(*folder);
        QVERIFY(!dialog.findChild<QCheckBox *>(QStringLiteral("chkAutoScan"))->isEnabled());
        // Without filters of its own the folder shows the root's.
        QCOMPARE(dialog.freFileFilter->Filters(), project.Root()->Filters);
    }

    void clearing_auto_scan_empties_the_folder_and_its_sub_folders()
    {
        TProject project;
        auto folder = std::make_unique<TProjectFolder>(project.Root());
        folder->Name = QStringLiteral("scan");
        folder->Filters = {QStringLiteral("*.pkb")};
        folder->SetFileType(ftPLSQL);
        auto sub = std::make_unique<TProjectFolder>(folder.get());
        TProjectFolder *subFolder = sub.get();
        folder->AddItem(std::move(sub));
        folder->SetAutoScan(true);
        QVERIFY(subFolder->AutoScan());
        TfrmProjectFolder dialog;
        dialog.SetData(*folder);
        auto *check = dialog.findChild<QCheckBox *>(QStringLiteral("chkAutoScan"));
        QVERIFY(check->isEnabled() && check->isChecked());
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("cbbFileType"))->currentIndex(), 1);
        QCOMPARE(dialog.freFileFilter->Filters(), QStringList({"*.pkb"}));
        QTest::mouseClick(check, Qt::LeftButton);
        dialog.GetData(*folder);
        QVERIFY(!folder->AutoScan());
        QCOMPARE(folder->ItemCount(), 0);
    }

    void properties_dialog_refuses_an_empty_description()
    {
        QString stored;
        TfrmProjectProperties dialog;
        dialog.SetData(
            QString(), {QStringLiteral("*.sql")},
            [&](const QString &description, const QStringList &) { stored = description; });
        QCOMPARE(dialog.findChild<QTabWidget *>(QStringLiteral("pgcMain"))->currentIndex(), 0);
        QCOMPARE(DialogCheckMessage([&] { dialog.CheckAndAccept(); }),
                 QStringLiteral("The project description cannot be empty"));
        QVERIFY(stored.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        dialog.findChild<QLineEdit *>(QStringLiteral("edtDescription"))
            ->setText(QStringLiteral("P"));
        dialog.CheckAndAccept();
        QCOMPARE(stored, QStringLiteral("P"));
    }

    void file_dialog_reads_and_writes_the_type()
    {
        TfrmProjectFile dialog;
        QCOMPARE(dialog.FileType(), ftSQL);
        dialog.SetFileType(ftUnitTest);
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("cbbFileType"))->currentText(),
                 QStringLiteral("PL/SQL unit tests"));
        QCOMPARE(dialog.FileType(), ftUnitTest);
        dialog.findChild<QComboBox *>(QStringLiteral("cbbFileType"))->setCurrentIndex(-1);
        QCOMPARE(dialog.FileType(), ftSQL);
    }
};

BRENVO_TEST(tst_ProjectDialogs)
#include "tst_ProjectDialogs.moc"
