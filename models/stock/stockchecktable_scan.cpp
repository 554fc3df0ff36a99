// The stock-check table: counting by tags and by hand.

#include "models/stock/stockchecktable.h"

#include "app/core/database.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

namespace {

// The column a stage counts into; empty outside the two open scans.
QString countColumn(int status)
{
    // Status 2 counts into scan1 and status 4 into scan2. Any other status falls through to the
    // empty string, which callers test with isEmpty() before they write a count.
    if (status == 2)
        return QStringLiteral("scan1");
    if (status == 4)
        return QStringLiteral("scan2");
    return QString();
}

} // namespace

// Gives 0 both when no scan is open and when the row has no entry for the column, because an
// invalid QVariant converts to 0.
int StockCheckTable::countColumnValue(const Row &row) const
{
    const QString column = countColumn(m_status_id);
    return column.isEmpty() ? 0 : row.value(column).toInt();
}

// Resolves field names to result columns once per query, so newRow can read by position instead of
// searching by name for every row. The two lists run in parallel: keys.at(i) belongs to
// columns.at(i). A field the query did not return gets -1, which newRow has to check for.
StockCheckTable::RowColumns StockCheckTable::rowColumns(const QSqlQuery &q) const
{
    const QSqlRecord rec = q.record();
    RowColumns out;
    for (const QVariant &entry : m_roleList) {
        const QString field = entry.toMap().value(QStringLiteral("field")).toString();
        // The imagesmall role has no column of its own here. It is stored under image and read
        // from that column.
        if (field == QLatin1String("imagesmall")) {
            out.keys.append(QStringLiteral("image"));
            out.columns.append(rec.indexOf(QStringLiteral("image")));
        } else {
            out.keys.append(field);
            out.columns.append(rec.indexOf(field));
        }
    }
    return out;
}

// Builds the row for a product that is not in the table yet. The count goes into the column of the
// open scan and the other scan column starts at 0: with status 4 and a count of 3, scan1 is 0 and
// scan2 is 3. In other stages neither scan key is inserted, so reading one later yields 0 through
// toInt().
StockCheckTable::Row StockCheckTable::newRow(const QSqlQuery &q, const RowColumns &columns, int count) const
{
    Row row;
    row.reserve(columns.keys.size() + 8);
    for (int i = 0; i < columns.keys.size(); ++i) {
        const QString &field = columns.keys.at(i);
        // These four start at 0 whatever the query returned under those names.
        if (field == QLatin1String("accuracy") || field == QLatin1String("expected")
            || field == QLatin1String("confirmed") || field == QLatin1String("missing")) {
            row.insert(field, 0);
        } else if (field == QLatin1String("scan1")) {
            if (m_status_id == 2)
                row.insert(field, count);
            else if (m_status_id == 4)
                row.insert(field, 0);
        } else if (field == QLatin1String("scan2")) {
            if (m_status_id == 2)
                row.insert(field, 0);
            else if (m_status_id == 4)
                row.insert(field, count);
        } else {
            // A column of -1 means the query lacks the field. The key is still inserted, with an
            // invalid value, so the row keeps its full set of keys.
            const int col = columns.columns.at(i);
            row.insert(field, col >= 0 ? q.value(col) : QVariant());
        }
    }
    if (m_flavour.origOnNewRows) {
        row.insert(QStringLiteral("origexpected"), 0);
        row.insert(QStringLiteral("origscan1"), 0);
        row.insert(QStringLiteral("origscan2"), 0);
        row.insert(QStringLiteral("origconfirmed"), 0);
    }
    return row;
}

// The new row goes at the end, so with 5 rows shown it becomes row 5. The product must not be in
// m_indexlist already, or it would be listed twice; callers look it up in m_data first. Both
// containers change between the begin and end calls, as the model contract requires.
void StockCheckTable::appendRow(int product_id, const Row &row)
{
    const int at = m_indexlist.size();
    beginInsertRows(QModelIndex(), at, at);
    m_data.insert(product_id, row);
    m_indexlist.append(product_id);
    endInsertRows();
}

