// Whether the database's disk is full, asked of the disk itself when a
// write failed, and what a person is told then.

#include "app/core/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUuid>

#include <sqlite3.h>

#include <vector>

namespace Database {

namespace {

// What the disk must still take for a save to stand a chance.
constexpr int kProbeBytes = 1 << 20;
constexpr int kProbeChunk = 64 * 1024;

QString databaseFolder()
{
    const QString file = connection().databaseName();
    return QFileInfo(file.isEmpty() ? QString::fromLatin1(fileName) : file).absolutePath();
}

} // namespace

bool diskFull()
{
    // Through SQLite's own file layer, as the database's writes go: a file
    // deleted as it opens, so that a kill leaves nothing of it.
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return false;
    const QByteArray name = QFile::encodeName(QDir(databaseFolder()).absoluteFilePath(
        QStringLiteral(".ravel-space-") + QUuid::createUuid().toString(QUuid::Id128)));
    std::vector<char> memory(size_t(vfs->szOsFile), 0);
    sqlite3_file *file = reinterpret_cast<sqlite3_file *>(memory.data());
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_DELETEONCLOSE
                      | SQLITE_OPEN_TEMP_JOURNAL;
    int out = 0;
    const int opened = vfs->xOpen(vfs, name.constData(), file, flags, &out);
    if (opened != SQLITE_OK) {
        if (file->pMethods)
            file->pMethods->xClose(file);
        return (opened & 0xff) == SQLITE_FULL;
    }
    const std::vector<char> zeros(size_t(kProbeChunk), 0);
    int rc = SQLITE_OK;
    for (int at = 0; rc == SQLITE_OK && at < kProbeBytes; at += kProbeChunk)
        rc = file->pMethods->xWrite(file, zeros.data(), kProbeChunk, at);
    if (rc == SQLITE_OK)
        rc = file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
    file->pMethods->xClose(file);
    return (rc & 0xff) == SQLITE_FULL;
}

QString failureText(const QString &failure)
{
    if (!diskFull())
        return failure;
    return QCoreApplication::translate("Database", "Nothing was saved: the disk of this computer is full. Free some "
                                                   "space on it (or ask whoever looks after this computer), then save "
                                                   "again.");
}

} // namespace Database
