/*
 * Declares a list model whose properties are filters on one database query. Changing a filter
 * rebuilds the query and re-reads the rows, and the invokable methods look up a row's id or title
 * by its position. Those positions hold until the next read, so code that needs to remember a
 * choice should keep the location_id and find it again with indexOf.
 */
#pragma once
// The list of locations with their address and country, for pickers and
// lists: narrowed by search words, excluded ids and location type, ordered
// by type and then title.

#include "app/core/boundlistmodel.h"

#include <QStringList>

class LocationsModel : public BoundListModel
{
    Q_OBJECT
    Q_PROPERTY(QStringList excluded READ excluded WRITE setExcluded NOTIFY excludedChanged)
    Q_PROPERTY(QString searchstring READ searchstring WRITE setSearchstring NOTIFY searchstringChanged)
    Q_PROPERTY(bool showStores READ showStores WRITE setShowStores NOTIFY showStoresChanged)
    Q_PROPERTY(bool showSuppliers READ showSuppliers WRITE setShowSuppliers NOTIFY showSuppliersChanged)
    // Only the locations the logged-in user may read (default false: all).
    Q_PROPERTY(bool openOnly READ openOnly WRITE setOpenOnly NOTIFY openOnlyChanged)

public:
    explicit LocationsModel(QObject *parent = nullptr);

    QStringList excluded() const { return m_excluded; }
    QString searchstring() const { return m_searchstring; }
    bool showStores() const { return m_showStores; }
    bool showSuppliers() const { return m_showSuppliers; }
    bool openOnly() const { return m_openOnly; }
    void setOpenOnly(bool openOnly);
    void setExcluded(const QStringList &excluded);

    Q_INVOKABLE int count() const;
    Q_INVOKABLE int location_id(int index) const;
    Q_INVOKABLE int getLocationID(int row) const { return location_id(row); }
    Q_INVOKABLE QString title(int index) const;
    Q_INVOKABLE int indexOf(int location_id) const;

signals:
    void excludedChanged();
    void showStoresChanged(bool showStores);
    void showSuppliersChanged(bool showSuppliers);
    void searchstringChanged(QString searchstring);
    void openOnlyChanged();

public slots:
    // Needed whenever a filter or the user's rights have changed, because it builds the statement
    // anew.
    void reset();
    // Enough when only the table contents have changed; filters and readable ids stay as the last
    // reset left them.
    void refresh();
    void search(const QString &searchstring);
    void setShowStores(bool showStores);
    void setShowSuppliers(bool showSuppliers);
    void setSearchstring(const QString &searchstring);

private:
    void run();

    QStringList m_excluded;
    QString m_searchstring;
    // The two flags work as a pair: one alone selects its type, both select every type, neither
    // selects OTHER.
    bool m_showStores = true;
    bool m_showSuppliers = true;
    bool m_openOnly = false;
    // Holds placeholders for the words in m_words, so the two belong together and must come from
    // the same reset.
    QString m_statement;
    QStringList m_words;
};