void StockCheckTable::notifyRow(int product_id)
{
    // A product can be held in m_data without being listed in m_indexlist. It then has no row to
    // report and nothing is emitted.
    const int r = m_indexlist.indexOf(product_id);
    if (r < 0)
        return;
    // The empty role list tells views that any role of the cell may have changed.
    const QModelIndex cell = index(r, 1);
    emit dataChanged(cell, cell, {});
}

void StockCheckTable::notifyRows(const QList<int> &product_ids)
{
    if (product_ids.isEmpty())
        return;
    // Each notifyRow searches m_indexlist from the front, so this path is kept for short lists, up
    // to 7 products.
    if (product_ids.size() < 8) {
        for (int pid : product_ids)
            notifyRow(pid);
        return;
    }
    // Many rows: one notification for every shown row costs the views what
    // they show, where finding each row would walk them all.
    if (!m_indexlist.isEmpty())
        emit dataChanged(index(0, 1), index(m_indexlist.size() - 1, 1), {});
}

void StockCheckTable::addTags(QStringList epcs)
{
    qDebug().noquote() << QStringLiteral("%1::addTags called, epc.count: ").arg(QLatin1String(m_flavour.className))
                       << epcs.size();
    if (countColumn(m_status_id).isEmpty()) {
        // Only an open scan counts; tags read now must not enter a scan set.
        if (!epcs.isEmpty())
            qDebug() << "Not counting in stage" << m_status_id << "- batch ignored";
        return;
    }
    if (epcs.isEmpty())
        return;
    // This comes before any look at the tags, so a batch holding nothing but repeats also marks
    // the check as changed.
    markChanged();
    // The batch is queued as it came, with nothing looked at or copied: the
    // counting turns drop what this scan counted already. What fits one
    // slice is counted before addTags returns; a larger batch a slice per
    // turn from the next one, so the turn that brought it ends at once.
    const bool now = m_queued.isEmpty() && epcs.size() <= kEpcsPerTurn;
    // The queue must have been empty for the batch to be counted at once. Otherwise it waits
    // behind the earlier ones, and batches are counted in the order they arrived.
    m_queued.append(epcs);
    if (now)
        countQueued(kEpcsPerTurn);
    else if (!m_countTimer.isActive())
        m_countTimer.start();
}

