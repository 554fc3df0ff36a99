// The reason operations, the save (reasons, then at the confirmation stage
// the confirmed stock onto the location or area) and the deletion.

#include "stockdiscrepancytablemodel.h"
#include "app/core/sessionstate.h"
#include "app/core/settingsstore.h"
#include "sync/localchanges.h"

#include "app/core/database.h"
#include "app/core/permissions.h"
#include "app/ravelhelper.h"
#include "models/locations/locationmodel.h"
#include "models/stock/stockinventorysql.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <limits>

namespace {

// The general text for a failed database step. Failures in applying the stock have their own
// texts, chosen in runSave().
const char *kSaveFailed = "An error occurred, application was unable to save changes to database";

// The rows of one table that a condition selects, kept so that a save can
// put them back when a step after its first commit fails.
struct Slice
{
    QString table;
    QString condition; // with the placeholder :v
    QVariant value;
    QStringList columns;
    QList<QVariantList> rows;
};

// Fills the columns and rows of a slice whose table, condition and value are already set. The
// slice must start empty, because both lists are appended to.
bool takeSlice(QSqlDatabase db, Slice *slice)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(slice->table, slice->condition));
    q.bindValue(QStringLiteral(":v"), slice->value);
    if (!q.exec()) {
        qDebug() << "StockDiscrepancyTableModel: unable to read" << slice->table << q.lastError().text();
        return false;
    }
    // The column names are kept with the values, so the later INSERT names its columns and does
    // not depend on a fixed list in this code.
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        slice->columns << rec.fieldName(i);
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < rec.count(); ++i)
            r << q.value(i);
        slice->rows.append(r);
    }
    return true;
}

// Deletes what the condition selects now and inserts the kept rows. It has no transaction of its
// own: the caller must hold one, or a failed insert would leave the rows deleted.
bool putSlice(QSqlDatabase db, const Slice &slice)
{
    QSqlQuery del(db);
    del.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(slice.table, slice.condition));
    del.bindValue(QStringLiteral(":v"), slice.value);
    if (!del.exec()) {
        qDebug() << "StockDiscrepancyTableModel: unable to restore" << slice.table << del.lastError().text();
        return false;
    }
    // With nothing kept, the table had no such rows before the save, so the delete alone restores
    // it.
    if (slice.rows.isEmpty())
        return true;
    QStringList marks;
    for (int i = 0; i < slice.columns.size(); ++i)
        marks << QStringLiteral("?");
    // One prepared statement serves all rows. The values are bound by position, which works
    // because each row was read in the same order as the column names.
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(slice.table, slice.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (const QVariantList &r : slice.rows) {
        for (int c = 0; c < r.size(); ++c)
            ins.bindValue(c, r.at(c));
        if (!ins.exec()) {
            qDebug() << "StockDiscrepancyTableModel: unable to restore" << slice.table << ins.lastError().text();
            return false;
        }
    }
    return true;
}

// Puts back what the save changed after its first commit: the check's
// reasons, the recipient set and the location history written since.
bool restore(QSqlDatabase db, const QList<Slice> &slices, int location_id, int lastHistory)
{
    // The deletes and inserts below share one transaction, so either everything is put back or the
    // database stays as the failed save left it.
    if (QString error; !Database::beginWrite(db, &error)) {
        qDebug() << "StockDiscrepancyTableModel: unable to restore: " << error;
        return false;
    }
    bool ok = true;
    for (const Slice &slice : slices)
        ok = ok && putSlice(db, slice);
    // A location id of 0 means the save could not have added location history, as for a planogram
    // area. Otherwise history ids above the highest one noted before the save are removed: with 40
    // noted, entries 41 and up for this location go.
    if (ok && location_id != 0) {
        // The product lines go first, because their DELETE finds them through the locationhistory
        // rows that the second statement removes.
        for (const QString &sql :
             {QStringLiteral("DELETE FROM locationhistoryproducts WHERE locationhistory_id IN (SELECT "
                             "locationhistory_id FROM locationhistory WHERE location_id=:location_id AND "
                             "locationhistory_id>:last)"),
              QStringLiteral("DELETE FROM locationhistory WHERE location_id=:location_id AND locationhistory_id>:last")}) {
            QSqlQuery q(db);
            q.prepare(sql);
            q.bindValue(QStringLiteral(":location_id"), location_id);
            q.bindValue(QStringLiteral(":last"), lastHistory);
            if (!q.exec()) {
                qDebug() << "StockDiscrepancyTableModel: unable to restore the history: " << q.lastError().text();
                ok = false;
                break;
            }
        }
    }
    if (ok && db.commit()) {
        qDebug() << "StockDiscrepancyTableModel: restored the stock check as it was";
        return true;
    }
    qDebug() << "StockDiscrepancyTableModel: unable to restore: " << db.lastError().text();
    db.rollback();
    return false;
}

