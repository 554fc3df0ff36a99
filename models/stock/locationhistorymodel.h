/*
 * Declares two list models that each show the result of one SQL statement, with its columns as
 * named roles. Setting an id or the search text runs the statement again through reset(), which
 * also rebuilds the role map that data() and roleNames() rely on. getLocationHistoryID() turns a
 * row of the first model into the key that the second one takes as locationhistory_id.
 */
#pragma once
// A location's stock history and the product lines of one history entry.

#include "app/core/sqlquerymodel.h"

#include <QVariantList>

class LocationHistoryModel : public SqlListModel
{
    Q_OBJECT
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)

public:
    explicit LocationHistoryModel(QObject *parent = nullptr);

    int location_id() const { return m_location_id; }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void location_idChanged(int arg);

public slots:
    void reset();
    void setLocation_id(int arg);

public:
    Q_INVOKABLE int count();
    // Returns 0 for a row outside the list.
    Q_INVOKABLE int getLocationHistoryID(int row);

private:
    void rebuildRoles();

    int m_location_id = 0;
    // Follows the columns of the current statement and is rebuilt on each reset().
    QHash<int, QByteArray> m_roles;
};

class LocationHistoryProductsModel : public SqlListModel
{
    Q_OBJECT
    Q_PROPERTY(int locationhistory_id READ locationhistory_id WRITE setLocationhistory_id NOTIFY locationhistory_idChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QVariantList roleList READ roleList CONSTANT)

public:
    explicit LocationHistoryProductsModel(QObject *parent = nullptr);

    int locationhistory_id() const { return m_locationhistory_id; }
    QString search() const { return m_search; }
    QVariantList roleList() const { return m_roleList; }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void locationhistory_idChanged(int arg);
    void searchChanged(QString search);

public slots:
    void reset();
    void setLocationhistory_id(int arg);
    void setSearch(QString search);

public:
    Q_INVOKABLE int count();

private:
    void rebuildRoles();

    int m_locationhistory_id = 0;
    // Split at spaces into words, all of which must match.
    QString m_search;
    QVariantList m_roleList;
    // Holds one role more than the statement has columns, for imagesmall.
    QHash<int, QByteArray> m_roles;
};
