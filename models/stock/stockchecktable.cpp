// The stock-check table: construction, item-model interface, properties and
// the read operations.

#include "models/stock/stockchecktable.h"

#include "app/core/database.h"
#include "app/ravelhelper.h"
#include "models/stock/stocksetter.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

// Changes to sorting, to the less/same/more switches or to grouping all lead to refresh(), so the
// setters themselves need not touch the rows.
StockCheckTable::StockCheckTable(const Flavour &flavour, QObject *parent)
    : QAbstractTableModel(parent), m_flavour(flavour)
{
    connect(this, &StockCheckTable::sortRoleChanged, this, &StockCheckTable::refresh);
    connect(this, &StockCheckTable::sortOrderChanged, this, &StockCheckTable::refresh);
    connect(this, &StockCheckTable::showlessChanged, this, &StockCheckTable::refresh);
    connect(this, &StockCheckTable::showsameChanged, this, &StockCheckTable::refresh);
    connect(this, &StockCheckTable::showmoreChanged, this, &StockCheckTable::refresh);
    connect(this, &StockCheckTable::groupresultsChanged, this, &StockCheckTable::refresh);
    // Runs on the model's side once the save task has returned, which is separate from the post
    // that delivers the save's outcome.
    m_save.onFinished(this, &StockCheckTable::asyncSaveComplete);
    // Fires once per start, as soon as the event loop gets a turn. countTurn() therefore runs
    // again only if the timer is started again.
    m_countTimer.setSingleShot(true);
    m_countTimer.setInterval(0);
    connect(&m_countTimer, &QTimer::timeout, this, &StockCheckTable::countTurn);
}

StockCheckTable::~StockCheckTable()
{
    // The worker reads the flavour; let a running save finish first.
    m_save.wait();
}

// Numbers follow the order of the calls: the first role gets UserRole + 1, the next UserRole + 2.
// Inserting a call in the middle shifts the later roles.
void StockCheckTable::addRole(const QByteArray &name)
{
    m_roles.insert(Qt::UserRole + 1 + m_roles.size(), name);
}

void StockCheckTable::addColumn(const QString &field, const QString &title)
{
    m_roleList.append(QVariantMap{{QStringLiteral("field"), field}, {QStringLiteral("title"), title}});
}

int StockCheckTable::rowCount(const QModelIndex &) const
{
    // Counts the listed product ids, not the records in m_data, which may hold a different number.
    return m_indexlist.size();
}

int StockCheckTable::columnCount(const QModelIndex &) const
{
    return m_roles.size();
}

QHash<int, QByteArray> StockCheckTable::roleNames() const
{
    return m_roles;
}

// Goes from the row to a product id in m_indexlist and from there to the record in m_data. The
// column plays no part. A listed product without a record still answers for its id and its two
// images, the latter from an empty value; other roles return an invalid variant.
QVariant StockCheckTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_indexlist.size())
        return QVariant();
    const int pid = m_indexlist.at(index.row());
    const QByteArray name = m_roles.value(role);
    if (name == "product_id")
        return pid;
    const auto it = m_data.constFind(pid);
    if (name == "image")
        return RavelHelper::getImage(it == m_data.constEnd() ? QVariant() : it->value(QStringLiteral("image")));
    // Both image roles start from the same stored "image" field and differ only in the helper that
    // turns it into a result.
    if (name == "imagesmall")
        return RavelHelper::getImageSmall(it == m_data.constEnd() ? QVariant() : it->value(QStringLiteral("image")));
    if (it == m_data.constEnd())
        return QVariant();
    return it->value(QString::fromUtf8(name));
}

// Two status values share a name for each of the scan stages. Values outside 2 to 7 count as
// initialisation.
QString StockCheckTable::stageName(int status)
{
    switch (status) {
    case 2:
    case 3:
        return QStringLiteral("First Scan");
    case 4:
    case 5:
        return QStringLiteral("Verification Scan");
    case 6:
        return QStringLiteral("Discrepancy Report");
    case 7:
        return QStringLiteral("Complete");
    default:
        return QStringLiteral("Initialisation");
    }
}

