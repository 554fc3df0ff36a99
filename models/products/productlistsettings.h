/*
 * Declares a table model with one row per product field and properties for sorting and display
 * that QML can bind to. Views read the rows through roles, while listRoleNames offers just the
 * enabled fields as a ready list. The constructor calls load(), so rows and flags are filled from
 * the start, and calling load() again rebuilds the rows.
 */
#pragma once
// Which product fields product lists show, and two display switches; kept
// in the settings store.

#include <QAbstractTableModel>
#include <QVariantList>
#include <QVariantMap>

class ProductListSettings : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(QByteArray sortRole READ sortRole WRITE setSortRole NOTIFY sortRoleChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(bool planogramExpanded READ planogramExpanded WRITE setPlanogramExpanded NOTIFY planogramExpandedChanged)
    Q_PROPERTY(bool showFieldnames READ showFieldnames WRITE setShowFieldnames NOTIFY showFieldnamesChanged)
    Q_PROPERTY(bool showEmpty READ showEmpty WRITE setShowEmpty NOTIFY showEmptyChanged)
    Q_PROPERTY(QVariantList listRoleNames READ listRoleNames WRITE setListRoleNames NOTIFY listRoleNamesChanged)
public:
    explicit ProductListSettings(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QByteArray sortRole() const { return m_sortRole; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    bool planogramExpanded() const { return m_planogramExpanded; }
    bool showFieldnames() const { return m_showFieldnames; }
    bool showEmpty() const { return m_showEmpty; }
    QVariantList listRoleNames() const { return m_listRoleNames; }

    Q_INVOKABLE QVariantMap get(int index) const;
    Q_INVOKABLE bool value(const QString &field) const;

signals:
    void sortRoleChanged(QByteArray sortRole);
    void sortOrderChanged(Qt::SortOrder sortOrder);
    void planogramExpandedChanged(bool planogramExpanded);
    void showFieldnamesChanged(bool showFieldnames);
    void showEmptyChanged(bool showEmpty);
    void listRoleNamesChanged(QVariantList listRoleNames);

public slots:
    void load();
    // Does nothing: toggle() and the setters of the two show switches write their change at once.
    void save() {}
    void toggle(int idx);
    void updateListRoleNames();
    void setSortRole(const QByteArray &sortRole);
    void setSortOrder(Qt::SortOrder sortOrder);
    void setPlanogramExpanded(bool planogramExpanded);
    void setShowFieldnames(bool showFieldnames);
    void setShowEmpty(bool showEmpty);
    // A list set from outside lasts until the next updateListRoleNames(), which load() and
    // toggle() both call.
    void setListRoleNames(const QVariantList &listRoleNames);

private:
    // One map per row with the keys field and title; the on/off state lives in m_flags.
    QList<QVariantMap> m_rows;
    // Keyed by field name, not by row. load() overwrites the flags of the fields it lists but does
    // not clear the hash.
    QHash<QString, bool> m_flags;
    QByteArray m_sortRole;
    // Together with the initial sort role created, this puts the newest first.
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    bool m_planogramExpanded = false;
    bool m_showFieldnames = true;
    bool m_showEmpty = true;
    // Derived from m_rows and m_flags, so it must be rebuilt whenever either changes.
    QVariantList m_listRoleNames;
};
