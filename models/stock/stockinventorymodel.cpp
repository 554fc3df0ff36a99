#include "stockinventorymodel.h"

#include "app/appsettings.h"
#include "app/database.h"
#include "app/ravelhelper.h"
#include "models/stock/stocksql.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QtConcurrent>

namespace {

const char *kTotalsStatement =
    "SELECT IFNULL(SUM(aq.total),0) AS actualquantity, IFNULL(SUM(CASE WHEN IFNULL(aq.total,0) <= IFNULL(eq.total,0) "
    "THEN aq.total ELSE eq.total END),0) AS actualexpected, IFNULL(SUM(eq.total),0) AS expectedquantity, "
    "(IFNULL(SUM(aq.total),0) - IFNULL(SUM(CASE WHEN IFNULL(aq.total,0) <= IFNULL(eq.total,0) THEN aq.total ELSE "
    "eq.total END),0)) AS newitems, round(IFNULL((IFNULL(SUM(CASE WHEN IFNULL(aq.total,0) <= IFNULL(eq.total,0) "
    "THEN aq.total ELSE eq.total END),0)*1.0/ IFNULL(SUM(eq.total),0)*1.0),0)*100,2) AS accuracy, SUM(dis.discrep) "
    "AS categorised FROM products AS p LEFT JOIN (SELECT product_id,total FROM quantityproducts WHERE "
    "quantity_id=:expectedquantity_id) AS eq ON eq.product_id=p.product_id LEFT JOIN (SELECT product_id,total FROM "
    "quantityproducts WHERE quantity_id=:confirmedquantity_id) AS aq ON aq.product_id=p.product_id LEFT JOIN "
    "(SELECT product_id,SUM(quantity) AS discrep FROM stockinventorydiscrepancies WHERE "
    "stockinventory_id=:stockinventory_id AND reason<0 GROUP BY product_id) AS dis ON dis.product_id=p.product_id ";

QDateTime utc(const QVariant &v)
{
    QDateTime t = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        t = v.toDateTime();
    t.setTimeSpec(Qt::UTC);
    return t;
}

} // namespace

StockInventoryModel::StockInventoryModel(QQuickItem *parent)
    : QQuickItem(parent)
{
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, &StockInventoryModel::asyncSaveComplete);
}

StockInventoryModel::~StockInventoryModel()
{
    m_future.waitForFinished();
}

bool StockInventoryModel::readRow(int stockinventory_id, Row *row)
{
    *row = Row();
    row->stockinventory_id = stockinventory_id;
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT * FROM stockinventory WHERE stockinventory_id=:stockinventory_id LIMIT 1"));
    q.bindValue(QStringLiteral(":stockinventory_id"), stockinventory_id);
    if (!q.exec()) {
        qDebug() << "StockInventoryModel::readRow failed: " << q.lastError().text();
        return false;
    }
    if (!q.next())
        return false;
    row->location_id = q.value(QStringLiteral("location_id")).toInt();
    row->area_id = q.value(QStringLiteral("area_id")).toInt();
    row->expectedquantity_id = q.value(QStringLiteral("expectedquantity_id")).toInt();
    row->scan1quantity_id = q.value(QStringLiteral("scan1quantity_id")).toInt();
    row->scan2quantity_id = q.value(QStringLiteral("scan2quantity_id")).toInt();
    row->confirmedquantity_id = q.value(QStringLiteral("confirmedquantity_id")).toInt();
    row->status = q.value(QStringLiteral("status")).toInt();
    row->created = utc(q.value(QStringLiteral("created")));
    row->modified = utc(q.value(QStringLiteral("modified")));
    row->createdby = q.value(QStringLiteral("createdby")).toString();
    row->modifiedby = q.value(QStringLiteral("modifiedby")).toString();
    return true;
}

bool StockInventoryModel::isLatest(int stockinventory_id, int location_id, int area_id)
{
    if (location_id == 0 || stockinventory_id == 0)
        return false;
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT stockinventory_id FROM stockinventory WHERE location_id=:location_id AND "
                             "area_id=:area_id AND status!=0 ORDER BY created DESC LIMIT 1"));
    q.bindValue(QStringLiteral(":location_id"), location_id);
    q.bindValue(QStringLiteral(":area_id"), area_id);
    if (!q.exec() || !q.next())
        return false;
    return q.value(0).toInt() == stockinventory_id;
}