// Returns the first column of the first row, and 0 both when there is no row and when the query
// fails. A caller that must tell these apart passes ok, which is false only for the failed query.
int readInt(QSqlDatabase db, const QString &sql, const char *name, int id, bool *ok = nullptr)
{
    QSqlQuery q(db);
    q.prepare(sql);
    q.bindValue(QString::fromLatin1(name), id);
    const bool ran = q.exec();
    if (ok)
        *ok = ran;
    if (ran && q.next())
        return q.value(0).toInt();
    if (!ran)
        qDebug() << "StockDiscrepancyTableModel: look-up failed: " << q.lastError().text();
    return 0;
}

} // namespace

void StockDiscrepancyTableModel::increase(QString reason, QString product_id)
{
    qDebug() << "increase:" << reason << " prod: " << product_id;
    changeRow(reason, product_id, 1, false);
}

void StockDiscrepancyTableModel::decrease(QString reason, QString product_id)
{
    qDebug() << "decrease:" << reason << " prod: " << product_id;
    changeRow(reason, product_id, -1, false);
}

void StockDiscrepancyTableModel::setReason(QString reason, int amount, QString product_id)
{
    qDebug() << "setReason:" << reason << " amount: " << amount << " prod: " << product_id;
    changeRow(reason, product_id, amount, true);
}

// Keeps the sum of the reason and "unknown" constant, so an edit never alters the product's
// difference, only how it is split. Checks come before the first change, so a refused edit leaves
// the row untouched.
void StockDiscrepancyTableModel::changeRow(const QString &reason, const QString &product_id, int value, bool absolute)
{
    if (!reasonId(reason, nullptr)) {
        qWarning() << "StockDiscrepancyTableModel: unknown reason refused: " << reason;
        return;
    }
    // The number check is needed besides the look-up: text that is no number converts to 0, which
    // could otherwise be taken for a product id.
    bool isNumber = false;
    const int id = product_id.toInt(&isNumber);
    if (!isNumber || !m_data.contains(id)) {
        qWarning() << "StockDiscrepancyTableModel: no loaded row for product " << product_id;
        return;
    }
    const QString unknownKey = QStringLiteral("unknown");
    QVariantHash row = m_data.value(id);
    const qint64 old = row.value(reason).toInt();
    // Worked out in 64 bits, so a step past the limit is seen rather than wrapped: 2147483647 plus
    // 1 gives 2147483648, which the range check below refuses.
    const qint64 amount = absolute ? value : old + value;
    // "unknown" onto itself moves nothing.
    const qint64 unknownFrom = reason == unknownKey ? amount : qint64(row.value(unknownKey).toInt());
    // What the reason gains, "unknown" loses. A reason going from 2 to 4 with unknown at 3 gives 3
    // + 2 - 4 = 1. For "unknown" itself, going from 5 to 6, it gives 6 + 5 - 6 = 5, the old value.
    const qint64 unknownTo = unknownFrom + old - amount;
    // Quantities may pass zero either way, not past what a count holds.
    const auto fits = [](qint64 v) {
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    };
    if (!fits(amount) || !fits(unknownTo)) {
        qWarning() << "StockDiscrepancyTableModel: refused: product" << id << "would hold" << amount << reason << "and"
                   << unknownTo << "unknown, beyond what a count holds";
        return;
    }
    if (absolute) {
        qDebug() << "oldamount:" << old;
        qDebug() << "diff:" << amount - old;
    }
    // The order matters when the reason is "unknown": both inserts then hit the same key, and the
    // second one puts the old value back.
    row.insert(reason, int(amount));
    row.insert(unknownKey, int(unknownTo));
    if (absolute) {
        qDebug() << "unknown from:" << unknownFrom;
        qDebug() << "unknown to:" << unknownTo;
    }
    // The row was edited as a copy, so it has to be stored again before the view is told and the
    // totals are worked out.
    m_data.insert(id, row);

    // The edited product may be loaded but filtered out of view. It then has no row number, and an
    // invalid index is used.
    const int visible = m_indexlist.indexOf(id);
    const QModelIndex cell = visible < 0 ? QModelIndex() : index(visible, 1);
    emit dataChanged(cell, cell, {});

    if (row.value(unknownKey).toInt() == 0 && m_hidecategorised)
        refresh();
    else
        calcTotals();
    // Comes after the refresh or the totals, so the flag ends up true whatever those did to it.
    setUnsavedchanges(true);
}

