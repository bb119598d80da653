#include "scripting/ExportSourceDialog.h"

#include "browser/BrowserFamily.h"
#include "core/Application.h"
#include "core/DialogManager.h"
#include "core/ObjectFileNames.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/OracleManager.h"
#include "scripting/ScriptUtils.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace
{

using G = TScriptGeneratorClass;

std::function<QString(const QString &)> &EsFolderDialogHook()
{
    static std::function<QString(const QString &)> hook;
    return hook;
}

// One object type of the export: its box, list query, generators and the statement end its
// files need.
struct TEsKind {
    QCheckBox *Box;
    TOracleFactoryQueryClass ListClass;
    QList<G> Generators;
    const char *TypeName;
    char Terminator;
};

QString EsTrimRight(const QString &S)
{
    qsizetype end = S.size();
    while (end > 0 && S.at(end - 1).unicode() < 33) {
        --end;
    }
    return S.left(end);
}

// Every line break (CR LF, LF, a lone CR) as CR LF.
QString EsCrLf(QString S)
{
    S.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    S.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    S.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return S;
}

TOracleManager &EsManager()
{
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        throw std::runtime_error("There is no Oracle manager.");
    }
    return *manager;
}

} // namespace

TfrmExportSourceDialog::TfrmExportSourceDialog(QWidget *AOwner, TConnID AConnID,
                                               const QString &AObjName, const QString &ASchema)
    : TfrmStandardExportDialog(AOwner, AConnID, AObjName, ASchema)
{
    setObjectName(QStringLiteral("frmExportSourceDialog"));
    setWindowTitle(tr("Export source"));

    auto *layout = new QVBoxLayout(pnlMain);
    auto *lblTypes = new QLabel(tr("Export source for these object types"), pnlMain);
    lblTypes->setObjectName(QStringLiteral("lblTypes"));
    layout->addWidget(lblTypes);
    auto *boxes = new QGridLayout;
    const auto box = [this, boxes](const char *Name, const QString &Caption, int Row, int Column) {
        auto *check = new QCheckBox(Caption, pnlMain);
        check->setObjectName(QLatin1String(Name));
        check->setChecked(true);
        boxes->addWidget(check, Row, Column);
        return check;
    };
    chkFunction = box("chkFunction", QStringLiteral("FUNCTION"), 0, 0);
    chkPackage = box("chkPackage", QStringLiteral("PACKAGE"), 1, 0);
    chkProcedure = box("chkProcedure", QStringLiteral("PROCEDURE"), 2, 0);
    chkType = box("chkType", QStringLiteral("TYPE"), 0, 1);
    chkTrigger = box("chkTrigger", QStringLiteral("TRIGGER"), 1, 1);
    chkView = box("chkView", QStringLiteral("VIEW"), 2, 1);
    layout->addLayout(boxes);

    auto *lblDir = new QLabel(tr("Export sources to this directory"), pnlMain);
    lblDir->setObjectName(QStringLiteral("lblOutputDir"));
    layout->addWidget(lblDir);
    auto *dirRow = new QHBoxLayout;
    edtOutputDir = new QLineEdit(pnlMain);
    edtOutputDir->setObjectName(QStringLiteral("edtOutputDir"));
    btnBrowseOutputDir = new QPushButton(QStringLiteral("..."), pnlMain);
    btnBrowseOutputDir->setObjectName(QStringLiteral("btnBrowseOutputDir"));
    btnBrowseOutputDir->setAutoDefault(false);
    dirRow->addWidget(edtOutputDir, 1);
    dirRow->addWidget(btnBrowseOutputDir);
    layout->addLayout(dirRow);

    chkExportAllSources = new QRadioButton(tr("Export all sources"), pnlMain);
    chkExportAllSources->setObjectName(QStringLiteral("chkExportAllSources"));
    chkExportAllSources->setChecked(true);
    layout->addWidget(chkExportAllSources);
    auto *dateRow = new QHBoxLayout;
    chkExportByDate =
        new QRadioButton(tr("Only export sources for objects modified since"), pnlMain);
    chkExportByDate->setObjectName(QStringLiteral("chkExportByDate"));
    dprDateFrom = new QDateEdit(pnlMain);
    dprDateFrom->setObjectName(QStringLiteral("dprDateFrom"));
    dprDateFrom->setCalendarPopup(true);
    dprTimeFrom = new QTimeEdit(pnlMain);
    dprTimeFrom->setObjectName(QStringLiteral("dprTimeFrom"));
    dprTimeFrom->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dateRow->addWidget(chkExportByDate);
    dateRow->addWidget(dprDateFrom);
    dateRow->addWidget(dprTimeFrom);
    dateRow->addStretch(1);
    layout->addLayout(dateRow);
    layout->addStretch(1);

    // OK closes only once the export went through.
    disconnect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnBrowseOutputDir, &QPushButton::clicked, this, [this] { btnBrowseOutputDirClick(); });

    FormCreate();
    dprDateFrom->setDate(QDate::currentDate().addDays(-7));
    dprTimeFrom->setTime(QTime(0, 0));
}

