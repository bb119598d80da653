// UTL_FILE: text files in the folders of directory objects. A file is reached by a directory
// object's name and a file name inside its folder (engine/Directories.h refuses names that leave
// it); reading needs READ on the directory, writing WRITE. Open files belong to the session.

#include "engine/plsql/PlsqlPkgCommon.h"

#include "engine/plsql/Directories.h"
#include "engine/session/SessionImpl.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

#include <map>
#include <memory>
#include <mutex>

namespace engine {

namespace {

constexpr const char *kFile = "UTL_FILE";

struct TUfFile {
    std::unique_ptr<QFile> File;
    bool Write = false;
    qint64 LineSize = 1024;
};

// The open files of each session, by the session's database and id.
struct TUfFiles {
    std::mutex Lock;
    std::map<std::pair<const void *, qint64>, std::map<qint64, TUfFile>> Sessions;
    qint64 NextId = 1;
};

TUfFiles &UfFiles()
{
    static TUfFiles files;
    return files;
}

std::pair<const void *, qint64> UfKey(TPlsqlRunContext &ctx)
{
    if (!ctx.Host) {
        PlsqlRaise(1012, QStringLiteral("not logged on"));
    }
    return {ctx.Host->Db, qint64(ctx.Host->Sid)};
}

TPlTypeInfoPtr UfFileType()
{
    static const TPlTypeInfoPtr type = [] {
        auto info = std::make_shared<TPlTypeInfo>();
        info->Kind = TPlTypeInfo::ckRecord;
        info->Name = QStringLiteral("FILE_TYPE");
        const auto field = [&](const char *name, TPlTypeKind kind) {
            TPlVarType t;
            t.Kind = kind;
            info->FieldNames.push_back(QString::fromLatin1(name));
            info->FieldTypes.push_back(t);
            info->FieldDefaults.push_back(nullptr);
        };
        field("ID", TPlTypeKind::tkInt);
        field("DATATYPE", TPlTypeKind::tkInt);
        field("BYTE_MODE", TPlTypeKind::tkBool);
        return TPlTypeInfoPtr(info);
    }();
    return type;
}

TPlValue UfHandle(qint64 id)
{
    auto r = std::make_shared<TPlRecord>();
    r->Type = UfFileType();
    r->Values = {TPlValue::Int(id), TPlValue::Int(1), TPlValue::Bool(false)};
    return TPlValue::Composite(std::move(r));
}

// The id of a FILE_TYPE value; 0 for a NULL or closed handle.
qint64 UfIdOf(const TPlValue &v)
{
    const auto *r = v.Kind == TPlValue::vkComposite ? dynamic_cast<const TPlRecord *>(v.C.get()) : nullptr;
    if (!r || r->Values.empty() || r->Values[0].IsNull()) {
        return 0;
    }
    return PkInt(r->Values[0]).value_or(0);
}

[[noreturn]] void UfInvalidHandle()
{
    PlsqlRaise(29282, QStringLiteral("invalid file ID"));
}

// Runs f on the open file of a handle (ORA-29282 when it is not open).
template <typename F>
auto UfWith(TPlsqlRunContext &ctx, const TPlValue &handle, F f)
{
    TUfFiles &files = UfFiles();
    std::lock_guard<std::mutex> lock(files.Lock);
    auto &open = files.Sessions[UfKey(ctx)];
    auto it = open.find(UfIdOf(handle));
    if (it == open.end()) {
        UfInvalidHandle();
    }
    return f(it->second);
}

void UfWrite(TUfFile &f, const QString &text, bool endLine)
{
    if (!f.Write) {
        PlsqlRaise(29283, QStringLiteral("invalid file operation"));
    }
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > f.LineSize) {
        PlsqlRaise(29285, QStringLiteral("file write error"));
    }
    if (f.File->write(bytes) != bytes.size() || (endLine && f.File->write("\n", 1) != 1)) {
        PlsqlRaise(29285, QStringLiteral("file write error"));
    }
}

// A file to read from: ORA-29283 when it was opened for writing, NO_DATA_FOUND past its end.
void UfCheckRead(const TUfFile &f)
{
    if (f.Write) {
        PlsqlRaise(29283, QStringLiteral("invalid file operation"));
    }
    if (f.File->atEnd()) {
        PlsqlRaise(1403, QStringLiteral("no data found"));
    }
}

// Engine errors of the directory checks as the PL/SQL exceptions they are.
template <typename F>
auto UfChecked(F f)
{
    try {
        return f();
    } catch (const EEngineError &e) {
        PlsqlRaise(e.Code(), e.Message());
    }
}

QString UfPath(TPlsqlRunContext &ctx, const TPlValue &location, const TPlValue &name, bool write)
{
    if (!ctx.Host) {
        PlsqlRaise(1012, QStringLiteral("not logged on"));
    }
    return UfChecked([&] { return DirectoryFile(DirectoryFolder(*ctx.Host, PkText(location), write), PkText(name)); });
}

}  // namespace

