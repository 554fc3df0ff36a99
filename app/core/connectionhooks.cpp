// Debian's SQLite has the pre-update hook; its header declares it only so.
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include "connectionhooks.h"

#include <QVector>

#include <mutex>
#include <unordered_map>

namespace Database {
namespace Hooks {

namespace {

using AnyCall = void (*)();

// One mechanism's place on one hook. `owner` is only compared, never dereferenced; `call` has lost
// its real type, which the list holding the entry implies; `context` is handed back as the call's
// first argument.
struct Entry
{
    const void *owner = nullptr;
    AnyCall call = nullptr;
    void *context = nullptr;
};

// What each hook of one connection calls.
struct Registry
{
    // Indexed by Kind, so a kind must be below KindCount before it gets here. A list's order is
    // the order of the calls.
    QVector<Entry> entries[KindCount];
};

// Guards the map only. The lists inside a registry are read and changed without it, which relies
// on each connection staying on its own thread.
std::mutex g_lock;
// Owns the registries until release(). They are held by pointer because SQLite keeps their address
// as the hooks' context, so it must not change when the map grows.
std::unordered_map<sqlite3 *, Registry *> g_registries;

// Calling through the wrong function type is undefined, so `Call` must be the type the pointer had
// when it was stored: the entries[CommitHook] list is read as Commit, and so on.
template<typename Call>
Call as(AnyCall call)
{
    return reinterpret_cast<Call>(call);
}

void dispatchUpdate(void *context, int op, const char *database, const char *table, sqlite3_int64 rowid)
{
    const QVector<Entry> &list = static_cast<Registry *>(context)->entries[UpdateHook];
    for (int i = 0; i < list.size(); ++i)
        as<Update>(list.at(i).call)(list.at(i).context, op, database, table, rowid);
}

// Every entry is called even after one refuses: results 0, 5, 0 give 1, and SQLite rolls back,
// which then reaches the rollback entries too.
int dispatchCommit(void *context)
{
    const QVector<Entry> &list = static_cast<Registry *>(context)->entries[CommitHook];
    int result = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (as<Commit>(list.at(i).call)(list.at(i).context) != 0)
            result = 1;
    }
    return result;
}

void dispatchRollback(void *context)
{
    const QVector<Entry> &list = static_cast<Registry *>(context)->entries[RollbackHook];
    for (int i = 0; i < list.size(); ++i)
        as<Rollback>(list.at(i).call)(list.at(i).context);
}

// The first failure is kept while the later entries still run: SQLITE_OK, SQLITE_BUSY, SQLITE_FULL
// gives SQLITE_BUSY. Order matters to callers: configure() adds its write notice before its log
// copy, so the tables are told first.
int dispatchLog(void *context, sqlite3 *handle, const char *database, int pages)
{
    const QVector<Entry> &list = static_cast<Registry *>(context)->entries[LogHook];
    int result = SQLITE_OK;
    for (int i = 0; i < list.size(); ++i) {
        const int rc = as<Log>(list.at(i).call)(list.at(i).context, handle, database, pages);
        if (result == SQLITE_OK)
            result = rc;
    }
    return result;
}

void dispatchPreupdate(void *context, sqlite3 *handle, int op, const char *database, const char *table,
                       sqlite3_int64 fromKey, sqlite3_int64 toKey)
{
    const QVector<Entry> &list = static_cast<Registry *>(context)->entries[PreupdateHook];
    for (int i = 0; i < list.size(); ++i)
        as<Preupdate>(list.at(i).call)(list.at(i).context, handle, op, database, table, fromKey, toKey);
}

// SQLite's default for its automatic checkpoint.
constexpr int kAutoCheckpointPages = 1000;

bool hasPreupdateHook()
{
    // Asks the SQLite library in use, since the define above only makes the header declare the
    // function. The answer cannot change during a run, so it is asked once.
    static const bool compiled = sqlite3_compileoption_used("ENABLE_PREUPDATE_HOOK") != 0;
    return compiled;
}

// Sets SQLite's hook of `kind` on `handle`: the dispatcher while anyone
// asks for it, else none. The update hook stays: its context marks the
// connection as the registry's.
void install(sqlite3 *handle, Registry *registry, Kind kind)
{
    const bool any = !registry->entries[kind].isEmpty();
    void *context = any ? registry : nullptr;
    switch (kind) {
    case UpdateHook:
        // Set even with an empty list, where the dispatcher simply loops over nothing. Passing
        // null here would erase the mark, and registryOf() would then take the registry for a
        // stale one and clear all its lists.
        sqlite3_update_hook(handle, dispatchUpdate, registry);
        break;
    case CommitHook:
        sqlite3_commit_hook(handle, any ? dispatchCommit : nullptr, context);
        break;
    case RollbackHook:
        sqlite3_rollback_hook(handle, any ? dispatchRollback : nullptr, context);
        break;
    case LogHook:
        // With no one asking, SQLite's own automatic checkpoint again.
        if (any)
            sqlite3_wal_hook(handle, dispatchLog, context);
        else
            sqlite3_wal_autocheckpoint(handle, kAutoCheckpointPages);
        break;
    case PreupdateHook:
        if (hasPreupdateHook())
            sqlite3_preupdate_hook(handle, any ? dispatchPreupdate : nullptr, context);
        break;
    // Not a hook, only the number of them.
    case KindCount:
        break;
    }
}

// The registry of `handle`, made when `make`. One found whose mark is not on
// the connection belonged to a closed connection at the same address: it
// starts empty (such a connection has SQLite's defaults, none of its hooks).
Registry *registryOf(sqlite3 *handle, bool make)
{
    if (!handle)
        return nullptr;
    Registry *registry = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = g_registries.find(handle);
        if (it != g_registries.end()) {
            registry = it->second;
        } else {
            if (!make)
                return nullptr;
            registry = new Registry;
            g_registries.emplace(handle, registry);
        }
    }
    // SQLite returns the previous context when a hook is set, so one call both reads the mark and
    // renews it. A new connection at a reused address returns null, which differs from the
    // registry found, and the old entries are dropped before their contexts can be used. A
    // registry just made takes the same path with lists that are already empty.
    if (sqlite3_update_hook(handle, dispatchUpdate, registry) != registry) {
        for (QVector<Entry> &list : registry->entries)
            list.clear();
    }
    return registry;
}

void add(sqlite3 *handle, Kind kind, const void *owner, AnyCall call, void *context)
{
    Registry *registry = registryOf(handle, true);
    if (!registry)
        return;
    QVector<Entry> &list = registry->entries[kind];
    bool replaced = false;
    for (Entry &e : list) {
        // A known owner keeps its place in the order and only gets the new call and context.
        if (e.owner == owner) {
            e.call = call;
            e.context = context;
            replaced = true;
        }
    }
    if (!replaced)
        list.append({owner, call, context});
    // SQLite needs telling only when a list stops being empty; repeating it otherwise sets the
    // same dispatcher and context.
    install(handle, registry, kind);
}

} // namespace

