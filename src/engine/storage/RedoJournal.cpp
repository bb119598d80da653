#include "engine/storage/RedoJournal.h"

#include "engine/Engine.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Logs hold every changed row and the text of every DDL statement: like trace files, they are
// for their owner only. A new file is created so; one left by an earlier run is set so.
bool RjOpenOwnerOnly(QFile &file, QIODevice::OpenMode mode)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file.open(mode, ownerOnly)) {
        return false;
    }
    file.setPermissions(ownerOnly);
    return true;
}

const char kRjMagic[8] = {'B', 'R', 'V', 'R', 'E', 'D', 'O', '2'};

QString RjArchiveName(const QString &folder, quint64 sequence, quint64 resetScn)
{
    // log_archive_format %t_%s_%r.dbf: thread, sequence, resetlogs id
    return QDir(folder).filePath(QStringLiteral("1_%1_%2.dbf").arg(sequence).arg(resetScn));
}

// The SCN of the last whole record of a log's records (after its header).
quint64 RjLastScn(const QByteArray &records)
{
    quint64 scn = 0;
    qsizetype pos = 0;
    while (pos + kRedoRecordHead <= records.size()) {
        const quint32 length = RedoGetU32(records.constData() + pos);
        if (length < quint32(kRedoRecordHead) || pos + qsizetype(length) > records.size()) {
            break;
        }
        scn = std::max(scn, RedoGetU64(records.constData() + pos + 5));
        pos += qsizetype(length);
    }
    return scn;
}

} // namespace

void TRedoWriter::U16(quint16 v)
{
    const char b[2] = {char(v & 0xff), char(v >> 8)};
    Out.append(b, 2);
}

void TRedoWriter::U32(quint32 v)
{
    char b[4];
    for (int i = 0; i < 4; ++i) {
        b[i] = char((v >> (8 * i)) & 0xff);
    }
    Out.append(b, 4);
}

void TRedoWriter::U64(quint64 v)
{
    char b[8];
    for (int i = 0; i < 8; ++i) {
        b[i] = char((v >> (8 * i)) & 0xff);
    }
    Out.append(b, 8);
}

void TRedoWriter::Text(const QString &text)
{
    Bytes(text.toUtf8());
}

void TRedoWriter::Bytes(const QByteArray &bytes)
{
    U32(quint32(bytes.size()));
    Out.append(bytes);
}

quint8 TRedoCursor::U8()
{
    if (Pos + 1 > Size) {
        Failed = true;
        return 0;
    }
    return quint8(Data[Pos++]);
}

quint16 TRedoCursor::U16()
{
    if (Pos + 2 > Size) {
        Failed = true;
        return 0;
    }
    const auto *p = reinterpret_cast<const uchar *>(Data + Pos);
    Pos += 2;
    return quint16(p[0] | (p[1] << 8));
}

quint32 TRedoCursor::U32()
{
    if (Pos + 4 > Size) {
        Failed = true;
        return 0;
    }
    const quint32 v = RedoGetU32(Data + Pos);
    Pos += 4;
    return v;
}

quint64 TRedoCursor::U64()
{
    if (Pos + 8 > Size) {
        Failed = true;
        return 0;
    }
    const quint64 v = RedoGetU64(Data + Pos);
    Pos += 8;
    return v;
}

quint64 TRedoCursor::Var()
{
    quint64 v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (Pos >= Size) {
            break;
        }
        const auto b = quint8(Data[Pos++]);
        v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80)) {
            return v;
        }
    }
    Failed = true;
    return 0;
}

QByteArray TRedoCursor::VarBytes()
{
    const quint64 n = Var();
    if (Failed || n > quint64(Size - Pos)) {
        Failed = true;
        return {};
    }
    QByteArray out(Data + Pos, qsizetype(n));
    Pos += qsizetype(n);
    return out;
}

QByteArray TRedoCursor::Bytes()
{
    const quint32 n = U32();
    if (Failed || Pos + qsizetype(n) > Size) {
        Failed = true;
        return {};
    }
    QByteArray out(Data + Pos, qsizetype(n));
    Pos += qsizetype(n);
    return out;
}

void RedoPutU64(QByteArray &buffer, qsizetype at, quint64 value)
{
    char *p = buffer.data() + at;
    for (int i = 0; i < 8; ++i) {
        p[i] = char((value >> (8 * i)) & 0xff);
    }
}

quint64 RedoGetU64(const char *at)
{
    const auto *p = reinterpret_cast<const uchar *>(at);
    quint64 v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}