// Counts one slice of at most limit new EPCs: it picks them from the queue, lets the database
// group them by product, then adds each product's quantity to its row. addTags, countTurn and
// countAllQueued all count through here.
void StockCheckTable::countQueued(int limit)
{
    // The EPCs new to this scan, from the first batch queued on: repeats and
    // anything that is not a hexadecimal EPC are dropped, and every EPC kept
    // counts as seen from now on. A batch is read from m_queuedAt on and let
    // go once read through: nothing moves at its front.
    const QString column = countColumn(m_status_id);
    if (column.isEmpty()) {
        dropQueued(); // only an open scan counts
        return;
    }
    QStringList slice;
    int notHex = 0;
    while (!m_queued.isEmpty() && slice.size() < limit) {
        const QStringList &batch = m_queued.constFirst();
        const int end = batch.size();
        int at = m_queuedAt;
        for (; at < end && slice.size() < limit; ++at) {
            const QString &epc = batch.at(at);
            // The set spans the whole scan, so a tag read again in a later batch is dropped as
            // well as a repeat within this one. Dropped entries do not use up the limit.
            if (m_addedset.contains(epc))
                continue;
            if (!StockSql::isHexEpc(epc)) {
                ++notHex;
                continue;
            }
            // Inserting while still reading is what makes a second copy later in the same batch
            // count as a repeat.
            m_addedset.insert(epc);
            slice.append(epc);
        }
        // The limit was reached inside the batch, so the next call resumes here. For example, 500
        // new EPCs with a limit of 200 leave m_queuedAt at 200, then at 400, and the third call
        // finishes the batch.
        if (at < end) {
            m_queuedAt = at;
            break;
        }
        // The batch reference dangles from here on. The position goes back to 0 because it always
        // refers to the first batch in the queue.
        m_queued.removeFirst();
        m_queuedAt = 0;
        // A batch that gave nothing new does not end the slice; the loop moves on to the next one.
        if (!slice.isEmpty())
            break; // the next batch in a slice of its own
    }
    if (m_queued.isEmpty())
        m_countTimer.stop();
    if (notHex > 0)
        qWarning() << "StockCheckTable::addTags ignored EPCs that are not hexadecimal:" << notHex;
    if (slice.isEmpty())
        return;
    m_addedepcs.append(slice);
    qDebug() << "Counting" << slice.size() << "EPCs, m_addedepcs.count: " << m_addedepcs.size();

    // The multi-argument arg() replaces all markers in one pass, so a percent sign inside an
    // inserted field or join is not taken for a marker. The conditions on pi and p drop tags
    // without an active instance and product. Such EPCs stay in m_addedset and are not looked up
    // again during this scan.
    const QString sql = QStringLiteral(
                            "SELECT %1, COUNT(*) AS quantity FROM transponders AS t "
                            "LEFT JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id "
                            "LEFT JOIN products AS p ON p.product_id=pi.product_id %2 "
                            "WHERE t.epc IN (%3) AND t.status=0 AND pi.status=0 AND p.status=0 GROUP BY p.product_id")
                            .arg(m_selectfields.join(QStringLiteral(", ")), m_joins.join(QString()),
                                 StockSql::epcInList(slice, "StockCheckTable::addTags"));
    // the statement without its list of EPCs, which can run to megabytes
    qDebug() << "QUERY: " << sql.left(sql.indexOf(QLatin1String(" IN ("))) << "IN (" << slice.size() << "EPCs )";

    // The totals follow the rows counted, a row at a time, once they have
    // been taken in this stage; else they are taken again below.
    const bool following = m_sumsStatus == m_status_id;
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    QList<int> changed;
    if (q.exec(sql)) {
        const QSqlRecord rec = q.record();
        // The position is looked up by name because it depends on the order of m_selectfields.
        const int pidColumn = rec.indexOf(QStringLiteral("product_id"));
        const int quantityColumn = rec.indexOf(QStringLiteral("quantity"));
        RowColumns columns;
        bool haveColumns = false;
        bool recoloured = false;
        while (q.next()) {
            const int pid = q.value(pidColumn).toInt();
            const int n = q.value(quantityColumn).toInt();
            auto it = m_data.find(pid);
            if (it != m_data.end()) {
                // The old share has to leave the totals before the count changes. When a row at 3
                // gains 2, the share for 3 is subtracted, 5 is stored, and the share for 5 is
                // added.
                if (following)
                    m_sums.add(shareOf(*it, column), -1);
                it->insert(column, it->value(column).toInt() + n);
                if (following)
                    m_sums.add(deriveRow(*it, column, &recoloured));
                changed.append(pid);
            } else {
                // Resolved at the first new product only, since a slice may touch nothing but
                // products already in the table.
                if (!haveColumns) {
                    columns = rowColumns(q);
                    haveColumns = true;
                }
                Row row = newRow(q, columns, n);
                if (following)
                    m_sums.add(deriveRow(row, column, &recoloured));
                appendRow(pid, row);
            }
        }
    }
    q.finish();
    notifyRows(changed);
    ++m_changeSerial;
    // With the running sums kept up to date, publishing them is enough. Otherwise updateTotals
    // does the work.
    if (following) {
        setProducts(m_indexlist.size());
        publishTotals();
    } else {
        updateTotals();
    }
}

// One timed turn of the queue. It measures how long the slice took and adjusts m_sliceSize for the
// next turn, so that a turn stays near kTurnMs.
void StockCheckTable::countTurn()
{
    QElapsedTimer took;
    took.start();
    countQueued(m_sliceSize);
    // A slow slice makes the next one smaller, a quick one larger.
    const qint64 us = qMax<qint64>(1, took.nsecsElapsed() / 1000);
    // The size shrinks in proportion to the overrun: 1000 EPCs that took twice the budget become
    // 500, but never fewer than 200. Below half the budget the size doubles, up to kEpcsPerTurn.
    // Between the two it stays as it is.
    if (us > kTurnMs * 1000)
        m_sliceSize = qMax(200, int(m_sliceSize * kTurnMs * 1000 / us));
    else if (us < kTurnMs * 500)
        m_sliceSize = qMin(kEpcsPerTurn, m_sliceSize * 2);
    if (!m_queued.isEmpty())
        m_countTimer.start();
}