// The typed add functions are the only way into the lists, which ties each kind to the one
// function type its dispatcher casts back to.
void addUpdate(sqlite3 *handle, const void *owner, Update call, void *context)
{
    add(handle, UpdateHook, owner, reinterpret_cast<AnyCall>(call), context);
}

void addCommit(sqlite3 *handle, const void *owner, Commit call, void *context)
{
    add(handle, CommitHook, owner, reinterpret_cast<AnyCall>(call), context);
}

void addRollback(sqlite3 *handle, const void *owner, Rollback call, void *context)
{
    add(handle, RollbackHook, owner, reinterpret_cast<AnyCall>(call), context);
}

void addLog(sqlite3 *handle, const void *owner, Log call, void *context)
{
    add(handle, LogHook, owner, reinterpret_cast<AnyCall>(call), context);
}

bool addPreupdate(sqlite3 *handle, const void *owner, Preupdate call, void *context)
{
    // Checked before adding, so that no entry is kept for a hook that would never fire.
    if (!hasPreupdateHook())
        return false;
    add(handle, PreupdateHook, owner, reinterpret_cast<AnyCall>(call), context);
    return true;
}

void remove(sqlite3 *handle, Kind kind, const void *owner)
{
    // Does not make a registry: a connection without one has nothing to remove.
    Registry *registry = registryOf(handle, false);
    if (!registry || kind < 0 || kind >= KindCount)
        return;
    QVector<Entry> &list = registry->entries[kind];
    // Backwards, because removing an entry shifts the later ones down by one.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).owner == owner)
            list.remove(i);
    }
    // When the last entry went, this takes the dispatcher off; for the log hook it brings back the
    // automatic checkpoint at 1000 pages.
    install(handle, registry, kind);
}

bool has(sqlite3 *handle, Kind kind, const void *owner, const void *context)
{
    // Not a pure lookup: it also empties a registry left from a closed connection, which is why a
    // reused address answers false.
    Registry *registry = registryOf(handle, false);
    if (!registry || kind < 0 || kind >= KindCount)
        return false;
    for (const Entry &e : registry->entries[kind]) {
        if (e.owner == owner)
            return e.context == context;
    }
    return false;
}

void release(sqlite3 *handle)
{
    // Callers pass handleOf() straight in, which is null for a database that is not open.
    if (!handle)
        return;
    Registry *registry = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = g_registries.find(handle);
        // Nothing was added, or it was released before: a second call does nothing.
        if (it == g_registries.end())
            return;
        registry = it->second;
        g_registries.erase(it);
    }
    // The dispatchers go with it (none calls into a registry that went).
    if (sqlite3_update_hook(handle, nullptr, nullptr) == registry) {
        // Reached only when the mark was this registry's; otherwise the connection is a newer one
        // that never had these dispatchers.
        sqlite3_commit_hook(handle, nullptr, nullptr);
        sqlite3_rollback_hook(handle, nullptr, nullptr);
        // An empty list means SQLite's own checkpoint is already in place. Otherwise setting it
        // replaces dispatchLog, which still points at the registry.
        if (!registry->entries[LogHook].isEmpty())
            sqlite3_wal_autocheckpoint(handle, kAutoCheckpointPages);
        if (hasPreupdateHook())
            sqlite3_preupdate_hook(handle, nullptr, nullptr);
    }
    // Last, since until the hooks above are cleared SQLite holds this address as their context.
    delete registry;
}

} // namespace Hooks
} // namespace Database
