#include "workspace/ProjectModel.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

// --- TProjectItem ---------------------------------------------------------------------------

TProjectItem::TProjectItem(TProjectFolder *AFolder)
{
    SetFolder(AFolder);
}

void TProjectItem::SetFolder(TProjectFolder *AFolder)
{
    FFolder = AFolder;
    if (AFolder) {
        FProject = AFolder->Project();
    }
}

// --- TProjectFileSystemItem -----------------------------------------------------------------

TFileType TProjectFileSystemItem::FileType() const
{
    if (AutoAdded && FFolder) {
        return FFolder->FileType();
    }
    return FFileType;
}

// --- TProjectFile ---------------------------------------------------------------------------

QString TProjectFile::GetDescription() const
{
    return QFileInfo(FileName).fileName();
}

// --- TProjectFolder -------------------------------------------------------------------------

TProjectFolder::TProjectFolder(TProjectFolder *AFolder) : TProjectFileSystemItem(AFolder) {}

void TProjectFolder::SetAutoScan(bool Value)
{
    if (FAutoScan == Value) {
        return;
    }
    FAutoScan = Value;
    for (const auto &item : FItems) {
        if (auto *folder = dynamic_cast<TProjectFolder *>(item.get())) {
            folder->SetAutoScan(Value);
        }
    }
}

TProjectItem *TProjectFolder::GetItem(int I) const
{
    if (I < 0 || I >= ItemCount()) {
        throw std::out_of_range(QStringLiteral("Argument out of range: item %1 of %2")
                                    .arg(I)
                                    .arg(ItemCount())
                                    .toStdString());
    }
    return FItems[size_t(I)].get();
}

int TProjectFolder::IndexOf(const TProjectItem *AItem) const
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i].get() == AItem) {
            return int(i);
        }
    }
    return -1;
}

void TProjectFolder::AddItem(std::unique_ptr<TProjectItem> Item)
{
    FItems.push_back(std::move(Item));
}

std::unique_ptr<TProjectItem> TProjectFolder::TakeItem(TProjectItem *AItem)
{
    const int index = IndexOf(AItem);
    if (index < 0) {
        return nullptr;
    }
    std::unique_ptr<TProjectItem> item = std::move(FItems[size_t(index)]);
    FItems.erase(FItems.begin() + index);
    return item;
}

void TProjectFolder::DeleteItem(TProjectItem *AItem)
{
    TakeItem(AItem);
}

void TProjectFolder::Clear()
{
    FItems.clear();
}

bool TProjectFolder::ContainsFile(const QString &AFileName) const
{
    for (const auto &item : FItems) {
        auto *file = dynamic_cast<const TProjectFile *>(item.get());
        if (file && file->FileName.compare(AFileName, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

TProjectFolder *TProjectFolder::GetConnectionFolder() const
{
    for (const auto &item : FItems) {
        auto *folder = dynamic_cast<TProjectFolder *>(item.get());
        if (folder && !folder->AutoScan()) {
            return folder;
        }
    }
    return nullptr;
}

void TProjectFolder::MoveItemIntoFolder(TProjectItem *AItem)
{
    if (!AItem || AItem == this) {
        return;
    }
    // A folder cannot move into itself or below itself.
    for (const TProjectFolder *up = this; up; up = up->Folder()) {
        if (up == AItem) {
            return;
        }
    }
    TProjectFolder *from = AItem->Folder();
    if (!from || from == this) {
        return;
    }
    std::unique_ptr<TProjectItem> item = from->TakeItem(AItem);
    if (!item) {
        return;
    }
    item->SetFolder(this);
    FItems.push_back(std::move(item));
}

void TProjectFolder::Refresh()
{
    if (!FAutoScan || PathName.isEmpty()) {
        return;
    }
    Clear();
    QDir dir(PathName);
    if (!dir.exists()) {
        return;
    }
    const QString prefix = PathName.endsWith(u'/') ? PathName : PathName + u'/';
    const TFileMaskMatcher matcher(Filters);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(u'.')) {
            continue;
        }
        if (entry.isDir()) {
            auto folder = std::make_unique<TProjectFolder>(this);
            folder->Name = name;
            folder->PathName = prefix + name;
            folder->FAutoScan = FAutoScan;
            folder->AutoAdded = true;
            folder->Filters = Filters;
            FItems.push_back(std::move(folder));
        } else if (matcher.Matches(name)) {
            auto file = std::make_unique<TProjectFile>(this);
            file->FileName = prefix + name;
            file->AutoAdded = true;
            FItems.push_back(std::move(file));
        }
    }
}

void TProjectFolder::SortItems()
{
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto &left, const auto &right) {
        return CompareProjectItems(left.get(), right.get()) < 0;
    });
}

