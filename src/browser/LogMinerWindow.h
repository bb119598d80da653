#pragma once

#include "core/BasicForms.h"
#include "core/ModulePanel.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QTreeWidget;
class TfreBrowserGrid;

// The separator of the server's folders, from its platform name: "\" for Windows, else "/".
QChar LogMinerPathSeparator(const QString &PlatformName);
// The dictionary file as the server reads it: the folder, the separator added unless the folder
// already ends with one, then the file name.
QString LogMinerDictionaryFile(const QString &Folder, const QString &FileName,
                               const QString &PlatformName);
// Raises the message for a missing dictionary file name or folder.
void LogMinerCheckDictionaryInputs(const QString &FileName, const QString &Folder);
// The folders of a UTL_FILE_DIR value: separated by commas or blanks, double quotes group.
QStringList LogMinerSplitFolders(const QString &Value);
// The option bits of the start call: 16 for the column map, 32 for skipping corrupt blocks.
int LogMinerOptions(bool ColumnMap, bool SkipCorrupt);
// An SCN as typed; raises a conversion error for a text that is no number.
double LogMinerScn(const QString &Text);
// The moment of a date picker and a time picker.
QDateTime LogMinerMoment(const QDate &Date, const QTime &Time);

// "Add logfile": the name of a redo or archived log file to add to the log miner's list.
class TfrmLogMinerAddLogFile : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmLogMinerAddLogFile(QWidget *owner = nullptr);

    // Fills the list with the archive destinations the first time it drops down.
    void cbxLogFileNameDropDown();

    TConnID FConnID = -1;
    QComboBox *cbxLogFileName = nullptr;
};

// "Log miner": mines the redo and archived logs of the server behind the connection as SQL.
class TfrePanelLogMiner : public TfreBasicConnectedModulePanel
{
    Q_OBJECT
public:
    TfrePanelLogMiner(QWidget *owner, TBrenvoModule *module);
    ~TfrePanelLogMiner() override;

    QString GetPanelModuleName() const override { return QStringLiteral("Log miner"); }
    void SetConnection(TConnID Value) override;

    // A mining session started here runs on the server.
    bool Started() const { return FStarted; }
    // Reads the list of log files from the server's mining session.
    void LoadLogFiles();
    // Ends a mining session started here.
    void EndLogMiner();

    void btnAddLogFileClick();
    void btnDeleteLogFileClick();
    void btnClearAllLogfilesClick();
    void btnBuildDDClick();
    void btnStartClick();
    void cbxDDDirectoryDropDown();

    QTabWidget *pclMain = nullptr;
    QTreeWidget *lvwLogFiles = nullptr;
    QPushButton *btnAddLogFile = nullptr;
    QPushButton *btnDeleteLogFile = nullptr;
    QPushButton *btnClearAllLogfiles = nullptr;
    QLineEdit *edtDDFile = nullptr;
    QComboBox *cbxDDDirectory = nullptr;
    QPushButton *btnBuildDD = nullptr;
    QLineEdit *edtStartSCN = nullptr;
    QLineEdit *edtEndSCN = nullptr;
    QDateEdit *dtpStartDate = nullptr;
    QTimeEdit *dtpStartTime = nullptr;
    QDateEdit *dtpEndDate = nullptr;
    QTimeEdit *dtpEndTime = nullptr;
    QCheckBox *chkColumnMap = nullptr;
    QCheckBox *chkSkipCorrupt = nullptr;
    QPushButton *btnStart = nullptr;
    TfreBrowserGrid *grdMiner = nullptr;

private:
    void Guarded(const std::function<void()> &Body);
    void CallPackage(const QString &Package, const QString &Procedure,
                     const QList<QPair<QString, QVariant>> &Params);
    QString PlatformName();
    // The folder the Directory field stands for: a directory object's folder, else the text.
    QString DictionaryFolder(const QString &Typed);

    bool FStarted = false;
    bool FDirectoriesRead = false;
};

void RegisterLogMinerPanel();
