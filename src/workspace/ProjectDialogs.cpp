#include "workspace/ProjectDialogs.h"

#include "core/Application.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "workspace/ProjectModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

// --- file types -----------------------------------------------------------------------------

void FillFileTypeCombo(QComboBox *Combo)
{
    Combo->clear();
    Combo->addItem(QObject::tr("SQL scripts"), int(ftSQL));
    Combo->addItem(QObject::tr("PL/SQL source"), int(ftPLSQL));
    Combo->addItem(QObject::tr("PL/SQL unit tests"), int(ftUnitTest));
    Combo->addItem(QObject::tr("Database diagrams"), int(ftDiagram));
    Combo->setCurrentIndex(0);
}

TFileType FileTypeOfCombo(const QComboBox *Combo)
{
    return Combo->currentIndex() < 0 ? ftSQL : TFileType(Combo->currentData().toInt());
}

void SelectFileTypeInCombo(QComboBox *Combo, TFileType Value)
{
    const int index = Combo->findData(int(Value));
    Combo->setCurrentIndex(index < 0 ? 0 : index);
}

// --- TfreProjectFileFilter ------------------------------------------------------------------

namespace
{

std::optional<QString> ProjectAskMask(QWidget *Owner, const QString &Title,
                                      const QString &Instruction, const QString &Text)
{
    QInputDialog input(Owner);
    input.setObjectName(QStringLiteral("dlgFileFilter"));
    input.setWindowTitle(Title);
    input.setLabelText(Instruction);
    input.setTextValue(Text);
    if (TDialogManager::ExecModal(&input) != QDialog::Accepted) {
        return std::nullopt;
    }
    return input.textValue();
}

} // namespace

