#include "clientindexes.h"

#include "database.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

namespace ClientIndexes {

const QVector<Index> &all()
{
    static const QVector<Index> list{
        // product lists: live products, newest first, counts
        {"IDX_Products_Status", "products", "status, product_id"},
        {"IDX_Products_StatusCreated", "products", "status, created"},
        // the list's default order, newest first with ties by id, read from
        // the index instead of sorting every product for the first page
        {"IDX_Products_StatusNewest", "products", "status, created DESC, product_id"},
        // the list sorted by title: live rows in title order without a
        // look-up of each row
        {"IDX_Products_StatusTitle", "products", "status, title"},
        // barcode, SKU and title look-ups
        {"IDX_Products_Gtin", "products", "gtin"},
        {"IDX_Products_Sku", "products", "sku"},
        {"IDX_Products_Title", "products", "title"},
        // price-group amounts and custom-field values of a product, and the
        // products holding a custom-field value; a product's amounts and
        // live values are read from the index alone (searches test them
        // product by product), an amount also as the text a search matches
        {"IDX_ProductPrices_ProductAmountText", "productprices", "product_id, productpricegroup_id, amount, CAST(amount AS TEXT)"},
        {"IDX_ProductFieldProducts_ProductValue", "productfieldproducts", "product_id, status, productfieldvalue_id"},
        {"IDX_ProductFieldProducts_Value", "productfieldproducts", "productfieldvalue_id"},
        {"IDX_ProductFieldValues_Field", "productfieldvalues", "productfield_id"},
        // tags and items
        {"IDX_Transponders_Epc", "transponders", "epc"},
        {"IDX_ProductInstances_Transponder", "productinstances", "transponder_id"},
        {"IDX_ProductInstances_Product", "productinstances", "product_id"},
        // stock sets
        {"IDX_QuantityProducts_Set", "quantityproducts", "quantity_id, product_id"},
        // a set's total, summed from the index alone
        {"IDX_QuantityProducts_SetTotal", "quantityproducts", "quantity_id, total"},
        {"IDX_QuantityTags_Set", "quantitytags", "quantity_id, productinstance_id"},
        {"IDX_QuantityTags_Item", "quantitytags", "productinstance_id"},
        // history, stock checks, shipments and interactions
        {"IDX_LocationHistoryProducts_Entry", "locationhistoryproducts", "locationhistory_id"},
        // a product's lines by time: the sets a movement was made before
        {"IDX_LocationHistoryProducts_ProductCreated", "locationhistoryproducts", "product_id, created"},
        // a product's lines by key: the unsent ones a download page meets
        // are chained from its count
        {"IDX_LocationHistoryProducts_ProductKey", "locationhistoryproducts", "product_id, locationhistoryproduct_id"},
        // history and stock rows by stamp: those stamped after a time,
        // which a correction of the device's clock caps
        {"IDX_LocationHistory_Modified", "locationhistory", "modified"},
        {"IDX_LocationHistoryProducts_Modified", "locationhistoryproducts", "modified"},
        {"IDX_QuantityProducts_Modified", "quantityproducts", "modified"},
        {"IDX_QuantityTags_Modified", "quantitytags", "modified"},
        {"IDX_StockInventoryDiscrepancies_Check", "stockinventorydiscrepancies", "stockinventory_id, product_id"},
        // a check's rows by key: a discrepancy page reads from the last one sent
        {"IDX_StockInventoryDiscrepancies_CheckKey", "stockinventorydiscrepancies", "stockinventory_id, stockinventorydiscrepancy_id"},
        {"IDX_ShipmentHistory_Shipment", "shipmenthistory", "shipment_id"},
        {"IDX_InteractionProducts_Interaction", "interactionproducts", "interaction_id"},
        // report date ranges: pick-ups, interactions per device and sales
        // per location, each by day. The pick-up index holds every column
        // the reports read, so a long range reads it in order instead of
        // looking up each row.
        {"IDX_InteractionProducts_Start", "interactionproducts", "start, end, interaction_id, productinstance_id, duration"},
        {"IDX_Interactions_DeviceStart", "interactions", "device_id, start"},
        {"IDX_Interactions_Start", "interactions", "start"},
        {"IDX_Orders_LocationSaledate", "orders", "location_id, saledate"},
        {"IDX_Orders_Saledate", "orders", "saledate"},
        // a campaign's locations and field values
        {"IDX_CampaignLocations_Campaign", "campaignlocations", "campaign_id, location_id"},
        {"IDX_TemplateCampaignFields_Campaign", "templatecampaignfields", "campaign_id, templatefield_id"},
    };
    return list;
}

namespace {

QStringList splitColumns(const char *columns)
{
    QStringList out;
    for (const QString &c : QString::fromLatin1(columns).split(QLatin1Char(',')))
        out << c.trimmed().toLower();
    return out;
}

bool tableExists(const QString &table)
{
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
    q.addBindValue(table);
    return q.exec() && q.next();
}

bool indexExists(const QString &name)
{
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND name=?"));
    q.addBindValue(name);
    return q.exec() && q.next();
}

// Whether an index of `table` starts with `columns` (in this order).
bool covered(const QString &table, const QStringList &columns)
{
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT il.name, ii.name FROM pragma_index_list(?) AS il, pragma_index_info(il.name) AS ii "
                             "ORDER BY il.name, ii.seqno"));
    q.addBindValue(table);
    if (!q.exec())
        return false;
    QHash<QString, QStringList> indexes;
    QStringList order;
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (!indexes.contains(name))
            order << name;
        indexes[name] << q.value(1).toString().toLower();
    }
    for (const QString &name : qAsConst(order)) {
        if (indexes.value(name).mid(0, columns.size()) == columns)
            return true;
    }
    return false;
}

} // namespace

QStringList create(const std::atomic<bool> *stop)
{
    QStringList created;
    for (const Index &ix : all()) {
        if (stop && *stop)
            break;
        const QString table = QString::fromLatin1(ix.table);
        if (!tableExists(table))
            continue;
        if (indexExists(QString::fromLatin1(ix.name)) || covered(table, splitColumns(ix.columns)))
            continue;
        QSqlQuery q(Database::connection());
        const QString name = QString::fromLatin1(ix.name);
        if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"%2\" (%3)").arg(name, table, QString::fromLatin1(ix.columns)))) {
            qWarning() << "ClientIndexes: cannot create" << name << q.lastError().text();
            continue;
        }
        created << name;
    }
    if (!created.isEmpty()) {
        QSqlQuery q(Database::connection());
        for (const QString &name : qAsConst(created))
            q.exec(QStringLiteral("ANALYZE \"%1\"").arg(name));
        qDebug() << "ClientIndexes: created" << created;
    }
    return created;
}

} // namespace ClientIndexes