// Empties the queue before returning, for callers that need complete counts. The loop ends because
// a call without a practical limit either reads a batch through and removes it or, with no scan
// open, drops the whole queue.
void StockCheckTable::countAllQueued()
{
    while (!m_queued.isEmpty())
        countQueued(std::numeric_limits<int>::max());
}

void StockCheckTable::dropQueued()
{
    // The position refers to the first queued batch, so it must not outlive the queue; a later
    // batch would otherwise be read from the middle.
    m_queuedAt = 0;
    m_queued.clear();
    m_countTimer.stop();
}

void StockCheckTable::removeTags(QStringList epcs)
{
    // Tags still waiting in the queue are not in m_addedset yet and would be reported as missing,
    // then counted afterwards.
    countAllQueued();
    qDebug().noquote() << QStringLiteral("%1::removeTags called, epc.count: ").arg(QLatin1String(m_flavour.className))
                       << epcs.size();
    qDebug() << "current m_addedepcs: " << m_addedepcs.size();
    QStringList found;
    for (const QString &epc : qAsConst(epcs)) {
        if (m_addedset.contains(epc)) {
            qDebug() << "REMOVING: " << epc << " - FOUND";
            found.append(epc);
            // Removing the EPC at once means a duplicate in the list is found only the first time.
            // It also lets the tag be counted again if it is read later.
            m_addedset.remove(epc);
        } else {
            qDebug() << "REMOVING: " << epc << " - MISSING";
        }
    }
    if (found.isEmpty()) {
        qDebug() << "the temp list is currently empty so no need to continue";
        return;
    }
    {
        // The hash set allows one pass over m_addedepcs, which keeps the order of the remaining
        // tags.
        const QSet<QString> gone(found.cbegin(), found.cend());
        QStringList kept;
        kept.reserve(m_addedepcs.size());
        for (const QString &epc : qAsConst(m_addedepcs))
            if (!gone.contains(epc))
                kept.append(epc);
        m_addedepcs = kept;
    }

    const QString sql = QStringLiteral(
                            "SELECT p.product_id, COUNT(*) AS quantity FROM transponders AS t "
                            "LEFT JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id "
                            "LEFT JOIN products AS p ON p.product_id=pi.product_id "
                            "WHERE t.epc IN (%1) AND t.status=0 AND pi.status=0 AND p.status=0 GROUP BY p.product_id")
                            .arg(StockSql::epcInList(found, "StockCheckTable::removeTags"));
    qDebug() << "QUERY: " << sql;
    const QString column = countColumn(m_status_id);
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    if (q.exec(sql)) {
        while (q.next()) {
            const int pid = q.value(0).toInt();
            const int n = q.value(1).toInt();
            auto it = m_data.find(pid);
            if (it == m_data.end())
                continue;
            qDebug() << "REMOVING QUANTITY: " << n << " from product: " << pid;
            // Hand counting can have put the count below the number of tags: if 3 tags were read,
            // the count was set to 1 and all 3 are removed, the result is 0 and not -2. The row
            // stays in the table at 0, unlike in decreaseQuantity.
            if (!column.isEmpty())
                it->insert(column, qMax(0, it->value(column).toInt() - n));
            notifyRow(pid);
        }
    }
    q.finish();
    ++m_changeSerial;
    updateTotals();
}

void StockCheckTable::clearScan()
{
    // Batches still queued belong to the scan being emptied and would otherwise be counted into it
    // afterwards.
    dropQueued();
    // emptying the scan is a change the user may still want to discard
    markChanged();
    m_addedepcs.clear();
    m_addedset.clear();
    // Statuses 3 and 5 are included here although countColumn gives them no column, so a scan can
    // also be emptied in the stage after it. The rows stay; only their count goes to 0.
    QString column;
    if (m_status_id == 2 || m_status_id == 3)
        column = QStringLiteral("scan1");
    else if (m_status_id == 4 || m_status_id == 5)
        column = QStringLiteral("scan2");
    if (!column.isEmpty())
        for (auto it = m_data.begin(); it != m_data.end(); ++it)
            it->insert(column, 0);
    ++m_changeSerial;
    updateTotals();
    refresh();
}

