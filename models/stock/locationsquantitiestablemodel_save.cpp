// Writing the location quantities table: as a stock set with history, and
// appended to a location's stock.

#include "locationsquantitiestablemodel.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"

#include "app/core/database.h"
#include "models/stock/quantitytable.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char *kFailed = "LocationsQuantitiesTableModel: Failed so rolling back";

// The item of a live transponder; the item's own status is not tested here.
const char *kItemOfEpc = "SELECT pi.productinstance_id FROM productinstances AS pi JOIN transponders AS t "
                         "ON pi.transponder_id=t.transponder_id WHERE t.epc=:epc AND t.status=0 LIMIT 1";

} // namespace

QMap<int, LocationsQuantitiesTableModel::Record> LocationsQuantitiesTableModel::productRows() const
{
    // Rows keyed by row (the locations holding tags) sum up per product.
    const QString quantity = QStringLiteral("quantity"), orig = QStringLiteral("origquantity");
    QMap<int, Record> rows;
    for (auto it = m_data.constBegin(); it != m_data.constEnd(); ++it) {
        const int product = productOfKey(it.key());
        auto at = rows.find(product);
        if (at == rows.end()) {
            rows.insert(product, it.value());
            continue;
        }
        at.value().insert(quantity, at.value().value(quantity).toInt() + it.value().value(quantity).toInt());
        at.value().insert(orig, at.value().value(orig).toInt() + it.value().value(orig).toInt());
    }
    return rows;
}

void LocationsQuantitiesTableModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("locations"), m_location_id); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    qDebug() << "LocationsQuantitiesTableModel save";
    const QString now = StockSql::now();
    const int user = SessionState::userId();
    if (user == 0) {
        qDebug() << "LocationsQuantitiesTableModel save refused: no user is logged in";
        emit saveFailed(QStringLiteral("No user is logged in"));
        return;
    }
    QSqlDatabase db = Database::connection();
    const QuantityTable::SaveLog log{"LocationsQuantitiesTableModel", kItemOfEpc, false};
    if (m_loaded && m_quantity_id != 0) {
        // A loaded set takes what changed since its load: the products
        // edited and the tags read or taken off, with their history, as a
        // write of every row would leave it. The rows of one product are
        // its own row here (the load's), so an edit is that row's.
        const QString quantity = QStringLiteral("quantity"), orig = QStringLiteral("origquantity");
        QMap<int, Record> changed;
        qint64 moved = 0;
        for (const int product : qAsConst(m_touched)) {
            const auto it = m_data.constFind(product);
            if (it == m_data.constEnd())
                continue;
            const int q = it.value().value(quantity).toInt();
            const int o = it.value().value(orig).toInt();
            moved += qint64(q) - o;
            // A total typed over the count the row shows confirms it: a set too.
            if (q != o || it.value().contains(QuantityTable::kEditMark))
                changed.insert(product, Record{{quantity, q}, {orig, o}});
        }
        // Every edit goes through the ones noted: the table's total moved
        // by what they moved, or the rows are all looked at.
        const bool noted = m_savedtotal + moved == m_totalquantity;
        if (!noted) {
            qDebug() << "LocationsQuantitiesTableModel: an edit was not noted; every row is looked at";
            changed.clear();
            const QMap<int, Record> rows = productRows();
            for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
                if (it.value().value(quantity).toInt() != it.value().value(orig).toInt()
                    || it.value().contains(QuantityTable::kEditMark))
                    changed.insert(it.key(), it.value());
            }
        }
        qint64 oldTotal = m_savedtotal, newTotal = m_totalquantity;
        if (!noted) {
            oldTotal = newTotal = 0;
            for (const Record &r : qAsConst(m_data)) {
                oldTotal += r.value(orig).toInt();
                newTotal += r.value(quantity).toInt();
            }
        }
        if (QString error; !Database::beginWrite(db, &error)) {
            qDebug() << "LocationsQuantitiesTableModel: Query failed" << "BEGIN" << error;
            emit saveFailed(Database::failureText(QString::fromLatin1(kFailed)));
            return;
        }
        if (!QuantityTable::saveChanges(db, m_quantity_id, changed, oldTotal, newTotal, QStringList(m_tagsread.values()),
                                        QStringList(m_tagstaken.values()), m_location_id, user, now, log)) {
            emit saveFailed(Database::failureText(QString::fromLatin1(kFailed)));
            return;
        }
        // What the table holds is now what is stored.
        for (auto it = changed.constBegin(); it != changed.constEnd(); ++it) {
            const auto row = m_data.find(it.key());
            if (row != m_data.end())
                row.value().insert(orig, row.value().value(quantity));
        }
        m_touched.clear();
        m_tagsread.clear();
        m_tagstaken.clear();
        m_savedtotal = newTotal;
        qDebug() << "LocationsQuantitiesTableModel: saveSuccessful";
        emit saveSuccessful();
        return;
    }

    const QMap<int, Record> rows = productRows();
    const QStringList epcs = m_addedepcs;
    if (QString error; !Database::beginWrite(db, &error)) {
        qDebug() << "LocationsQuantitiesTableModel: Query failed" << "BEGIN" << error;
        emit saveFailed(Database::failureText(QString::fromLatin1(kFailed)));
        return;
    }

    // A set created by a failed save is rolled back with it: the table keeps
    // the id it had.
    int quantity_id = m_quantity_id;
    if (!QuantityTable::saveSet(db, &quantity_id, rows, epcs, m_location_id, user, now, log)) {
        emit saveFailed(Database::failureText(QString::fromLatin1(kFailed)));
        return;
    }
    if (quantity_id != m_quantity_id)
        setQuantity_id(quantity_id);
    qDebug() << "LocationsQuantitiesTableModel: saveSuccessful";
    emit saveSuccessful();
}

