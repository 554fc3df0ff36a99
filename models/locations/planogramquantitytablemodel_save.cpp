// Saving the planogram table: what changed at each level since the load or
// the last save goes into the area's two sets in one transaction.

#include "planogramquantitytablemodel.h"

#include "app/core/database.h"
#include "app/core/permissions.h"
#include "app/ravelhelper.h"
#include "models/stock/stocksql.h"
#include "sync/countmovements.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// What a save writes of one level.
struct LevelChange
{
    int set = 0;
    QMap<int, QPair<int, int>> counts; // product -> (stored, now)
    QSet<int> typed;                   // products written as typed: a set
    QStringList added;                 // EPCs new to the level
    QStringList removed;               // EPCs taken off it
    bool any() const { return !counts.isEmpty() || !added.isEmpty() || !removed.isEmpty(); }
};

bool failed(const QSqlQuery &q, QString *error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

bool commit(QSqlDatabase db, QString *error)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("COMMIT")))
        return true;
    return failed(q, error);
}

// The writes of one level, inside the caller's transaction. With `moves`,
// a count not typed moves the stored count by what it moved on the page,
// whatever came since; a typed count (and every count without `moves`) is
// written as it stands. The tags of a typed product are written as found
// now (those the level lacks retired, the others stamped again); other
// tags only where they were added or taken off.
bool writeLevel(QSqlDatabase db, const LevelChange &c, bool moves, const QSet<QString> &epcs, int user,
                const QString &now, QString *error)
{
    if (!c.any())
        return true;
    QSqlQuery touch(db);
    touch.prepare(QStringLiteral(
        "UPDATE quantities SET modified=:modified, modifiedby=:modifiedby WHERE quantity_id=:quantity_id"));
    touch.bindValue(QStringLiteral(":modified"), now);
    touch.bindValue(QStringLiteral(":modifiedby"), user);
    touch.bindValue(QStringLiteral(":quantity_id"), c.set);
    if (!touch.exec())
        return failed(touch, error);

    StockSql::SetWriter writer(db, user, now);
    QSqlQuery held(db);
    held.setForwardOnly(true);
    held.prepare(QStringLiteral("SELECT IFNULL(SUM(total), 0) FROM quantityproducts WHERE quantity_id=? AND product_id=?"));
    for (auto it = c.counts.constBegin(); it != c.counts.constEnd(); ++it) {
        int total = it.value().second;
        if (moves && !c.typed.contains(it.key())) {
            held.addBindValue(c.set);
            held.addBindValue(it.key());
            if (!held.exec() || !held.next())
                return failed(held, error);
            total = qMax(0, held.value(0).toInt() + it.value().second - it.value().first);
            held.finish();
        }
        qDebug() << "SQL: " << "upsert quantityproducts quantity_id" << c.set << "product_id" << it.key() << "total"
                 << total;
        if (!writer.product(c.set, it.key(), 0, total, total, error))
            return false;
    }

    // A tag taken off the level is retired, whatever its transponder now.
    QSqlQuery retire(db);
    retire.prepare(QStringLiteral("UPDATE quantitytags SET status=1, modified=:modified, modifiedby=:modifiedby WHERE "
                                  "quantity_id=:quantity_id AND status<>1 AND productinstance_id IN (SELECT "
                                  "pi.productinstance_id FROM productinstances AS pi JOIN transponders AS t ON "
                                  "t.transponder_id=pi.transponder_id WHERE t.epc=:epc)"));
    for (const QString &epc : c.removed) {
        retire.bindValue(QStringLiteral(":modified"), now);
        retire.bindValue(QStringLiteral(":modifiedby"), user);
        retire.bindValue(QStringLiteral(":quantity_id"), c.set);
        retire.bindValue(QStringLiteral(":epc"), epc);
        if (!retire.exec())
            return failed(retire, error);
    }

    if (!c.typed.isEmpty()) {
        QJsonArray ids;
        for (const int p : c.typed)
            ids.append(p);
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        rows.prepare(QStringLiteral("SELECT qt.quantitytag_id, qt.productinstance_id, IFNULL(t.epc, ''), "
                                    "IFNULL(t.status, 1) FROM quantitytags qt JOIN productinstances pi ON "
                                    "pi.productinstance_id=qt.productinstance_id LEFT JOIN transponders t ON "
                                    "t.transponder_id=pi.transponder_id WHERE qt.quantity_id=? AND qt.status=0 AND "
                                    "pi.product_id IN (SELECT value FROM json_each(?))"));
        rows.addBindValue(c.set);
        rows.addBindValue(QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)));
        if (!rows.exec())
            return failed(rows, error);
        QList<int> gone, found;
        while (rows.next()) {
            if (rows.value(3).toInt() == 0 && epcs.contains(rows.value(2).toString()))
                found << rows.value(1).toInt();
            else
                gone << rows.value(0).toInt();
        }
        rows.finish();
        QSqlQuery off(db);
        off.prepare(QStringLiteral("UPDATE quantitytags SET status=1, modified=:modified, modifiedby=:modifiedby "
                                   "WHERE quantitytag_id=:id"));
        for (const int id : qAsConst(gone)) {
            off.bindValue(QStringLiteral(":modified"), now);
            off.bindValue(QStringLiteral(":modifiedby"), user);
            off.bindValue(QStringLiteral(":id"), id);
            if (!off.exec())
                return failed(off, error);
        }
        for (const int item : qAsConst(found))
            if (!writer.tag(c.set, item, 0, error))
                return false;
    }

    // A tag added: the item of the first live transponder with the EPC (a
    // live item first), unless the set holds it live already.
    QSqlQuery find(db);
    find.setForwardOnly(true);
    find.prepare(QStringLiteral("SELECT pi.productinstance_id, EXISTS (SELECT 1 FROM quantitytags qt WHERE "
                                "qt.quantity_id=:quantity_id AND qt.productinstance_id=pi.productinstance_id AND "
                                "qt.status=0) FROM transponders AS t JOIN productinstances AS pi ON "
                                "pi.transponder_id=t.transponder_id WHERE t.epc=:epc AND t.status=0 ORDER BY "
                                "t.transponder_id, pi.status, pi.productinstance_id LIMIT 1"));
    for (const QString &epc : c.added) {
        find.bindValue(QStringLiteral(":quantity_id"), c.set);
        find.bindValue(QStringLiteral(":epc"), epc);
        if (!find.exec())
            return failed(find, error);
        const bool hit = find.next();
        const int item = hit ? find.value(0).toInt() : 0;
        const bool live = hit && find.value(1).toBool();
        find.finish();
        if (item == 0 || live)
            continue;
        qDebug() << "SQL: " << "upsert quantitytags quantity_id" << c.set << "productinstance_id" << item;
        if (!writer.tag(c.set, item, 0, error))
            return false;
    }
    return true;
}

} // namespace

