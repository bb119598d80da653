#include "language/CodeCompletionMgr.h"

#include "language/CodeCompletion.h"
#include "language/ConnectedCodeEditor.h"

void TCompactStringList::Assign(const QStringList &List)
{
    FData.clear();
    FOffsets.clear();
    qsizetype total = 0;
    for (const QString &s : List) {
        total += s.size();
    }
    FData.reserve(total + total / 8);
    FOffsets.reserve(List.size() + 1);
    FOffsets.append(0);
    for (const QString &s : List) {
        FData.append(s.toUtf8());
        FOffsets.append(quint32(FData.size()));
    }
    FData.squeeze();
    FOffsets.squeeze();
}

QString TCompactStringList::At(int Index) const
{
    if (Index < 0 || Index >= Count()) {
        return QString();
    }
    const quint32 from = FOffsets[Index];
    return QString::fromUtf8(FData.constData() + from, qsizetype(FOffsets[Index + 1] - from));
}

QStringList TCompactStringList::ToStringList() const
{
    QStringList result;
    const int n = Count();
    result.reserve(n);
    for (int i = 0; i < n; ++i) {
        result.append(At(i));
    }
    return result;
}

qsizetype TCompactStringList::MemoryUsage() const
{
    return FData.capacity() + FOffsets.capacity() * qsizetype(sizeof(quint32));
}

qsizetype TCodeCompletionList::MemoryUsage() const
{
    return qsizetype(sizeof(*this)) + FLines.MemoryUsage() + FCacheList.MemoryUsage() +
           AColW.capacity() * qsizetype(sizeof(int)) + FTitle.capacity() * 2;
}

TCodeCompletionManager::TCodeCompletionManager()
{
    FDataTypeList = QStringList{
        QStringLiteral("BFILE"),       QStringLiteral("BINARY_INTEGER"), QStringLiteral("BLOB"),
        QStringLiteral("BOOLEAN"),     QStringLiteral("CHAR"),           QStringLiteral("CLOB"),
        QStringLiteral("DATE"),        QStringLiteral("DEC"),            QStringLiteral("DECIMAL"),
        QStringLiteral("DOUBLE"),      QStringLiteral("FLOAT"),          QStringLiteral("INTEGER"),
        QStringLiteral("LONG"),        QStringLiteral("LONG RAW"),       QStringLiteral("MLSLABEL"),
        QStringLiteral("NATURAL"),     QStringLiteral("NATURALN"),       QStringLiteral("NCHAR"),
        QStringLiteral("NCLOB"),       QStringLiteral("NUMBER"),         QStringLiteral("NUMERIC"),
        QStringLiteral("NVARCHAR"),    QStringLiteral("NVARCHAR2"),      QStringLiteral("PLS_INTEGER"),
        QStringLiteral("POSITIVE"),    QStringLiteral("POSITIVEN"),      QStringLiteral("RAW"),
        QStringLiteral("REAL"),        QStringLiteral("ROWID"),          QStringLiteral("SMALLINT"),
        QStringLiteral("UROWID"),      QStringLiteral("VARCHAR"),        QStringLiteral("VARCHAR2"),
        QStringLiteral("XMLTYPE")};
}

TCodeCompletionManager::~TCodeCompletionManager()
{
    Clear();
}

void TCodeCompletionManager::AddToHistory(const QStringList &List, const QStringList &CacheList,
                                          TConnID ConnID, const QString &Key,
                                          const TProposalLayout &CodeProposal)
{
    if (ConnID < 1) {
        return;
    }
    if (AList.size() < size_t(ConnID)) {
        AList.resize(size_t(ConnID));
    }
    auto &slot = AList[size_t(ConnID - 1)];
    if (!slot) {
        slot = std::make_unique<TKeyList>();
    }
    auto entry = std::make_unique<TCodeCompletionList>();
    entry->SetCacheList(CacheList);
    entry->SetTitle(CodeProposal.Title);
    entry->SetWidth(CodeProposal.Width);
    for (int w : CodeProposal.ColumnWidths) {
        entry->AddColWidth(w);
    }
    entry->SetLines(List);
    if (!slot->First.contains(Key)) {
        slot->First.insert(Key, entry.get());
    }
    slot->Entries.emplace_back(Key, std::move(entry));
}

const TCodeCompletionList *TCodeCompletionManager::GetList(TConnID ConnID, const QString &Key) const
{
    if (!HasSlot(ConnID)) {
        return nullptr;
    }
    return AList[size_t(ConnID - 1)]->First.value(Key, nullptr);
}

bool TCodeCompletionManager::HasSlot(TConnID ConnID) const
{
    return ConnID >= 1 && size_t(ConnID) <= AList.size() && AList[size_t(ConnID - 1)] != nullptr;
}

void TCodeCompletionManager::Clear(TConnID ConnID)
{
    if (!HasSlot(ConnID)) {
        return;
    }
    TKeyList &slot = *AList[size_t(ConnID - 1)];
    slot.First.clear();
    slot.Entries.clear();
}

void TCodeCompletionManager::Clear()
{
    AList.clear();
}

void RegisterCodeCompletionManager()
{
    TSeam<TCompletionCacheSeam>::SetFactory(
        []() -> std::unique_ptr<TCompletionCacheSeam> { return std::make_unique<TCodeCompletionManager>(); });
}

TCodeCompletionManager *GetCodeCompletionManager()
{
    return dynamic_cast<TCodeCompletionManager *>(CompletionCache());
}

void RegisterCodeCompletion()
{
    RegisterCodeCompletionManager();
    RegisterConnectedCodeFrame();
}