QString StockInventoryModel::labelOf(int status)
{
    switch (status) {
    case 1: return QStringLiteral("Not Started");
    case 2: return QStringLiteral("Scan Paused");
    case 3: return QStringLiteral("Scan Complete");
    case 4: return QStringLiteral("Verification Paused");
    case 5: return QStringLiteral("Verification Complete");
    case 6: return QStringLiteral("Confirmation Pending");
    case 7: return QStringLiteral("Processing Confirmation");
    case 8: return QStringLiteral("Confirmation Complete");
    default: return QStringLiteral("Unknown");
    }
}

QString StockInventoryModel::statuslabel() const
{
    return labelOf(m_status_id);
}

void StockInventoryModel::processTagepcs(QStringList t)
{
    Q_UNUSED(t)
}

void StockInventoryModel::load(int stockinventory_id)
{
    qDebug() << "loading stockinventory_id: " << stockinventory_id;
    const bool resetReturn = m_returntoform;
    m_stockinventory_id = stockinventory_id;
    m_location_id = 0;
    m_area_id = 0;
    m_expectedquantity_id = 0;
    m_scan1quantity_id = 0;
    m_scan2quantity_id = 0;
    m_confirmedquantity_id = 0;
    m_status_id = 0;
    m_returntoform = false;

    Row row;
    if (readRow(stockinventory_id, &row)) {
        m_location_id = row.location_id;
        m_area_id = row.area_id;
        m_expectedquantity_id = row.expectedquantity_id;
        m_scan1quantity_id = row.scan1quantity_id;
        m_scan2quantity_id = row.scan2quantity_id;
        m_confirmedquantity_id = row.confirmedquantity_id;
        m_status_id = row.status;
        m_created = row.created;
        m_createdby = row.createdby;
        m_modified = row.modified;
        m_modifiedby = row.modifiedby;
        qDebug() << "stockinventory result found";
    }
    setIslatest(isLatest(m_stockinventory_id, m_location_id, m_area_id));

    qDebug() << "stockinventory location_id: " << m_location_id;
    qDebug() << "stockinventory area_id: " << m_area_id;
    qDebug() << "stockinventory m_status_id: " << m_status_id;
    qDebug() << "stockinventory model Loaded";
    qDebug() << "m_expectedquantity_id: " << m_expectedquantity_id;
    qDebug() << "stockinventory fully Loaded";

    emit stockinventory_idChanged(m_stockinventory_id);
    emit location_idChanged(m_location_id);
    emit area_idChanged(m_area_id);
    emit expectedquantity_idChanged(m_expectedquantity_id);
    emit scan1quantity_idChanged(m_scan1quantity_id);
    emit scan2quantity_idChanged(m_scan2quantity_id);
    emit confirmedquantity_idChanged(m_confirmedquantity_id);
    emit status_idChanged(m_status_id);
    emit createdChanged(m_created);
    emit createdbyChanged(m_createdby);
    emit modifiedChanged(m_modified);
    emit modifiedbyChanged(m_modifiedby);
    if (resetReturn)
        emit returntoformChanged(false);

    setTotalexpected(RavelHelper::getQuantityTotal(m_expectedquantity_id));
    setTotalscan1(RavelHelper::getQuantityTotal(m_scan1quantity_id));
    setTotalscan2(RavelHelper::getQuantityTotal(m_scan2quantity_id));
    setTotalconfirmed(RavelHelper::getQuantityTotal(m_confirmedquantity_id));
    setTotaltagsscan1(RavelHelper::getTagsTotal(m_scan1quantity_id));
    setTotaltagsscan2(RavelHelper::getTagsTotal(m_scan2quantity_id));
    setTotaltagsconfirmed(RavelHelper::getTagsTotal(m_confirmedquantity_id));

    int a = 0, n = 0, e = 0, c = 0;
    const QString sql = QString::fromLatin1(kTotalsStatement);
    QSqlQuery q(Database::connection());
    q.prepare(sql);
    q.bindValue(QStringLiteral(":expectedquantity_id"), m_expectedquantity_id);
    q.bindValue(QStringLiteral(":confirmedquantity_id"), m_confirmedquantity_id);
    q.bindValue(QStringLiteral(":stockinventory_id"), m_stockinventory_id);
    if (q.exec() && q.next()) {
        a = q.value(QStringLiteral("actualexpected")).toInt();
        n = q.value(QStringLiteral("newitems")).toInt();
        e = q.value(QStringLiteral("expectedquantity")).toInt();
        c = q.value(QStringLiteral("categorised")).toInt();
    } else if (q.lastError().isValid()) {
        qDebug() << "StockInventoryModel::load totals failed: " << q.lastError().text();
    }
    qDebug() << "QUERY: " << sql;
    qDebug() << "expectedquantity_id: " << m_expectedquantity_id;
    qDebug() << "confirmedquantity_id: " << m_confirmedquantity_id;
    qDebug() << "stockinventory_id: " << m_stockinventory_id;

    setTotalfoundexpected(a);
    setTotalfoundnew(n);
    setTotalmissing(e - a);
    setTotalunknown((e - a) + c);
}

