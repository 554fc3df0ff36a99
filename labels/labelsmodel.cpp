/*
 * Runs one of two queries over live labels and serves the rows to a view by role name. runQuery
 * remembers the statement and search text, so refresh can repeat the last search, and it rebuilds
 * the roles from the result's columns; data() turns a role back into a column. Because the
 * constructor calls reset, the model has a query from the start.
 */
#include "labelsmodel.h"

#include "app/core/sqlquerymodel.h"

#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
const char *kAll = "SELECT * FROM labels WHERE status=0";
const char *kSearch = "SELECT * FROM labels WHERE status=0 AND title LIKE :search";
} // namespace

LabelsModel::LabelsModel(QObject *parent)
    : SqlListModel(parent)
{
    reset();
    qDebug() << "LabelsModel Loaded => count: " << rowCount() << " rowCount: " << rowCount();
}

// A null search text means the statement has no :search to bind; reset passes one. Column 0 gets
// role Qt::UserRole + 1, column 2 gets Qt::UserRole + 3.
void LabelsModel::runQuery(const QString &query, const QString &searchstring)
{
    qDebug() << "LabelsModel QString method start";
    m_query = query;
    m_search = searchstring;
    qDebug() << m_query;
    QSqlQuery q;
    q.prepare(m_query);
    // The search text is data: bound, never part of the statement.
    if (!m_search.isNull())
        q.bindValue(QStringLiteral(":search"), QStringLiteral("%") + m_search + QStringLiteral("%"));
    q.exec();
    setQuery(q);
    m_roles.clear();
    const QSqlRecord rec = record();
    for (int c = 0; c < rec.count(); ++c)
        m_roles.insert(Qt::UserRole + 1 + c, rec.fieldName(c).toLatin1());
    qDebug() << "LabelsModel QString method end";
}

void LabelsModel::reset()
{
    qDebug() << "LabelsModel::reset start";
    runQuery(QString::fromLatin1(kAll), QString());
    qDebug() << "LabelsModel::reset end: " << rowCount() << " rows";
}

void LabelsModel::refresh()
{
    qDebug() << "LabelsModel::refresh start";
    runQuery(m_query, m_search);
    qDebug() << "LabelsModel::refresh end: " << rowCount() << " rows";
}

void LabelsModel::search(QString searchstring)
{
    if (searchstring.isEmpty()) {
        reset();
        return;
    }
    runQuery(QString::fromLatin1(kSearch), searchstring);
}

QVariant LabelsModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return SqlListModel::data(index, role);
    // Undoes the numbering of runQuery: role Qt::UserRole + 3 is column 2, and Qt::UserRole itself
    // gives -1, which is no column.
    const int column = role - Qt::UserRole - 1;
    if (column < 0)
        return QVariant();
    return SqlListModel::data(this->index(index.row(), column), Qt::DisplayRole);
}

QHash<int, QByteArray> LabelsModel::roleNames() const
{
    return m_roles;
}

int LabelsModel::count()
{
    return rowCount();
}

int LabelsModel::label_id(int index)
{
    // 0 stands for no label.
    if (index < 0 || index >= rowCount())
        return 0;
    return record(index).value(QStringLiteral("label_id")).toInt();
}

int LabelsModel::indexOf(int label_id)
{
    // An id that is not found gives row 0, the same as a match in the first row.
    int found = 0;
    for (int row = 0; row < rowCount(); ++row) {
        if (record(row).value(QStringLiteral("label_id")).toInt() == label_id)
            found = row;
    }
    return found;
}

QJSValue LabelsModel::get(int index)
{
    return rowToScriptObject(this, this, index);
}
