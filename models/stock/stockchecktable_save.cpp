// The stock-check table: loading a stock check, the staged save (on a
// worker thread through asyncSave) and deletion.

#include "models/stock/stockchecktable.h"

#include "app/core/database.h"
#include "app/core/ravelclock.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "app/ravelhelper.h"
#include "models/locations/locationmodel.h"
#include "models/stock/stockcheckmerge.h"
#include "models/stock/stockinventorysql.h"
#include "models/stock/stocksql.h"
#include "sync/countmovements.h"
#include "sync/localchanges.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Builds the prefix of a log line from the subclass's className, so that both tables can share
// this code and still be told apart in the log. Both arguments are read as Latin-1 and must be
// null-terminated.
QString cls(const char *className, const char *text)
{
    return QLatin1String(className) + QLatin1String(text);
}

} // namespace

// ---- load ----

QString StockCheckTable::loadStatement() const
{
    // The products come from the check's four sets, not from the whole
    // catalogue: the CROSS JOIN keeps that order of the loops. The joins,
    // the filter and the grouping are those of a statement that starts
    // from every product, so the rows, their values and their order are
    // the same.
    return QStringLiteral(
               "SELECT %1, IFNULL(ex.total,0) AS expected, IFNULL(s1.total,0) AS scan1, IFNULL(s2.total,0) AS scan2, "
               "IFNULL(co.total,0) AS confirmed FROM "
               "(SELECT DISTINCT product_id FROM quantityproducts WHERE quantity_id IN (:set1, :set2, :set3, :set4) AND total!=0) AS sp "
               "CROSS JOIN products AS p ON p.product_id=sp.product_id "
               "LEFT JOIN (SELECT product_id, total FROM quantityproducts WHERE quantity_id=:expectedquantity_id) AS ex ON p.product_id=ex.product_id "
               "LEFT JOIN (SELECT product_id, total FROM quantityproducts WHERE quantity_id=:scan1quantity_id) AS s1 ON p.product_id=s1.product_id "
               "LEFT JOIN (SELECT product_id, total FROM quantityproducts WHERE quantity_id=:scan2quantity_id) AS s2 ON p.product_id=s2.product_id "
               "LEFT JOIN (SELECT product_id, total FROM quantityproducts WHERE quantity_id=:confirmedquantity_id) AS co ON p.product_id=co.product_id "
               "%2 WHERE ex.total!=0 OR s1.total!=0 OR s2.total!=0 OR co.total!=0 GROUP BY p.product_id ORDER BY p.product_id")
        .arg(m_selectfields.join(QStringLiteral(", ")), m_joins.join(QString()));
}

