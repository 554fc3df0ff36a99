/*
 * Exposes one device record as Qt properties over plain fields, with load() and save() as slots
 * that QML can call too. Values set here stay in memory until save(), and a load() before that
 * discards them.
 */
#pragma once
// This installation's row of `devices`.

#include <QDateTime>
#include <QObject>

class DeviceModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int device_id READ device_id WRITE setDevice_id NOTIFY device_idChanged)
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(int version_app READ version_app WRITE setVersion_app NOTIFY version_appChanged)
    Q_PROPERTY(int version_schema READ version_schema WRITE setVersion_schema NOTIFY version_schemaChanged)
    Q_PROPERTY(int syncs READ syncs WRITE setSyncs NOTIFY syncsChanged)
    Q_PROPERTY(QDateTime lastsync READ lastsync WRITE setLastsync NOTIFY lastsyncChanged)

public:
    explicit DeviceModel(QObject *parent = nullptr);

    // Writing a property stores it; the change signals come from save().
    int device_id() const { return m_device_id; }
    // Does not fetch the other row: a save() after this writes the current fields under the new
    // id.
    void setDevice_id(int v) { m_device_id = v; }
    int location_id() const { return m_location_id; }
    void setLocation_id(int v) { m_location_id = v; }
    QString title() const { return m_title; }
    void setTitle(const QString &v) { m_title = v; }
    int version_app() const { return m_version_app; }
    void setVersion_app(int v) { m_version_app = v; }
    int version_schema() const { return m_version_schema; }
    void setVersion_schema(int v) { m_version_schema = v; }
    int syncs() const { return m_syncs; }
    void setSyncs(int v) { m_syncs = v; }
    QDateTime lastsync() const { return m_lastsync; }
    // Takes a time in any zone; save() converts it to UTC and drops fractions of a second.
    void setLastsync(const QDateTime &v) { m_lastsync = v; }

public slots:
    void load(int device_id);
    // Returns whether the row was written.
    bool save();

signals:
    void device_idChanged();
    void location_idChanged();
    void titleChanged();
    void version_appChanged();
    void version_schemaChanged();
    void syncsChanged();
    void lastsyncChanged();

private:
    // 0 stands for no device: save() then returns false without a query.
    int m_device_id = 0;
    int m_location_id = 0;
    QString m_title;
    int m_version_app = 0;
    int m_version_schema = 0;
    int m_syncs = 0;
    // Invalid until load() or the setter gives it a value.
    QDateTime m_lastsync;
};