void StockCheckTable::clearQuantities()
{
    dropQueued();
    // As -1 matches no stage status, countQueued stops adjusting the running sums and goes through
    // updateTotals instead.
    m_sumsStatus = -1; // the totals are left as they were
    beginResetModel();
    m_indexlist.clear();
    m_searchindexlist.clear();
    m_filterindexlist.clear();
    m_data.clear();
    m_addedepcs.clear();
    m_addedset.clear();
    // The check is marked as changed only if there was a product or quantity total to lose, so
    // clearing an empty table does not count as an edit.
    if (m_products != 0) {
        m_products = 0;
        emit productsChanged(0);
        markChanged();
    }
    if (m_totalquantity != 0) {
        m_totalquantity = 0;
        emit totalquantityChanged(0);
        markChanged();
    }
    endResetModel();
}

// ---- counting by hand ----

void StockCheckTable::addProductRow(int product_id, int count)
{
    const QString sql = QStringLiteral("SELECT %1, %2 AS quantity FROM products AS p %3 WHERE p.product_id='%4' AND p.status=0")
                            .arg(m_selectfields.join(QStringLiteral(", ")), QString::number(count),
                                 m_joins.join(QString()), QString::number(product_id));
    qDebug() << "QUERY: " << sql;
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    if (q.exec(sql) && q.next()) {
        const int pid = q.value(QStringLiteral("product_id")).toInt();
        appendRow(pid, newRow(q, rowColumns(q), q.value(QStringLiteral("quantity")).toInt()));
    }
    q.finish();
    ++m_changeSerial;
    updateTotals();
}

void StockCheckTable::increaseQuantity(int product_id)
{
    // Tags read earlier are counted first, so the product's row may already exist by the time it
    // is looked up.
    countAllQueued();
    auto it = m_data.find(product_id);
    if (it == m_data.end()) {
        // addProductRow raises the serial and updates the totals itself, hence the early return.
        addProductRow(product_id, 1);
        return;
    }
    const QString column = countColumn(m_status_id);
    if (!column.isEmpty())
        it->insert(column, it->value(column).toInt() + 1);
    notifyRow(product_id);
    ++m_changeSerial;
    updateTotals();
}

void StockCheckTable::decreaseQuantity(int product_id)
{
    countAllQueued();
    qDebug().noquote() << QStringLiteral("%1::decreaseQuantity: ").arg(QLatin1String(m_flavour.className))
                       << product_id;
    auto it = m_data.find(product_id);
    if (it == m_data.end())
        return;
    const QString column = countColumn(m_status_id);
    if (column.isEmpty()) {
        // A closed scan keeps its counts.
        qDebug() << "Not counting in stage" << m_status_id << "- nothing removed";
        return;
    }
    // A count of 3 becomes 2 and the row stays. A count of 1 or 0 gives a result that is not
    // positive, and the product leaves the table altogether.
    const int count = it->value(column).toInt() - 1;
    if (count > 0) {
        qDebug() << "quan>0: " << count;
        it->insert(column, count);
        notifyRow(product_id);
    } else {
        qDebug() << "Removing row";
        // The position has to be found, and the views told, while the row is still listed. A
        // product that is not shown has no row to announce but is removed from m_data all the
        // same.
        const int r = m_indexlist.indexOf(product_id);
        if (r >= 0)
            beginRemoveRows(QModelIndex(), r, r);
        m_data.remove(product_id);
        m_indexlist.removeAll(product_id);
        if (r >= 0)
            endRemoveRows();
    }
    qDebug() << "Recounting";
    ++m_changeSerial;
    updateTotals();
}

// Replaces the count instead of adding to it. Zero is accepted and keeps the row, where
// decreaseQuantity would remove it.
void StockCheckTable::setQuantity(int product_id, int quantity)
{
    countAllQueued();
    // Refused before markChanged, so a rejected value does not itself mark the check as changed.
    if (quantity < 0) {
        qWarning().noquote() << QStringLiteral("%1::setQuantity refused a count below 0:").arg(QLatin1String(m_flavour.className))
                             << quantity;
        return;
    }
    // a hand count is unsaved work like a tag batch
    markChanged();
    auto it = m_data.find(product_id);
    if (it == m_data.end()) {
        addProductRow(product_id, quantity);
        return;
    }
    const QString column = countColumn(m_status_id);
    if (!column.isEmpty())
        it->insert(column, quantity);
    notifyRow(product_id);
    ++m_changeSerial;
    updateTotals();
}
