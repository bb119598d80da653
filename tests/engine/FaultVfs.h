#pragma once

// A SQLite VFS over the default one whose writes to chosen files fail on demand, the way the
// default VFS answers a full disk (ENOSPC: SQLITE_FULL) or a failing device (EIO:
// SQLITE_IOERR_WRITE). TFaultVfs::Install() makes it the default, once per process; Fail()
// arms it for the files named (SQLITE_OK lifts it).

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace enginetest {

class TFaultVfs {
public:
    static TFaultVfs &Install()
    {
        static TFaultVfs vfs;
        return vfs;
    }

    void Fail(const QStringList &files, int rc)
    {
        std::lock_guard lock(FMutex);
        FFiles.clear();
        for (const QString &f : files) {
            FFiles.insert(f.toUtf8());
        }
        FRc = rc;
    }
    int Failures() const { return FFailures.load(); }

private:
    struct TFile {
        sqlite3_file Base;
        sqlite3_file *Real;
        bool Watched;
    };

    TFaultVfs()
    {
        FReal = sqlite3_vfs_find(nullptr);
        FVfs = *FReal;
        FVfs.zName = "brenvo_fault";
        FVfs.szOsFile = int(sizeof(TFile)) + FReal->szOsFile;
        FVfs.pAppData = this;
        FVfs.xOpen = &Open;
        FMethods.iVersion = 3;
        FMethods.xClose = [](sqlite3_file *f) {
            sqlite3_file *real = Real(f);
            const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
            return rc;
        };
        FMethods.xRead = [](sqlite3_file *f, void *p, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), p, n, o); };
        FMethods.xWrite = [](sqlite3_file *f, const void *p, int n, sqlite3_int64 o) {
            const int rc = Install().Check(f);
            return rc != SQLITE_OK ? rc : Real(f)->pMethods->xWrite(Real(f), p, n, o);
        };
        FMethods.xTruncate = [](sqlite3_file *f, sqlite3_int64 n) {
            const int rc = Install().Check(f);
            return rc != SQLITE_OK ? SQLITE_IOERR_TRUNCATE : Real(f)->pMethods->xTruncate(Real(f), n);
        };
        FMethods.xSync = [](sqlite3_file *f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
        FMethods.xFileSize = [](sqlite3_file *f, sqlite3_int64 *n) { return Real(f)->pMethods->xFileSize(Real(f), n); };
        FMethods.xLock = [](sqlite3_file *f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
        FMethods.xUnlock = [](sqlite3_file *f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
        FMethods.xCheckReservedLock = [](sqlite3_file *f, int *r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); };
        FMethods.xFileControl = [](sqlite3_file *f, int op, void *a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); };
        FMethods.xSectorSize = [](sqlite3_file *f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
        FMethods.xDeviceCharacteristics = [](sqlite3_file *f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); };
        FMethods.xShmMap = [](sqlite3_file *f, int i, int n, int w, void volatile **p) {
            return Real(f)->pMethods->xShmMap(Real(f), i, n, w, p);
        };
        FMethods.xShmLock = [](sqlite3_file *f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); };
        FMethods.xShmBarrier = [](sqlite3_file *f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
        FMethods.xShmUnmap = [](sqlite3_file *f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); };
        FMethods.xFetch = [](sqlite3_file *f, sqlite3_int64 o, int n, void **p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); };
        FMethods.xUnfetch = [](sqlite3_file *f, sqlite3_int64 o, void *p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); };
        sqlite3_vfs_register(&FVfs, 1);
    }

    static sqlite3_file *Real(sqlite3_file *f) { return reinterpret_cast<TFile *>(f)->Real; }

    static int Open(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
    {
        auto *self = static_cast<TFaultVfs *>(vfs->pAppData);
        auto *file = reinterpret_cast<TFile *>(f);
        file->Real = reinterpret_cast<sqlite3_file *>(file + 1);
        file->Watched = name != nullptr;
        file->Base.pMethods = nullptr;
        const int rc = self->FReal->xOpen(self->FReal, name, file->Real, flags, outFlags);
        if (file->Real->pMethods != nullptr) {
            file->Base.pMethods = &self->FMethods;
            std::lock_guard lock(self->FMutex);
            self->FNames[f] = name ? QByteArray(name) : QByteArray();
        }
        return rc;
    }

    int Check(sqlite3_file *f)
    {
        std::lock_guard lock(FMutex);
        if (FRc == SQLITE_OK || !reinterpret_cast<TFile *>(f)->Watched) {
            return SQLITE_OK;
        }
        const auto it = FNames.find(f);
        if (it == FNames.end() || FFiles.count(it->second) == 0) {
            return SQLITE_OK;
        }
        ++FFailures;
        return FRc;
    }

    sqlite3_vfs *FReal = nullptr;
    sqlite3_vfs FVfs{};
    sqlite3_io_methods FMethods{};
    std::mutex FMutex;
    std::set<QByteArray> FFiles;
    int FRc = SQLITE_OK;
    std::atomic<int> FFailures{0};
    std::map<sqlite3_file *, QByteArray> FNames;
};

} // namespace enginetest
