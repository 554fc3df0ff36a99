#include "locationsmodel.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

LocationsModel::LocationsModel(QObject *parent)
    : QSqlQueryModel(parent)
{
    reset();
}

void LocationsModel::setExcluded(const QStringList &excluded)
{
    m_excluded = excluded;
    reset();
    emit excludedChanged();
}

void LocationsModel::setShowStores(bool showStores)
{
    if (m_showStores == showStores)
        return;
    m_showStores = showStores;
    emit showStoresChanged(showStores);
    reset();
}

void LocationsModel::setShowSuppliers(bool showSuppliers)
{
    if (m_showSuppliers == showSuppliers)
        return;
    m_showSuppliers = showSuppliers;
    emit showSuppliersChanged(showSuppliers);
    reset();
}

void LocationsModel::setSearchstring(const QString &searchstring)
{
    if (m_searchstring == searchstring)
        return;
    m_searchstring = searchstring;
    emit searchstringChanged(searchstring);
    reset();
}

void LocationsModel::search(const QString &searchstring)
{
    setSearchstring(searchstring);
    reset();
}

void LocationsModel::reset()
{
    qDebug() << "LocationsModel::reset start";
    QStringList where;

    // ids only: anything that is not a number is left out of the list
    QStringList ids;
    for (const QString &id : qAsConst(m_excluded)) {
        bool ok = false;
        const qlonglong n = id.trimmed().toLongLong(&ok);
        if (ok)
            ids << QString::number(n);
    }
    if (!ids.isEmpty())
        where << QStringLiteral("locations.location_id NOT IN (%1)").arg(ids.join(QStringLiteral(", ")));

    // every word must match one of the columns; the words are bound values
    m_words = m_searchstring.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    static const char *columns[] = {"locations.title",   "addresses.address1",    "addresses.address2",
                                    "addresses.city",    "addresses.county",      "countries.country",
                                    "locations.contactname", "locations.contactphone", "locations.contactemail"};
    for (int w = 0; w < m_words.size(); ++w) {
        QStringList any;
        for (const char *column : columns)
            any << QStringLiteral("%1 LIKE :word%2").arg(QLatin1String(column)).arg(w);
        where << QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }

    if (m_showStores && !m_showSuppliers)
        where << QStringLiteral("locations.type = 'STORE'");
    else if (!m_showStores && m_showSuppliers)
        where << QStringLiteral("locations.type = 'SUPPLIER'");
    else if (!m_showStores && !m_showSuppliers)
        where << QStringLiteral("locations.type = 'OTHER'");

    m_statement = QStringLiteral(
        "SELECT locations.*, addresses.address1, addresses.address2, addresses.city, addresses.county, "
        "addresses.postcode, countries.* FROM locations "
        "LEFT JOIN addresses ON addresses.address_id = locations.address_id "
        "LEFT JOIN countries ON countries.country_code = addresses.country_code");
    if (!where.isEmpty())
        m_statement += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    m_statement += QStringLiteral(" ORDER BY locations.type, locations.title");
    run();
    qDebug() << "LocationsModel::reset end";
}

void LocationsModel::refresh()
{
    run();
}

void LocationsModel::run()
{
    qDebug() << "LocationsModel QString method start";
    qDebug().noquote() << m_statement;
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(m_statement);
    for (int w = 0; w < m_words.size(); ++w)
        query.bindValue(QStringLiteral(":word%1").arg(w), QLatin1Char('%') + m_words.at(w) + QLatin1Char('%'));
    if (!query.exec())
        qDebug() << "LocationsModel::reset" << query.lastError().text();
    beginResetModel();
    QSqlQueryModel::setQuery(query);
    while (canFetchMore())
        fetchMore();
    endResetModel();
    qDebug() << "LocationsModel QString method end";

    if (m_roles.isEmpty() && record().count() > 0) {
        const QSqlRecord rec = record();
        for (int i = 0; i < rec.count(); ++i)
            m_roles.insert(Qt::UserRole + 1 + i, rec.fieldName(i).toUtf8());
    }
}

QHash<int, QByteArray> LocationsModel::roleNames() const
{
    QHash<int, QByteArray> roles = QSqlQueryModel::roleNames();
    for (auto it = m_roles.constBegin(); it != m_roles.constEnd(); ++it)
        roles.insert(it.key(), it.value());
    return roles;
}

QVariant LocationsModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return QSqlQueryModel::data(index, role);
    const int column = role - Qt::UserRole - 1;
    const QVariant value = QSqlQueryModel::data(this->index(index.row(), column), Qt::DisplayRole);
    const QByteArray name = m_roles.value(role);
    if (name == "created" || name == "modified") {
        QDateTime t = QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        t.setTimeSpec(Qt::UTC);
        return t.isValid() ? t.toLocalTime().toString(Qt::TextDate) : value.toString();
    }
    return value;
}

int LocationsModel::columnOf(const char *name) const
{
    return record().indexOf(QLatin1String(name));
}

int LocationsModel::count() const
{
    return rowCount();
}

int LocationsModel::location_id(int index) const
{
    const int column = columnOf("location_id");
    if (index < 0 || index >= rowCount() || column < 0)
        return 0;
    return QSqlQueryModel::data(this->index(index, column)).toInt();
}

QString LocationsModel::title(int index) const
{
    const int column = columnOf("title");
    if (index < 0 || index >= rowCount() || column < 0)
        return QString();
    return QSqlQueryModel::data(this->index(index, column)).toString();
}

int LocationsModel::indexOf(int location_id) const
{
    const int column = columnOf("location_id");
    int found = 0;
    for (int row = 0; column >= 0 && row < rowCount(); ++row) {
        if (QSqlQueryModel::data(this->index(row, column)).toInt() == location_id)
            found = row;
    }
    return found;
}
