#pragma once

// "Export source": writes the stored source of every object of the chosen types in one schema
// into a folder, one file per object, optionally only for objects changed since a moment.

#include "core/Seams.h"
#include "oracle/QueryFactory.h"
#include "results/StandardExportDialog.h"

#include <QChar>
#include <QDateTime>
#include <QList>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class TObjectFileNames;

// Installs the dialog as the schema browser's export-source dialog.
void RegisterExportSourceDialog();

class TfrmExportSourceDialog : public TfrmStandardExportDialog
{
    Q_OBJECT
public:
    TfrmExportSourceDialog(QWidget *AOwner, TConnID AConnID, const QString &AObjName,
                           const QString &ASchema);

    // The folder dialog the browse button opens (tests answer it): given the edit's folder, the
    // chosen folder or an empty text for Cancel.
    static void SetFolderDialogHook(std::function<QString(const QString &Current)> Hook);

    // The text of one object's file: each script without its trailing blanks and control
    // characters, closed by Terminator when it does not end with it ("/" on a line of its own,
    // ";" at the end), then a line end; an empty script adds nothing. Line ends are CR LF.
    static QString SourceFileText(const QStringList &Scripts, QChar Terminator);
    // Writes Text to Path as UTF-8 with a byte-order mark; a failed write leaves no file behind
    // and raises.
    static void WriteSourceFile(const QString &Path, const QString &Text);

    void btnBrowseOutputDirClick();
    // Validates, exports and closes the dialog with OK; errors are shown and the dialog stays.
    void btnOkClick();
    // Validates and exports; raises what fails. Files written before a failure stay.
    void Export();
    // Exports the objects of one type listed by ListQueryClass whose last DDL time lies after
    // Since (every object for a null Since); returns the number of files written.
    int ExportObjectType(TObjectFileNames &Files, TOracleFactoryQueryClass ListQueryClass,
                         const QDateTime &Since, QChar Terminator,
                         const QList<TScriptGeneratorClass> &Generators, const QString &TypeName);
    // The files the last export wrote, in order.
    const QStringList &WrittenFiles() const { return FWrittenFiles; }

    QCheckBox *chkFunction = nullptr;
    QCheckBox *chkPackage = nullptr;
    QCheckBox *chkProcedure = nullptr;
    QCheckBox *chkType = nullptr;
    QCheckBox *chkTrigger = nullptr;
    QCheckBox *chkView = nullptr;
    QLineEdit *edtOutputDir = nullptr;
    QPushButton *btnBrowseOutputDir = nullptr;
    QRadioButton *chkExportAllSources = nullptr;
    QRadioButton *chkExportByDate = nullptr;
    QDateEdit *dprDateFrom = nullptr;
    QTimeEdit *dprTimeFrom = nullptr;

private:
    // The names of the package bodies of the schema.
    QStringList PackageBodies();

    QStringList FWrittenFiles;
    bool FExporting = false;
};
