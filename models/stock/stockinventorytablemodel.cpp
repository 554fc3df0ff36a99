// The stock-check table of the stock-check pages.

#include "models/stock/stockinventorytablemodel.h"

#include "app/core/database.h"
#include "app/ravelhelper.h"
#include "models/stock/quantitytable.h"

#include <QDebug>
#include <QSqlQuery>

namespace {

// A free function, because its result is handed to the base class constructor, before any member
// of the model exists.
StockCheckTable::Flavour flavour()
{
    StockCheckTable::Flavour f;
    f.className = "StockInventoryTableModel";
    f.ownerLabels = QStringList{QStringLiteral("scexpected"), QStringLiteral("scscan1"), QStringLiteral("scscan2"),
                     QStringLiteral("scconfirmed")};
    return f;
}

} // namespace

// A catalogue field shows up through three entries under one name: an alias in m_selectfields, a
// role and a table column. data() finds a value by its role name, so a field added here needs the
// same spelling in all three. Columns are added as the fixed ones first, then price groups, custom
// fields and the created/modified group.
StockInventoryTableModel::StockInventoryTableModel(QObject *parent)
    : StockCheckTable(flavour(), parent)
{
    const QList<QPair<const char *, const char *>> leading = {
        {"accuracy", "Accuracy"},       {"expected", "Expected"},
        {"scan1", "Scan 1"},            {"scan2", "Scan 2"},
        {"confirmed", "Confirmed"},     {"missing", "Missing"},
        {"imagesmall", "Image"},        {"gtin", "GTIN"},
        {"sku", "SKU"},                 {"title", "Title"},
        {"description", "Description"}, {"category", "Category"},
        {"brand", "Brand"},             {"manufacturer", "Manufacturer"},
        {"manufacturer_partno", "Manufacturer Part No."},
        {"colour1", "Colour 1"},        {"colour2", "Colour 2"},
        {"price", "Cost Price"}};
    for (const auto &c : leading)
        addColumn(QString::fromLatin1(c.first), QString::fromLatin1(c.second));
    // The aliases c, b, m, uc and um used here are defined by m_joins below, so a field and its
    // join have to be changed together.
    m_selectfields = QStringList{
        QStringLiteral("p.product_id AS product_id"), QStringLiteral("p.gtin AS gtin"), QStringLiteral("p.sku AS sku"),
        QStringLiteral("p.title AS title"), QStringLiteral("p.image AS image"),
        QStringLiteral("p.description AS description"), QStringLiteral("p.category_id AS category_id"),
        QStringLiteral("c.title AS category"), QStringLiteral("p.brand_id AS brand_id"), QStringLiteral("b.title AS brand"),
        QStringLiteral("p.manufacturer_id AS manufacturer_id"), QStringLiteral("m.title AS manufacturer"),
        QStringLiteral("p.manufacturer_partno AS manufacturer_partno"), QStringLiteral("p.colour1 AS colour1"),
        QStringLiteral("p.colour2 AS colour2"), QStringLiteral("p.price AS price"), QStringLiteral("p.created AS created"),
        QStringLiteral("uc.name AS createdby"), QStringLiteral("p.modified AS modified"),
        QStringLiteral("um.name AS modifiedby")};
    // LEFT JOINs keep products that have no category, brand, manufacturer or known user; such a
    // product simply has no value in that field.
    m_joins = QStringList{QStringLiteral("LEFT JOIN categories AS c ON p.category_id = c.category_id "),
                          QStringLiteral("LEFT JOIN brands AS b ON p.brand_id = b.brand_id "),
                          QStringLiteral("LEFT JOIN manufacturers AS m ON p.manufacturer_id = m.manufacturer_id "),
                          QStringLiteral("LEFT JOIN users AS uc ON p.createdby=uc.user_id "),
                          QStringLiteral("LEFT JOIN users AS um ON p.modifiedby=um.user_id ")};
    for (const char *role : {"product_id", "gtin", "sku", "title", "description", "category_id", "category", "brand_id",
                             "brand", "manufacturer_id", "manufacturer", "manufacturer_partno", "colour1", "colour2",
                             "price", "formattedprice", "image", "created", "createdby", "modified", "modifiedby"})
        addRole(role);

    QSqlDatabase db = Database::connection();
    {
        QSqlQuery q(db);
        // Each price group with status 0 gets its own column. Group 3 becomes "pricegroup3" as
        // role, select alias and column key, while its currency code is stored under the plain
        // number 3 for data() to format with. A failed query just leaves these columns out. The
        // groups are read during construction.
        if (q.exec(QStringLiteral("SELECT * FROM productpricegroups WHERE status=0"))) {
            while (q.next()) {
                const int g = q.value(QStringLiteral("productpricegroup_id")).toInt();
                const QString role = QStringLiteral("pricegroup%1").arg(g);
                addRole(role.toUtf8());
                m_selectfields << QuantityTable::priceGroupColumn(g, role);
                addColumn(role, q.value(QStringLiteral("title")).toString());
                m_pricegroupcurrencies.insert(g, q.value(QStringLiteral("currency_code")));
            }
        }
    }
    {
        QSqlQuery q(db);
        // Custom fields follow the same pattern, for example "productfield7" for field 7, but
        // carry no currency.
        if (q.exec(QStringLiteral("SELECT * FROM productfields WHERE status=0"))) {
            while (q.next()) {
                const int f = q.value(QStringLiteral("productfield_id")).toInt();
                const QString role = QStringLiteral("productfield%1").arg(f);
                addRole(role.toUtf8());
                m_selectfields << QuantityTable::customFieldColumn(f, role);
                addColumn(role, q.value(QStringLiteral("title")).toString());
            }
        }
    }
    // Added after the price groups and custom fields, so these four stay behind however many of
    // those exist.
    addColumn(QStringLiteral("created"), QStringLiteral("Created"));
    addColumn(QStringLiteral("createdby"), QStringLiteral("Created By"));
    addColumn(QStringLiteral("modified"), QStringLiteral("Modified"));
    addColumn(QStringLiteral("modifiedby"), QStringLiteral("Modified By"));
    // None of these roles is in m_selectfields, as they are not read from the catalogue query.
    // comparison, foundexpected, foundnew and rowcolour have no column either and can be reached
    // by role only.
    for (const char *role : {"imagesmall", "expected", "scan1", "scan2", "confirmed", "missing", "comparison",
                             "foundexpected", "foundnew", "accuracy", "rowcolour"})
        addRole(role);

    m_pricelocale = QuantityTable::clientCurrencyLocale(db);
}

