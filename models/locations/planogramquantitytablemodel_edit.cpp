// Editing the planogram table: tag batches into and out of a level, counts
// by hand, clearing a level or the table, and random tags for debugging.

#include "planogramquantitytablemodel.h"

#include "app/core/database.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

void PlanogramQuantityTableModel::appendProductRow(int product_id, int quantity, bool expected)
{
    // The counts only: the product columns are read when the row is shown.
    Record record;
    record.insert(levelKey(expected), quantity);
    record.insert(levelKey(!expected), 0);
    record.insert(QStringLiteral("origactual"), 0);
    record.insert(QStringLiteral("origexpected"), 0);
    // Rows added by hand or by tags show no store count.
    record.insert(QStringLiteral("storewide"), QVariant());
    appendRow(product_id, record);
}

QList<QPair<int, int>> PlanogramQuantityTableModel::tagCounts(const QStringList &epcs, const char *caller) const
{
    // Each tag counts once, for its live item of a live product.
    const QString sql = QStringLiteral("SELECT p.product_id, COUNT(DISTINCT t.transponder_id) AS quantity FROM "
                                       "transponders AS t CROSS JOIN productinstances AS pi ON "
                                       "pi.transponder_id=t.transponder_id CROSS JOIN products AS p ON "
                                       "p.product_id=pi.product_id WHERE t.epc IN (%1) AND t.status=0 AND pi.status=0 "
                                       "AND p.status=0 GROUP BY p.product_id")
                            .arg(StockSql::epcInList(epcs, caller));
    qDebug() << "QUERY: " << sql.left(2000);
    QList<QPair<int, int>> counts;
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    if (q.exec(sql)) {
        while (q.next())
            counts.append({q.value(0).toInt(), q.value(1).toInt()});
    } else {
        qDebug() << caller << q.lastError().text();
    }
    return counts;
}

bool PlanogramQuantityTableModel::liveProduct(int product_id) const
{
    const QString sql =
        QStringLiteral("SELECT 1 FROM products WHERE product_id=%1 AND status=0").arg(QString::number(product_id));
    qDebug() << "QUERY: " << sql;
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    return q.exec(sql) && q.next();
}

void PlanogramQuantityTableModel::closingRecount()
{
    setProducts(m_data.size());
    recalculateTotals();
}

void PlanogramQuantityTableModel::addTags(QStringList epcs, bool expected)
{
    qDebug() << "PlanogramQuantityTableModel::addTags called, epc.count: " << epcs.size();
    Level &held = level(expected);
    // Only hexadecimal EPCs are looked up or kept.
    const QStringList hex = StockSql::hexEpcs(epcs, "PlanogramQuantityTableModel::addTags");
    QStringList batch;
    QSet<QString> seen;
    for (const QString &epc : hex) {
        if (held.set.contains(epc) || seen.contains(epc))
            continue;
        seen.insert(epc);
        batch.append(epc);
    }
    qDebug() << "After clean, epc.count: " << batch.size();
    if (batch.isEmpty())
        return;
    for (const QString &epc : qAsConst(batch))
        held.append(epc);
    if (expected)
        qDebug() << "After added, m_expectedepcs.count: " << held.list.size();
    const QString key = levelKey(expected);
    for (const auto &count : tagCounts(batch, "PlanogramQuantityTableModel::addTags")) {
        auto it = m_data.find(count.first);
        if (it == m_data.end()) {
            appendProductRow(count.first, count.second, expected);
            continue;
        }
        // A count below zero (left so by a copy) holds none: a tag placed is one.
        it.value().insert(key, qMax(0, it.value().value(key).toInt()) + count.second);
        announceRowChanged(count.first);
    }
    closingRecount();
}

