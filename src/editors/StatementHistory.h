#pragma once

#include "core/BasicForms.h"
#include "core/XMLSettingsLoader.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

class QAction;
class QLineEdit;
class QListWidget;
class QTimer;
class QsciScintilla;
class TAdvOracleSQLMemoStyler;

// A failure of the statement history: an unknown list, a bad maximum, a file it cannot read.
class EHistoryError : public std::runtime_error
{
public:
    explicit EHistoryError(const QString &AMessage)
        : std::runtime_error(AMessage.toStdString()), FMessage(AMessage)
    {
    }
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// A bounded list of statements, newest at position 0. A statement that equals an older entry
// (trimmed, letter case ignored) replaces it.
class THistoryList
{
public:
    explicit THistoryList(int AMaxCount);

    // Appends Text (trimmed) at the end; -1 when the list is full.
    int Add(const QString &Text);
    // Inserts S (trimmed) at Index (the end when beyond it), dropping the oldest entries to make
    // room.
    void Insert(int Index, const QString &S);
    void Delete(int Index) { FItems.removeAt(Index); }
    void Clear() { FItems.clear(); }

    int Count() const { return int(FItems.size()); }
    const QString &Strings(int Index) const { return FItems.at(Index); }
    const QStringList &Items() const { return FItems; }

    int MaxCount() const { return FMaxCount; }
    void SetMaxCount(int Value);

    QString Description = QStringLiteral("Brenvo history list");
    QString ID = QStringLiteral("history");
    QString Project = QStringLiteral("none");
    // Equal entries are removed before a new one is stored.
    bool IgnoreDuplicates = true;

private:
    void RemoveEquals(const QString &Text);
    void MakeRoom();

    QStringList FItems;
    int FMaxCount = 0;
};

// Reads and writes one history list in its XML file.
class TdtmHistoryLoader : public TdtmXMLSettingsLoader
{
    Q_OBJECT
public:
    explicit TdtmHistoryLoader(QObject *AOwner = nullptr) : TdtmXMLSettingsLoader(AOwner) {}

    void LoadFromFile(const QString &FileName, THistoryList &HistoryList);
    void SaveToFile(const QString &FileName, const THistoryList &HistoryList);
};

// The named history lists of the program (one instance, made on first use).
class THistoryManager
{
public:
    THistoryManager() = default;

    // Creates the list unless one of that name (letter case ignored) exists; true when created.
    bool AddHistoryList(const QString &Name, int MaxCount);
    // Puts Text at the top of the named list.
    void AddToHistory(const QString &Name, const QString &Text);
    void Delete(const QString &Name, int Index);
    THistoryList *GetHistoryList(const QString &Name) const;
    int GetMaxCount(const QString &Name) const;
    void SetMaxCount(const QString &Name, int AValue);
    void LoadHistory(const QString &Name, const QString &FileName);
    // Writes the named list. A list whose file could not be read completely is not written,
    // so the file is not replaced by the part that was read.
    void SaveHistory(const QString &Name, const QString &FileName);
    bool LoadFailed(const QString &Name) const;

private:
    struct TEntry {
        std::unique_ptr<THistoryList> List;
        bool LoadFailed = false;
    };
    TEntry &Entry(const QString &Name) const;
    QHash<QString, std::shared_ptr<TEntry>> FHistoryLists; // by upper-case name
};

// The program's history manager.
THistoryManager &HistoryManager();

// "SQL statement history": filter, preview, copy, delete and paste earlier statements.
class TfrmHistoryDialog : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    explicit TfrmHistoryDialog(QWidget *AOwner = nullptr);

    THistoryList *HistoryList = nullptr; // not owned
    QString SelectedStatement() const;
    std::function<void(QObject *Sender)> OnPasteSelected;

    void acCopyExecute();
    void acPasteNowExecute();
    void acDeleteExecute();

    // The one-line caption of an entry in the list.
    static QString ItemCaption(const QString &Entry);

protected:
    void FormShow() override;

private:
    void FillList();
    void lbxHistoryClick();
    void lbxHistoryDblClick();
    void btnOkClick();
    void edtFilterChange();
    void tmrFilterTimer();
    void UpdateActions();

    QListWidget *lbxHistory = nullptr;      // child
    QsciScintilla *mmoPreview = nullptr;    // child
    TAdvOracleSQLMemoStyler *FStyler = nullptr; // child
    QLineEdit *edtFilter = nullptr;         // child
    QTimer *tmrFilter = nullptr;            // child
    QAction *acCopy = nullptr;              // child
    QAction *acPasteNow = nullptr;          // child
    QAction *acDelete = nullptr;            // child
    bool FNothingPasted = true;
    int FFilterTicks = 1000;
};