StockInventoryModel::Snapshot StockInventoryModel::snapshot() const
{
    Snapshot s;
    s.stockinventory_id = m_stockinventory_id;
    s.location_id = m_location_id;
    s.area_id = m_area_id;
    s.expectedquantity_id = m_expectedquantity_id;
    s.scan1quantity_id = m_scan1quantity_id;
    s.scan2quantity_id = m_scan2quantity_id;
    s.confirmedquantity_id = m_confirmedquantity_id;
    s.status_id = m_status_id;
    return s;
}

void StockInventoryModel::save()
{
    runSave(snapshot(), [](std::function<void()> fn) { fn(); });
}

void StockInventoryModel::runSave(const Snapshot &s, const std::function<void(std::function<void()>)> &post)
{
    const QString now = StockSql::now();
    const int user = AppSettings::currentUserId();
    int status = s.status_id;
    if (status == 5)
        status = 6;
    else if (status == 7)
        status = 8;

    QSqlQuery q(Database::connection());
    if (s.stockinventory_id != 0) {
        q.prepare(QStringLiteral(
            "UPDATE stockinventory SET location_id=:location_id, area_id=:area_id, "
            "expectedquantity_id=:expectedquantity_id, scan1quantity_id=:scan1quantity_id, "
            "scan2quantity_id=:scan2quantity_id, confirmedquantity_id=:confirmedquantity_id, modified=:modified, "
            "modifiedby=:modifiedby, status=:status WHERE stockinventory_id=:stockinventory_id"));
        q.bindValue(QStringLiteral(":stockinventory_id"), s.stockinventory_id);
    } else {
        q.prepare(QStringLiteral(
            "INSERT INTO stockinventory (location_id, area_id, expectedquantity_id, scan1quantity_id, "
            "scan2quantity_id, confirmedquantity_id, created, createdby, modified, modifiedby, status) VALUES "
            "(:location_id, :area_id, :expectedquantity_id, :scan1quantity_id, :scan2quantity_id, "
            ":confirmedquantity_id, :created, :createdby, :modified, :modifiedby, :status)"));
        q.bindValue(QStringLiteral(":created"), now);
        q.bindValue(QStringLiteral(":createdby"), user);
    }
    q.bindValue(QStringLiteral(":location_id"), s.location_id);
    q.bindValue(QStringLiteral(":area_id"), s.area_id);
    q.bindValue(QStringLiteral(":expectedquantity_id"), s.expectedquantity_id);
    q.bindValue(QStringLiteral(":scan1quantity_id"), s.scan1quantity_id);
    q.bindValue(QStringLiteral(":scan2quantity_id"), s.scan2quantity_id);
    q.bindValue(QStringLiteral(":confirmedquantity_id"), s.confirmedquantity_id);
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), user);
    q.bindValue(QStringLiteral(":status"), status);

    bool ok = q.exec();
    // An update that finds no row saved nothing.
    if (ok && s.stockinventory_id != 0 && q.numRowsAffected() < 1)
        ok = false;
    if (ok) {
        qDebug() << q.lastQuery();
        qDebug() << "query succeeded!";
    } else {
        qDebug() << q.lastQuery();
        qDebug() << q.lastError().text();
        qDebug() << ":location_id: " << s.location_id;
        qDebug() << ":area_id: " << s.area_id;
        qDebug() << ":expectedquantity_id: " << s.expectedquantity_id;
        qDebug() << ":scan1quantity_id: " << s.scan1quantity_id;
        qDebug() << ":scan2quantity_id: " << s.scan2quantity_id;
        qDebug() << ":confirmedquantity_id: " << s.confirmedquantity_id;
        qDebug() << ":modified: " << now;
        qDebug() << ":modifiedby: " << user;
        qDebug() << ":status: " << status;
    }
    int id = s.stockinventory_id;
    if (ok && id == 0)
        id = q.lastInsertId().toInt();
    q.finish();
    qDebug() << "Save stockcheck Attempted";

    if (!ok) {
        // The record keeps its status and id: nothing was written.
        post([this] {
            m_ended = true;
            emit saveFailed();
        });
        return;
    }
    const bool latest = isLatest(id, s.location_id, s.area_id);
    post([this, status, id, latest] {
        m_ended = true;
        setStatus_id(status);
        m_stockinventory_id = id;
        setIslatest(latest);
        emit stockinventory_idChanged(m_stockinventory_id);
        emit saveSuccessful();
    });
}