TfreProjectFileFilter::TfreProjectFileFilter(QWidget *AOwner) : TfreBasic(AOwner)
{
    setObjectName(QStringLiteral("freProjectFileFilter"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lblCaption =
        new QLabel(tr("Only add files matching these specifications to the project"), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setWordWrap(true);
    layout->addWidget(lblCaption);
    auto *row = new QHBoxLayout;
    lbxFilters = new QListWidget(this);
    lbxFilters->setObjectName(QStringLiteral("lbxFilters"));
    row->addWidget(lbxFilters, 1);
    auto *buttons = new QVBoxLayout;
    btnAdd = new QPushButton(tr("&Add"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnEdit = new QPushButton(tr("&Edit"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnDelete = new QPushButton(tr("&Delete"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    row->addLayout(buttons);
    layout->addLayout(row);
    connect(btnAdd, &QPushButton::clicked, this, &TfreProjectFileFilter::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfreProjectFileFilter::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfreProjectFileFilter::btnDeleteClick);
}

QString TfreProjectFileFilter::Proposal() const
{
    QString proposal;
    if (FFileType == ftDiagram) {
        proposal = QStringLiteral("*.bdx");
    } else if (FFileType == ftUnitTest) {
        proposal = QStringLiteral("*.butx");
    }
    const QStringList filters = Filters();
    if (!proposal.isEmpty() && filters.contains(proposal)) {
        proposal = filters.contains(QStringLiteral("*.sql")) ? QStringLiteral("*.*")
                                                             : QStringLiteral("*.sql");
    }
    return proposal;
}

QStringList TfreProjectFileFilter::Filters() const
{
    QStringList out;
    for (int i = 0; i < lbxFilters->count(); ++i) {
        out << lbxFilters->item(i)->text();
    }
    return out;
}

void TfreProjectFileFilter::SetFilters(const QStringList &Value)
{
    lbxFilters->clear();
    lbxFilters->addItems(Value);
}

void TfreProjectFileFilter::btnAddClick()
{
    const std::optional<QString> mask =
        ProjectAskMask(this, tr("Add file filter"), tr("Enter a filter mask"), Proposal());
    if (mask) {
        lbxFilters->addItem(*mask);
    }
}

void TfreProjectFileFilter::btnEditClick()
{
    QListWidgetItem *item = lbxFilters->currentItem();
    if (!item || !item->isSelected()) {
        return;
    }
    const std::optional<QString> mask =
        ProjectAskMask(this, tr("Modify file filter"), tr("Enter a filter mask"), item->text());
    if (mask) {
        item->setText(*mask);
    }
}

void TfreProjectFileFilter::btnDeleteClick()
{
    QListWidgetItem *item = lbxFilters->currentItem();
    if (item && item->isSelected()) {
        delete item;
    }
}

// --- TfrmProjectFolder ----------------------------------------------------------------------

TfrmProjectFolder::TfrmProjectFolder(QWidget *AOwner) : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmProjectFolder"));
    setWindowTitle(tr("Project folder"));
    auto *layout = new QVBoxLayout(pnlMain);
    auto *form = new QFormLayout;
    edtName = new QLineEdit(pnlMain);
    edtName->setObjectName(QStringLiteral("edtName"));
    form->addRow(tr("Descriptive folder name"), edtName);
    layout->addLayout(form);
    chkAutoScan =
        new QCheckBox(tr("Folder automatically contains all files from this directory:"), pnlMain);
    chkAutoScan->setObjectName(QStringLiteral("chkAutoScan"));
    layout->addWidget(chkAutoScan);
    auto *directory = new QHBoxLayout;
    edtDirectory = new QLineEdit(pnlMain);
    edtDirectory->setObjectName(QStringLiteral("edtDirectory"));
    btnBrowse = new QToolButton(pnlMain);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setText(QStringLiteral("..."));
    directory->addWidget(edtDirectory, 1);
    directory->addWidget(btnBrowse);
    layout->addLayout(directory);
    auto *typeForm = new QFormLayout;
    cbbFileType = new QComboBox(pnlMain);
    cbbFileType->setObjectName(QStringLiteral("cbbFileType"));
    FillFileTypeCombo(cbbFileType);
    typeForm->addRow(tr("File type"), cbbFileType);
    layout->addLayout(typeForm);
    freFileFilter = new TfreProjectFileFilter(pnlMain);
    layout->addWidget(freFileFilter, 1);
    edtDirectory->setEnabled(false);
    btnBrowse->setEnabled(false);
    resize(460, 420);

    connect(chkAutoScan, &QCheckBox::clicked, this, &TfrmProjectFolder::chkAutoScanClick);
    connect(btnBrowse, &QToolButton::clicked, this, &TfrmProjectFolder::btnBrowseClick);
    connect(cbbFileType, &QComboBox::currentIndexChanged, this,
            [this](int) { freFileFilter->SetFileType(FileTypeOfCombo(cbbFileType)); });
    disconnect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        try {
            CheckAndAccept();
        } catch (const std::exception &e) {
            DisplayErrorMessage(this, e);
        }
    });
}

void TfrmProjectFolder::chkAutoScanClick()
{
    const bool on = chkAutoScan->isChecked();
    edtDirectory->setEnabled(on);
    btnBrowse->setEnabled(on);
    cbbFileType->setEnabled(on);
}

void TfrmProjectFolder::btnBrowseClick()
{
    QString start;
    for (const QString &candidate :
         {edtDirectory->text(),
          ConfigManager ? ConfigManager->StandardEditor()->SQLEditor->SavePath : QString(),
          ConfigManager ? ConfigManager->StandardEditor()->PLSQLEditor->SavePath : QString(),
          QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)}) {
        if (!candidate.trimmed().isEmpty() && QFileInfo(candidate).isDir()) {
            start = candidate;
            break;
        }
    }
    const QString chosen = QFileDialog::getExistingDirectory(this, windowTitle(), start);
    if (!chosen.isEmpty()) {
        DirectoryChosen(chosen);
    }
}

void TfrmProjectFolder::DirectoryChosen(const QString &Directory)
{
    QString directory = Directory;
    directory.replace(u'\\', u'/');
    while (directory.size() > 1 && directory.endsWith(u'/')) {
        directory.chop(1);
    }
    edtDirectory->setText(directory);
    if (edtName->text().trimmed().isEmpty()) {
        edtName->setText(directory.section(u'/', -1));
    }
}

void TfrmProjectFolder::CheckAndAccept()
{
    if (edtName->text().trimmed().isEmpty()) {
        throw std::runtime_error("You must provide a descriptive folder name");
    }
    accept();
}

void TfrmProjectFolder::SetData(const TProjectFolder &AFolder)
{
    edtName->setText(AFolder.Name);
    chkAutoScan->setChecked(AFolder.AutoScan());
    // A folder holding items of its own cannot turn into a mirror of a directory.
    chkAutoScan->setEnabled(AFolder.AutoScan() || AFolder.ItemCount() == 0);
    edtDirectory->setText(AFolder.PathName);
    QStringList filters = AFolder.Filters;
    if (filters.isEmpty() && AFolder.Project()) {
        filters = AFolder.Project()->Root()->Filters;
    }
    freFileFilter->SetFilters(filters);
    SelectFileTypeInCombo(cbbFileType, AFolder.FileType());
    edtDirectory->setEnabled(AFolder.AutoScan());
    btnBrowse->setEnabled(AFolder.AutoScan());
}

void TfrmProjectFolder::GetData(TProjectFolder &AFolder) const
{
    AFolder.Name = edtName->text();
    AFolder.PathName = edtDirectory->text();
    AFolder.Filters = freFileFilter->Filters();
    AFolder.SetFileType(FileTypeOfCombo(cbbFileType));
    if (chkAutoScan->isChecked() != AFolder.AutoScan()) {
        AFolder.Clear();
    }
    AFolder.SetAutoScan(chkAutoScan->isChecked());
}

// --- TfrmProjectProperties ------------------------------------------------------------------

TfrmProjectProperties::TfrmProjectProperties(QWidget *AOwner) : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmProjectProperties"));
    setWindowTitle(tr("Project properties"));
    auto *layout = new QVBoxLayout(pnlMain);
    pgcMain = new QTabWidget(pnlMain);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    layout->addWidget(pgcMain);
    auto *general = new QWidget(pgcMain);
    general->setObjectName(QStringLiteral("tshGeneral"));
    auto *form = new QFormLayout(general);
    edtDescription = new QLineEdit(general);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    form->addRow(tr("Project description"), edtDescription);
    pgcMain->addTab(general, tr("General"));
    auto *filterPage = new QWidget(pgcMain);
    filterPage->setObjectName(QStringLiteral("tshFileFilter"));
    auto *filterLayout = new QVBoxLayout(filterPage);
    freFileFilter = new TfreProjectFileFilter(filterPage);
    filterLayout->addWidget(freFileFilter);
    pgcMain->addTab(filterPage, tr("File filter"));
    pgcMain->setCurrentIndex(0);
    resize(440, 340);
    disconnect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        try {
            CheckAndAccept();
        } catch (const std::exception &e) {
            DisplayErrorMessage(this, e);
        }
    });
}

void TfrmProjectProperties::SetData(const QString &Description, const QStringList &Filters,
                                    TStore Store)
{
    edtDescription->setText(Description);
    freFileFilter->SetFilters(Filters);
    FStore = std::move(Store);
}

void TfrmProjectProperties::CheckAndAccept()
{
    if (edtDescription->text().isEmpty()) {
        throw std::runtime_error("The project description cannot be empty");
    }
    if (FStore) {
        FStore(edtDescription->text(), freFileFilter->Filters());
    }
    accept();
}

// --- TfrmProjectFile ------------------------------------------------------------------------

TfrmProjectFile::TfrmProjectFile(QWidget *AOwner) : TfrmBasicOkCancelDialog(AOwner)
{
    setObjectName(QStringLiteral("frmProjectFile"));
    setWindowTitle(tr("Project file"));
    auto *layout = new QVBoxLayout(pnlMain);
    lblFileName = new QLabel(pnlMain);
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    lblFileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblFileName);
    auto *form = new QFormLayout;
    cbbFileType = new QComboBox(pnlMain);
    cbbFileType->setObjectName(QStringLiteral("cbbFileType"));
    FillFileTypeCombo(cbbFileType);
    form->addRow(tr("File type"), cbbFileType);
    layout->addLayout(form);
    layout->addStretch(1);
}

void TfrmProjectFile::SetFileName(const QString &Value)
{
    lblFileName->setText(QDir::toNativeSeparators(Value));
}

TFileType TfrmProjectFile::FileType() const
{
    return FileTypeOfCombo(cbbFileType);
}

void TfrmProjectFile::SetFileType(TFileType Value)
{
    SelectFileTypeInCombo(cbbFileType, Value);
}