void PlsqlRegisterUtlFile()
{
    PlsqlDefineBuiltinType(kFile, "FILE_TYPE", UfFileType());
    struct TExc {
        const char *Name;
        int Code;
    };
    for (const TExc e : {TExc{"INVALID_PATH", 29280}, TExc{"INVALID_MODE", 29281}, TExc{"INVALID_FILEHANDLE", 29282},
                         TExc{"INVALID_OPERATION", 29283}, TExc{"READ_ERROR", 29284}, TExc{"WRITE_ERROR", 29285},
                         TExc{"INTERNAL_ERROR", 29286}, TExc{"INVALID_MAXLINESIZE", 29287}, TExc{"INVALID_FILENAME", 29288},
                         TExc{"ACCESS_DENIED", 29289}, TExc{"INVALID_OFFSET", 29290}, TExc{"DELETE_FAILED", 29291},
                         TExc{"RENAME_FAILED", 29292}, TExc{"CHARSETMISMATCH", 29298}}) {
        PlsqlDefineBuiltinException(kFile, e.Name, e.Code);
    }
    PlsqlDefineBuiltin(kFile, "FOPEN(LOCATION VARCHAR2, FILENAME VARCHAR2, OPEN_MODE VARCHAR2, MAX_LINESIZE BINARY_INTEGER :=) FILE_TYPE",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
                           const QString mode = PkText(a[2]).trimmed().toLower();
                           static const QStringList modes = {"r", "w", "a", "rb", "wb", "ab"};
                           if (!modes.contains(mode)) {
                               PlsqlRaise(29281, QStringLiteral("invalid mode"));
                           }
                           const qint64 lineSize = g[3] && !a[3].IsNull() ? *PkInt(a[3]) : 1024;
                           if (lineSize < 1 || lineSize > 32767) {
                               PlsqlRaise(29287, QStringLiteral("invalid maximum line size"));
                           }
                           const bool write = !mode.startsWith(QLatin1Char('r'));
                           const QString path = UfPath(ctx, a[0], a[1], write);
                           auto file = std::make_unique<QFile>(path);
                           QIODevice::OpenMode how = QIODevice::ReadOnly;
                           if (mode.startsWith(QLatin1Char('w'))) {
                               how = QIODevice::WriteOnly | QIODevice::Truncate;
                           } else if (mode.startsWith(QLatin1Char('a'))) {
                               how = QIODevice::WriteOnly | QIODevice::Append;
                           }
                           if (!file->open(how)) {
                               PlsqlRaise(29283, QStringLiteral("invalid file operation"));
                           }
                           TUfFiles &files = UfFiles();
                           std::lock_guard<std::mutex> lock(files.Lock);
                           const qint64 id = files.NextId++;
                           files.Sessions[UfKey(ctx)][id] = TUfFile{std::move(file), write, lineSize};
                           return UfHandle(id);
                       });
    PlsqlDefineBuiltin(kFile, "IS_OPEN(FILE FILE_TYPE) BOOLEAN", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TUfFiles &files = UfFiles();
        std::lock_guard<std::mutex> lock(files.Lock);
        const auto &open = files.Sessions[UfKey(ctx)];
        return TPlValue::Bool(open.count(UfIdOf(a[0])) > 0);
    });
    PlsqlDefineBuiltin(kFile, "FCLOSE(FILE IN OUT FILE_TYPE)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        TUfFiles &files = UfFiles();
        std::lock_guard<std::mutex> lock(files.Lock);
        auto &open = files.Sessions[UfKey(ctx)];
        if (open.erase(UfIdOf(a[0])) == 0) {
            UfInvalidHandle();
        }
        a[0] = UfHandle(0);
        static_cast<TPlRecord *>(a[0].C.get())->Values = {TPlValue(), TPlValue(), TPlValue()};
        return TPlValue();
    });
    PlsqlDefineBuiltin(kFile, "FCLOSE_ALL", [](TPlsqlRunContext &ctx, TPkgArgs &, const TPkgGiven &) {
        TUfFiles &files = UfFiles();
        std::lock_guard<std::mutex> lock(files.Lock);
        files.Sessions.erase(UfKey(ctx));
        return TPlValue();
    });
    PlsqlDefineBuiltin(kFile, "FFLUSH(FILE FILE_TYPE)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        UfWith(ctx, a[0], [](TUfFile &f) { return f.File->flush(); });
        return TPlValue();
    });
    PlsqlDefineBuiltin(kFile, "PUT(FILE FILE_TYPE, BUFFER VARCHAR2)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        UfWith(ctx, a[0], [&](TUfFile &f) { UfWrite(f, PkText(a[1]), false); return 0; });
        return TPlValue();
    });
    PlsqlDefineBuiltin(kFile, "PUT_LINE(FILE FILE_TYPE, BUFFER VARCHAR2, AUTOFLUSH BOOLEAN :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           UfWith(ctx, a[0], [&](TUfFile &f) {
                               UfWrite(f, PkText(a[1]), true);
                               if (a[2].Kind == TPlValue::vkBool && a[2].B) {
                                   f.File->flush();
                               }
                               return 0;
                           });
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(kFile, "NEW_LINE(FILE FILE_TYPE, LINES BINARY_INTEGER :=)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
        const qint64 lines = g[1] && !a[1].IsNull() ? *PkInt(a[1]) : 1;
        UfWith(ctx, a[0], [&](TUfFile &f) {
            for (qint64 i = 0; i < lines; ++i) {
                UfWrite(f, QString(), true);
            }
            return 0;
        });
        return TPlValue();
    });
    // PUTF: %s takes the next argument, \n ends a line.
    PlsqlDefineBuiltin(kFile,
                       "PUTF(FILE FILE_TYPE, FORMAT VARCHAR2, ARG1 VARCHAR2 :=, ARG2 VARCHAR2 :=, ARG3 VARCHAR2 :=, "
                       "ARG4 VARCHAR2 :=, ARG5 VARCHAR2 :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const QString format = PkText(a[1]);
                           QString out;
                           size_t next = 2;
                           for (qsizetype i = 0; i < format.size(); ++i) {
                               if (format[i] == QLatin1Char('%') && i + 1 < format.size() && format[i + 1] == QLatin1Char('s')) {
                                   out += next < a.size() ? PkText(a[next++]) : QString();
                                   ++i;
                               } else if (format[i] == QLatin1Char('\\') && i + 1 < format.size() && format[i + 1] == QLatin1Char('n')) {
                                   out += QLatin1Char('\n');
                                   ++i;
                               } else {
                                   out += format[i];
                               }
                           }
                           UfWith(ctx, a[0], [&](TUfFile &f) { UfWrite(f, out, false); return 0; });
                           return TPlValue();
                       });
    // GET_LINE: the next line without its end; NO_DATA_FOUND after the last one.
    PlsqlDefineBuiltin(kFile, "GET_LINE(FILE FILE_TYPE, BUFFER OUT VARCHAR2, LEN BINARY_INTEGER :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
                           const QString line = UfWith(ctx, a[0], [&](TUfFile &f) {
                               UfCheckRead(f);
                               const qint64 limit = g[2] && !a[2].IsNull() ? std::min(*PkInt(a[2]), f.LineSize) : f.LineSize;
                               QByteArray bytes = f.File->readLine();
                               while (bytes.endsWith('\n') || bytes.endsWith('\r')) {
                                   bytes.chop(1);
                               }
                               if (bytes.size() > limit) {
                                   PlsqlRaise(29284, QStringLiteral("file read error"));
                               }
                               return QString::fromUtf8(bytes);
                           });
                           a[1] = TPlValue::Str(line);
                           return TPlValue();
                       });
    // Bytes as they are, with no line ends: files opened in any write mode take them.
    PlsqlDefineBuiltin(kFile, "PUT_RAW(FILE FILE_TYPE, BUFFER RAW, AUTOFLUSH BOOLEAN :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const QByteArray bytes = PkRaw(a[1]);
                           UfWith(ctx, a[0], [&](TUfFile &f) {
                               if (!f.Write) {
                                   PlsqlRaise(29283, QStringLiteral("invalid file operation"));
                               }
                               if (f.File->write(bytes) != bytes.size()) {
                                   PlsqlRaise(29285, QStringLiteral("file write error"));
                               }
                               if (a[2].Kind == TPlValue::vkBool && a[2].B) {
                                   f.File->flush();
                               }
                               return 0;
                           });
                           return TPlValue();
                       });
    // GET_RAW: up to LEN bytes (at most 32767, all of them when LEN is NULL); NO_DATA_FOUND at the end.
    PlsqlDefineBuiltin(kFile, "GET_RAW(FILE FILE_TYPE, BUFFER OUT RAW, LEN BINARY_INTEGER :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
                           const QByteArray bytes = UfWith(ctx, a[0], [&](TUfFile &f) {
                               UfCheckRead(f);
                               qint64 amount = g[2] && !a[2].IsNull() ? *PkInt(a[2]) : 32767;
                               amount = std::clamp<qint64>(amount, 1, 32767);
                               return f.File->read(amount);
                           });
                           a[1] = PkRawValue(bytes);
                           return TPlValue();
                       });
    // FGETPOS: the offset in bytes of the next read or write.
    PlsqlDefineBuiltin(kFile, "FGETPOS(FILE FILE_TYPE) BINARY_INTEGER", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        return TPlValue::Int(UfWith(ctx, a[0], [](TUfFile &f) { return f.File->pos(); }));
    });
    // FSEEK: to an absolute offset, or by a relative one (negative backwards) when no absolute one
    // is given; a file open for reading only, ORA-29290 for an offset outside the file.
    PlsqlDefineBuiltin(kFile, "FSEEK(FILE IN OUT FILE_TYPE, ABSOLUTE_OFFSET BINARY_INTEGER :=, RELATIVE_OFFSET BINARY_INTEGER :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
                           UfWith(ctx, a[0], [&](TUfFile &f) {
                               if (f.Write) {
                                   PlsqlRaise(29283, QStringLiteral("invalid file operation"));
                               }
                               qint64 to = f.File->pos();
                               if (g[1] && !a[1].IsNull()) {
                                   to = *PkInt(a[1]);
                               } else if (g[2] && !a[2].IsNull()) {
                                   to += *PkInt(a[2]);
                               }
                               if (to < 0 || to > f.File->size() || !f.File->seek(to)) {
                                   PlsqlRaise(29290, QStringLiteral("invalid offset specified"));
                               }
                               return 0;
                           });
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(kFile, "FREMOVE(LOCATION VARCHAR2, FILENAME VARCHAR2)", [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
        if (!QFile::remove(UfPath(ctx, a[0], a[1], true))) {
            PlsqlRaise(29291, QStringLiteral("file remove operation failed"));
        }
        return TPlValue();
    });
    PlsqlDefineBuiltin(kFile,
                       "FRENAME(SRC_LOCATION VARCHAR2, SRC_FILENAME VARCHAR2, DEST_LOCATION VARCHAR2, DEST_FILENAME VARCHAR2, "
                       "OVERWRITE BOOLEAN :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const QString from = UfPath(ctx, a[0], a[1], true);
                           const QString to = UfPath(ctx, a[2], a[3], true);
                           const bool overwrite = a[4].Kind == TPlValue::vkBool && a[4].B;
                           if (!QFileInfo::exists(from) || (QFileInfo::exists(to) && (!overwrite || !QFile::remove(to))) ||
                               !QFile::rename(from, to)) {
                               PlsqlRaise(29292, QStringLiteral("file rename operation failed"));
                           }
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(kFile,
                       "FCOPY(SRC_LOCATION VARCHAR2, SRC_FILENAME VARCHAR2, DEST_LOCATION VARCHAR2, DEST_FILENAME VARCHAR2, "
                       "START_LINE BINARY_INTEGER :=, END_LINE BINARY_INTEGER :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &g) {
                           QFile from(UfPath(ctx, a[0], a[1], false));
                           QFile to(UfPath(ctx, a[2], a[3], true));
                           const qint64 first = g[4] && !a[4].IsNull() ? *PkInt(a[4]) : 1;
                           const qint64 last = g[5] && !a[5].IsNull() ? *PkInt(a[5]) : std::numeric_limits<qint64>::max();
                           if (first < 1 || last < first) {
                               PlsqlRaise(29290, QStringLiteral("invalid offset specified"));
                           }
                           if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                               PlsqlRaise(29283, QStringLiteral("invalid file operation"));
                           }
                           for (qint64 line = 1; !from.atEnd() && line <= last; ++line) {
                               const QByteArray bytes = from.readLine();
                               if (line >= first && to.write(bytes) != bytes.size()) {
                                   PlsqlRaise(29285, QStringLiteral("file write error"));
                               }
                           }
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(kFile,
                       "FGETATTR(LOCATION VARCHAR2, FILENAME VARCHAR2, FEXISTS OUT BOOLEAN, FILE_LENGTH OUT NUMBER, "
                       "BLOCK_SIZE OUT BINARY_INTEGER)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           const QFileInfo info(UfPath(ctx, a[0], a[1], false));
                           const bool exists = info.exists() && info.isFile();
                           a[2] = TPlValue::Bool(exists);
                           a[3] = exists ? TPlValue::Int(info.size()) : TPlValue();
                           a[4] = exists ? TPlValue::Int(4096) : TPlValue();
                           return TPlValue();
                       });
}

}  // namespace engine