quint32 RedoGetU32(const char *at)
{
    const auto *p = reinterpret_cast<const uchar *>(at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint64 RedoXid(int usn, int slot, quint32 sequence)
{
    return (quint64(quint16(usn)) << 48) | (quint64(quint16(slot)) << 32) | sequence;
}

int RedoXidUsn(quint64 xid)
{
    return int((xid >> 48) & 0xffff);
}

int RedoXidSlot(quint64 xid)
{
    return int((xid >> 32) & 0xffff);
}

quint32 RedoXidSequence(quint64 xid)
{
    return quint32(xid & 0xffffffffu);
}

QByteArray TRedoLogHeader::Encode() const
{
    QByteArray out;
    out.append(kRjMagic, 8);
    TRedoWriter w{out};
    w.U32(kRedoHeaderBytes);
    w.U64(DbId);
    w.Text(DbName);
    w.U32(quint32(Group));
    w.U64(Sequence);
    w.U64(FirstScn);
    w.I64(FirstMs);
    w.U64(NextScn);
    w.I64(NextMs);
    w.U64(ResetScn);
    w.I64(ResetMs);
    w.U8(quint8((DictionaryBegin ? 1 : 0) | (DictionaryEnd ? 2 : 0)));
    out.resize(kRedoHeaderBytes, '\0');
    return out;
}

bool TRedoLogHeader::Decode(const QByteArray &bytes)
{
    if (bytes.size() < kRedoHeaderBytes || std::memcmp(bytes.constData(), kRjMagic, 8) != 0) {
        return false;
    }
    TRedoCursor c{bytes.constData(), kRedoHeaderBytes, 8};
    if (c.U32() != quint32(kRedoHeaderBytes)) {
        return false;
    }
    DbId = c.U64();
    DbName = c.Text();
    Group = int(c.U32());
    Sequence = c.U64();
    FirstScn = c.U64();
    FirstMs = c.I64();
    NextScn = c.U64();
    NextMs = c.I64();
    ResetScn = c.U64();
    ResetMs = c.I64();
    const quint8 flags = c.U8();
    DictionaryBegin = (flags & 1) != 0;
    DictionaryEnd = (flags & 2) != 0;
    return !c.Failed;
}

// ---------------------------------------------------------------------------------------------

TRedoJournal::TRedoJournal(TRedoConfig config) : FConfig(std::move(config))
{
    FScn = FConfig.FirstScn;
    FGroups.resize(kRedoGroups);
    for (int i = 0; i < kRedoGroups; ++i) {
        FGroups[size_t(i)].Header.Group = i + 1;
    }
    if (!FConfig.Memory) {
        LoadFiles();
        ScanArchives();
    }
    if (FGroups[size_t(FCurrent)].Used == 0) {
        StartGroup(FCurrent, QDateTime::currentMSecsSinceEpoch());
    }
}

TRedoJournal::~TRedoJournal() = default;

QString TRedoJournal::MemberName(int group) const
{
    const QString folder = FConfig.Memory ? FConfig.MemoryFolder : FConfig.Folder;
    return QDir(folder).filePath(QStringLiteral("%1.redo%2.log").arg(FConfig.Name).arg(group, 2, 10, QLatin1Char('0')));
}

void TRedoJournal::LoadFiles()
{
    quint64 best = 0;
    for (int i = 0; i < kRedoGroups; ++i) {
        TGroup &g = FGroups[size_t(i)];
        QFile file(MemberName(i + 1));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        QByteArray head = file.read(kRedoHeaderBytes);
        const bool earlier = head.startsWith(QByteArray(kRjMagic, 7) + '1');
        if (earlier) {
            head[7] = kRjMagic[7]; // the header is laid out alike; only row records differ
        }
        TRedoLogHeader h;
        if (!h.Decode(head) || h.DbId != FConfig.DbId) {
            continue;
        }
        if (earlier) {
            // a log of the earlier record layout is not mined and is written over when its group
            // comes round again; the SCNs it gave are never given again
            FScn = std::max({FScn, h.FirstScn, h.NextScn, RjLastScn(file.readAll())});
            continue;
        }
        g.Header = h;
        g.Header.Group = i + 1;
        g.Used = file.size();
        g.Archived = FConfig.ArchiveLog && h.NextScn != 0 && QFileInfo::exists(RjArchiveName(FConfig.ArchiveFolder, h.Sequence, h.ResetScn));
        FScn = std::max(FScn, h.NextScn);
        if (h.Sequence > best) {
            best = h.Sequence;
            FCurrent = i;
        }
    }
    if (best == 0) {
        return;
    }
    // the last SCN given: the current log's last record
    TGroup &g = FGroups[size_t(FCurrent)];
    FScn = std::max(FScn, g.Header.FirstScn);
    QFile file(MemberName(FCurrent + 1));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray all = file.readAll();
        qsizetype pos = kRedoHeaderBytes;
        while (pos + kRedoRecordHead <= all.size()) {
            const quint32 length = RedoGetU32(all.constData() + pos);
            if (length < quint32(kRedoRecordHead) || pos + qsizetype(length) > all.size()) {
                break;
            }
            FScn = std::max(FScn, RedoGetU64(all.constData() + pos + 5));
            pos += qsizetype(length);
        }
        g.Used = pos; // a torn record at the end is dropped
        if (pos < all.size()) {
            QFile::resize(MemberName(FCurrent + 1), pos);
        }
    }
    g.Header.NextScn = 0;
    g.Header.NextMs = 0;
}

void TRedoJournal::ScanArchives()
{
    if (FConfig.ArchiveFolder.isEmpty()) {
        return;
    }
    const QDir dir(FConfig.ArchiveFolder);
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("1_*_*.dbf")}, QDir::Files, QDir::Name)) {
        QFile file(info.absoluteFilePath());
        TRedoLogHeader h;
        if (!file.open(QIODevice::ReadOnly) || !h.Decode(file.read(kRedoHeaderBytes)) || h.DbId != FConfig.DbId) {
            continue;
        }
        FArchived.push_back({info.absoluteFilePath(), h.Sequence, h.FirstScn, h.NextScn, h.FirstMs, h.NextMs,
                             info.lastModified().toMSecsSinceEpoch(), info.size(), false});
    }
    std::sort(FArchived.begin(), FArchived.end(),
              [](const TRedoArchivedLog &a, const TRedoArchivedLog &b) { return a.Sequence < b.Sequence; });
}

