#pragma once
// The older list of store groups: every row of `storegroups`, a title
// search that can leave groups out, and look-ups by row and by id.

#include "app/core/boundlistmodel.h"

#include <QList>
#include <QStringList>

class GroupsModel : public BoundListModel
{
    Q_OBJECT
    Q_PROPERTY(QStringList excluded READ excluded WRITE setExcluded NOTIFY excludedChanged)

public:
    explicit GroupsModel(QObject *parent = nullptr);

    QStringList excluded() const { return m_excluded; }

signals:
    void excludedChanged(QStringList excluded);

public slots:
    void reset();
    void refresh();
    void search(const QString &searchstring);
    void setExcluded(const QStringList &excluded);

public:
    Q_INVOKABLE int count() const { return rowCount(); }
    Q_INVOKABLE int storegroup_id(int index) const;
    Q_INVOKABLE QString title(int index) const;
    Q_INVOKABLE int indexOf(int storegroup_id) const;
    Q_INVOKABLE int getGroupID(int row) const { return storegroup_id(row); }
    Q_INVOKABLE QList<int> getLocations(int storegroup_id) const;
    Q_INVOKABLE QString getTitle(int storegroup_id) const;
    Q_INVOKABLE QString getName(int location_id) const;

private:
    void run();

    QStringList m_excluded;
    QString m_statement;
    QString m_pattern; // bound to :search when not empty
};
