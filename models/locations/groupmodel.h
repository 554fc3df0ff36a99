#pragma once
// The older record of a store group: a title and member locations kept in
// `storegroups` and `storegrouplocations`. As a list it has no rows.

#include <QList>
#include "app/core/sqlquerymodel.h"
#include <QString>

class GroupModel : public SqlListModel
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QList<int> location_ids READ location_ids WRITE setLocation_ids NOTIFY location_idsChanged)
    Q_PROPERTY(int storegroup_id READ storegroup_id WRITE setStoregroup_id NOTIFY storegroup_idChanged)
    Q_PROPERTY(bool all_locations READ all_locations WRITE setAll_locations NOTIFY all_locationsChanged)

public:
    explicit GroupModel(QObject *parent = nullptr);

    QString title() const { return m_title; }
    QList<int> location_ids() const { return m_location_ids; }
    int storegroup_id() const { return m_storegroup_id; }
    bool all_locations() const { return m_all_locations; }

    Q_INVOKABLE bool hasLocation(int location_id) const { return m_location_ids.contains(location_id); }

signals:
    void titleChanged(QString title);
    void location_idsChanged(QList<int> location_ids);
    void storegroup_idChanged(int storegroup_id);
    void all_locationsChanged(bool all_locations);

public slots:
    // Writes the group and its memberships in one transaction: a failed
    // statement leaves the tables and the record as they were.
    void save();
    void load(int storegroup_id);
    void addLocation(int location_id) { m_location_ids.append(location_id); }
    void removeLocation(int location_id) { m_location_ids.removeOne(location_id); }
    void setTitle(const QString &title);
    void setLocation_ids(const QList<int> &location_ids);
    void setStoregroup_id(int storegroup_id);
    void setAll_locations(bool all_locations);

private:
    bool write(const QString &now, int *newId);

    QString m_title;
    QList<int> m_location_ids;
    int m_storegroup_id = -1;
    bool m_all_locations = false;
};