// Replaces everything the table holds with the stored check: first its row, then one table row per
// product, then the tags of the current scan, and last the totals and the visible rows. It reads
// by its argument and does not assign m_stockinventory_id itself, so a caller sets that member
// first, as startVerification does; a later save works from the member.
void StockCheckTable::load(int stockinventory_id)
{
    qDebug().noquote() << cls(m_flavour.className, " loading:") << stockinventory_id;
    clearQuantities();
    // Zeroed before the query, so that a check whose row is not found keeps no set of the one
    // shown before: the product statement below would otherwise read that check's counts.
    m_expectedquantity_id = m_scan1quantity_id = m_scan2quantity_id = m_confirmedquantity_id = 0;
    m_status_id = 0;
    m_returntoform = false;
    m_addedepcs.clear();
    m_addedset.clear();

    QSqlDatabase db = Database::connection();
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT expectedquantity_id, scan1quantity_id, scan2quantity_id, confirmedquantity_id, "
                                 "status, location_id, area_id, created, createdby, modified, modifiedby "
                                 "FROM stockinventory WHERE stockinventory_id=:stockinventory_id LIMIT 1"));
        q.bindValue(QStringLiteral(":stockinventory_id"), stockinventory_id);
        if (q.exec() && q.next()) {
            setExpectedquantity_id(q.value(0).toInt());
            setScan1quantity_id(q.value(1).toInt());
            setScan2quantity_id(q.value(2).toInt());
            setConfirmedquantity_id(q.value(3).toInt());
            setStatus_id(q.value(4).toInt());
            setLocation_id(q.value(5).toInt());
            setArea_id(q.value(6).toInt());
            setCreated(RavelClock::storedUtc(q.value(7)));
            setCreatedby(q.value(8).toString());
            setModified(RavelClock::storedUtc(q.value(9)));
            setModifiedby(q.value(10).toString());
        }
    }
    // A scan page opened on the closed first scan, where nothing counts,
    // goes on to the verification scan once it knows the server's stage.
    const bool stageWanted = m_startsverification && stockinventory_id != 0 && m_status_id == 3 && !m_following;
    // Notes the id before the page's download starts, because startVerification later asks
    // m_stageFollow where that id went. While m_following is set, load runs from inside
    // startVerification: the check is then neither noted nor cleared, and the page is not asked
    // for the stage again, which would start the whole exchange over.
    if (stageWanted)
        m_stageFollow.note(stockinventory_id);
    else if (!m_following)
        m_stageFollow.clear();

    qDebug() << "New Quantity IDS";
    qDebug() << "m_expectedquantity_id: " << m_expectedquantity_id;
    qDebug() << "m_scan1quantity_id: " << m_scan1quantity_id;
    qDebug() << "m_scan2quantity_id: " << m_scan2quantity_id;
    qDebug() << "m_confirmedquantity_id: " << m_confirmedquantity_id;

    // Id 0 means a check not stored yet. It has no sets to read, so the queries are skipped unless
    // the flavour asks for them.
    if (stockinventory_id != 0 || m_flavour.loadWithoutId) {
        const QString sql = loadStatement();
        qDebug() << "Full Stock Check Load Query: " << sql;
        QSqlQuery q(db);
        // The result is walked once from start to end, so the driver need not keep the rows
        // already read.
        q.setForwardOnly(true);
        q.prepare(sql);
        // Each set id is bound twice: under its own name for the join that supplies one count
        // column, and below as :set1 to :set4 for the subquery that picks the products. The two
        // groups must name the same four sets, or a product would be picked without its count or
        // counted without being picked.
        q.bindValue(QStringLiteral(":expectedquantity_id"), m_expectedquantity_id);
        q.bindValue(QStringLiteral(":scan1quantity_id"), m_scan1quantity_id);
        q.bindValue(QStringLiteral(":scan2quantity_id"), m_scan2quantity_id);
        q.bindValue(QStringLiteral(":confirmedquantity_id"), m_confirmedquantity_id);
        q.bindValue(QStringLiteral(":set1"), m_expectedquantity_id);
        q.bindValue(QStringLiteral(":set2"), m_scan1quantity_id);
        q.bindValue(QStringLiteral(":set3"), m_scan2quantity_id);
        q.bindValue(QStringLiteral(":set4"), m_confirmedquantity_id);
        if (q.exec()) {
            const QSqlRecord rec = q.record();
            while (q.next()) {
                // Column 0 is the first entry of m_selectfields, so a subclass has to select the
                // product id first; its other fields are found by name and may stand in any order.
                const int pid = q.value(0).toInt();
                if (m_flavour.verboseLoad)
                    qDebug() << "loading product: " << pid;
                Row row;
                // The roles decide which keys a row has. The imagesmall role is filled under the
                // key "image", while accuracy and missing are not read from the result and start
                // at 0. For a role whose field the result lacks, QSqlQuery::value gives an invalid
                // QVariant and Qt logs a warning.
                for (const QVariant &entry : qAsConst(m_roleList)) {
                    const QString field = entry.toMap().value(QStringLiteral("field")).toString();
                    if (field == QLatin1String("imagesmall"))
                        row.insert(QStringLiteral("image"), q.value(QStringLiteral("image")));
                    else if (field == QLatin1String("accuracy") || field == QLatin1String("missing"))
                        row.insert(field, 0);
                    else
                        row.insert(field, q.value(field));
                }
                // The counts as stored, kept beside the ones that counting changes. runSave logs
                // the pair for each product: a first scan loaded at 3 and counted up to 5 shows
                // orig 3 and curr 5.
                row.insert(QStringLiteral("origexpected"), q.value(QStringLiteral("expected")));
                row.insert(QStringLiteral("origscan1"), q.value(QStringLiteral("scan1")));
                row.insert(QStringLiteral("origscan2"), q.value(QStringLiteral("scan2")));
                row.insert(QStringLiteral("origconfirmed"), q.value(QStringLiteral("confirmed")));
                // The statement groups by product, so an id comes once and m_indexlist gets no
                // duplicates. Its order by product id is also the key order of m_data.
                m_data.insert(pid, row);
                m_indexlist.append(pid);
            }
        } else {
            qDebug() << "Full Stock Check Load Query Failed: " << q.lastError().text();
        }
        // q lives on to the end of this block, so the read is closed here rather than being held
        // open while the tags are loaded.
        q.finish();

        // Restores the tags already read in the scan under way: stages 2 and 3 take those of the
        // first scan, stages 4 and 5 those of the verification scan. At other stages no scan is
        // open and the tag list stays empty.
        if (m_status_id >= 2 && m_status_id <= 5) {
            QSqlQuery t(db);
            t.setForwardOnly(true);
            // The left joins can give a null EPC for a tag row whose instance or transponder is
            // gone. It arrives as an empty string and is dropped below.
            t.prepare(QStringLiteral("SELECT t.epc FROM quantitytags AS qt "
                                     "LEFT JOIN productinstances AS pi ON qt.productinstance_id = pi.productinstance_id "
                                     "LEFT JOIN transponders AS t ON pi.transponder_id=t.transponder_id "
                                     "WHERE qt.quantity_id=:quantity_id AND qt.status=0"));
            t.bindValue(QStringLiteral(":quantity_id"), m_status_id <= 3 ? m_scan1quantity_id : m_scan2quantity_id);
            if (t.exec()) {
                while (t.next()) {
                    const QString epc = t.value(0).toString();
                    // The set answers quickly whether an EPC is known, and the list keeps the
                    // reading order and is what a save receives. Both must change together, or a
                    // tag could be stored twice or ignored when it is read.
                    if (!epc.isEmpty() && !m_addedset.contains(epc)) {
                        m_addedset.insert(epc);
                        m_addedepcs.append(epc);
                    }
                }
            }
        }
        if (m_flavour.verboseLoad)
            qDebug() << "loaded tags: " << m_addedepcs.size();
    }

    // The totals come after the rows they are summed from. The flag is cleared after them, since
    // what was just loaded is by definition what is stored.
    updateTotals();
    setUnsavedchanges(false);
    refresh();
    // Emitted last, with rows, totals and flags complete: a directly connected slot may call
    // startVerification at once, which can load again from within this call.
    if (stageWanted)
        emit verificationStageWanted();
}

