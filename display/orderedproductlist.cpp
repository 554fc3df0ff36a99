/*
 * Keeps the picked products as rows in pick order and serves them to a view by role. addProduct
 * reads one product from the database and appends it as a hash keyed by role number. data answers
 * from that hash, so a later change in the database doesn't reach a row already added. The role
 * numbers, the names in the constructor and the column order of the SELECT must stay in step.
 */
#include "orderedproductlist.h"

#include "app/ravelhelper.h"

#include <QDebug>
#include <QSqlQuery>

namespace {
constexpr int kFirst = Qt::UserRole + 1; // 257
constexpr int kImage = kFirst + 10;      // 267
constexpr int kImageSmall = kFirst + 11; // 268
}

OrderedProductListTableModel::OrderedProductListTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Position decides the role: names[0] gets 257 and names[11] gets 268.
    const char *names[] = {"product_id", "gtin",    "sku",     "title", "category", "brand",
                           "manufacturer", "colour1", "colour2", "price", "image",    "imagesmall"};
    for (int i = 0; i < 12; ++i)
        m_roles.insert(kFirst + i, names[i]);
}

int OrderedProductListTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int OrderedProductListTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_roles.size();
}

QHash<int, QByteArray> OrderedProductListTableModel::roleNames() const
{
    return m_roles;
}

QVariant OrderedProductListTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const QHash<int, QVariant> &row = m_rows.at(index.row());
    // The small image isn't stored in the row; each read derives it from the value under 267,
    // which has already been through getImage.
    if (role == kImageSmall)
        return RavelHelper::getImageSmall(row.value(kImage));
    return row.value(role);
}

void OrderedProductListTableModel::addProduct(int product_id)
{
    QSqlQuery q;
    // The LEFT JOINs keep a product without a category, brand or manufacturer, leaving those
    // titles null. An unknown id or a status other than 0 gives no record, and the list stays as
    // it was.
    const QString sql = QStringLiteral(
        "SELECT p.product_id, gtin, sku, p.title, c.title AS category, b.title AS brand, m.title AS manufacturer, "
        "colour1, colour2, price, image FROM products AS p LEFT JOIN categories AS c ON p.category_id = c.category_id "
        "LEFT JOIN brands AS b ON p.brand_id = b.brand_id LEFT JOIN manufacturers AS m ON p.manufacturer_id = "
        "m.manufacturer_id WHERE p.product_id=:product_id AND p.status=0 LIMIT 1");
    q.prepare(sql);
    qDebug() << "QUERY: " << sql;
    q.bindValue(QStringLiteral(":product_id"), product_id);
    if (!q.exec()) {
        qDebug() << "OrderedProductListTableModel::addProduct query.exec() failed";
        return;
    }
    if (!q.next()) {
        qDebug() << "OrderedProductListTableModel::addProduct query returned no data";
        return;
    }
    QHash<int, QVariant> row;
    // Column i goes under role 257 + i, so column 10, the image, lands on 267.
    for (int i = 0; i < 11; ++i)
        row.insert(kFirst + i, kFirst + i == kImage ? RavelHelper::getImage(q.value(i)) : q.value(i));
    // No check for duplicates: adding a product twice gives two rows.
    const int n = m_rows.size();
    beginInsertRows(QModelIndex(), n, n);
    m_rows << row;
    endInsertRows();
}

void OrderedProductListTableModel::removeRow(int row)
{
    // The reset is signalled even when row is out of range and nothing is removed.
    beginResetModel();
    if (row >= 0 && row < m_rows.size())
        m_rows.removeAt(row);
    endResetModel();
}

void OrderedProductListTableModel::moveUp(int row)
{
    if (row <= 0 || row >= m_rows.size())
        return;
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), row - 1);
    m_rows.swapItemsAt(row, row - 1);
    endMoveRows();
}

void OrderedProductListTableModel::moveDown(int row)
{
    if (row < 0 || row + 1 >= m_rows.size())
        return;
    // Qt counts the destination before the move, so shifting row down by one would need row + 2.
    // Lifting the lower row above this one gives the same order: for row 1, row 2 moves to 1.
    beginMoveRows(QModelIndex(), row + 1, row + 1, QModelIndex(), row);
    m_rows.swapItemsAt(row, row + 1);
    endMoveRows();
}

QVariantList OrderedProductListTableModel::product_ids()
{
    QVariantList ids;
    for (const auto &row : qAsConst(m_rows)) {
        qDebug() << "OrderedProductListTableModel:prodid: " << row.value(kFirst);
        ids << row.value(kFirst);
    }
    return ids;
}