void TRedoJournal::StartGroup(int index, qint64 nowMs)
{
    quint64 sequence = 0;
    for (const TGroup &g : FGroups) {
        sequence = std::max(sequence, g.Header.Sequence);
    }
    TGroup &g = FGroups[size_t(index)];
    g.Header = TRedoLogHeader();
    g.Header.DbId = FConfig.DbId;
    g.Header.DbName = FConfig.DbName;
    g.Header.Group = index + 1;
    g.Header.Sequence = sequence + 1;
    g.Header.FirstScn = FScn + 1;
    g.Header.FirstMs = nowMs;
    g.Header.ResetMs = FConfig.CreatedMs;
    g.Archived = false;
    const QByteArray header = g.Header.Encode();
    FCurrent = index;
    FFile.reset();
    if (FConfig.Memory) {
        g.Memory = header;
    } else {
        QDir().mkpath(FConfig.Folder);
        auto file = std::make_unique<QFile>(MemberName(index + 1));
        if (!RjOpenOwnerOnly(*file, QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw EEngineError(313, QStringLiteral("open failed for members of log group %1 of thread 1").arg(index + 1));
        }
        file->write(header);
        file->flush();
        FFile = std::move(file);
    }
    g.Used = kRedoHeaderBytes;
}

void TRedoJournal::RewriteHeaderLocked(TGroup &group)
{
    const QByteArray header = group.Header.Encode();
    if (FConfig.Memory) {
        group.Memory.replace(0, kRedoHeaderBytes, header);
        return;
    }
    QFile file(MemberName(group.Header.Group));
    if (file.open(QIODevice::ReadWrite)) {
        file.write(header);
    }
}

void TRedoJournal::ArchiveLocked(TGroup &group)
{
    const QString folder = FConfig.ArchiveFolder;
    QDir().mkpath(folder);
    const QString name = RjArchiveName(folder, group.Header.Sequence, group.Header.ResetScn);
    QFile::remove(name);
    bool ok = false;
    if (FConfig.Memory) {
        QFile out(name);
        ok = RjOpenOwnerOnly(out, QIODevice::WriteOnly) && out.write(group.Memory) == group.Memory.size();
    } else {
        // written by hand rather than copied: a copy would take the member's mode at creation
        QFile in(MemberName(group.Header.Group));
        QFile out(name);
        ok = in.open(QIODevice::ReadOnly) && RjOpenOwnerOnly(out, QIODevice::WriteOnly);
        while (ok && !in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
        }
        ok = ok && out.flush();
        if (!ok) {
            out.close();
            QFile::remove(name);
        }
    }
    if (!ok) {
        throw EEngineError(255, QStringLiteral("error archiving log %1 of thread 1, sequence # %2")
                                    .arg(group.Header.Group)
                                    .arg(group.Header.Sequence));
    }
    group.Archived = true;
    FArchived.push_back({name, group.Header.Sequence, group.Header.FirstScn, group.Header.NextScn,
                         group.Header.FirstMs, group.Header.NextMs, QDateTime::currentMSecsSinceEpoch(),
                         group.Used, false});
}

void TRedoJournal::SwitchLocked(qint64 nowMs, bool failOnArchive)
{
    TGroup &old = FGroups[size_t(FCurrent)];
    if (FConfig.ArchiveLog && failOnArchive) {
        // the copy first: a switch that cannot archive leaves the log current
        QDir().mkpath(FConfig.ArchiveFolder);
        if (!QFileInfo(FConfig.ArchiveFolder).isDir() || !QFileInfo(FConfig.ArchiveFolder).isWritable()) {
            throw EEngineError(255, QStringLiteral("error archiving log %1 of thread 1, sequence # %2")
                                        .arg(old.Header.Group)
                                        .arg(old.Header.Sequence));
        }
    }
    old.Header.NextScn = FScn + 1;
    old.Header.NextMs = nowMs;
    if (FFile) {
        FFile->close();
        FFile.reset();
    }
    RewriteHeaderLocked(old);
    if (FConfig.ArchiveLog) {
        try {
            ArchiveLocked(old);
        } catch (const EEngineError &) {
            if (failOnArchive) {
                StartGroup((FCurrent + 1) % kRedoGroups, nowMs);
                throw;
            }
        }
    }
    StartGroup((FCurrent + 1) % kRedoGroups, nowMs);
}

void TRedoJournal::WriteLocked(const char *data, qsizetype size)
{
    TGroup &g = FGroups[size_t(FCurrent)];
    if (FConfig.Memory) {
        g.Memory.append(data, size);
    } else {
        if (!FFile) {
            auto file = std::make_unique<QFile>(MemberName(FCurrent + 1));
            if (!RjOpenOwnerOnly(*file, QIODevice::WriteOnly | QIODevice::Append)) {
                throw EEngineError(313, QStringLiteral("open failed for members of log group %1 of thread 1").arg(FCurrent + 1));
            }
            FFile = std::move(file);
        }
        FFile->write(data, size);
    }
    g.Used += size;
}

quint64 TRedoJournal::Append(const TRedoTxInfo &tx, QByteArray &records, qint64 endMs)
{
    QByteArray none;
    return Append(tx, none, records.data(), records.size(), endMs);
}

quint64 TRedoJournal::Append(const TRedoTxInfo &tx, QByteArray &prefix, char *data, qsizetype size, qint64 endMs)
{
    std::lock_guard lock(FMutex);
    if (prefix.isEmpty() && size == 0) {
        return ++FScn;
    }
    QByteArray start;
    {
        TRedoWriter w{start};
        w.U32(0);
        w.U8(rkStart);
        w.U64(++FScn);
        w.I64(tx.StartMs);
        w.U64(tx.Xid);
        w.U8(tx.Committed ? 1 : 2);
        w.U32(quint32(tx.Session));
        w.U32(quint32(tx.Serial));
        w.Text(tx.User);
        w.Text(tx.OsUser);
        w.Text(tx.Machine);
        w.Text(tx.Program);
        const quint32 n = quint32(start.size());
        std::memcpy(start.data(), &n, 4);
    }
    // the SCNs of the records, in their order
    const auto number = [this](char *at, qsizetype n) {
        for (qsizetype pos = 0; pos + kRedoRecordHead <= n;) {
            const quint32 length = RedoGetU32(at + pos);
            const quint64 scn = ++FScn;
            for (int i = 0; i < 8; ++i) {
                at[pos + 5 + i] = char((scn >> (8 * i)) & 0xff);
            }
            pos += qsizetype(length);
        }
    };
    number(prefix.data(), prefix.size());
    number(data, size);
    QByteArray end;
    {
        TRedoWriter w{end};
        w.U32(kRedoRecordHead);
        w.U8(tx.Committed ? rkCommit : rkRollback);
        w.U64(++FScn);
        w.I64(endMs);
        w.U64(tx.Xid);
    }
    const qint64 room = FConfig.LogBytes;
    const auto fit = [&](qsizetype size) {
        const TGroup &g = FGroups[size_t(FCurrent)];
        if (g.Used > kRedoHeaderBytes && g.Used + size > room) {
            SwitchLocked(endMs, false);
        }
    };
    const qsizetype total = start.size() + prefix.size() + size + end.size();
    if (FGroups[size_t(FCurrent)].Used + total <= room) {
        WriteLocked(start.constData(), start.size());
        WriteLocked(prefix.constData(), prefix.size());
        WriteLocked(data, size);
        WriteLocked(end.constData(), end.size());
    } else {
        // record by record, switching where the log is full
        fit(start.size());
        WriteLocked(start.constData(), start.size());
        const auto pieces = [&](const char *records, qsizetype n) {
            qsizetype from = 0;
            qsizetype pos = 0;
            while (pos < n) {
                const qsizetype length = qsizetype(RedoGetU32(records + pos));
                if (FGroups[size_t(FCurrent)].Used + (pos - from) + length > room && pos > from) {
                    WriteLocked(records + from, pos - from);
                    from = pos;
                }
                if (pos == from) {
                    fit(length);
                }
                pos += length;
            }
            WriteLocked(records + from, pos - from);
        };
        pieces(prefix.constData(), prefix.size());
        pieces(data, size);
        fit(end.size());
        WriteLocked(end.constData(), end.size());
    }
    if (FFile) {
        static_cast<QFile *>(FFile.get())->flush();
    }
    return FScn;
}

void TRedoJournal::Switch(qint64 nowMs)
{
    std::lock_guard lock(FMutex);
    SwitchLocked(nowMs, true);
}

quint64 TRedoJournal::CurrentScn() const
{
    std::lock_guard lock(FMutex);
    return FScn;
}

void TRedoJournal::SetArchiveLog(bool on)
{
    std::lock_guard lock(FMutex);
    FConfig.ArchiveLog = on;
}

bool TRedoJournal::ArchiveLog() const
{
    std::lock_guard lock(FMutex);
    return FConfig.ArchiveLog;
}

void TRedoJournal::SetArchiveFolder(const QString &folder)
{
    std::lock_guard lock(FMutex);
    FConfig.ArchiveFolder = folder;
}

QString TRedoJournal::ArchiveFolder() const
{
    std::lock_guard lock(FMutex);
    return FConfig.ArchiveFolder;
}

std::vector<TRedoLogState> TRedoJournal::Logs() const
{
    std::lock_guard lock(FMutex);
    std::vector<TRedoLogState> out;
    for (int i = 0; i < kRedoGroups; ++i) {
        const TGroup &g = FGroups[size_t(i)];
        TRedoLogState s;
        s.Group = i + 1;
        s.Member = MemberName(i + 1);
        s.Bytes = FConfig.LogBytes;
        s.Used = g.Used;
        if (g.Used > 0) {
            s.Sequence = g.Header.Sequence;
            s.FirstScn = g.Header.FirstScn;
            s.FirstMs = g.Header.FirstMs;
            s.NextScn = g.Header.NextScn;
            s.NextMs = g.Header.NextMs;
        }
        s.Current = i == FCurrent;
        s.Archived = g.Archived;
        out.push_back(s);
    }
    return out;
}

std::vector<TRedoArchivedLog> TRedoJournal::ArchivedLogs() const
{
    std::lock_guard lock(FMutex);
    std::vector<TRedoArchivedLog> out = FArchived;
    for (TRedoArchivedLog &a : out) {
        a.Deleted = !QFileInfo::exists(a.Name);
    }
    return out;
}

std::unique_ptr<QIODevice> TRedoJournal::OpenOwnLog(const QString &name) const
{
    std::lock_guard lock(FMutex);
    for (int i = 0; i < kRedoGroups; ++i) {
        if (MemberName(i + 1) != name || FGroups[size_t(i)].Used == 0) {
            continue;
        }
        if (FConfig.Memory) {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(FGroups[size_t(i)].Memory);
            buffer->open(QIODevice::ReadOnly);
            return buffer;
        }
        if (FFile) {
            static_cast<QFile *>(FFile.get())->flush();
        }
        auto file = std::make_unique<QFile>(name);
        if (file->open(QIODevice::ReadOnly)) {
            return file;
        }
    }
    return nullptr;
}

} // namespace engine