StockDiscrepancyTableModel::Snapshot StockDiscrepancyTableModel::snapshot() const
{
    Snapshot s;
    s.stockinventory_id = m_stockinventory_id;
    s.status_id = m_status_id;
    for (auto it = m_data.cbegin(); it != m_data.cend(); ++it) {
        QMap<int, int> quantities;
        // A key that is absent from the row reads as 0, so each product gets an entry for every
        // reason.
        for (const auto &r : reasons())
            quantities.insert(r.first, it.value().value(QString::fromLatin1(r.second)).toInt());
        s.rows.insert(it.key(), quantities);
    }
    return s;
}

void StockDiscrepancyTableModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("stockinventorydiscrepancies")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    runSave(snapshot(), StockAsyncSave::direct());
}

void StockDiscrepancyTableModel::runSave(const Snapshot &s, const StockAsyncSave::Post &post)
{
    qDebug() << "StockDiscrepancyTableModel saving";
    // Time and user are read once, so the reasons and the stage update of one save carry the same
    // stamp.
    const QString now = StockSql::now();
    const int user = SessionState::userId();
    QSqlDatabase db = Database::connection();

    // The text is captured by value because the posted function may run after this call has moved
    // on. The reference to post itself is used only while runSave() is active.
    auto message = [this, &post](const QString &text) { post([this, text] { setProcessingmessage(text); }); };
    // Only reports the failure: it neither rolls back nor leaves runSave(). Each caller must first
    // undo its own open transaction and then return. m_save is told of the end before the signal
    // goes out.
    auto fail = [this, &post](const QString &text) {
        qDebug() << "StockDiscrepancyTableModel: Failed so rolling back";
        // The rows in memory were not stored.
        post([this, text] {
            m_save.ended();
            setUnsavedchanges(true);
            emit saveFailed(Database::failureText(text));
        });
    };

    // At the confirmation stage find where the confirmed stock goes before
    // writing anything: a missing set fails the save.
    const bool confirming = s.status_id == 7;
    // These stay 0 or false for a save before the confirmation stage, which then writes the
    // reasons only.
    int source = 0;
    int recipient = 0;
    bool applyStock = false;
    bool history = false;
    QString applyFailure;
    QList<Slice> kept;
    int historyLocation = 0;
    int lastHistory = 0;
    if (confirming) {
        StockInventorySql::Row check;
        if (!StockInventorySql::readRow(s.stockinventory_id, &check)) {
            qDebug() << "StockDiscrepancyTableModel: stock check not found: " << s.stockinventory_id;
            fail(QString::fromLatin1(kSaveFailed));
            return;
        }
        source = check.confirmedquantity_id;
        // A check with an area goes to the area's actual set and writes no location history. One
        // with area 0 goes to the set of its location, with history.
        if (check.area_id != 0) {
            recipient = StockInventorySql::areaSetId(check.area_id, StockInventorySql::AreaSet::Actual);
            qDebug().nospace() << "update planogram matchQuantity(" << source << ", " << recipient << ", false)";
            applyStock = true;
            applyFailure = QStringLiteral("An error occurred, application was unable to apply the confirmed stock "
                                          "to the planogram area");
        } else {
            recipient = LocationModel::getQuantity_id(check.location_id);
            qDebug().nospace() << "update location matchQuantity(" << source << ", " << recipient << ", true)";
            SettingsStore settings;
            qDebug() << "Loading Settings From: " << settings.fileName();
            // In warehouse mode the page's finish has the server copy the
            // count (the controller puts what moved after the scan back on
            // top); a page that syncs by single messages has no such step,
            // and the count is applied here as a set.
            applyStock = !settings.value(QStringLiteral("warehousemode")).toBool()
                         || !settings.value(QStringLiteral("multipartsync")).toBool();
            history = true;
            applyFailure = QStringLiteral("An error occurred, application was unable to apply the confirmed stock "
                                          "to the location");
        }
        // An id of 0 means there is no set to copy from or to. Stopping here leaves the database
        // untouched, as no write has happened yet.
        if (applyStock && (source == 0 || recipient == 0)) {
            qDebug() << "StockDiscrepancyTableModel: no stock set to copy: " << source << recipient;
            fail(applyFailure);
            return;
        }
        // What the steps after the reasons' commit change, to put back if
        // one of them fails.
        kept.append({QStringLiteral("stockinventorydiscrepancies"), QStringLiteral("stockinventory_id=:v"),
                     s.stockinventory_id, {}, {}});
        // The recipient set is spread over three tables under one quantity_id. They are kept only
        // if the copy is made here, since otherwise this save does not change them.
        if (applyStock) {
            for (const char *table : {"quantities", "quantityproducts", "quantitytags"})
                kept.append({QString::fromLatin1(table), QStringLiteral("quantity_id=:v"), recipient, {}, {}});
            if (history) {
                bool read = false;
                // The highest history id before the copy is the mark that restore() deletes above.
                // MAX over no rows is NULL, turned into 0 here, so a location without history is
                // valid and only a failed query stops the save.
                lastHistory = readInt(db,
                                      QStringLiteral("SELECT IFNULL(MAX(locationhistory_id),0) FROM locationhistory "
                                                     "WHERE location_id=:location_id"),
                                      ":location_id", check.location_id, &read);
                if (!read) {
                    fail(QString::fromLatin1(kSaveFailed));
                    return;
                }
                historyLocation = check.location_id;
            }
        }
        // The kept rows must be read before the transaction below starts changing them. If one
        // table cannot be read, the save stops while there is still nothing to undo.
        for (Slice &slice : kept) {
            if (!takeSlice(db, &slice)) {
                fail(QString::fromLatin1(kSaveFailed));
                return;
            }
        }
    }

    if (QString error; !Database::beginWrite(db, &error)) {
        qDebug() << "StockDiscrepancyTableModel: unable to begin a transaction: " << error;
        fail(QString::fromLatin1(kSaveFailed));
        return;
    }
    message(QStringLiteral("Clearing old values"));
    // The stage the reasons are set at: a download that shows the check
    // taken further elsewhere meanwhile keeps them as the server holds them.
    QString noted;
    bool ok = LocalChanges::noteCheckSeen(db, s.stockinventory_id, &noted);
    if (!ok)
        qDebug() << "StockDiscrepancyTableModel: the check's stage could not be noted:" << noted;
    // Clearing and rewriting happen in the same transaction, so a failure between them brings the
    // old reasons back. After a failed step, the ok chain skips the remaining writes.
    ok = ok && StockInventorySql::clearReasons(db, s.stockinventory_id, user, now);

    int i = 0;
    for (auto it = s.rows.cbegin(); ok && it != s.rows.cend(); ++it) {
        ++i;
        message(QStringLiteral("Updating discrepancy values (%1 of %2)").arg(i).arg(s.rows.size()));
        qDebug() << it.key() << ": " << it.value();
        for (const auto &reason : reasons()) {
            const int quantity = it.value().value(reason.first);
            // The old reasons were cleared above, so a zero needs no row. Negative quantities are
            // written, because a reason may go below zero.
            if (quantity == 0)
                continue;
            ok = StockInventorySql::writeReason(db, s.stockinventory_id, it.key(), reason.first, quantity, user, now);
            if (!ok)
                break;
        }
    }

    if (!ok) {
        qDebug() << "StockDiscrepancyTableModel: Failed during a stage so not even trying to commit";
        db.rollback();
        fail(QString::fromLatin1(kSaveFailed));
        return;
    }
    const bool committed = db.commit();
    qDebug() << "StockDiscrepancyTableModel: Attempted commit, outcome: " << committed;
    if (!committed) {
        qDebug() << db.lastError().text();
        db.rollback();
        fail(QString::fromLatin1(kSaveFailed));
        return;
    }

    if (confirming) {
        message(QStringLiteral("Updating locations stock level"));
        // The copy runs in a transaction of its own; when it or the stage
        // update fails, everything the save wrote is put back.
        bool applied = !applyStock || RavelHelper::matchQuantity(source, recipient, history);
        // Defaults to the text for the failed copy and is replaced below if the copy worked but
        // the stage update did not.
        QString failure = applyFailure;
        if (applied) {
            // The stage is moved last, after the stock has been applied, so a check is not marked
            // 8 while its stock is still missing. It is also moved when the copy is left to the
            // page's finish.
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE stockinventory SET status=:status, modified=:modified, "
                                     "modifiedby=:modifiedby WHERE stockinventory_id=:stockinventory_id"));
            q.bindValue(QStringLiteral(":status"), 8);
            q.bindValue(QStringLiteral(":modified"), now);
            q.bindValue(QStringLiteral(":modifiedby"), user);
            q.bindValue(QStringLiteral(":stockinventory_id"), s.stockinventory_id);
            // An UPDATE that matches no row succeeds in SQL, so the row count is checked too:
            // without it, a check that has vanished would be reported as completed.
            if (!q.exec() || q.numRowsAffected() < 1) {
                qDebug() << "StockDiscrepancyTableModel: unable to complete the stock check: " << q.lastError().text();
                applied = false;
                failure = QString::fromLatin1(kSaveFailed);
            }
        }
        // The reasons are already committed here, so a rollback cannot undo them. restore() writes
        // the kept rows back instead, and the check keeps its earlier stage.
        if (!applied) {
            restore(db, kept, historyLocation, lastHistory);
            fail(failure);
            return;
        }
        // Posted before the final success step, so status_id is set to 8 ahead of saveSuccessful.
        post([this] { setStatus_id(8); });
    }

    qDebug() << "StockDiscrepancyTableModel: saveSuccessful";
    post([this] {
        m_save.ended();
        setUnsavedchanges(false);
        emit saveSuccessful();
    });
}

void StockDiscrepancyTableModel::asyncSave()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("stockinventorydiscrepancies")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    // The snapshot is captured by value in the job, which therefore does not depend on this
    // function's local variables after it returns.
    const Snapshot s = snapshot();
    m_save.start([this, s](const StockAsyncSave::Post &post) { runSave(s, post); });
}

void StockDiscrepancyTableModel::asyncSaveComplete()
{
    m_save.complete();
}

void StockDiscrepancyTableModel::trash()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("stockinventorydiscrepancies")); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    // With no check loaded there is nothing to delete, and the call goes straight to the success
    // signal.
    if (m_stockinventory_id != 0) {
        if (!StockInventorySql::trash(m_stockinventory_id)) {
            emit saveFailed(QString::fromLatin1(kSaveFailed));
            return;
        }
        // Only reached after the deletion worked, so a failed one leaves the model showing its
        // former stage.
        setStatus_id(0);
    }
    emit saveSuccessful();
}
