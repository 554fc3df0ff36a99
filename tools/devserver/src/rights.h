#pragma once
// A user's rights as the device reads them: one level per section from the
// user's permissions (the group's when the user has a group), the user's own
// location filters, and the same access test the device runs before it
// lets a person change anything. The server runs it again on what arrives.

#include <QHash>
#include <QJsonArray>
#include <QString>

namespace devserver {

class Store;

class Rights
{
public:
    Rights(Store &store, qint64 user_id);

    qint64 user() const { return m_user; }
    // The stored level of a section ("write" when the permissions do not name it).
    QString level(const QString &section) const;
    // level "read" or "write"; id is the location (section locations) or the
    // product (section products) that a restricted level is tested against.
    bool allows(const QString &section, const QString &level, qint64 id) const;
    bool locationWithinFilter(qint64 location_id) const;
    // The section whose write level a table's rows need. "goods": goods in
    // or goods out; "stock": any section whose work moves stock; "": none.
    static QString sectionOf(const QString &table);
    // Whether the user holds a level that writes (plain or restricted) in
    // the section of a table, or in any section when it has none.
    bool writesFor(const QString &table) const;
    bool createdProduct(qint64 product_id) const;
    // Whether a login of the user may hold the device: one at a location
    // the user may read, or an unplaced one the user's login registered.
    bool mayHold(qint64 device_id) const;
    // Whether the user's login registered the device.
    bool registered(qint64 device_id) const;
    // Whether the user has logged in on the device, and may hold it still.
    bool holds(qint64 device_id) const;

private:
    bool anyRow(const QString &sql, const QList<QPair<const char *, QVariant>> &values) const;

    Store &m_store;
    qint64 m_user = 0;
    bool m_known = false;
    QHash<QString, QString> m_levels;
    QJsonArray m_filters;
};

} // namespace devserver
