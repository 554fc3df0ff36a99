#pragma once
// The planogram areas that call for attention: areas unchanged for a number
// of days, and areas whose stock reaches a percentage of their planogram.
// Each area's own threshold wins; 0 or less falls back to the model's.

#include <QAbstractTableModel>
#include <QList>
#include <QVariantMap>

class PlanogramAlertModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(int alerts READ alerts NOTIFY alertsChanged)

public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

    int location_id() const { return m_location_id; }
    int alerts() const { return m_alerts; }

    // The row listed at that position; an empty map outside the rows.
    Q_INVOKABLE QVariantMap get(int index) const;

signals:
    void location_idChanged(int location_id);
    void alertsChanged(int alerts);

public slots:
    void load(int location_id);
    void load() { load(0); }
    void reload() { load(m_location_id); }
    void refresh();
    void setLocation_id(int location_id);
    void setAlerts(int alerts);

protected:
    PlanogramAlertModel(const char *name, const char *figure, const char *threshold, QObject *parent);
    // The statement for one location (0: every location).
    virtual QString statement(int location_id) const = 0;
    virtual int modelThreshold() const = 0;

private:
    QByteArray m_name;
    QHash<int, QByteArray> m_roles;
    QList<QVariantMap> m_rows;
    QList<int> m_visible;
    int m_location_id = 0;
    int m_alerts = 0;
};

class PlanogramAlertDays : public PlanogramAlertModel
{
    Q_OBJECT
    Q_PROPERTY(int alertdays READ alertdays WRITE setAlertdays NOTIFY alertdaysChanged)

public:
    explicit PlanogramAlertDays(QObject *parent = nullptr);
    int alertdays() const { return m_alertdays; }

signals:
    void alertdaysChanged(int alertdays);

public slots:
    void setAlertdays(int alertdays);

protected:
    QString statement(int location_id) const override;
    int modelThreshold() const override { return m_alertdays; }

private:
    int m_alertdays = 14;
};

class PlanogramAlertPercent : public PlanogramAlertModel
{
    Q_OBJECT
    Q_PROPERTY(int alertpercent READ alertpercent WRITE setAlertpercent NOTIFY alertpercentChanged)

public:
    explicit PlanogramAlertPercent(QObject *parent = nullptr);
    int alertpercent() const { return m_alertpercent; }

signals:
    void alertpercentChanged(int alertpercent);

public slots:
    void setAlertpercent(int alertpercent);

protected:
    QString statement(int location_id) const override;
    int modelThreshold() const override { return m_alertpercent; }

private:
    int m_alertpercent = 50;
};