// Decides by comparing the stage in the database with the one loaded. Both at 3: the move to 4 is
// stored and the check loaded again. Database at 4 while 3 is shown: another device was first, so
// the check is only reloaded. Database at 0 or at 6 and above: it is reloaded if the stage
// differs, and verificationFailed carries the reason.
void StockCheckTable::startVerification()
{
    if (!m_startsverification || m_stockinventory_id == 0)
        return;
    // The download may have moved this device's new check aside, off
    // another device's check that took its key on the server. Two alike,
    // or none: the key stays, as the controller's steps keep it.
    const qint64 followed = m_stageFollow.follow(m_stockinventory_id);
    // A result of 0 or less, or the same id, leaves the key alone. If check 12 was noted and the
    // download moved it to 15, the table switches to 15, tells the page, and loads 15 before its
    // stage is read below.
    if (followed > 0 && followed != m_stockinventory_id) {
        m_stockinventory_id = int(followed);
        emit stockinventory_idChanged(m_stockinventory_id);
        // Set only around this load, so that the check, probably still at stage 3, does not emit
        // verificationStageWanted a second time and m_stageFollow is left as it is.
        m_following = true;
        load(m_stockinventory_id);
        m_following = false;
    }
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT status FROM stockinventory WHERE stockinventory_id=?"));
    q.addBindValue(m_stockinventory_id);
    // -1 stands for a failed query or a missing row. It equals no stage, so the move to stage 4 is
    // not written for a check that cannot be read.
    const int status = q.exec() && q.next() ? q.value(0).toInt() : -1;
    // A read left open keeps its snapshot: once another connection has
    // committed, the write below could not begin.
    q.finish();
    // The stage only moves on: from 3 here, else as another device left it.
    if (status == 3 && m_status_id == 3) {
        // Nothing in the table has changed when this returns false: the check stays at stage 3 on
        // screen. The empty reason tells the page that the start itself failed, not that another
        // device was ahead.
        if (!storeVerificationStart()) {
            emit verificationFailed(QString());
            return;
        }
        // Stage 3 counts nothing: the check loads again at the verification
        // scan, with its tags.
        load(m_stockinventory_id);
        emit verificationStarted();
        return;
    }
    qDebug().noquote() << cls(m_flavour.className, ": the check is at stage") << status << "on the server's word";
    if (status != m_status_id)
        load(m_stockinventory_id);
    // Taken past the verification scan or deleted meanwhile: no scan of it
    // starts, and the page hears so.
    if (status == 0 || status >= 6)
        emit verificationFailed(refusalOfStage(status, m_stockinventory_id));
}

// Stage 0 is a deleted check and 6 or more lies past both scans. Everything else gives an empty
// string, including the -1 that startVerification uses for an unreadable row, so callers test the
// result for emptiness.
QString StockCheckTable::refusalOfStage(int status, int stockinventory_id)
{
    if (status == 0)
        return tr("Stock count %1 was deleted on another device: no verification scan of it starts.")
            .arg(stockinventory_id);
    if (status >= 6)
        return tr("Stock count %1 was taken further on another device: no verification scan of it starts.")
            .arg(stockinventory_id);
    return QString();
}

