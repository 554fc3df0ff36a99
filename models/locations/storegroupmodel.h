#pragma once
// A store group (a named set of locations) and the list of live groups.

#include "app/core/sqlquerymodel.h"

#include <QMap>
#include <QQuickItem>
#include <QSet>
#include <QVariantList>

class StoreGroupModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int storegroup_id READ storegroup_id WRITE setStoregroup_id NOTIFY storegroup_idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QVariantList locations READ locations WRITE setLocations NOTIFY locationsChanged)

public:
    explicit StoreGroupModel(QQuickItem *parent = nullptr);

    int storegroup_id() const { return m_storegroup_id; }
    QString title() const { return m_title; }
    // The member titles in ascending location id.
    QVariantList locations();

    Q_INVOKABLE bool inGroup(int location_id) const { return m_members.contains(location_id); }

signals:
    void saveSuccessful();
    void saveFailed(QString message);
    void storegroup_idChanged(int storegroup_id);
    void titleChanged(QString title);
    void locationsChanged(QVariantList locations);

public slots:
    void dumpLocations();
    void load(int storegroup_id);
    // The group row and every membership in one transaction.
    void save();
    // Marks the group deleted (status 1); emits saveSuccessful or saveFailed.
    void trash();
    void insert(int location_id);
    void remove(int location_id);
    void setStoregroup_id(int storegroup_id);
    void setTitle(const QString &title);
    void setLocations(const QVariantList &locations);

private:
    bool write(const QString &now, int *id);

    int m_storegroup_id = 0;
    QString m_title;
    QSet<int> m_members;
    QMap<int, QString> m_titles;
    QVariantList m_locations;
};

class StoreGroupsModel : public SqlQueryModel
{
    Q_OBJECT

public:
    explicit StoreGroupsModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

    Q_INVOKABLE int count() const { return rowCount(); }

public slots:
    void reset();
    void refresh();
    void search(const QString &searchstring);

private:
    void run();

    QString m_statement;
    QString m_pattern; // bound to :search when not empty
};
