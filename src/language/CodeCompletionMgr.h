#pragma once

#include "core/CoreTypes.h"
#include "core/Seams.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct TProposalLayout;

// Strings kept as one UTF-8 block with an offset per string: a cached list of 14,000 entries
// costs about a third of what as many separate strings would.
class TCompactStringList
{
public:
    TCompactStringList() = default;
    explicit TCompactStringList(const QStringList &List) { Assign(List); }
    void Assign(const QStringList &List);
    int Count() const { return int(FOffsets.size()) - (FOffsets.isEmpty() ? 0 : 1); }
    QString At(int Index) const;
    QStringList ToStringList() const;
    // Bytes held on the heap.
    qsizetype MemoryUsage() const;

private:
    QByteArray FData;
    QList<quint32> FOffsets; // Count() + 1 entries once filled
};

// One cached proposal list: its display lines (with their markup), the texts to insert, and the
// title, width and column widths the proposal had when the list was built.
class TCodeCompletionList
{
public:
    void AddColWidth(int Value) { AColW.append(Value); }
    int GetColWidth(int Index) const { return AColW.value(Index); }
    int ColCount() const { return int(AColW.size()); }
    void SetColCount(int Value) { AColW.resize(qMax(0, Value)); }
    const QList<int> &ColWidths() const { return AColW; }

    TConnID ConnID() const { return FConnID; }
    void SetConnID(TConnID Value) { FConnID = Value; }
    const QString &Title() const { return FTitle; }
    void SetTitle(const QString &Value) { FTitle = Value; }
    int Width() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value; }

    int Count() const { return FLines.Count(); }
    QStringList Lines() const { return FLines.ToStringList(); }
    void SetLines(const QStringList &Lines) { FLines.Assign(Lines); }
    QStringList CacheList() const { return FCacheList.ToStringList(); }
    void SetCacheList(const QStringList &List) { FCacheList.Assign(List); }
    qsizetype MemoryUsage() const;

private:
    QList<int> AColW;
    TConnID FConnID = 0;
    QString FTitle;
    int FWidth = 0;
    TCompactStringList FLines;
    TCompactStringList FCacheList;
};

// The completion lists of every connection, kept until the connection ends, reconnects or an
// editor window leaves it. GUI thread only.
class TCodeCompletionManager : public TCompletionCacheSeam
{
public:
    TCodeCompletionManager();
    ~TCodeCompletionManager() override;

    // Stores a built list under Key; an entry already under that key stays and is the one found.
    void AddToHistory(const QStringList &List, const QStringList &CacheList, TConnID ConnID,
                      const QString &Key, const TProposalLayout &CodeProposal);
    // The list stored under Key for the connection, or null.
    const TCodeCompletionList *GetList(TConnID ConnID, const QString &Key) const;
    void Clear(TConnID ConnID);
    void Clear();
    // The number of connection slots (the highest id that ever stored a list).
    int SlotCount() const { return int(AList.size()); }
    // True when the slot exists and holds a key list (false for ids below 1).
    bool HasSlot(TConnID ConnID) const;

    const QStringList &DataTypeList() const { return FDataTypeList; }

    void DropConnection(TConnID connID) override { Clear(connID); }

private:
    struct TKeyList {
        std::vector<std::pair<QString, std::unique_ptr<TCodeCompletionList>>> Entries;
        QHash<QString, TCodeCompletionList *> First;
    };
    std::vector<std::unique_ptr<TKeyList>> AList; // index: connection id - 1
    QStringList FDataTypeList;
};

// Makes TCodeCompletionManager the program's completion cache (CompletionCache()).
void RegisterCodeCompletionManager();
// The program's cache, or null while another cache is installed behind the seam.
TCodeCompletionManager *GetCodeCompletionManager();
// Code completion for the program: the cache above and the connected code frame that the SQL
// confirmation dialog shows its statement in. main.cpp calls it before the main window is made.
void RegisterCodeCompletion();
