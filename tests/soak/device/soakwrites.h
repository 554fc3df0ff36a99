#pragma once
// What the soak's device driver and its test share: the journal of committed
// writes and how a written row is recognised on any copy of the database.
//
// Every write puts a token of its own into the row ("soak-<device>-<n>", or
// "soak-u-<device>-<n>" for a write its user has no right to make). A row is
// known by its identity column, which a write sets once at creation and
// never changes (brand and category title, product SKU); its version is its
// description and status, which edits and deletes change.

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace SoakWrites {

struct Table
{
    const char *name;
    const char *key;
    const char *ident;        // set at creation, never changed
    bool hasDescription;
};

inline const Table *tables()
{
    static const Table list[] = {{"brands", "brand_id", "title", true},
                                 {"products", "product_id", "sku", true},
                                 {"categories", "category_id", "title", false},
                                 {nullptr, nullptr, nullptr, false}};
    return list;
}

inline const Table *table(const QString &name)
{
    for (const Table *t = tables(); t->name; ++t)
        if (name == QLatin1String(t->name))
            return t;
    return nullptr;
}

// The columns the writes change, each on its own: a write records what it
// wrote to each and what each held before ("columns", "before").
inline QStringList trackedColumns(const QString &table)
{
    if (table == QLatin1String("products"))
        return {QStringLiteral("description"), QStringLiteral("status"), QStringLiteral("colour1")};
    if (table == QLatin1String("brands"))
        return {QStringLiteral("description"), QStringLiteral("status")};
    return {QStringLiteral("status")};
}

// A row's version: "<description>|<status>".
inline QString version(const QString &description, int status)
{
    return description + QLatin1Char('|') + QString::number(status);
}

// Tokens of writes their user had no right to make.
inline QString unauthorisedPrefix() { return QStringLiteral("soak-u-"); }

// Demo log-ins of the local server.
inline int userId(const QString &name)
{
    if (name == QLatin1String("demo"))
        return 1;
    if (name == QLatin1String("clerk"))
        return 2;
    if (name == QLatin1String("keeper"))
        return 3;
    return 0;
}

// Catalogue writes (brands, products, categories) are the administrator's;
// the clerk reads and the keeper writes only products of their own, which
// the server lets no one create under restricted rights.
inline bool mayWriteCatalogue(int user_id) { return user_id == 1; }

// Stock movements go to the warehouse: its count of a product is what it
// held at the start, or the latest set (a typed total, a completed check's
// count as of its scan), plus every committed movement after it. They are
// the administrator's; the warehouse's own two devices make its checks.
inline int movementLocation() { return 3; }
// The warehouse's first live products by key, which the movements share.
inline int movementProducts() { return 4; }

// Journal line keys: "device", "seq", "kind" (create, edit, trash), "table",
// "ident", "version", "parent" (the version the edit started from), "user",
// "authorised", "columns" (tracked column -> value written), "before"
// (tracked column -> value the write started from).
using Entry = QJsonObject;

} // namespace SoakWrites
