#include "areasmodel.h"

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
    return QStringLiteral(
               "SELECT a.*, IFNULL(SUM(e.total),0) AS expectedquantity, "
               "IFNULL(SUM(MIN(e.total, IFNULL(q.total,0))),0) AS actualquantity, "
               "CASE WHEN IFNULL(SUM(e.total),0) = 0 THEN 0 "
               "ELSE IFNULL(SUM(MIN(e.total, IFNULL(q.total,0))),0) * 1.0 / SUM(e.total) END AS accuracy "
               "FROM areas AS a "
               "LEFT JOIN quantityproducts AS e ON e.quantity_id = a.expectedquantity_id "
               "LEFT JOIN quantityproducts AS q ON q.quantity_id = a.actualquantity_id AND q.product_id = e.product_id "
               "WHERE a.status = 0 AND a.location_id = :location_id%1 GROUP BY a.area_id ORDER BY a.title")
        .arg(search ? QStringLiteral(" AND a.title LIKE :search") : QString());
}

} // namespace

AreasModel::AreasModel(QObject *parent)
    : QSqlQueryModel(parent)
{
    reset();
}

void AreasModel::load(int location_id)
{
    qDebug() << "loading area list";
    m_location_id = location_id;
    reset();
    emit location_idChanged();
}

void AreasModel::reset()
{
    qDebug() << "AreasModel::reset start";
    m_statement = statement(false);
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
    m_pattern = QLatin1Char('%') + searchstring + QLatin1Char('%');
    run();
    qDebug() << "Query updating";
    qDebug().noquote() << m_statement;
}

void AreasModel::run()
{
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(m_statement);
    query.bindValue(QStringLiteral(":location_id"), m_location_id);
    if (!m_pattern.isEmpty())
        query.bindValue(QStringLiteral(":search"), m_pattern);
    if (!query.exec())
        qDebug() << "AreasModel" << query.lastError().text();
    beginResetModel();
    QSqlQueryModel::setQuery(query);
    while (canFetchMore())
        fetchMore();
    endResetModel();
    m_roles.clear();
    const QSqlRecord rec = record();
    for (int i = 0; i < rec.count(); ++i) {
        qDebug() << rec.fieldName(i);
        m_roles.insert(Qt::UserRole + 1 + i, rec.fieldName(i).toUtf8());
    }
}

QHash<int, QByteArray> AreasModel::roleNames() const
{
    QHash<int, QByteArray> roles = QSqlQueryModel::roleNames();
    for (auto it = m_roles.constBegin(); it != m_roles.constEnd(); ++it)
        roles.insert(it.key(), it.value());
    return roles;
}

QVariant AreasModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return QSqlQueryModel::data(index, role);
    const QVariant value = QSqlQueryModel::data(this->index(index.row(), role - Qt::UserRole - 1), Qt::DisplayRole);
    const QByteArray name = m_roles.value(role);
    if (name == "created" || name == "modified") {
        QDateTime t = QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        t.setTimeSpec(Qt::UTC);
        return t.isValid() ? t.toLocalTime().toString(Qt::TextDate) : value;
    }
    return value;
}

int AreasModel::getAreaID(int row) const
{
    const int c = record().indexOf(QStringLiteral("area_id"));
    if (row < 0 || row >= rowCount() || c < 0)
        return 0;
    return QSqlQueryModel::data(index(row, c)).toInt();
}

#define AREAS_FLAG_SETTER(name, member, signal) \
    void AreasModel::name(bool v)               \
    {                                           \
        if (member == v)                        \
            return;                             \
        member = v;                             \
        emit signal(v);                         \
    }
AREAS_FLAG_SETTER(setShowunderstock, m_showunderstock, showunderstockChanged)
AREAS_FLAG_SETTER(setShowcorrect, m_showcorrect, showcorrectChanged)
AREAS_FLAG_SETTER(setShowmismatch, m_showmismatch, showmismatchChanged)
AREAS_FLAG_SETTER(setShowoverstock, m_showoverstock, showoverstockChanged)
AREAS_FLAG_SETTER(setGroupresults, m_groupresults, groupresultsChanged)
#undef AREAS_FLAG_SETTER
