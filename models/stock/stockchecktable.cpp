// The stock-check table: construction, item-model interface, properties and
// the read operations.

#include "models/stock/stockchecktable.h"

#include "app/database.h"
#include "app/ravelhelper.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

StockCheckTable::StockCheckTable(const Flavour &flavour, QObject *parent)
    : QAbstractTableModel(parent), m_flavour(flavour)
{
    connect(this, &StockCheckTable::sortRoleChanged, this, &StockCheckTable::refresh);
    connect(this, &StockCheckTable::sortOrderChanged, this, &StockCheckTable::refresh);
    connect(this, &StockCheckTable::showlessChanged, this, &StockCheckTable::refresh);
    connect(this, &StockCheckTable::showsameChanged, this, &StockCheckTable::refresh);
    connect(this, &StockCheckTable::showmoreChanged, this, &StockCheckTable::refresh);
    connect(this, &StockCheckTable::groupresultsChanged, this, &StockCheckTable::refresh);
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, &StockCheckTable::asyncSaveComplete);
}

StockCheckTable::~StockCheckTable()
{
    // The worker reads the flavour; let a running save finish first.
    m_future.waitForFinished();
}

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
    if (name == "imagesmall")
        return RavelHelper::getImageSmall(it == m_data.constEnd() ? QVariant() : it->value(QStringLiteral("image")));
    if (it == m_data.constEnd())
        return QVariant();
    return it->value(QString::fromUtf8(name));
}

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
    ++m_changeSerial;
    if (!m_unsavedchanges) {
        m_unsavedchanges = true;
        emit unsavedchangesChanged(true);
    }
}

#define RAVEL_PLAIN_SETTER(Name, member, Type)   \
    void StockCheckTable::Name(Type value)       \
    {                                            \
        if (member == value)                     \
            return;                              \
        member = value;                          \
        emit member##Changed_(value);            \
    }

void StockCheckTable::setStockinventory_id(int value)
{
    if (m_stockinventory_id == value)
        return;
    m_stockinventory_id = value;
    emit stockinventory_idChanged(value);
    load(value);
}

#define MARKING_SETTER(Setter, member, Signal) \
    void StockCheckTable::Setter(int value)    \
    {                                          \
        if (member == value)                   \
            return;                            \
        member = value;                        \
        emit Signal(value);                    \
        markChanged();                         \
    }

MARKING_SETTER(setLocation_id, m_location_id, location_idChanged)
MARKING_SETTER(setArea_id, m_area_id, area_idChanged)
MARKING_SETTER(setExpectedquantity_id, m_expectedquantity_id, expectedquantity_idChanged)
MARKING_SETTER(setScan1quantity_id, m_scan1quantity_id, scan1quantity_idChanged)
MARKING_SETTER(setScan2quantity_id, m_scan2quantity_id, scan2quantity_idChanged)
MARKING_SETTER(setConfirmedquantity_id, m_confirmedquantity_id, confirmedquantity_idChanged)
MARKING_SETTER(setProducts, m_products, productsChanged)
MARKING_SETTER(setTotalquantity, m_totalquantity, totalquantityChanged)
MARKING_SETTER(setTotalexpected, m_totalexpected, totalexpectedChanged)
MARKING_SETTER(setTotalscan1, m_totalscan1, totalscan1Changed)
MARKING_SETTER(setTotalscan2, m_totalscan2, totalscan2Changed)
MARKING_SETTER(setTotalconfirmed, m_totalconfirmed, totalconfirmedChanged)
MARKING_SETTER(setTotalmissing, m_totalmissing, totalmissingChanged)

#undef MARKING_SETTER

#define PLAIN_SETTER(Setter, Type, member, Signal) \
    void StockCheckTable::Setter(Type value)       \
    {                                              \
        if (member == value)                       \
            return;                                \
        member = value;                            \
        emit Signal(value);                        \
    }

PLAIN_SETTER(setCreated, QDateTime, m_created, createdChanged)
PLAIN_SETTER(setCreatedby, QString, m_createdby, createdbyChanged)
PLAIN_SETTER(setModified, QDateTime, m_modified, modifiedChanged)
PLAIN_SETTER(setModifiedby, QString, m_modifiedby, modifiedbyChanged)
PLAIN_SETTER(setReturntoform, bool, m_returntoform, returntoformChanged)
PLAIN_SETTER(setTotalfoundexpected, int, m_totalfoundexpected, totalfoundexpectedChanged)
PLAIN_SETTER(setTotalfoundnew, int, m_totalfoundnew, totalfoundnewChanged)
PLAIN_SETTER(setSkipverify, bool, m_skipverify, skipverifyChanged)
PLAIN_SETTER(setUnsavedchanges, bool, m_unsavedchanges, unsavedchangesChanged)
PLAIN_SETTER(setSortRole, QByteArray, m_sortRole, sortRoleChanged)
PLAIN_SETTER(setSortOrder, Qt::SortOrder, m_sortOrder, sortOrderChanged)
PLAIN_SETTER(setShowless, bool, m_showless, showlessChanged)
PLAIN_SETTER(setShowsame, bool, m_showsame, showsameChanged)
PLAIN_SETTER(setShowmore, bool, m_showmore, showmoreChanged)
PLAIN_SETTER(setGroupresults, bool, m_groupresults, groupresultsChanged)
PLAIN_SETTER(setStagename, QString, m_stagename, stagenameChanged)
PLAIN_SETTER(setProcessingmessage, QString, m_processingmessage, processingmessageChanged)

#undef PLAIN_SETTER
#undef RAVEL_PLAIN_SETTER

void StockCheckTable::setStatus_id(int value)
{
    if (m_status_id == value)
        return;
    m_status_id = value;
    emit status_idChanged(value);
    markChanged();
    setStagename(stageName(value));
}

void StockCheckTable::setFiltermap(QVariantMap value)
{
    if (m_filtermap == value)
        return;
    m_filtermap = value;
    emit filtermapChanged(value);
    changeFilter(RavelHelper::productFilterQuery(m_filtermap, 0));
}
