#include "sync/checkfollow.h"

#include "app/core/database.h"

#include <QDebug>
#include <QSqlQuery>

namespace {

// What tells a stock check from another: where, when and by whom it was made.
QVariantList checkIdentity(qint64 key)
{
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT location_id, area_id, created, createdby FROM stockinventory "
                             "WHERE stockinventory_id=?"));
    q.addBindValue(key);
    if (!q.exec() || !q.next() || q.value(2).toString().isEmpty())
        return {};
    return {q.value(0), q.value(1), q.value(2), q.value(3)};
}

// The keys of the checks here with that identity.
QList<qint64> checksAlike(const QVariantList &identity)
{
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT stockinventory_id FROM stockinventory WHERE location_id IS ? AND area_id IS ? "
                             "AND created IS ? AND createdby IS ?"));
    for (const QVariant &v : identity)
        q.addBindValue(v);
    QList<qint64> found;
    if (q.exec()) {
        while (q.next())
            found << q.value(0).toLongLong();
    }
    return found;
}

} // namespace

void CheckFollow::note(qint64 key)
{
    clear();
    if (key > 0)
        m_identity = checkIdentity(key);
    if (m_identity.isEmpty())
        return;
    m_keys.insert(key);
    // Another check made in the same second, at the same place, by the same
    // person is another check: while this one's row is away (given way to
    // the server's copy, which has not come yet), it is not this one.
    for (qint64 alike : checksAlike(m_identity)) {
        if (alike != key)
            m_twins.insert(alike);
    }
}

void CheckFollow::clear()
{
    m_identity.clear();
    m_keys.clear();
    m_twins.clear();
}

qint64 CheckFollow::follow(qint64 key)
{
    if (m_identity.isEmpty() || checkIdentity(key) == m_identity)
        return key;
    QList<qint64> found;
    for (qint64 alike : checksAlike(m_identity)) {
        if (!m_twins.contains(alike))
            found << alike;
    }
    // Two alike, or none (its copy has not come).
    if (found.size() != 1) {
        qDebug() << "CheckFollow: stock check" << key << "not followed, candidates:" << found;
        return 0;
    }
    qDebug() << "CheckFollow: stock check" << key << "is now" << found.first();
    m_keys.insert(found.first());
    return found.first();
}
