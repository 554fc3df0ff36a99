#pragma once
// Shared fixture of the display-mode tests: tagged products in the database
// and a fixed clock to script tag batches against.

#include "app/core/ravelclock.h"
#include "common/sqlhelpers.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QtTest/QtTest>

namespace DisplayFixture {

// 2026-03-02 09:00:00 UTC: the scripted clock starts here.
inline qint64 baseMs()
{
    return QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0), Qt::UTC).toMSecsSinceEpoch();
}

using SqlTest::exec;

inline int lastId()
{
    QSqlQuery q;
    q.exec(QStringLiteral("SELECT last_insert_rowid()"));
    return q.next() ? q.value(0).toInt() : 0;
}

inline bool addProduct(int product_id, const QString &title, int status = 0)
{
    return exec(QStringLiteral("INSERT INTO products (product_id, title, sku, gtin, category_id, brand_id, "
                               "manufacturer_id, colour1, colour2, price, image, status) "
                               "VALUES (?, ?, ?, ?, 1, 1, 1, 'Black', 'Gold', ?, '', ?)"),
                {product_id, title, QStringLiteral("SKU%1").arg(product_id), 5012345000000LL + product_id,
                 10.5 * product_id, status});
}

// A tagged item of `product_id`; returns its productinstance_id.
inline int addTag(int product_id, const QString &epc, int tagStatus = 0, int instanceStatus = 0)
{
    if (!exec(QStringLiteral("INSERT INTO transponders (epc, status) VALUES (?, ?)"), {epc, tagStatus}))
        return 0;
    const int transponder_id = lastId();
    if (!exec(QStringLiteral("INSERT INTO productinstances (product_id, transponder_id, status) VALUES (?, ?, ?)"),
              {product_id, transponder_id, instanceStatus}))
        return 0;
    return lastId();
}

inline bool addLookups()
{
    return exec(QStringLiteral("INSERT INTO categories (category_id, title) VALUES (1, 'Frames')"))
        && exec(QStringLiteral("INSERT INTO brands (brand_id, title) VALUES (1, 'Ray')"))
        && exec(QStringLiteral("INSERT INTO manufacturers (manufacturer_id, title) VALUES (1, 'Lux')"));
}

// A 24-digit EPC made from a number.
inline QString epc(int n)
{
    return QStringLiteral("E2801160%1").arg(n, 16, 10, QLatin1Char('0'));
}

// A batch as a reader sends it: the read time first, then the EPCs.
inline QStringList batch(qint64 readAtMs, const QStringList &epcs)
{
    return QStringList{QString::number(readAtMs)} + epcs;
}

} // namespace DisplayFixture