void StockInventoryModel::trash()
{
    if (m_stockinventory_id != 0) {
        QSqlQuery q(Database::connection());
        q.prepare(QStringLiteral("UPDATE stockinventory SET status=0, modified=:modified, modifiedby=:modifiedby "
                                 "WHERE stockinventory_id=:stockinventory_id"));
        q.bindValue(QStringLiteral(":modified"), StockSql::now());
        q.bindValue(QStringLiteral(":modifiedby"), AppSettings::currentUserId());
        q.bindValue(QStringLiteral(":stockinventory_id"), m_stockinventory_id);
        const bool ok = q.exec();
        qDebug() << "Delete Stock Inventory Attempted";
        if (!ok) {
            qDebug() << "StockInventoryModel::trash failed: " << q.lastError().text();
            emit saveFailed();
            return;
        }
    }
    emit saveSuccessful();
}

void StockInventoryModel::asyncSave()
{
    qDebug() << "StockInventoryModel::asyncSave called";
    // The last save has signalled its end and only the watcher's notice is
    // still on its way: the task is returning, not running.
    if (m_busy && m_ended) {
        m_future.waitForFinished();
        asyncSaveComplete();
    }
    if (m_busy) {
        qDebug() << "StockInventoryModel::asyncSave busy";
        return;
    }
    qDebug() << "StockInventoryModel::asyncSave not busy";
    {
        QMutexLocker lock(&m_mutex);
        m_busy = true;
    }
    m_ended = false;
    const Snapshot s = snapshot();
    auto post = [this](std::function<void()> fn) { QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection); };
    m_future = QtConcurrent::run([this, s, post] { runSave(s, post); });
    m_watcher.setFuture(m_future);
}

void StockInventoryModel::asyncSaveComplete()
{
    QMutexLocker lock(&m_mutex);
    m_busy = false;
}

void StockInventoryModel::setStockinventory_id(int stockinventory_id)
{
    load(stockinventory_id);
}

#define RAVEL_SETTER(Name, member, Type)                                                                               \
    void StockInventoryModel::Name(Type value)                                                                         \
    {                                                                                                                  \
        if (m_##member == value)                                                                                       \
            return;                                                                                                    \
        m_##member = value;                                                                                            \
        emit member##Changed(m_##member);                                                                              \
    }

RAVEL_SETTER(setLocation_id, location_id, int)
RAVEL_SETTER(setArea_id, area_id, int)
RAVEL_SETTER(setExpectedquantity_id, expectedquantity_id, int)
RAVEL_SETTER(setScan1quantity_id, scan1quantity_id, int)
RAVEL_SETTER(setScan2quantity_id, scan2quantity_id, int)
RAVEL_SETTER(setConfirmedquantity_id, confirmedquantity_id, int)
RAVEL_SETTER(setStatus_id, status_id, int)
RAVEL_SETTER(setIslatest, islatest, bool)
RAVEL_SETTER(setTotalexpected, totalexpected, int)
RAVEL_SETTER(setTotalscan1, totalscan1, int)
RAVEL_SETTER(setTotalscan2, totalscan2, int)
RAVEL_SETTER(setTotalconfirmed, totalconfirmed, int)
RAVEL_SETTER(setTotalfoundexpected, totalfoundexpected, int)
RAVEL_SETTER(setTotalfoundnew, totalfoundnew, int)
RAVEL_SETTER(setTotalmissing, totalmissing, int)
RAVEL_SETTER(setTotalunknown, totalunknown, int)
RAVEL_SETTER(setTotaltagsscan1, totaltagsscan1, int)
RAVEL_SETTER(setTotaltagsscan2, totaltagsscan2, int)
RAVEL_SETTER(setTotaltagsconfirmed, totaltagsconfirmed, int)
RAVEL_SETTER(setReturntoform, returntoform, bool)

#undef RAVEL_SETTER
