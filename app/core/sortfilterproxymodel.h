/*
 * Declares a sort proxy whose source, role name and order are QML properties. QML may assign these
 * in any order while it builds the object, so the role name is stored and componentComplete()
 * resolves it once more at the end.
 */
#pragma once
// A proxy that QML sorts by a role given by name.

#include <QJSValue>
#include <QQmlParserStatus>
#include <QSortFilterProxyModel>

class SortFilterProxyModel : public QSortFilterProxyModel, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QObject *source READ source WRITE setSource)
    Q_PROPERTY(QByteArray sortRole READ sortRole WRITE setSortRole)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder)

public:
    explicit SortFilterProxyModel(QObject *parent = nullptr);

    int count() const { return rowCount(); }
    QObject *source() const { return sourceModel(); }
    void setSource(QObject *source);

    QByteArray sortRole() const { return m_sortRole; }
    void setSortRole(const QByteArray &role);

    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(Qt::SortOrder order);

    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override {}
    void componentComplete() override;

    Q_INVOKABLE QJSValue get(int index);

    // The role number of a role name; -1 when the source has none.
    int roleKey(const QByteArray &name) const;

signals:
    // Follows row inserts and removals, which the constructor connects to it.
    void countChanged();

private:
    bool m_complete = false;
    // Kept as a name, since the number depends on the source; empty means no role is chosen.
    QByteArray m_sortRole;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