// With id 12 set, the answer is 12 and no look-up is made. Without an id it searches by location
// and creation time, and without a location either it returns 0. The model's own id is not
// changed.
int StockCheckTable::getNewId()
{
    qDebug() << "getNewId old: " << m_stockinventory_id;
    // A check that has its id keeps it; the look-up only serves one that
    // has none yet, and finds only checks of its own location.
    int found = 0;
    if (m_stockinventory_id == 0 && m_location_id != 0)
        found = RavelHelper::getNewId(m_location_id, m_created);
    qDebug() << "getNewId new_id: " << found;
    const int answer = m_stockinventory_id != 0 ? m_stockinventory_id : found;
    qDebug() << "getNewId new: " << answer;
    return answer;
}

// Feeds randomly picked live transponders through addTags(), the same entry point for tags used
// elsewhere on this model. A failed query is logged and passes on an empty list. In SQLite a
// negative limit means no limit.
void StockCheckTable::debugAddTags(int limit)
{
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT epc FROM transponders WHERE status=0 ORDER BY RANDOM() LIMIT :limit"));
    q.bindValue(QStringLiteral(":limit"), limit);
    QStringList epcs;
    if (q.exec()) {
        qDebug() << q.executedQuery();
        qDebug() << "test tags found";
        while (q.next()) {
            qDebug() << "test tag:" << q.value(0).toString();
            epcs << q.value(0).toString();
        }
    } else {
        qDebug() << q.lastQuery() << q.lastError().text();
    }
    addTags(epcs);
}

// ---- properties ----

void StockCheckTable::markChanged()
{
    // Rises with each change, while the flag and its signal only react to the first one: two edits
    // in a row move the serial by 2 but emit once.
    ++m_changeSerial;
    if (!m_unsavedchanges) {
        m_unsavedchanges = true;
        emit unsavedchangesChanged(true);
    }
}

// Setting the id loads that check. Setting the same id again does nothing, so it cannot serve as a
// reload.
void StockCheckTable::setStockinventory_id(int value)
{
    if (m_stockinventory_id == value)
        return;
    m_stockinventory_id = value;
    // Listeners run before load(), so they see the new id next to the previous check's contents.
    emit stockinventory_idChanged(value);
    load(value);
}

// The setters of this block follow a change with markChanged(). Those in the block after it, such
// as the timestamps, the view switches and the found counters, do not, so changing them leaves the
// check without unsaved changes.
STOCK_SETTER_THEN(StockCheckTable, setLocation_id, int, m_location_id, location_idChanged, markChanged())
STOCK_SETTER_THEN(StockCheckTable, setArea_id, int, m_area_id, area_idChanged, markChanged())
STOCK_SETTER_THEN(StockCheckTable, setExpectedquantity_id, int, m_expectedquantity_id, expectedquantity_idChanged, markChanged())
STOCK_SETTER_THEN(StockCheckTable, setScan1quantity_id, int, m_scan1quantity_id, scan1quantity_idChanged, markChanged())
STOCK_SETTER_THEN(StockCheckTable, setScan2quantity_id, int, m_scan2quantity_id, scan2quantity_idChanged, markChanged())
STOCK_SETTER_THEN(StockCheckTable, setConfirmedquantity_id, int, m_confirmedquantity_id, confirmedquantity_idChanged, markChanged())
STOCK_SETTER_THEN(StockCheckTable, setProducts, int, m_products, productsChanged, markChanged())
STOCK_SETTER_THEN(StockCheckTable, setTotalquantity, int, m_totalquantity, totalquantityChanged, markChanged())
STOCK_SETTER_THEN(StockCheckTable, setTotalexpected, int, m_totalexpected, totalexpectedChanged, markChanged())
STOCK_SETTER_THEN(StockCheckTable, setTotalscan1, int, m_totalscan1, totalscan1Changed, markChanged())
STOCK_SETTER_THEN(StockCheckTable, setTotalscan2, int, m_totalscan2, totalscan2Changed, markChanged())
STOCK_SETTER_THEN(StockCheckTable, setTotalconfirmed, int, m_totalconfirmed, totalconfirmedChanged, markChanged())
STOCK_SETTER_THEN(StockCheckTable, setTotalmissing, int, m_totalmissing, totalmissingChanged, markChanged())