void RegisterExportSourceDialog()
{
    BrowserExportSourceDialog() = [](QWidget *Owner, TConnID ConnID, const QString &SchemaName,
                                     const QString &ObjectName) {
        TfrmExportSourceDialog dialog(Owner, ConnID, ObjectName, SchemaName);
        TDialogManager::ExecModal(&dialog);
    };
}

void TfrmExportSourceDialog::SetFolderDialogHook(std::function<QString(const QString &)> Hook)
{
    EsFolderDialogHook() = std::move(Hook);
}

void TfrmExportSourceDialog::btnBrowseOutputDirClick()
{
    const QString current = edtOutputDir->text();
    const QString chosen = EsFolderDialogHook()
                               ? EsFolderDialogHook()(current)
                               : QFileDialog::getExistingDirectory(this, windowTitle(), current);
    if (!chosen.isEmpty()) {
        edtOutputDir->setText(QDir::toNativeSeparators(chosen));
    }
}

void TfrmExportSourceDialog::btnOkClick()
{
    if (FExporting) {
        return;
    }
    try {
        // A folder that is not there yet is made when the user agrees; a file of that name is
        // refused by the export.
        const QString folder = edtOutputDir->text().trimmed();
        if (!folder.isEmpty() && !QFileInfo::exists(folder)) {
            if (Dialogs()->MessageDlg(QStringLiteral("The directory \"%1\" does not exist. Create it?")
                                          .arg(QDir::toNativeSeparators(folder)),
                                      mtConfirmation, QMessageBox::Yes | QMessageBox::No,
                                      false) != QMessageBox::Yes) {
                return;
            }
            if (!QDir().mkpath(folder)) {
                throw std::runtime_error(QStringLiteral("Cannot create the directory \"%1\".")
                                             .arg(QDir::toNativeSeparators(folder))
                                             .toStdString());
            }
        }
        Export();
    } catch (const std::exception &e) {
        DisplayErrorMessage(this, e);
        return;
    }
    const QString folder = QDir::toNativeSeparators(edtOutputDir->text().trimmed());
    const qsizetype count = FWrittenFiles.size();
    QString done;
    if (count > 0) {
        done = count == 1 ? QStringLiteral("1 source file exported to %1.").arg(folder)
                          : QStringLiteral("%1 source files exported to %2.").arg(count).arg(folder);
    } else if (!(chkFunction->isChecked() || chkPackage->isChecked() || chkProcedure->isChecked() ||
                 chkType->isChecked() || chkTrigger->isChecked() || chkView->isChecked())) {
        done = QStringLiteral("No source file exported: no object type was chosen.");
    } else if (chkExportByDate->isChecked()) {
        done = QStringLiteral("No source file exported: no object of the chosen types was changed "
                              "since %1.")
                   .arg(QDateTime(dprDateFrom->date(), dprTimeFrom->time()).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    } else {
        done = QStringLiteral("No source file exported: the schema has no object of the chosen types.");
    }
    Dialogs()->MessageDlg(done, mtInformation, QMessageBox::Ok, false);
    accept();
}

QStringList TfrmExportSourceDialog::PackageBodies()
{
    OracleQueryFactory().BuildQuery(FConnID, FSchemaName, QString(),
                                    TDDQueryPackageBodyList::Class(), FSQL);
    std::unique_ptr<TBrenvoDataset> ds(EsManager().OpenQuery(FConnID, this, FSQL, nullptr, true));
    QStringList names;
    for (; !ds->Eof(); ds->Next()) {
        names.append(ds->FieldByName(QStringLiteral("OBJECT_NAME")).AsString());
    }
    return names;
}

void TfrmExportSourceDialog::Export()
{
    const QString folder = edtOutputDir->text().trimmed();
    if (folder.isEmpty()) {
        throw std::runtime_error("Specify an output directory first!");
    }
    if (!QFileInfo(folder).isDir()) {
        throw std::runtime_error("The specified output directory does not exist!");
    }
    QDateTime since;
    if (chkExportByDate->isChecked()) {
        // Dictionary dates come back as wall-clock times without a zone.
        since = QDateTime(dprDateFrom->date(), dprTimeFrom->time(), Qt::UTC);
    }
    FExporting = true;
    btnOk->setEnabled(false);
    const auto done = qScopeGuard([this] {
        FExporting = false;
        btnOk->setEnabled(true);
    });
    FWrittenFiles.clear();
    TObjectFileNames files(folder);
    const TEsKind kinds[] = {
        {chkFunction,
         TDDQueryFunctionList::Class(),
         {G::TScriptFunctionGenerator},
         "FUNCTION",
         '/'},
        {chkPackage,
         TDDQueryPackageList::Class(),
         {G::TScriptPackageGenerator, G::TScriptPackageBodyGenerator},
         "PACKAGE",
         '/'},
        {chkProcedure, TDDQueryProcList::Class(), {G::TScriptProcedureGenerator}, "PROCEDURE", '/'},
        {chkTrigger, TDDQueryTriggerList::Class(), {G::TScriptTriggerGenerator}, "TRIGGER", '/'},
        {chkType, TDDQueryTypeList::Class(), {G::TScriptTypeGenerator}, "TYPE", '/'},
        {chkView, TDDQueryViewList::Class(), {G::TScriptViewGenerator}, "VIEW", ';'},
    };
    for (const TEsKind &kind : kinds) {
        if (kind.Box->isChecked()) {
            ExportObjectType(files, kind.ListClass, since, QLatin1Char(kind.Terminator),
                             kind.Generators, QLatin1String(kind.TypeName));
        }
    }
}

int TfrmExportSourceDialog::ExportObjectType(TObjectFileNames &Files,
                                             TOracleFactoryQueryClass ListQueryClass,
                                             const QDateTime &Since, QChar Terminator,
                                             const QList<TScriptGeneratorClass> &Generators,
                                             const QString &TypeName)
{
    if (!OracleScriptGenerator) {
        throw std::runtime_error("The DDL generator is not available.");
    }
    // A package header without a body has no body to ask the server for: its file holds the
    // header alone, on either way of generating.
    QStringList bodies;
    const bool packages = Generators.contains(G::TScriptPackageBodyGenerator);
    if (packages) {
        bodies = PackageBodies();
    }
    OracleQueryFactory().BuildQuery(FConnID, FSchemaName, QString(), ListQueryClass, FSQL);
    std::unique_ptr<TBrenvoDataset> ds(EsManager().OpenQuery(FConnID, this, FSQL, nullptr, true));
    TOraField &nameField = ds->FieldByName(QStringLiteral("OBJECT_NAME"));
    TOraField &timeField = ds->FieldByName(QStringLiteral("LAST_DDL_TIME"));
    int written = 0;
    for (; !ds->Eof(); ds->Next()) {
        if (Since.isValid()) {
            // Changed later than the moment, by more than a tenth of a second.
            if (timeField.IsNull() || Since.msecsTo(timeField.AsDateTime()) <= 86) {
                continue;
            }
        }
        const QString name = nameField.AsString();
        QStringList scripts;
        for (TScriptGeneratorClass generator : Generators) {
            if (generator == G::TScriptPackageBodyGenerator && !bodies.contains(name)) {
                continue;
            }
            // An error of the generator (a failing DBMS_METADATA call included) ends the export
            // here: no file gets the error text.
            scripts.append(OracleScriptGenerator->GenerateScript(FConnID, generator, TypeName, name,
                                                                 FSchemaName));
        }
        const QString path = Files.FilePath(name.toLower(), QStringLiteral("sql"));
        WriteSourceFile(path, SourceFileText(scripts, Terminator));
        FWrittenFiles.append(path);
        ++written;
    }
    return written;
}

QString TfrmExportSourceDialog::SourceFileText(const QStringList &Scripts, QChar Terminator)
{
    QString text;
    for (const QString &script : Scripts) {
        QString part = EsTrimRight(script);
        if (part.isEmpty()) {
            continue;
        }
        if (part.back() != Terminator) {
            if (Terminator == QLatin1Char('/')) {
                part += QLatin1Char('\n');
            }
            part += Terminator;
        }
        text += EsCrLf(part) + QStringLiteral("\r\n");
    }
    return text;
}

void TfrmExportSourceDialog::WriteSourceFile(const QString &Path, const QString &Text)
{
    if (const QString error = SaveUtf8ScriptFile(Path, Text, true); !error.isEmpty()) {
        throw std::runtime_error(
            QStringLiteral("Cannot write \"%1\": %2").arg(Path, error).toStdString());
    }
}
