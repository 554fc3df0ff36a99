/*
 * Finds out whether a keyed row is gone with a one-row query, run when a watched property changes
 * or a write notice names the table. These paths meet in check(), which compares the answer with
 * the last one and signals just a change.
 */
#include "rowwatch.h"

#include "app/core/database.h"
#include "app/core/writenotice.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool isName(const QString &text)
{
    // Table and column names cannot be bound as query values; they are put into the SQL text, so
    // they must fit this pattern first.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(text).hasMatch();
}

} // namespace

RowWatch::RowWatch(QObject *parent)
    : QObject(parent)
{
    connect(Database::writeNotice(), &Database::WriteNotice::tablesWritten, this, &RowWatch::tablesWritten);
}

QString RowWatch::notice() const
{
    return tr("This record was removed on another device.");
}

void RowWatch::setTable(const QString &table)
{
    if (m_table == table)
        return;
    m_table = table;
    emit watchChanged();
    // The properties arrive one at a time. Until table, key column and key are all set, check()
    // queries nothing and reports the row as not removed.
    check();
}

void RowWatch::setKeyColumn(const QString &column)
{
    if (m_keyColumn == column)
        return;
    m_keyColumn = column;
    emit watchChanged();
    check();
}

void RowWatch::setKey(const QVariant &key)
{
    if (m_key == key)
        return;
    m_key = key;
    emit watchChanged();
    check();
}

void RowWatch::setLiveOnly(bool liveOnly)
{
    if (m_liveOnly == liveOnly)
        return;
    m_liveOnly = liveOnly;
    emit watchChanged();
    check();
}

void RowWatch::check()
{
    bool removed = false;
    const bool none = !m_key.isValid() || m_key.isNull() || m_key.toString().isEmpty() || m_key.toString() == QLatin1String("0");
    if (!none && isName(m_table) && isName(m_keyColumn)) {
        QSqlQuery q(Database::connection());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"%3\" = ? LIMIT 1")
                      .arg(m_liveOnly ? QStringLiteral("status") : QStringLiteral("1"), m_table, m_keyColumn));
        q.addBindValue(m_key);
        // A failed query leaves `removed` false, so a database error does not show as a deleted
        // record.
        if (q.exec())
            removed = !q.next() || (m_liveOnly && q.value(0).toInt() != 0);
        else
            qDebug() << "RowWatch: not looked at:" << q.lastError().text();
        q.finish();
    }
    if (removed == m_removed)
        return;
    // Stored before the signal, so that a slot calling removed() gets the new answer.
    m_removed = removed;
    emit removedChanged(removed);
}

void RowWatch::tablesWritten(const QStringList &tables)
{
    if (tables.contains(m_table, Qt::CaseInsensitive))
        check();
}