void PlanogramQuantityTableModel::removeTags(QStringList epcs, bool expected)
{
    qDebug() << "PlanogramQuantityTableModel::removeTags called, epc.count: " << epcs.size();
    Level &held = level(expected);
    QStringList found;
    for (const QString &epc : qAsConst(epcs)) {
        if (held.take(epc)) {
            if (expected)
                qDebug() << "REMOVING: " << epc << " - FOUND";
            found.append(epc);
        }
    }
    if (found.isEmpty()) {
        qDebug() << "the temp list is currently empty so no need to continue";
        return;
    }
    const QString key = levelKey(expected);
    for (const auto &count : tagCounts(found, "PlanogramQuantityTableModel::removeTags")) {
        auto it = m_data.find(count.first);
        if (it == m_data.end())
            continue;
        qDebug() << "REMOVING QUANTITY: " << count.second << " from product: " << count.first;
        // A count lowered by hand may hold fewer than its tags: never below 0.
        it.value().insert(key, qMax(0, it.value().value(key).toInt() - count.second));
        announceRowChanged(count.first);
    }
    closingRecount();
}

void PlanogramQuantityTableModel::increaseQuantity(int product_id, bool expected)
{
    auto it = m_data.find(product_id);
    if (it != m_data.end()) {
        const QString key = levelKey(expected);
        it.value().insert(key, qMax(0, it.value().value(key).toInt()) + 1);
        announceRowChanged(product_id);
    } else if (liveProduct(product_id)) {
        appendProductRow(product_id, 1, expected);
    }
    closingRecount();
}

void PlanogramQuantityTableModel::setQuantity(int product_id, int quantity, bool expected)
{
    quantity = qMax(0, quantity);
    // A typed current stock says what is in the area: a set.
    if (!expected)
        m_typedactual.insert(product_id);
    auto it = m_data.find(product_id);
    if (it != m_data.end()) {
        it.value().insert(levelKey(expected), quantity);
        announceRowChanged(product_id);
    } else if (liveProduct(product_id)) {
        appendProductRow(product_id, quantity, expected);
    }
    closingRecount();
}

void PlanogramQuantityTableModel::decreaseQuantity(int product_id, bool expected)
{
    auto it = m_data.find(product_id);
    if (it == m_data.end())
        return;
    int e = it.value().value(QStringLiteral("expected")).toInt();
    int a = it.value().value(QStringLiteral("actual")).toInt();
    (expected ? e : a) -= 1;
    if (e > 0 || a > 0) {
        qDebug() << "equan>0: " << qMax(e, 0) << " aquan>0: " << qMax(a, 0);
        it.value().insert(QStringLiteral("expected"), qMax(e, 0));
        it.value().insert(QStringLiteral("actual"), qMax(a, 0));
        announceRowChanged(product_id);
    } else {
        qDebug() << "Removing row";
        const int row = m_indexlist.indexOf(product_id);
        if (row >= 0)
            beginRemoveRows(QModelIndex(), row, row);
        m_data.erase(it);
        m_indexlist.removeAll(product_id);
        if (row >= 0)
            endRemoveRows();
    }
    qDebug() << "Recounting";
    closingRecount();
}

void PlanogramQuantityTableModel::clearLevel(bool expected)
{
    qDebug().nospace() << "PlanogramQuantityTableModel::clearLevel(" << (expected ? "true" : "false") << ")";
    const QString key = levelKey(expected);
    for (auto it = m_data.begin(); it != m_data.end(); ++it)
        it.value().insert(key, 0);
    // The current level counted again from nothing: every count of it a set.
    if (!expected)
        m_actualcleared = true;
    recalculateTotals();
    refresh();
}

void PlanogramQuantityTableModel::debugAddTags(int limit, bool expected)
{
    QStringList epcs;
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT epc FROM transponders WHERE status=0 ORDER BY RANDOM() LIMIT :limit"));
    q.bindValue(QStringLiteral(":limit"), limit);
    if (q.exec()) {
        qDebug() << q.executedQuery();
        qDebug() << "test tags found";
        while (q.next()) {
            qDebug() << "test tag:" << q.value(0).toString();
            epcs.append(q.value(0).toString());
        }
    } else {
        qDebug() << q.lastQuery() << q.lastError().text();
    }
    q.finish();
    addTags(epcs, expected);
}
