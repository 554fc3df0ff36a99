#pragma once
// A shelf of generated products for the planogram tables' tests: more rows
// than a view reads at once, each with product columns a test can name
// from its id alone.

#include "app/tableexport.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "stock/stocktesthelpers.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace CatalogueShelf {

constexpr int kFirst = 101;
constexpr int kCount = 130;
constexpr int kLast = kFirst + kCount - 1;

// "WITH RECURSIVE k(n) ..." over the shelf's product ids, to prefix an
// INSERT ... SELECT ... FROM k.
inline QString ids()
{
    return QStringLiteral("WITH RECURSIVE k(n) AS (SELECT %1 UNION ALL SELECT n + 1 FROM k WHERE n < %2) ")
        .arg(kFirst)
        .arg(kLast);
}

// Products kFirst..kLast: title "Item n", SKU "In", brand 1 for odd n and 2
// for even, price n, price group 1 at n + 0.5, custom field 1's value 1
// for odd n and 2 for even. The fixture holds the brands, the group, the
// field and its values.
inline bool addProducts()
{
    return SqlTest::exec(ids() + "INSERT INTO products (product_id, title, sku, brand_id, price, status) "
                                 "SELECT n, 'Item ' || n, 'I' || n, 2 - n % 2, n, 0 FROM k")
           && SqlTest::exec(ids() + "INSERT INTO productprices (product_id, productpricegroup_id, amount) "
                                    "SELECT n, 1, n + 0.5 FROM k")
           && SqlTest::exec(ids() + "INSERT INTO productfieldproducts (product_id, productfieldvalue_id, status) "
                                    "SELECT n, 2 - n % 2, 0 FROM k");
}

// The product columns a table shows, in this order.
inline QList<QByteArray> roles()
{
    return {"title", "sku", "brand", "price", "pricegroup1", "productfield1"};
}

// Those columns of product n as a table shows them, "|"-joined, with the
// fixture's brands Acme (1) and Zed (2), custom-field values Summer (1)
// and Winter (2), and prices in pounds.
inline QString item(int n)
{
    const QLocale gbp(QStringLiteral("en_GB"));
    return QStringList{QStringLiteral("Item %1").arg(n), QStringLiteral("I%1").arg(n),
                       QLatin1String(n % 2 ? "Acme" : "Zed"), gbp.toCurrencyString(double(n)),
                       gbp.toCurrencyString(n + 0.5), QLatin1String(n % 2 ? "Summer" : "Winter")}
        .join(QLatin1Char('|'));
}

// The same columns of a shown row.
inline QString shown(const QAbstractItemModel &m, int row)
{
    QStringList cells;
    for (const QByteArray &role : roles())
        cells << StockTest::cell(m, row, role).toString();
    return cells.join(QLatin1Char('|'));
}

// The lines of the model's CSV export, the header first; none when it
// could not be written.
inline QStringList exported(QAbstractItemModel *m)
{
    const QString file = TestEnv::root() + QStringLiteral("/export.csv");
    QFile csv(file);
    if (!TableExport::writeCsv(m, file) || !csv.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The columns of product n that a line lacks.
inline QStringList missing(const QString &line, int n)
{
    QStringList out;
    for (const QString &value : item(n).split(QLatin1Char('|')))
        if (!line.contains(value))
            out << value;
    return out;
}

} // namespace CatalogueShelf
