/*
 * Declares a flat table model that keeps fetched rows apart from shown rows. Filter setters emit
 * change signals, reset reads the database into m_rows, and refresh works out which of those rows
 * appear and in what order. The views see the positions in m_visible, never m_rows directly.
 */
#pragma once
// The desktop list of locations: two stock-summary rows first, the device's
// own location marked, sorted by title, stores before suppliers by default.

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariantMap>

class LocationsTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(QStringList excluded READ excluded WRITE setExcluded NOTIFY excludedChanged)
    Q_PROPERTY(QString searchstring READ searchstring WRITE setSearchstring NOTIFY searchstringChanged)
    Q_PROPERTY(bool showStores READ showStores WRITE setShowStores NOTIFY showStoresChanged)
    Q_PROPERTY(bool showSuppliers READ showSuppliers WRITE setShowSuppliers NOTIFY showSuppliersChanged)
    Q_PROPERTY(bool groupresults READ groupresults WRITE setGroupresults NOTIFY groupresultsChanged)

public:
    explicit LocationsTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Filled once in the constructor and left alone afterwards, as views ask for the role names
    // when they attach to the model.
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

    QStringList excluded() const { return m_excluded; }
    QString searchstring() const { return m_searchstring; }
    bool showStores() const { return m_showStores; }
    bool showSuppliers() const { return m_showSuppliers; }
    bool groupresults() const { return m_groupresults; }

    // The row shown at that position; an empty map outside the rows.
    Q_INVOKABLE QVariantMap get(int index) const;

signals:
    void excludedChanged(QStringList excluded);
    void searchstringChanged(QString searchstring);
    void showStoresChanged(bool showStores);
    void showSuppliersChanged(bool showSuppliers);
    void groupresultsChanged(bool groupresults);

public slots:
    void reset();
    // Recomputes the shown rows from those already in memory; changes in the database stay unseen
    // until reset.
    void refresh();
    void setExcluded(const QStringList &excluded);
    void setSearchstring(const QString &searchstring);
    void setShowStores(bool showStores);
    void setShowSuppliers(bool showSuppliers);
    void setGroupresults(bool groupresults);

private:
    QHash<int, QByteArray> m_roles;
    // Starts with the two summary rows, followed by the locations in query order. A row is a map
    // from role name to value.
    QList<QVariantMap> m_rows;
    // Positions in m_rows in display order: {0, 1, 5} shows the two summaries and then the sixth
    // stored row. Any change to m_rows makes it stale until refresh.
    QList<int> m_visible;
    // Must be one of the role names. With an unknown key all values compare as equal, and the rows
    // would appear in reverse of the stored order.
    QByteArray m_sortKey = "title";
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QStringList m_excluded;
    QString m_searchstring;
    bool m_showStores = true;
    bool m_showSuppliers = true;
    // Used by refresh after the sort, so it takes precedence over the title order.
    bool m_groupresults = true;
};