QString StockCheckTable::verificationRefusalOf(int stockinventory_id)
{
    // An id of 0, a failed query and a missing row all count as no refusal: a notice is given only
    // on a stage that was really read.
    if (stockinventory_id == 0)
        return QString();
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT status FROM stockinventory WHERE stockinventory_id=?"));
    q.addBindValue(stockinventory_id);
    if (!q.exec() || !q.next())
        return QString();
    return refusalOfStage(q.value(0).toInt(), stockinventory_id);
}

QString StockCheckTable::verificationRefusal() const
{
    return verificationRefusalOf(m_stockinventory_id);
}

// Writes the check's row with stage 4 in one transaction and changes the table's own stage only
// once the commit has succeeded, so screen and database agree whichever step fails. It does not
// reload; startVerification does that, because the tags of the verification scan are needed.
bool StockCheckTable::storeVerificationStart()
{
    const char *name = m_flavour.className;
    if (!Permissions::writeRefusal(QStringLiteral("stockinventory")).isEmpty()) {
        qDebug().noquote() << cls(name, ": the verification scan cannot start without the write right");
        return false;
    }
    // The row is filled with all ids as loaded, not just the stage, since writeRow is handed the
    // whole row. Only status differs from what the table holds.
    StockInventorySql::Row row;
    row.stockinventory_id = m_stockinventory_id;
    row.location_id = m_location_id;
    row.area_id = m_area_id;
    row.expectedquantity_id = m_expectedquantity_id;
    row.scan1quantity_id = m_scan1quantity_id;
    row.scan2quantity_id = m_scan2quantity_id;
    row.confirmedquantity_id = m_confirmedquantity_id;
    row.status = 4;
    QSqlDatabase db = Database::connection();
    const int user = SessionState::userId();
    const QString now = StockSql::now();
    if (QString error; !Database::beginWrite(db, &error)) {
        qDebug().noquote() << cls(name, ": Commit error: ") << error;
        return false;
    }
    // The stage it moves on from is noted: a download that shows the check
    // taken past its scans meanwhile takes the move back, and says so.
    if (!LocalChanges::noteCheckSeen(db, m_stockinventory_id) || !StockInventorySql::writeRow(db, &row, user, now)
        || !db.commit()) {
        // The conditions are tried in order and stop at the first failure, so a note without the
        // new stage, or the stage without its note, is undone here.
        db.rollback();
        qDebug().noquote() << cls(name, ": the verification scan could not be started");
        return false;
    }
    qDebug().noquote() << cls(name, ": verification scan started: ") << m_stockinventory_id;
    // After the commit, through the setters, unlike the silent assignments in applySaved.
    setStatus_id(4);
    setModified(RavelClock::storedUtc(now));
    setModifiedby(QString::number(user));
    return true;
}

// ---- delete ----

void StockCheckTable::trash()
{
    if (!Permissions::writeRefusal(QStringLiteral("stockinventory")).isEmpty()) {
        emit saveFailed();
        return;
    }
    // A check with id 0 was never stored, so there is nothing to delete and the call still reports
    // success.
    if (m_stockinventory_id != 0) {
        if (!StockInventorySql::trash(m_stockinventory_id)) {
            emit saveFailed();
            return;
        }
        // Stage 0 also closes the check to saving: runSave refuses a stored check at this stage,
        // so a late save from the page cannot bring it back.
        setStatus_id(0);
    }
    emit saveSuccessful();
}

// ---- save ----

StockCheckTable::SaveInput StockCheckTable::snapshot() const
{
    // A full copy of what the save reads, so the worker does not touch members that the interface
    // goes on changing. The rows and EPCs are implicitly shared Qt containers: copying them is
    // cheap, and the table detaches its own copy when it next changes them.
    SaveInput in;
    in.stockinventory_id = m_stockinventory_id;
    in.location_id = m_location_id;
    in.area_id = m_area_id;
    in.expectedquantity_id = m_expectedquantity_id;
    in.scan1quantity_id = m_scan1quantity_id;
    in.scan2quantity_id = m_scan2quantity_id;
    in.confirmedquantity_id = m_confirmedquantity_id;
    in.status = m_status_id;
    in.skipverify = m_skipverify;
    in.localprocessing = localProcessingOn();
    in.rows = m_data;
    in.epcs = m_addedepcs;
    // Lets applySaved see whether counting went on during the save. With 41 here and a tag counted
    // meanwhile, m_changeSerial is 42 when the save ends, the two differ, and unsavedchanges stays
    // set.
    in.serial = m_changeSerial;
    return in;
}

void StockCheckTable::asyncSave()
{
    if (!Permissions::writeRefusal(QStringLiteral("stockinventory")).isEmpty()) {
        emit saveFailed();
        return;
    }
    // Tags read but still queued are in neither m_data nor m_addedepcs, so they are counted before
    // the snapshot; otherwise the save would leave them out.
    countAllQueued();
    SaveInput in = snapshot();
    // Tells applySaved that m_save has a run to end. A direct save leaves it false, as it never
    // went through m_save.
    in.async = true;
    // The snapshot is captured by value because this function returns while the worker may still
    // be using it.
    m_save.start([this, in](const Post &post) { runSave(in, post); });
}

