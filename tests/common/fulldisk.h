#pragma once
// A disk that fills up, for SQLite: install() puts a file layer over the
// default one for every database the process opens from then on. While the
// disk is full, every write to a database, its log or a temporary file fails
// as a full disk fails it (SQLITE_FULL); reads, locks and syncs go on.
// The disk can fill at once (setFull) or as a statement that starts with a
// given text begins (fillAt), e.g. "ANALYZE".
//
//   FullDisk::install();                 // before the database opens
//   FullDisk::fillAt("ANALYZE");         // full from the next ANALYZE on
//   ...
//   FullDisk::setFull(false);            // space returns

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace FullDisk {

namespace detail {

struct State
{
    std::atomic<bool> full{false};
    std::atomic<int> refused{0};
    QMutex mutex;
    QByteArray fillAt; // upper case; empty: never by itself
    sqlite3_vfs *real = nullptr;
    sqlite3_vfs vfs{};
    sqlite3_io_methods methods{};
};

inline State &state()
{
    static State s;
    return s;
}

struct File
{
    sqlite3_file base;
    sqlite3_file *real; // right behind this struct
};

inline sqlite3_file *realOf(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real; }

inline int xClose(sqlite3_file *f) { return realOf(f)->pMethods->xClose(realOf(f)); }
inline int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), p, n, o); }
inline int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 o)
{
    if (state().full) {
        ++state().refused;
        return SQLITE_FULL;
    }
    return realOf(f)->pMethods->xWrite(realOf(f), p, n, o);
}
inline int xTruncate(sqlite3_file *f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); }
inline int xSync(sqlite3_file *f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
inline int xFileSize(sqlite3_file *f, sqlite3_int64 *size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
inline int xLock(sqlite3_file *f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
inline int xUnlock(sqlite3_file *f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
inline int xCheckReservedLock(sqlite3_file *f, int *out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
inline int xFileControl(sqlite3_file *f, int op, void *arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
inline int xSectorSize(sqlite3_file *f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
inline int xDeviceCharacteristics(sqlite3_file *f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
inline int xShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **p)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, p);
}
inline int xShmLock(sqlite3_file *f, int offset, int n, int flags) { return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags); }
inline void xShmBarrier(sqlite3_file *f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
inline int xShmUnmap(sqlite3_file *f, int del) { return realOf(f)->pMethods->xShmUnmap(realOf(f), del); }
inline int xFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **p) { return realOf(f)->pMethods->xFetch(realOf(f), o, n, p); }
inline int xUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p) { return realOf(f)->pMethods->xUnfetch(realOf(f), o, p); }

inline int open(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    File *file = reinterpret_cast<File *>(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file *>(file + 1);
    const int rc = state().real->xOpen(state().real, name, file->real, flags, outFlags);
    if (rc == SQLITE_OK && file->real->pMethods) {
        // The real file's methods as they are, with the writes in between.
        sqlite3_io_methods &m = state().methods;
        if (m.iVersion == 0) {
            m.iVersion = file->real->pMethods->iVersion;
            m.xClose = xClose;
            m.xRead = xRead;
            m.xWrite = xWrite;
            m.xTruncate = xTruncate;
            m.xSync = xSync;
            m.xFileSize = xFileSize;
            m.xLock = xLock;
            m.xUnlock = xUnlock;
            m.xCheckReservedLock = xCheckReservedLock;
            m.xFileControl = xFileControl;
            m.xSectorSize = xSectorSize;
            m.xDeviceCharacteristics = xDeviceCharacteristics;
            m.xShmMap = xShmMap;
            m.xShmLock = xShmLock;
            m.xShmBarrier = xShmBarrier;
            m.xShmUnmap = xShmUnmap;
            m.xFetch = xFetch;
            m.xUnfetch = xUnfetch;
        }
        file->base.pMethods = &m;
    }
    return rc;
}

inline int traced(unsigned type, void *, void *, void *x)
{
    if (type != SQLITE_TRACE_STMT || !x || state().full)
        return 0;
    QMutexLocker lock(&state().mutex);
    const QByteArray &at = state().fillAt;
    if (at.isEmpty())
        return 0;
    const char *sql = static_cast<const char *>(x);
    while (*sql == ' ' || *sql == '\n' || *sql == '\t')
        ++sql;
    if (qstrnicmp(sql, at.constData(), at.size()) == 0) {
        state().full = true;
        state().fillAt.clear();
    }
    return 0;
}

inline int watch(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traced, nullptr);
    return SQLITE_OK;
}

} // namespace detail

// Puts the layer in place as the default for databases opened from now on.
inline bool install()
{
    detail::State &s = detail::state();
    if (s.real)
        return true;
    s.real = sqlite3_vfs_find(nullptr);
    if (!s.real)
        return false;
    s.vfs = *s.real;
    s.vfs.iVersion = 1;
    s.vfs.zName = "ravel-fulldisk";
    s.vfs.szOsFile = int(sizeof(detail::File)) + s.real->szOsFile;
    s.vfs.pAppData = nullptr;
    s.vfs.xOpen = detail::open;
    // the rest as the real layer does it, called with it
    s.vfs.xDelete = [](sqlite3_vfs *, const char *n, int sync) { return detail::state().real->xDelete(detail::state().real, n, sync); };
    s.vfs.xAccess = [](sqlite3_vfs *, const char *n, int flags, int *out) { return detail::state().real->xAccess(detail::state().real, n, flags, out); };
    s.vfs.xFullPathname = [](sqlite3_vfs *, const char *n, int size, char *out) { return detail::state().real->xFullPathname(detail::state().real, n, size, out); };
    s.vfs.xDlOpen = [](sqlite3_vfs *, const char *n) { return detail::state().real->xDlOpen(detail::state().real, n); };
    s.vfs.xDlError = [](sqlite3_vfs *, int n, char *out) { detail::state().real->xDlError(detail::state().real, n, out); };
    s.vfs.xDlSym = [](sqlite3_vfs *, void *h, const char *n) { return detail::state().real->xDlSym(detail::state().real, h, n); };
    s.vfs.xDlClose = [](sqlite3_vfs *, void *h) { detail::state().real->xDlClose(detail::state().real, h); };
    s.vfs.xRandomness = [](sqlite3_vfs *, int n, char *out) { return detail::state().real->xRandomness(detail::state().real, n, out); };
    s.vfs.xSleep = [](sqlite3_vfs *, int us) { return detail::state().real->xSleep(detail::state().real, us); };
    s.vfs.xCurrentTime = [](sqlite3_vfs *, double *out) { return detail::state().real->xCurrentTime(detail::state().real, out); };
    s.vfs.xGetLastError = [](sqlite3_vfs *, int n, char *out) { return detail::state().real->xGetLastError(detail::state().real, n, out); };
    if (sqlite3_vfs_register(&s.vfs, 1) != SQLITE_OK)
        return false;
    return sqlite3_auto_extension(reinterpret_cast<void (*)()>(detail::watch)) == SQLITE_OK;
}

// Whether the disk is full now.
inline bool full() { return detail::state().full; }
// Fills the disk, or gives its space back.
inline void setFull(bool on)
{
    QMutexLocker lock(&detail::state().mutex);
    detail::state().fillAt.clear();
    detail::state().full = on;
}
// The disk fills as the next statement that starts with `statement` begins.
inline void fillAt(const QByteArray &statement)
{
    QMutexLocker lock(&detail::state().mutex);
    detail::state().fillAt = statement;
}
// Writes refused so far.
inline int refused() { return detail::state().refused; }

} // namespace FullDisk