// --- TProjectConnection ---------------------------------------------------------------------

QString TProjectConnection::GetDescription() const
{
    return UserName + u'@' + DatabaseName;
}

// --- sort order -----------------------------------------------------------------------------

namespace
{

int ProjectItemGroup(const TProjectItem *Item)
{
    if (dynamic_cast<const TProjectConnection *>(Item)) {
        return 0;
    }
    if (dynamic_cast<const TProjectFolder *>(Item)) {
        return 1;
    }
    return 2;
}

} // namespace

int CompareProjectItems(const TProjectItem *Left, const TProjectItem *Right)
{
    if (Left && !Right) {
        return -1;
    }
    if (!Left) {
        return Right ? 1 : 0;
    }
    const int leftGroup = ProjectItemGroup(Left);
    const int rightGroup = ProjectItemGroup(Right);
    if (leftGroup != rightGroup) {
        return leftGroup < rightGroup ? -1 : 1;
    }
    return Left->GetDescription().compare(Right->GetDescription(), Qt::CaseInsensitive);
}

// --- file masks -----------------------------------------------------------------------------

struct TFileMaskMatcher::TImpl {
    QRegularExpression Expression;
    bool Empty = true;
};

namespace
{

// A mask as a regular expression: * any run, ? one character, [abc], [a-z] and [!abc] sets;
// everything else stands for itself.
QString MaskPattern(const QString &Mask)
{
    QString out;
    for (qsizetype i = 0; i < Mask.size(); ++i) {
        const QChar c = Mask.at(i);
        if (c == u'*') {
            out += QStringLiteral(".*");
        } else if (c == u'?') {
            out += u'.';
        } else if (c == u'[') {
            const qsizetype close = Mask.indexOf(u']', i + 2);
            if (close < 0) {
                out += QRegularExpression::escape(QString(c));
                continue;
            }
            QString set = Mask.mid(i + 1, close - i - 1);
            QString cls = QStringLiteral("[");
            qsizetype start = 0;
            if (set.startsWith(u'!') || set.startsWith(u'^')) {
                cls += u'^';
                start = 1;
            }
            for (qsizetype k = start; k < set.size(); ++k) {
                const QChar s = set.at(k);
                if (s == u'-' && k > start && k + 1 < set.size()) {
                    cls += u'-';
                } else if (s.isLetterOrNumber()) {
                    cls += s;
                } else {
                    cls += u'\\';
                    cls += s;
                }
            }
            cls += u']';
            out += cls;
            i = close;
        } else {
            out += QRegularExpression::escape(QString(c));
        }
    }
    return out;
}

} // namespace

TFileMaskMatcher::TFileMaskMatcher(const QStringList &Masks)
{
    auto impl = std::make_shared<TImpl>();
    QStringList parts;
    for (const QString &mask : Masks) {
        if (!mask.trimmed().isEmpty()) {
            parts << QStringLiteral("(?:") + MaskPattern(mask.trimmed()) + u')';
        }
    }
    impl->Empty = parts.isEmpty();
    if (!impl->Empty) {
        impl->Expression = QRegularExpression(QRegularExpression::anchoredPattern(parts.join(u'|')),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
        impl->Expression.optimize();
    }
    FImpl = std::move(impl);
}

bool TFileMaskMatcher::Matches(const QString &Name) const
{
    return !FImpl->Empty && FImpl->Expression.match(Name).hasMatch();
}

// --- TProject -------------------------------------------------------------------------------

TProject::TProject(const QString &AFileName)
    : FileName(AFileName), FRoot(std::make_unique<TProjectFolder>(nullptr))
{
    FRoot->FProject = this;
    FRoot->Filters = {QStringLiteral("*.sql"), QStringLiteral("*.butx"), QStringLiteral("*.bdx")};
}

TProject::~TProject() = default;
