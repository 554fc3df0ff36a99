#pragma once
// The hooks of an SQLite connection (update, commit, rollback, log and
// pre-update), owned in one place: each hook calls every mechanism that
// asked for it, in the order they asked, so that none replaces another's.
// Nothing else sets a hook (sqlite3_*_hook) on a connection of the
// program, nor its automatic checkpoint (sqlite3_wal_autocheckpoint, PRAGMA
// wal_autocheckpoint), which replaces the log hook. A connection's hooks
// are added, removed and called on the thread that uses it.

#include <sqlite3.h>

namespace Database {
namespace Hooks {

using Update = void (*)(void *context, int op, const char *database, const char *table, sqlite3_int64 rowid);
// Non-zero turns the commit into a rollback (every mechanism is still called).
using Commit = int (*)(void *context);
using Rollback = void (*)(void *context);
// After a commit reached the log; the first result that is not SQLITE_OK is
// the statement's.
using Log = int (*)(void *context, sqlite3 *handle, const char *database, int pages);
using Preupdate = void (*)(void *context, sqlite3 *handle, int op, const char *database, const char *table,
                           sqlite3_int64 fromKey, sqlite3_int64 toKey);

enum Kind { UpdateHook, CommitHook, RollbackHook, LogHook, PreupdateHook, KindCount };

// `owner` names the mechanism (an address of its own); adding again for the
// same owner replaces its call on that hook of `handle`.
void addUpdate(sqlite3 *handle, const void *owner, Update call, void *context);
void addCommit(sqlite3 *handle, const void *owner, Commit call, void *context);
void addRollback(sqlite3 *handle, const void *owner, Rollback call, void *context);
void addLog(sqlite3 *handle, const void *owner, Log call, void *context);
// False where SQLite was built without the pre-update hook.
bool addPreupdate(sqlite3 *handle, const void *owner, Preupdate call, void *context);

// The owner's call on that hook of `handle` goes; the other mechanisms' stay.
void remove(sqlite3 *handle, Kind kind, const void *owner);

// Whether `owner`'s call on that hook of `handle` is in place with
// `context`: a connection opened at the address of a closed one has none.
bool has(sqlite3 *handle, Kind kind, const void *owner, const void *context);

// The connection is about to close: its hooks go.
void release(sqlite3 *handle);

} // namespace Hooks
} // namespace Database
