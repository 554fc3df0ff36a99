#include "manualproducts.h"

#include <QDebug>
#include <QSqlDatabase>

namespace {

QString idInList(const QStringList &ids)
{
    if (ids.isEmpty())
        return QStringLiteral("''");
    QStringList quoted;
    for (const QString &id : ids)
        quoted << QLatin1Char('\'') + QString(id).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", "));
}

} // namespace

ManualProducts::ManualProducts(QObject *parent)
    : QObject(parent), m_products(new SqlQueryModel(this))
{
    // Starts as an empty list that already has the listing's columns.
    m_products->setQuery(QStringLiteral("SELECT p.*, '' AS category, '' AS brand, '' AS manufacturer, '' AS quantity "
                                        "FROM products AS p WHERE p.product_id=0 LIMIT 1"),
                         QSqlDatabase::database());
}

void ManualProducts::list()
{
    const QString sql = QStringLiteral(
        "SELECT p.*, c.title AS category, b.title AS brand, m.title AS manufacturer, COUNT(pi.productinstance_id) AS quantity "
        "FROM productinstances AS pi LEFT JOIN products AS p ON p.product_id=pi.product_id "
        "LEFT JOIN categories AS c ON c.category_id=p.category_id LEFT JOIN brands AS b ON b.brand_id=p.brand_id "
        "LEFT JOIN manufacturers AS m ON m.manufacturer_id=p.manufacturer_id "
        "WHERE pi.productinstance_id IN (%1) GROUP BY pi.product_id ORDER BY p.title, pi.product_id").arg(idInList(m_pending));
    m_products->setQuery(sql, QSqlDatabase::database());
    qDebug() << sql;
    qDebug() << m_products->rowCount();
}

void ManualProducts::addPending(QString productinstance_id)
{
    const QStringList before = m_pending;
    m_pending.append(productinstance_id);
    m_pending.removeDuplicates();
    list();
    if (m_pending != before)
        emit pendingChanged();
    emit productsChanged();
    qDebug() << "addPending Loaded";
}

void ManualProducts::removePending(QString productinstance_id)
{
    const QStringList before = m_pending;
    m_pending.removeDuplicates();
    m_pending.removeOne(productinstance_id);
    list();
    if (m_pending != before)
        emit pendingChanged();
    emit productsChanged();
    qDebug() << "removePending Loaded";
}

void ManualProducts::reset()
{
    const bool changed = !m_pending.isEmpty();
    m_pending.clear();
    m_products->setQuery(QStringLiteral("SELECT p.*, '' AS category, '' AS brand, '' AS manufacturer, '' AS quantity "
                                        "FROM products AS p WHERE p.product_id=0 LIMIT 1"),
                         QSqlDatabase::database());
    if (changed)
        emit pendingChanged();
    emit productsChanged();
}
