#include "locationsstockmodel.h"

#include "app/core/permissions.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
constexpr int kTitleRole = Qt::UserRole + 1; // 257
constexpr int kTotalRole = Qt::UserRole + 2; // 258
} // namespace

LocationsStockModel::LocationsStockModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    m_roles.insert(kTitleRole, QByteArrayLiteral("title"));
    m_roles.insert(kTotalRole, QByteArrayLiteral("total"));
}

int LocationsStockModel::rowCount(const QModelIndex &) const
{
    return m_rows.size();
}

int LocationsStockModel::columnCount(const QModelIndex &) const
{
    return m_roles.size();
}

QVariant LocationsStockModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    return m_rows.at(index.row()).value(role);
}

QHash<int, QByteArray> LocationsStockModel::roleNames() const
{
    return m_roles;
}

void LocationsStockModel::reset()
{
    beginResetModel();
    m_rows.clear();
    int sum = 0;
    // Live locations only: a deleted one's stock can't be sold, counted or moved.
    const QString sql = QStringLiteral(
        "SELECT l.location_id, l.title, "
        "CASE WHEN l.quantity_id=0 THEN 0 ELSE IFNULL((SELECT SUM(qp.total) FROM quantityproducts AS qp "
        "WHERE qp.quantity_id=l.quantity_id AND qp.product_id=:product_id),0) END AS total "
        "FROM locations AS l WHERE l.status=0 GROUP BY l.location_id ORDER BY l.location_id");
    qDebug() << "QUERY: " << sql;
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(sql);
    q.bindValue(QStringLiteral(":product_id"), m_product_id);
    if (!q.exec()) {
        qDebug() << "LocationsStockModel::reset query.exec() failed";
    } else {
        while (q.next()) {
            // only the locations the user may read, and their sum
            if (!Permissions::secureAccess(QStringLiteral("permissions/locations"), QStringLiteral("read"), q.value(0).toInt()))
                continue;
            const int total = q.value(2).toInt();
            m_rows.append({{kTitleRole, q.value(1)}, {kTotalRole, total}});
            sum += total;
        }
    }
    m_rows.append({{kTitleRole, QStringLiteral("<b>TOTAL</b>")},
                   {kTotalRole, QStringLiteral("<b>%1</b>").arg(sum)}});
    endResetModel();
}

void LocationsStockModel::setProduct_id(int product_id)
{
    if (m_product_id == product_id)
        return;
    m_product_id = product_id;
    emit product_idChanged(product_id);
    reset();
}

int LocationsStockModel::stockAtLocation(int location_id)
{
    qDebug() << "AppSettings::stockAtLocation";
    QSqlQuery q(QSqlDatabase::database());
    q.prepare(QStringLiteral(
        "SELECT IFNULL(SUM(qp.total),0) FROM quantityproducts AS qp WHERE qp.quantity_id!=0 AND qp.quantity_id="
        "(SELECT quantity_id FROM locations WHERE location_id=:location_id LIMIT 1)"));
    q.bindValue(QStringLiteral(":location_id"), location_id);
    const int stock = q.exec() && q.next() ? q.value(0).toInt() : 0;
    qDebug() << "AppSettings::stockAtLocation stock: " << stock;
    return stock;
}
