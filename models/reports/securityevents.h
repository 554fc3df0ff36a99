/*
 * Carries one security event as a QObject with notifying properties, and declares two table models
 * for lists of events and of photos. Both list models build on SecurityRowsModel, which keeps the
 * role table, the column names and the rows, so they differ only in what they put there and in how
 * they are refreshed. The event object and the photos model each have a securityevent_id property
 * and a load() slot that takes such an id, while the events model takes no id and has reset()
 * instead.
 */
#pragma once
// Security events: spans during which tagged products were in reach of the
// readers in security mode, with the stock set of the tags seen and the
// camera photos taken meanwhile. Kept on this device only.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QVariantMap>

class SecurityEventModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int securityevent_id READ securityevent_id WRITE setSecurityevent_id NOTIFY securityevent_idChanged)
    Q_PROPERTY(QDateTime firstseen READ firstseen WRITE setFirstseen NOTIFY firstseenChanged)
    Q_PROPERTY(QDateTime lastseen READ lastseen WRITE setLastseen NOTIFY lastseenChanged)
    Q_PROPERTY(int quantity_id READ quantity_id WRITE setQuantity_id NOTIFY quantity_idChanged)
    Q_PROPERTY(bool resolved READ resolved WRITE setResolved NOTIFY resolvedChanged)
    Q_PROPERTY(QDateTime resolvedtime READ resolvedtime WRITE setResolvedtime NOTIFY resolvedtimeChanged)

public:
    explicit SecurityEventModel(QObject *parent = nullptr);

    int securityevent_id() const { return m_securityevent_id; }
    QDateTime firstseen() const { return m_firstseen; }
    QDateTime lastseen() const { return m_lastseen; }
    int quantity_id() const { return m_quantity_id; }
    bool resolved() const { return m_resolved; }
    QDateTime resolvedtime() const { return m_resolvedtime; }

    // Invokable rather than a property, so QML has to call it again to get a new value; no signal
    // announces a change.
    Q_INVOKABLE QString securityimagepath();

signals:
    void securityevent_idChanged(int securityevent_id);
    void firstseenChanged(QDateTime firstseen);
    void lastseenChanged(QDateTime lastseen);
    void quantity_idChanged(int quantity_id);
    void resolvedChanged(bool resolved);
    void resolvedtimeChanged(QDateTime resolvedtime);

public slots:
    void newEvent();
    void closeEvent(int offset);
    // Forwards with offset 0, so both forms end in the same implementation.
    void closeEvent() { closeEvent(0); }
    void addPhoto(QString image);
    void load(int securityevent_id);
    void setSecurityevent_id(int securityevent_id);
    void setFirstseen(QDateTime firstseen);
    void setLastseen(QDateTime lastseen);
    void setQuantity_id(int quantity_id);
    void setResolved(bool resolved);
    void setResolvedtime(QDateTime resolvedtime);

private:
    int m_securityevent_id = 0;
    // Null, and so not isValid(), until a time is set; the same holds for the other two times.
    QDateTime m_firstseen;
    QDateTime m_lastseen;
    int m_quantity_id = 0;
    bool m_resolved = false;
    QDateTime m_resolvedtime;
};

// Rows of maps keyed by column name, one role per column.
class SecurityRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    SecurityRowsModel(const QList<QByteArray> &columns, QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Views look the names up when they attach to the model or after a reset, so m_roles has to be
    // filled before then.
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

protected:
    QHash<int, QByteArray> m_roles;
    QList<QByteArray> m_columns;
    // One map per row; a change to it must be wrapped in the matching begin and end calls of the
    // model, or attached views keep stale rows.
    QList<QVariantMap> m_data;
};

class SecurityEventsModel : public SecurityRowsModel
{
    Q_OBJECT

public:
    explicit SecurityEventsModel(QObject *parent = nullptr);

    // QML receives the map by value, so writing to it does not alter the row in the model.
    Q_INVOKABLE QVariantMap get(int index);

public slots:
    void reset();
};

class SecurityPhotosModel : public SecurityRowsModel
{
    Q_OBJECT
    Q_PROPERTY(int securityevent_id READ securityevent_id WRITE setSecurityevent_id NOTIFY securityevent_idChanged)

public:
    explicit SecurityPhotosModel(QObject *parent = nullptr);

    int securityevent_id() const { return m_securityevent_id; }

    Q_INVOKABLE QVariantMap get(int index);

signals:
    void securityevent_idChanged(int securityevent_id);

public slots:
    void load(int securityevent_id);
    void setSecurityevent_id(int securityevent_id);

private:
    int m_securityevent_id = 0;
};
