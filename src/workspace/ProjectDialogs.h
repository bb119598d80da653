#pragma once

#include "core/BasicForms.h"
#include "core/Seams.h"

#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class TProjectFolder;

// The four file types of a drop-down, in order, each carrying its value.
void FillFileTypeCombo(QComboBox *Combo);
TFileType FileTypeOfCombo(const QComboBox *Combo);
void SelectFileTypeInCombo(QComboBox *Combo, TFileType Value);

// The file masks of a folder with Add, Edit and Delete.
class TfreProjectFileFilter : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreProjectFileFilter(QWidget *AOwner = nullptr);

    // The type whose mask Add proposes.
    void SetFileType(TFileType AFileType) { FFileType = AFileType; }
    // The mask Add proposes: the type's own, else "*.sql", else "*.*" when those are listed.
    QString Proposal() const;
    QStringList Filters() const;
    void SetFilters(const QStringList &Value);

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();

    QLabel *lblCaption = nullptr;
    QListWidget *lbxFilters = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;

private:
    TFileType FFileType = ftSQL;
};

// "Project folder": a folder's name, its directory and auto-scan switch, file type and masks.
class TfrmProjectFolder : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmProjectFolder(QWidget *AOwner = nullptr);

    void SetData(const TProjectFolder &AFolder);
    void GetData(TProjectFolder &AFolder) const;

    // Throws std::runtime_error when the name is blank; the dialog stays open.
    void CheckAndAccept();
    void chkAutoScanClick();
    void btnBrowseClick();
    // A directory chosen in the browse dialog: into the edit, and its last part into a blank name.
    void DirectoryChosen(const QString &Directory);

    QLineEdit *edtName = nullptr;
    QCheckBox *chkAutoScan = nullptr;
    QLineEdit *edtDirectory = nullptr;
    QToolButton *btnBrowse = nullptr;
    QComboBox *cbbFileType = nullptr;
    TfreProjectFileFilter *freFileFilter = nullptr;
};

// "Project properties": the description and the masks new folders start with.
class TfrmProjectProperties : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmProjectProperties(QWidget *AOwner = nullptr);

    // Stores the description and the root's masks through Store on OK.
    using TStore = std::function<void(const QString &Description, const QStringList &Filters)>;
    void SetData(const QString &Description, const QStringList &Filters, TStore Store);
    // Throws std::runtime_error for an empty description; the dialog stays open.
    void CheckAndAccept();

    QTabWidget *pgcMain = nullptr;
    QLineEdit *edtDescription = nullptr;
    TfreProjectFileFilter *freFileFilter = nullptr;

private:
    TStore FStore;
};

// "Project file": a file's path and its type.
class TfrmProjectFile : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmProjectFile(QWidget *AOwner = nullptr);

    void SetFileName(const QString &Value);
    TFileType FileType() const;
    void SetFileType(TFileType Value);

    QLabel *lblFileName = nullptr;
    QComboBox *cbbFileType = nullptr;
};
