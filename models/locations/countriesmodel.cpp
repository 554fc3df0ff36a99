#include "countriesmodel.h"

#include "addressmodel.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

CountriesModel::CountriesModel(QObject *parent)
    : QSqlQueryModel(parent)
{
    reset();
}

void CountriesModel::reset()
{
    qDebug() << "CountriesModel::reset start";
    m_statement = QStringLiteral("SELECT * FROM countries ORDER BY country");
    m_pattern.clear();
    qDebug().noquote() << m_statement;
    run();
    qDebug() << "CountriesModel::reset end";
}

void CountriesModel::search(const QString &searchstring)
{
    if (searchstring.isEmpty()) {
        reset();
        return;
    }
    m_statement = QStringLiteral("SELECT * FROM countries WHERE country LIKE :search ORDER BY country");
    m_pattern = QLatin1Char('%') + searchstring + QLatin1Char('%');
    run();
    qDebug() << "Query updating";
    qDebug().noquote() << m_statement;
}

void CountriesModel::refresh()
{
    qDebug() << "CountriesModel::refresh start";
    qDebug().noquote() << m_statement;
    run();
    qDebug() << "CountriesModel::refresh end";
}

void CountriesModel::run()
{
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(m_statement);
    if (!m_pattern.isEmpty())
        query.bindValue(QStringLiteral(":search"), m_pattern);
    if (!query.exec())
        qDebug() << "CountriesModel" << query.lastError().text();
    beginResetModel();
    QSqlQueryModel::setQuery(query);
    while (canFetchMore())
        fetchMore();
    endResetModel();
    m_roles.clear();
    const QSqlRecord rec = record();
    for (int i = 0; i < rec.count(); ++i)
        m_roles.insert(Qt::UserRole + 1 + i, rec.fieldName(i).toUtf8());
}

QHash<int, QByteArray> CountriesModel::roleNames() const
{
    QHash<int, QByteArray> roles = QSqlQueryModel::roleNames();
    for (auto it = m_roles.constBegin(); it != m_roles.constEnd(); ++it)
        roles.insert(it.key(), it.value());
    return roles;
}

QVariant CountriesModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return QSqlQueryModel::data(index, role);
    return QSqlQueryModel::data(this->index(index.row(), role - Qt::UserRole - 1), Qt::DisplayRole);
}

QString CountriesModel::getCountryCode(int row) const
{
    const int column = record().indexOf(QStringLiteral("country_code"));
    if (row < 0 || row >= rowCount() || column < 0)
        return QString();
    return QSqlQueryModel::data(index(row, column)).toString();
}

int CountriesModel::indexOf(const QString &country_code) const
{
    int found = -1;
    for (int row = 0; row < rowCount(); ++row) {
        const QString code = QSqlQueryModel::data(index(row, 0)).toString();
        qDebug() << country_code << " => " << code;
        if (code == country_code)
            found = row;
    }
    return found;
}

int CountriesModel::defaultIndex() const
{
    return indexOf(AddressModel::localeCountryCode());
}
