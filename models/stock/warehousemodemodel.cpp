// The warehouse-mode count.

#include "models/stock/warehousemodemodel.h"

namespace {

// Builds the settings handed to the StockCheckTable constructor. It is a free function because the
// base class is constructed before this class has members of its own to read from.
StockCheckTable::Flavour flavour()
{
    StockCheckTable::Flavour f;
    f.className = "WarehouseModeModel";
    f.ownerLabels = QStringList{QStringLiteral("stockcheckexpected"), QStringLiteral("stockcheckscan1"),
                     QStringLiteral("stockcheckscan2"), QStringLiteral("stockcheckconfirmed")};
    f.rowColours = false;
    f.origOnNewRows = true;
    f.loadWithoutId = true;
    f.verboseLoad = false;
    f.areaStartsFromActual = true;
    f.mergeAreaScans = true;
    f.warehouseSave = true;
    return f;
}

} // namespace

WarehouseModeModel::WarehouseModeModel(QObject *parent)
    : StockCheckTable(flavour(), parent)
{
    // Pairs of column key and heading, added in the order listed here, so moving a pair moves its
    // column.
    const QList<QPair<const char *, const char *>> columns = {
        {"expected", "Expected"}, {"scan1", "Scan 1"},  {"scan2", "Scan 2"}, {"confirmed", "Confirmed"},
        {"missing", "Missing"},   {"imagesmall", "Image"}, {"sku", "SKU"},   {"gtin", "GTIN"},
        {"title", "Title"}};
    for (const auto &c : columns)
        addColumn(QString::fromLatin1(c.first), QString::fromLatin1(c.second));
    // The role list is wider than the column list: product_id, comparison, foundexpected, foundnew
    // and image can be read by role but have no column here.
    for (const char *role : {"product_id", "sku", "expected", "scan1", "scan2", "confirmed", "missing", "comparison",
                             "foundexpected", "foundnew", "gtin", "title", "image", "imagesmall"})
        addRole(role);
    // Each alias repeats a role name registered above, so a new field needs the same name in both
    // places. The prefix p must be the product table's alias in the query these fields go into.
    m_selectfields = QStringList{QStringLiteral("p.product_id AS product_id"), QStringLiteral("p.gtin AS gtin"),
                                 QStringLiteral("p.sku AS sku"), QStringLiteral("p.title AS title"),
                                 QStringLiteral("p.image AS image")};
}