void StockCheckTable::asyncSaveComplete()
{
    m_save.complete();
}

void StockCheckTable::save()
{
    if (!Permissions::writeRefusal(QStringLiteral("stockinventory")).isEmpty()) {
        emit saveFailed();
        return;
    }
    countAllQueued();
    // The direct post runs each function at once, so the table is updated and saveSuccessful or
    // saveFailed has been emitted before save returns.
    runSave(snapshot(), StockAsyncSave::direct());
}

void StockCheckTable::applySaved(const SaveInput &out, bool ok, quint64 serial)
{
    // The save's work is done: a page may start the next one from the
    // outcome signal.
    if (out.async)
        m_save.ended();
    // Only a successful save hands over its ids and stage. After a failure the members stay as
    // they were, so ids of sets that were rolled back are not kept and the next attempt creates
    // them anew.
    if (ok) {
        // New ids and stage are stored as they are, without change signals.
        m_stockinventory_id = out.stockinventory_id;
        m_expectedquantity_id = out.expectedquantity_id;
        m_scan1quantity_id = out.scan1quantity_id;
        m_scan2quantity_id = out.scan2quantity_id;
        m_confirmedquantity_id = out.confirmedquantity_id;
        m_status_id = out.status;
        // Counts changed while the save ran are not in it: keep them marked.
        if (serial == m_changeSerial)
            setUnsavedchanges(false);
        emit saveSuccessful();
    } else {
        setUnsavedchanges(true);
        emit saveFailed();
    }
}

