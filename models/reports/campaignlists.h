#pragma once
// The campaign manager's list (current and future, or past and disabled
// campaigns) and the short pick list of live campaigns.

#include <QAbstractTableModel>
#include <QHash>
#include "app/core/sqlquerymodel.h"
#include <QVariantMap>

class CampaignsModel : public SqlListModel
{
    Q_OBJECT
    Q_PROPERTY(bool showPast READ showPast WRITE setShowPast NOTIFY showPastChanged)
    Q_PROPERTY(bool showCurrent READ showCurrent WRITE setShowCurrent NOTIFY showCurrentChanged)

public:
    explicit CampaignsModel(QObject *parent = nullptr);

    bool showPast() const { return m_showPast; }
    bool showCurrent() const { return m_showCurrent; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

    // The WHERE condition of the list for the given flags; `now` is bound
    // as ":now".
    static QString listRule(bool showPast, bool showCurrent);

    Q_INVOKABLE int count() const { return rowCount(); }
    Q_INVOKABLE int getCampaignID(int row) const;
    Q_INVOKABLE int getTemplateID(int row) const;
    Q_INVOKABLE int indexOf(int campaign_id) const;
    Q_INVOKABLE QString getTemplate(int campaign_id, bool preview);
    Q_INVOKABLE QString getTemplate(int campaign_id) { return getTemplate(campaign_id, true); }

signals:
    void showPastChanged(bool showPast);
    void showCurrentChanged(bool showCurrent);

public slots:
    void search(QString searchstring);
    void reset();
    void refresh();
    void setShowPast(bool showPast);
    void setShowCurrent(bool showCurrent);

private:
    void run(const QString &query, const QVariantMap &values);
    QVariant column(int row, const char *name) const;

    bool m_showPast = false;
    bool m_showCurrent = true;
    QString m_query;
    QVariantMap m_values;
    QHash<int, QByteArray> m_roles;
    int m_filterRole = -1;
    int m_locationsRole = -1;
    // The texts of each filter of the rows, built once per run of the query:
    // many campaigns share a filter.
    mutable QHash<QString, QVariant> m_filterTexts;
    mutable QHash<QString, QVariant> m_locationTexts;
};

class CampaignSelectModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit CampaignSelectModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

    Q_INVOKABLE int getCampaignID(int row) const;

private:
    QHash<int, QByteArray> m_roles;
    QList<QVariantMap> m_rows;
};
