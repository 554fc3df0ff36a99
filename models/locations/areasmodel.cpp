/*
 * Fills a list with the live areas of one location, with or without a title search. load(),
 * reset() and search() choose the statement and pattern, and run() binds the values and passes
 * them to the base class. refresh() repeats the last choice, so a search stays in force until
 * reset(), load() or an empty search.
 */
#include "areasmodel.h"
#include "models/stock/stocksetter.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Expected units, and per expected product the smaller of its expected and
// actual totals; products only in the actual set do not count.
QString statement(bool search)
{
    // Expected 10 of A and 5 of B, found 7 of A, 8 of B and 2 of C: expectedquantity is 15,
    // actualquantity 7 + 5 = 12 and accuracy 0.8. The factor 1.0 prevents integer division, and
    // the CASE avoids dividing by 0.
    return QStringLiteral(
               "SELECT a.*, IFNULL(SUM(e.total),0) AS expectedquantity, "
               "IFNULL(SUM(MIN(e.total, IFNULL(q.total,0))),0) AS actualquantity, "
               "CASE WHEN IFNULL(SUM(e.total),0) = 0 THEN 0 "
               "ELSE IFNULL(SUM(MIN(e.total, IFNULL(q.total,0))),0) * 1.0 / SUM(e.total) END AS accuracy "
               "FROM areas AS a "
               "LEFT JOIN quantityproducts AS e ON e.quantity_id = a.expectedquantity_id "
               "LEFT JOIN quantityproducts AS q ON q.quantity_id = a.actualquantity_id AND q.product_id = e.product_id "
               "WHERE a.status = 0 AND a.location_id = :location_id%1 GROUP BY a.area_id ORDER BY a.title, a.area_id")
        .arg(search ? QStringLiteral(" AND a.title LIKE :search") : QString());
}

} // namespace

AreasModel::AreasModel(QObject *parent)
    : BoundListModel(parent)
{
    reset();
}

void AreasModel::load(int location_id)
{
    qDebug() << "loading area list";
    m_location_id = location_id;
    reset();
    // Emitted after the rows are read, and also when the id is the same as before.
    emit location_idChanged();
}

void AreasModel::reset()
{
    qDebug() << "AreasModel::reset start";
    m_statement = statement(false);
    // Must be cleared along with the statement, which has no :search placeholder now.
    m_pattern.clear();
    run();
    qDebug() << "AreasModel::reset end";
}

void AreasModel::refresh()
{
    qDebug() << "AreasModel::refresh start";
    run();
    qDebug() << "AreasModel::refresh end";
}

void AreasModel::search(const QString &searchstring)
{
    if (searchstring.isEmpty()) {
        reset();
        return;
    }
    m_statement = statement(true);
    // Finds the text anywhere in a title: "shelf" is bound as "%shelf%".
    m_pattern = QLatin1Char('%') + searchstring + QLatin1Char('%');
    run();
    qDebug() << "Query updating";
    qDebug().noquote() << m_statement;
}

void AreasModel::run()
{
    QVariantMap values{{QStringLiteral(":location_id"), m_location_id}};
    if (!m_pattern.isEmpty())
        values.insert(QStringLiteral(":search"), m_pattern);
    runBound(m_statement, values, "AreasModel");
}

int AreasModel::getAreaID(int row) const
{
    return cell(row, "area_id").toInt();
}

STOCK_SETTER(AreasModel, setShowunderstock, bool, m_showunderstock, showunderstockChanged)
STOCK_SETTER(AreasModel, setShowcorrect, bool, m_showcorrect, showcorrectChanged)
STOCK_SETTER(AreasModel, setShowmismatch, bool, m_showmismatch, showmismatchChanged)
STOCK_SETTER(AreasModel, setShowoverstock, bool, m_showoverstock, showoverstockChanged)
STOCK_SETTER(AreasModel, setGroupresults, bool, m_groupresults, groupresultsChanged)