// Works from the snapshot and collects new ids and the next stage in a copy, out. It may run on
// the worker thread, so changes to the model go through post, and the method is const to keep
// members from being written directly. Every way out calls finish exactly once; a path without it
// would leave an asynchronous save open and the page without an outcome.
void StockCheckTable::runSave(const SaveInput &in, const Post &post) const
{
    const char *name = m_flavour.className;
    const bool warehouse = m_flavour.warehouseSave;
    qDebug().noquote() << cls(name, "::save() m_stockinventory_id: ") << in.stockinventory_id << " m_status_id: "
                       << in.status;

    // The text is captured by value, as a posted function may run after this call has moved on.
    // The same holds for out in finish.
    auto message = [&](const QString &text) {
        post([this, text]() { const_cast<StockCheckTable *>(this)->setProcessingmessage(text); });
    };
    auto finish = [&](const SaveInput &out, bool ok) {
        const quint64 serial = in.serial;
        post([this, out, ok, serial]() { const_cast<StockCheckTable *>(this)->applySaved(out, ok, serial); });
    };

    if (in.location_id == 0) {
        qDebug().noquote() << cls(name, "::save: no location, nothing saved");
        finish(in, false);
        return;
    }
    // A completed or deleted check counts nothing more: its record stays.
    if (in.stockinventory_id != 0 && (in.status == 0 || in.status >= 8)) {
        qDebug().noquote() << cls(name, "::save: the check is at stage") << in.status << "- nothing saved";
        finish(in, false);
        return;
    }

    // Fetched inside the save and not passed in with the snapshot: Qt allows a database connection
    // to be used only on the thread that opened it.
    QSqlDatabase db = Database::connection();
    const int user = SessionState::userId();
    // Taken once, so that the rows this save writes carry the same time.
    const QString now = StockSql::now();
    SaveInput out = in;
    // These two record what this save added, as opposed to what the check already had, so that
    // undoCreated removes nothing older.
    QList<int> createdSets;
    bool createdRow = false;

    auto failQuery = [&](const QSqlQuery &q) {
        qDebug().noquote() << cls(name, "::save: Query failed");
        qDebug() << q.lastQuery();
        qDebug() << q.lastError().text();
    };
    // Ends a failed save: nothing of it stays.
    auto abort = [&]() {
        // Takes back everything since beginWrite, which is the whole save as long as no step has
        // been committed. After commitStep has succeeded this is no longer enough, and the later
        // failures use undoCreated. It passes in, not out, so that no undone id gets out.
        db.rollback();
        qDebug().noquote() << cls(name, ": Failed so rolling back");
        finish(in, false);
    };

    if (QString error; !Database::beginWrite(db, &error)) {
        qDebug().noquote() << cls(name, ": Commit error: ") << error;
        finish(in, false);
        return;
    }

    // The four stock sets; a set that cannot be created fails the save.
    int *ids[4] = {&out.expectedquantity_id, &out.scan1quantity_id, &out.scan2quantity_id, &out.confirmedquantity_id};
    // Only missing sets are created: a new check gets four, a stored one with all its ids none.
    // The order of ids must match that of ownerLabels (expected, scan 1, scan 2, confirmed), since
    // the index picks the label.
    for (int i = 0; i < 4; ++i) {
        if (*ids[i] != 0)
            continue;
        *ids[i] = RavelHelper::createQuantity(m_flavour.ownerLabels.value(i));
        if (*ids[i] == 0) {
            qDebug().noquote() << cls(name, "::save: could not create the stock set ") << m_flavour.ownerLabels.value(i);
            abort();
            return;
        }
        createdSets << *ids[i];
    }

    // The row is written before the scan because noteScan below needs the check's id, and after
    // the sets so that it already names them. It is written again at the end with the new stage.
    if (out.stockinventory_id == 0) {
        // The new row's id goes into out.
        if (!StockInventorySql::writeRow(db, &out, user, now)) {
            qDebug().noquote() << cls(name, "::save: Query failed");
            abort();
            return;
        }
        createdRow = true;
    }

    // The scan of the current stage.
    const bool scanStage = in.status >= 2 && in.status <= 5;
    // A warehouse save passes through here at every stage for its progress messages, but the
    // writes inside depend on scanStage.
    if (scanStage || warehouse) {
        // Chooses the scan being saved. Stages 2 and 3 belong to the first scan and 4 to the
        // second; stage 5 belongs to the second as well, unless verification was skipped, in which
        // case the first scan is the one that counts.
        const bool first = in.status == 2 || in.status == 3 || (in.status == 5 && in.skipverify);
        const int scanSet = !scanStage ? 0 : first ? out.scan1quantity_id : out.scan2quantity_id;
        const QString curr = first ? QStringLiteral("scan1") : QStringLiteral("scan2");
        const QString orig = first ? QStringLiteral("origscan1") : QStringLiteral("origscan2");

        message(QStringLiteral("Clearing old values"));
        // The set is emptied and then refilled from the snapshot. The loop skips products counted
        // at 0, so without this step a product counted back down to 0 would keep its old quantity.
        if (scanStage) {
            QString error;
            if (!StockSql::emptySet(db, scanSet, user, now, &error)) {
                qDebug().noquote() << cls(name, "::save: Query failed");
                qDebug() << error;
                abort();
                return;
            }
        }

        if (!warehouse)
            qDebug().noquote() << cls(name, "::save save product loop");
        {
            const int total = in.rows.size();
            int n = 0;
            StockSql::SetWriter writer(db, user, now);
            for (auto it = in.rows.constBegin(); it != in.rows.constEnd(); ++it) {
                ++n;
                message(QStringLiteral("Inserting new product values (%1 of %2)").arg(n).arg(total));
                const int origCount = it->value(orig).toInt();
                const int count = it->value(curr).toInt();
                qDebug() << "product: " << it.key() << " orig: " << origCount << " curr: " << count;
                // Zero counts need no row, as the set was just emptied. Outside a scan stage
                // scanSet is 0, so nothing may be written.
                if (count == 0 || !scanStage)
                    continue;
                if (!warehouse)
                    qDebug() << "INSERT OR REPLACE INTO product: " << it.key();
                QString error;
                if (!writer.product(scanSet, it.key(), count, 0, count, &error)) {
                    qDebug().noquote() << cls(name, "::save: Query failed");
                    qDebug() << error;
                    abort();
                    return;
                }
            }
        }

        if (warehouse)
            message(QStringLiteral("Inserting new tag values"));
        if (scanStage) {
            const QString inList = StockSql::epcInList(in.epcs, "StockCheckTable::save");
            QSqlQuery t(db);
            // Adds the read tags the set has no row for; the NOT IN leaves out those it has,
            // whatever their status. The condition on t.epc discards rows the left joins could not
            // match, and the grouping gives one row per EPC. Only live products, instances and
            // transponders are taken.
            t.prepare(QStringLiteral(
                          "INSERT INTO quantitytags (quantity_id, productinstance_id, created, createdby, modified, "
                          "modifiedby, status) SELECT :quantity_id1, pi.productinstance_id, :created, :createdby, "
                          ":modified, :modifiedby, 0 FROM products AS p LEFT JOIN productinstances AS pi ON "
                          "pi.product_id=p.product_id LEFT JOIN transponders AS t ON pi.transponder_id = t.transponder_id "
                          "WHERE t.epc IN (%1) AND pi.productinstance_id NOT IN (SELECT productinstance_id FROM "
                          "quantitytags WHERE quantity_id=:quantity_id2) AND p.status=0 AND pi.status=0 AND t.status=0 "
                          "GROUP BY t.epc")
                          .arg(inList));
            t.bindValue(QStringLiteral(":quantity_id1"), scanSet);
            t.bindValue(QStringLiteral(":created"), now);
            t.bindValue(QStringLiteral(":createdby"), user);
            t.bindValue(QStringLiteral(":modified"), now);
            t.bindValue(QStringLiteral(":modifiedby"), user);
            t.bindValue(QStringLiteral(":quantity_id2"), scanSet);
            bool ok = t.exec();
            if (ok) {
                // Brings back the tags that the insert passed over because they already had a row.
                // If the set has a row for tag A, and A and B were read, the insert adds B and
                // this sets both to status 0. It runs only after a successful insert, so failQuery
                // prints the statement that failed.
                t.prepare(QStringLiteral(
                              "UPDATE quantitytags SET status=0, modified=:modified, modifiedby=:modifiedby WHERE "
                              "quantity_id=:quantity_id AND productinstance_id IN (SELECT pi.productinstance_id FROM "
                              "products AS p LEFT JOIN productinstances AS pi ON pi.product_id=p.product_id LEFT JOIN "
                              "transponders AS t ON pi.transponder_id = t.transponder_id WHERE t.epc IN (%1) AND "
                              "p.status=0 AND pi.status=0 AND t.status=0 GROUP BY t.epc)")
                              .arg(inList));
                t.bindValue(QStringLiteral(":modified"), now);
                t.bindValue(QStringLiteral(":modifiedby"), user);
                t.bindValue(QStringLiteral(":quantity_id"), scanSet);
                ok = t.exec();
            }
            if (!ok) {
                failQuery(t);
                abort();
                return;
            }
        }
        // The location's lines held now are in this scan, whatever their times.
        if (scanStage) {
            QString error;
            if (!CountMovements::noteScan(db, out.stockinventory_id, in.location_id, now, &error)) {
                qDebug().noquote() << cls(name, "::save: could not note what the scan held: ") << error;
                abort();
                return;
            }
        }
        if (warehouse)
            message(QStringLiteral("Comparing to existing data"));

        // Without warehouseSave and with localprocessing on, the merge is redone at each save of a
        // scan stage, inside the same transaction as the scan it reads. The area branch of stage 5
        // relies on this and does not repeat it.
        if (scanStage && !warehouse) {
            if (in.localprocessing) {
                qDebug() << "Local Processing ON -> starting merge";
                if (!StockCheckMerge::localScanMerge(db, out, user, now)) {
                    abort();
                    return;
                }
            } else {
                qDebug() << "Local Processing OFF -> no merge";
            }
        }
    }

    // Undoes the rows this save inserted and committed before a later step
    // failed. Only a step committed on the way leaves rows to undo: after a
    // rollback alone their keys may already be another writer's.
    bool committedStep = false;
    auto undoCreated = [&]() {
        if (!committedStep || (createdSets.isEmpty() && !createdRow))
            return;
        QStringList idList;
        for (int id : qAsConst(createdSets))
            idList << QString::number(id);
        // The ids are integers, so they can be joined straight into the statement: 31, 32, 33 and
        // 34 give "31,32,33,34". With no new set, 0 keeps the IN list valid, 0 being the id that
        // stands for no set.
        const QString sets = idList.isEmpty() ? QStringLiteral("0") : idList.join(QLatin1Char(','));
        Database::beginWrite(db);
        QSqlQuery q(db);
        // The contents go before the sets and the check's row last, each step only if the one
        // before succeeded. The commit makes it all or nothing.
        bool ok = q.exec(QStringLiteral("DELETE FROM quantitytags WHERE quantity_id IN (%1)").arg(sets))
                  && q.exec(QStringLiteral("DELETE FROM quantityproducts WHERE quantity_id IN (%1)").arg(sets))
                  && q.exec(QStringLiteral("DELETE FROM quantities WHERE quantity_id IN (%1)").arg(sets));
        if (ok && createdRow)
            ok = q.exec(QStringLiteral("DELETE FROM stockinventory WHERE stockinventory_id=%1").arg(out.stockinventory_id));
        if (!ok || !db.commit()) {
            qDebug().noquote() << cls(name, "::save could not undo the new stock check: ") << q.lastError().text();
            db.rollback();
        }
    };
    // Commits before a stock-set copy that runs its own transaction.
    auto commitStep = [&]() {
        if (db.commit()) {
            // From here on a rollback no longer reaches the new sets and row, which is what
            // undoCreated checks before it deletes anything.
            committedStep = true;
            return true;
        }
        qDebug().noquote() << cls(name, "::save db.commit failed before merge scans");
        abort();
        return false;
    };
    // Opens a second transaction for the final row after commitStep ended the first. If that fails
    // nothing is left to roll back, so the committed new rows are deleted instead.
    auto beginAgain = [&]() {
        QString error;
        if (Database::beginWrite(db, &error))
            return true;
        qDebug().noquote() << cls(name, ": Commit error: ") << error;
        undoCreated();
        finish(in, false);
        return false;
    };

    // The stage a save moves on to: 1 to 2, 3 to 4, and 5 to 6, or to 8 for an area. At any other
    // stage, such as 2 or 4 in the middle of a scan, out keeps the stage it was copied with, and
    // the save stores only the counts.
    switch (in.status) {
    case 1: {
        // The new check, its sets and the expected stock's copy are one
        // transaction: a kill leaves all of it or none.
        if (!warehouse)
            qDebug() << "m_status_id=1: Create New Stock Check";
        // The expected stock comes from the area if the check has one, otherwise from the whole
        // location. The flavour decides whether an area starts from its actual or its expected
        // set.
        const int source = in.area_id != 0
                               ? StockInventorySql::areaSetId(in.area_id, m_flavour.areaStartsFromActual
                                                                              ? StockInventorySql::AreaSet::Actual
                                                                              : StockInventorySql::AreaSet::Expected)
                               : LocationModel::getQuantity_id(in.location_id);
        // Without a source set there is nothing to expect.
        if (source != 0 && !RavelHelper::matchQuantity(source, out.expectedquantity_id, false)) {
            qDebug().noquote() << cls(name, "::save could not copy the expected stock");
            abort();
            return;
        }
        out.status = 2;
        break;
    }
    case 3:
        out.status = 4;
        break;
    case 5:
        if (in.area_id == 0) {
            out.status = 6;
            break;
        }
        {
            // The area takes the confirmed set built from this check's
            // scans, never one left from before.
            bool merged = true;
            // Two ways to build the confirmed set: the flavour's own merge, always run, or
            // localScanMerge when local processing did not already do it with the scan above. It
            // has to succeed before the commit below, since the area's actual set is then copied
            // from it.
            if (m_flavour.mergeAreaScans)
                merged = StockCheckMerge::mergeScans(db, name, out.confirmedquantity_id, out.scan1quantity_id,
                                                     out.scan2quantity_id, user, now);
            else if (!in.localprocessing)
                merged = StockCheckMerge::localScanMerge(db, out, user, now);
            if (!merged) {
                abort();
                return;
            }
            if (!warehouse)
                qDebug() << "About to update planogram area actual quantity with scans confirmed count";
            if (!commitStep())
                return;
            const int actual = StockInventorySql::areaSetId(in.area_id, StockInventorySql::AreaSet::Actual);
            if (actual == 0 || !RavelHelper::matchQuantity(out.confirmedquantity_id, actual, false)) {
                qDebug().noquote() << cls(name, "::save could not apply the confirmed stock to area ") << in.area_id;
                finish(in, false);
                return;
            }
            if (!beginAgain())
                return;
            // Set only after the area has taken the confirmed stock. As runSave refuses stage 8
            // and above, the check is closed from here on.
            out.status = 8;
        }
        break;
    default:
        break;
    }

    // The row always has an id by now, so this stores the next stage and any new set ids on it.
    // Until it is committed the check is still at its old stage in the database.
    if (!StockInventorySql::writeRow(db, &out, user, now)) {
        qDebug().noquote() << cls(name, "::save: Query failed");
        // The rollback comes first because undoCreated begins a transaction of its own. If no step
        // was committed, undoCreated returns at once and the rollback alone has undone the save.
        db.rollback();
        undoCreated();
        qDebug().noquote() << cls(name, ": Failed so rolling back");
        finish(in, false);
        return;
    }

    const bool committed = db.commit();
    qDebug().noquote() << cls(name, ": Attempted commit, outcome: ") << committed;
    if (!committed) {
        qDebug().noquote() << cls(name, ": Commit error: ") << db.lastError().text();
        db.rollback();
        undoCreated();
        qDebug().noquote() << cls(name, ": Failed so rolling back");
        finish(in, false);
        return;
    }
    qDebug().noquote() << cls(name, ": saveSuccessful");
    finish(out, true);
}

// ---- merge of two scan sets ----

void StockCheckTable::mergeScansToConfirmed(int confirm_id, int scan1_id, int scan2_id)
{
    // Works on the database sets only: the rows held by the table are not changed here, and the
    // outcome is not returned to the caller.
    QSqlDatabase db = Database::connection();
    // All of the merge or none of it.
    const bool own = Database::beginWrite(db);
    const bool ok = StockCheckMerge::mergeScans(db, m_flavour.className, confirm_id, scan1_id, scan2_id,
                                                SessionState::userId(), StockSql::now());
    // When beginWrite gave no transaction, the merge has still run, but it is neither committed
    // nor rolled back here.
    if (own) {
        if (ok && db.commit())
            return;
        db.rollback();
    }
}