void PlanogramQuantityTableModel::keepStored()
{
    m_stored = Stored();
    m_stored.actualSet = m_actualquantity_id;
    m_stored.expectedSet = m_expectedquantity_id;
    m_stored.counts.reserve(m_data.size());
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it)
        m_stored.counts.insert(it.key(), {qMax(0, it.value().value(levelKey(false)).toInt()),
                                          qMax(0, it.value().value(levelKey(true)).toInt())});
    m_stored.actualEpcs = m_actualepcs.set;
    m_stored.expectedEpcs = m_expectedepcs.set;
    m_typedactual.clear();
    m_actualcleared = false;
}

bool PlanogramQuantityTableModel::save()
{
    return save(nullptr);
}

bool PlanogramQuantityTableModel::save(const std::function<bool(QSqlDatabase db, QString *error)> &alongside)
{
    if (!Permissions::writeRefusal(QStringLiteral("areas"), m_location_id).isEmpty())
        return false;
    qDebug() << "PlanogramQuantityTableModel::save start";
    const int user = StockSql::settingsUserId();
    if (user == 0) {
        qDebug() << "PlanogramQuantityTableModel::save updateQuantity=>m_actualquantity_id FAILED: no user";
        return false;
    }
    // The sets made here, their rows and what goes alongside are one
    // transaction: a kill or a failure leaves none of them.
    QSqlDatabase db = Database::connection();
    QString err;
    if (!Database::beginWrite(db, &err)) {
        qDebug() << "PlanogramQuantityTableModel::save unable to begin a transaction" << err;
        return false;
    }
    const int actualBefore = m_actualquantity_id;
    const int expectedBefore = m_expectedquantity_id;
    const int storedActualBefore = m_stored.actualSet;
    const int storedExpectedBefore = m_stored.expectedSet;
    const auto giveUp = [&] {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        m_actualquantity_id = actualBefore;
        m_expectedquantity_id = expectedBefore;
        m_stored.actualSet = storedActualBefore;
        m_stored.expectedSet = storedExpectedBefore;
        return false;
    };
    // A set made here is empty: all the table holds is new to it.
    if (m_actualquantity_id == 0) {
        m_actualquantity_id = RavelHelper::createQuantity(QStringLiteral("planogramactual"));
        if (m_actualquantity_id == 0) {
            qDebug() << "PlanogramQuantityTableModel::save unable to create m_actualquantity_id";
            return giveUp();
        }
        if (m_stored.actualSet == 0)
            m_stored.actualSet = m_actualquantity_id;
    }
    if (m_expectedquantity_id == 0) {
        m_expectedquantity_id = RavelHelper::createQuantity(QStringLiteral("planogramexpected"));
        if (m_expectedquantity_id == 0) {
            qDebug() << "PlanogramQuantityTableModel::save unable to create m_expectedquantity_id";
            return giveUp();
        }
        if (m_stored.expectedSet == 0)
            m_stored.expectedSet = m_expectedquantity_id;
    }
    qDebug() << "PlanogramQuantityTableModel::save m_actualquantity_id: " << m_actualquantity_id;
    qDebug() << "PlanogramQuantityTableModel::save m_expectedquantity_id: " << m_expectedquantity_id;

    // A set the table was not loaded from (its id set since) takes the
    // whole level.
    const bool wholeActual = m_stored.actualSet != m_actualquantity_id;
    const bool wholeExpected = m_stored.expectedSet != m_expectedquantity_id;
    LevelChange actual, expected;
    actual.set = m_actualquantity_id;
    expected.set = m_expectedquantity_id;
    QMap<int, int> actualhash, expectedhash; // the whole levels, for a set the table was not loaded from
    // The table's rows, then the stored products it no longer holds.
    QList<int> products;
    products.reserve(m_data.size());
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it)
        products << it.key();
    for (auto it = m_stored.counts.constBegin(); it != m_stored.counts.constEnd(); ++it)
        if (!m_data.contains(it.key()))
            products << it.key();
    for (const int product : qAsConst(products)) {
        const auto row = m_data.constFind(product);
        const int a = row == m_data.constEnd() ? 0 : qMax(0, row.value().value(levelKey(false)).toInt());
        const int e = row == m_data.constEnd() ? 0 : qMax(0, row.value().value(levelKey(true)).toInt());
        if (wholeActual && a > 0)
            actualhash.insert(product, a);
        if (wholeExpected && e > 0)
            expectedhash.insert(product, e);
        const QPair<int, int> was = m_stored.counts.value(product);
        if (a != was.first) {
            actual.counts.insert(product, {was.first, a});
            if (m_actualcleared || m_typedactual.contains(product))
                actual.typed.insert(product);
        }
        if (e != was.second)
            expected.counts.insert(product, {was.second, e});
    }
    for (const QString &epc : qAsConst(m_actualepcs.list))
        if (!m_stored.actualEpcs.contains(epc))
            actual.added << epc;
    for (const QString &epc : qAsConst(m_stored.actualEpcs))
        if (!m_actualepcs.set.contains(epc))
            actual.removed << epc;
    for (const QString &epc : qAsConst(m_expectedepcs.list))
        if (!m_stored.expectedEpcs.contains(epc))
            expected.added << epc;
    for (const QString &epc : qAsConst(m_stored.expectedEpcs))
        if (!m_expectedepcs.set.contains(epc))
            expected.removed << epc;
    qDebug() << "PlanogramQuantityTableModel::save actualhash: " << actual.counts.size() << "products changed";
    qDebug() << "PlanogramQuantityTableModel::save expectedhash: " << expected.counts.size() << "products changed";

    const QString now = StockSql::now();
    const auto written = [&](QString *error) {
            QList<int> typed(actual.typed.cbegin(), actual.typed.cend());
            if (wholeActual) {
                typed = actual.counts.keys();
                if (!StockSql::rewriteSet(db, actual.set, actualhash, m_actualepcs.list, user, now, error, &typed))
                    return false;
            } else if (!writeLevel(db, actual, true, m_actualepcs.set, user, now, error)) {
                return false;
            }
            // A typed current stock says what is in the area, as a
            // location's typed total does: a set, marked with its write.
            if (!typed.isEmpty() && !CountMovements::setCounted(db, actual.set, typed, now, error))
                return false;
            if (wholeExpected)
                return StockSql::rewriteSet(db, expected.set, expectedhash, m_expectedepcs.list, user, now, error);
            return writeLevel(db, expected, false, m_expectedepcs.set, user, now, error);
    };
    const bool ok = written(&err) && (!alongside || alongside(db, &err)) && commit(db, &err);
    if (!ok) {
        qDebug() << "PlanogramQuantityTableModel::save updateQuantity FAILED" << err;
        return giveUp();
    }
    if (wholeActual || wholeExpected) {
        keepStored();
    } else {
        // What was written is what the sets hold now, as far as this table knows.
        for (auto it = actual.counts.constBegin(); it != actual.counts.constEnd(); ++it)
            m_stored.counts[it.key()].first = it.value().second;
        for (auto it = expected.counts.constBegin(); it != expected.counts.constEnd(); ++it)
            m_stored.counts[it.key()].second = it.value().second;
        for (const QString &epc : qAsConst(actual.added))
            m_stored.actualEpcs.insert(epc);
        for (const QString &epc : qAsConst(actual.removed))
            m_stored.actualEpcs.remove(epc);
        for (const QString &epc : qAsConst(expected.added))
            m_stored.expectedEpcs.insert(epc);
        for (const QString &epc : qAsConst(expected.removed))
            m_stored.expectedEpcs.remove(epc);
        m_typedactual.clear();
        m_actualcleared = false;
    }
    qDebug() << "PlanogramQuantityTableModel::save success";
    return true;
}