void LocationsQuantitiesTableModel::appendToLocationStock(int location_id)
{
    qDebug() << "LocationsQuantitiesTableModel::appendToLocationStock location_id: " << location_id;
    const QString now = StockSql::now();
    const int user = SessionState::userId();
    if (user == 0) {
        qDebug() << "LocationsQuantitiesTableModel::appendToLocationStock refused: no user is logged in";
        return;
    }
    QSqlDatabase db = Database::connection();
    const int quantity_id = QuantityTable::locationSet(db, location_id);
    if (quantity_id == 0) {
        qDebug() << "ERROR: No Quantity ID for Location: " << location_id;
        return;
    }
    QMap<int, int> counts;
    qint64 oldTotal = 0;
    QStringList epcs;
    if (!QuantityTable::readSet(db, quantity_id, &counts, &oldTotal, &epcs))
        return;
    const QMap<int, Record> rows = productRows();
    qDebug() << "m_data: " << rows.size();
    qDebug() << "m_totalquantity: " << m_totalquantity;
    qDebug() << "m_addedepcs: " << m_addedepcs;

    // The history and the stock change are one transaction: both or neither.
    if (!Database::beginWrite(db))
        return;
    QString err;
    const int entry = StockSql::insertHistory(db, location_id, oldTotal, oldTotal + m_totalquantity, 5, 0, user, now, &err);
    bool ok = entry != 0;
    StockSql::SetWriter lines(db, user, now);
    if (ok) {
        QuantityTable::logEntry(location_id, oldTotal, oldTotal + m_totalquantity, 5, 0, now, user, entry);
        for (auto it = rows.constBegin(); it != rows.constEnd() && ok; ++it) {
            const int q = it.value().value(QStringLiteral("quantity")).toInt();
            const int old = counts.value(it.key(), 0);
            int sum = old;
            ok = QuantityTable::addToCount(it.key(), old, q, &sum, &err);
            if (!ok)
                qDebug() << "ERROR: appendToLocationStock:" << err;
            counts[it.key()] = sum;
            ok = ok && lines.historyLine(entry, it.key(), old, sum, &err);
        }
    }
    epcs.append(m_addedepcs);
    if (ok) {
        const int setUser = StockSql::settingsUserId();
        ok = setUser != 0 && StockSql::rewriteSet(db, quantity_id, counts, epcs, setUser, now, &err);
        if (setUser == 0)
            qDebug() << "ERROR: updateQuantity unable to find user_id";
    }
    if (ok && db.commit())
        return;
    db.rollback();
}