// The role alone picks the value; the index's column is not looked at. The sources are tried in a
// fixed order: the product id, a formatted value, the rounded accuracy, the raw value in the row,
// and last a lookup by product. An accuracy of 66.67 is returned as 67.
QVariant StockInventoryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_indexlist.size())
        return QVariant();
    const int pid = m_indexlist.at(index.row());
    const QByteArray name = m_roles.value(role);
    if (name == "product_id")
        return pid;
    const Row row = m_data.value(pid);
    QVariant value;
    // This has to come before the raw lookup below, which would otherwise return a price
    // unformatted.
    if (QuantityTable::formattedValue(name, row, m_pricelocale, m_pricegroupcurrencies, &value))
        return value;
    // The cell, and so an export, shows the accuracy in whole percent as the
    // page does; the row keeps the exact share for sorting.
    if (name == "accuracy")
        return qRound(row.value(QStringLiteral("accuracy")).toDouble());
    const QString key = QString::fromUtf8(name);
    if (row.contains(key))
        return row.value(key);
    // Reached only for names the loaded row does not hold.
    return RavelHelper::getProductFieldValue(pid, name);
}

// Gives the stored values as they are, so unlike data() the accuracy is not rounded and prices are
// not formatted. A listed product without loaded data also gives an empty hash.
QVariantHash StockInventoryTableModel::get(int row) const
{
    if (row < 0 || row >= m_indexlist.size())
        return QVariantHash();
    return m_data.value(m_indexlist.at(row));
}

// constFind reads the colour without creating an entry or copying the row. A product with no
// loaded data counts as "white" too.
QString StockInventoryTableModel::getColour(int row) const
{
    if (row < 0 || row >= m_indexlist.size())
        return QStringLiteral("white");
    const auto it = m_data.constFind(m_indexlist.at(row));
    if (it == m_data.constEnd())
        return QStringLiteral("white");
    return it->value(QStringLiteral("rowcolour")).toString();
}

int StockInventoryTableModel::getProduct_id(int row) const
{
    if (row < 0 || row >= m_indexlist.size())
        return 0;
    return m_indexlist.at(row);
}

// Takes a product id, not a row number. Stage 2 reads scan1 and stage 4 reads scan2; at other
// stages the answer is 0 even if the product has been counted.
int StockInventoryTableModel::getQuantity(int product_id) const
{
    const auto it = m_data.constFind(product_id);
    if (it == m_data.constEnd())
        return 0;
    if (status_id() == 2)
        return it->value(QStringLiteral("scan1")).toInt();
    if (status_id() == 4)
        return it->value(QStringLiteral("scan2")).toInt();
    return 0;
}

// Id 0 is the value StockInventorySql::writeRow takes as a new check. The location, area and first
// stage are set after load(0), so that loading the empty check cannot replace them before the
// save. An area_id of 0, the default, means the whole location.
void StockInventoryTableModel::createStockCount(int location_id, int area_id)
{
    setStockinventory_id(0);
    load(0);
    setLocation_id(location_id);
    setArea_id(area_id);
    setStatus_id(1);
    asyncSave();
}

// Only stores the flag and tells listeners; the base class gets it through localProcessingOn().
// Setting the same value again emits nothing.
void StockInventoryTableModel::setLocalprocessing(bool value)
{
    if (m_localprocessing == value)
        return;
    m_localprocessing = value;
    emit localprocessingChanged(value);
}