STOCK_SETTER(StockCheckTable, setCreated, QDateTime, m_created, createdChanged)
STOCK_SETTER(StockCheckTable, setCreatedby, QString, m_createdby, createdbyChanged)
STOCK_SETTER(StockCheckTable, setModified, QDateTime, m_modified, modifiedChanged)
STOCK_SETTER(StockCheckTable, setModifiedby, QString, m_modifiedby, modifiedbyChanged)
STOCK_SETTER(StockCheckTable, setReturntoform, bool, m_returntoform, returntoformChanged)
STOCK_SETTER(StockCheckTable, setTotalfoundexpected, int, m_totalfoundexpected, totalfoundexpectedChanged)
STOCK_SETTER(StockCheckTable, setTotalfoundnew, int, m_totalfoundnew, totalfoundnewChanged)
STOCK_SETTER(StockCheckTable, setSkipverify, bool, m_skipverify, skipverifyChanged)
STOCK_SETTER(StockCheckTable, setUnsavedchanges, bool, m_unsavedchanges, unsavedchangesChanged)
STOCK_SETTER(StockCheckTable, setSortRole, QByteArray, m_sortRole, sortRoleChanged)
STOCK_SETTER(StockCheckTable, setSortOrder, Qt::SortOrder, m_sortOrder, sortOrderChanged)
STOCK_SETTER(StockCheckTable, setShowless, bool, m_showless, showlessChanged)
STOCK_SETTER(StockCheckTable, setShowsame, bool, m_showsame, showsameChanged)
STOCK_SETTER(StockCheckTable, setShowmore, bool, m_showmore, showmoreChanged)
STOCK_SETTER(StockCheckTable, setGroupresults, bool, m_groupresults, groupresultsChanged)
STOCK_SETTER(StockCheckTable, setStagename, QString, m_stagename, stagenameChanged)
STOCK_SETTER(StockCheckTable, setProcessingmessage, QString, m_processingmessage, processingmessageChanged)

void StockCheckTable::setStatus_id(int value)
{
    // An unchanged status leaves early, so it neither counts the queued tags nor marks the check
    // as changed.
    if (m_status_id == value)
        return;
    // queued tags count in the stage they were read in
    countAllQueued();
    m_status_id = value;
    emit status_idChanged(value);
    markChanged();
    // The name is derived last; a listener of the status signal that reads the stage name still
    // gets the previous one.
    setStagename(stageName(value));
}

// Turning the flag on at stage 3 reloads the check, so it does not matter whether the flag or the
// id is set first. Turning it off only stores and signals the value.
void StockCheckTable::setStartsverification(bool value)
{
    if (m_startsverification == value)
        return;
    m_startsverification = value;
    emit startsverificationChanged(value);
    // Set after the check was loaded; stage 3 holds nothing unsaved.
    if (value && m_stockinventory_id != 0 && m_status_id == 3)
        load(m_stockinventory_id);
}

// The map is kept as given and translated into a product query for changeFilter(). An equal map
// returns early and spares the filter a second run.
void StockCheckTable::setFiltermap(QVariantMap value)
{
    if (m_filtermap == value)
        return;
    m_filtermap = value;
    emit filtermapChanged(value);
    changeFilter(RavelHelper::productFilterQuery(m_filtermap, 0));
}
