/*
 * Lists store groups by keeping a statement and its pattern as members, which reset() and search()
 * set and run() executes through runBound(). The constructor fills the list with reset(), and
 * refresh() repeats the last statement. The look-ups by row read the loaded list, while
 * getLocations(), getTitle() and getName() each query the database.
 */
#include "groupsmodel.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

GroupsModel::GroupsModel(QObject *parent)
    : BoundListModel(parent)
{
    reset();
}

void GroupsModel::reset()
{
    qDebug() << "GroupsModel::reset start";
    m_statement = QStringLiteral("SELECT * FROM storegroups   ");
    m_pattern.clear();
    run();
    qDebug() << "GroupsModel::reset end";
}

void GroupsModel::refresh()
{
    qDebug() << "GroupsModel::refresh start";
    run();
    qDebug() << "GroupsModel::refresh end";
}

void GroupsModel::search(const QString &searchstring)
{
    if (searchstring.isEmpty()) {
        reset();
        return;
    }
    // ids only: an entry that is not a whole number is left out
    const QString ids = idList(m_excluded);
    // The ids become part of the SQL text because a NOT IN list cannot be bound as one value. They
    // are fixed here, so refresh() after a search keeps the exclusions that search was built with.
    m_statement = QStringLiteral("SELECT * FROM storegroups WHERE title LIKE :search");
    if (!ids.isEmpty())
        m_statement += QStringLiteral(" AND storegroup_id NOT IN (%1)").arg(ids);
    // Matches anywhere in the title: "art" becomes "%art%" and finds "Cartons".
    m_pattern = QLatin1Char('%') + searchstring + QLatin1Char('%');
    run();
    qDebug() << "Query updating" << m_statement;
}

// Does not query again: the new list takes effect at the next search with a non-empty text.
void GroupsModel::setExcluded(const QStringList &excluded)
{
    if (m_excluded == excluded)
        return;
    m_excluded = excluded;
    emit excludedChanged(excluded);
}

void GroupsModel::run()
{
    QVariantMap values;
    if (!m_pattern.isEmpty())
        values.insert(QStringLiteral(":search"), m_pattern);
    runBound(m_statement, values, "GroupsModel");
}

int GroupsModel::storegroup_id(int index) const
{
    return cell(index, "storegroup_id").toInt();
}

QString GroupsModel::title(int index) const
{
    return cell(index, "title").toString();
}

// Falls back to row 0 when the id is not listed, so the result alone does not tell a match in the
// first row from no match.
int GroupsModel::indexOf(int storegroup_id) const
{
    int found = 0;
    for (int row = 0; row < rowCount(); ++row) {
        if (cell(row, "storegroup_id").toInt() == storegroup_id)
            found = row;
    }
    return found;
}

QList<int> GroupsModel::getLocations(int storegroup_id) const
{
    QList<int> out;
    QSqlQuery query;
    query.prepare(QStringLiteral(
        "SELECT location_id FROM storegrouplocations Where storegroup_id=:storegroup_id And status=0"));
    query.bindValue(QStringLiteral(":storegroup_id"), storegroup_id);
    if (query.exec()) {
        while (query.next())
            out << query.value(0).toInt();
    }
    return out;
}

// Only a group with status 0 gives a title, though reset() lists groups of any status. Empty when
// there is no such row or the query fails.
QString GroupsModel::getTitle(int storegroup_id) const
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT title FROM storegroups Where storegroup_id=:storegroup_id And status=0"));
    query.bindValue(QStringLiteral(":storegroup_id"), storegroup_id);
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

QString GroupsModel::getName(int location_id) const
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT title FROM locations WHERE location_id=:location_id LIMIT 1"));
    query.bindValue(QStringLiteral(":location_id"), location_id);
    const QString title = query.exec() && query.next() ? query.value(0).toString() : QString();
    qDebug() << "Locations Name: " << title;
    return title;
}
