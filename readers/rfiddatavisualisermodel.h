#pragma once
// The raw tag view: one row per distinct EPC read since the last reset, with
// read statistics (found count and percentage, time since last seen, the
// longest gap and a suggested display-mode trigger time) and the latest
// read's reader, antenna and signal, plus the average signal per reader
// antenna over the last second. Pages feed it the controller's tagdata.

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class RfidDataVisualiserModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(bool ignoreproductless READ ignoreproductless WRITE setIgnoreproductless NOTIFY ignoreproductlessChanged)
    Q_PROPERTY(int totaltags READ totaltags WRITE setTotaltags NOTIFY totaltagsChanged)
    Q_PROPERTY(int totalproducttags READ totalproducttags WRITE setTotalproducttags NOTIFY totalproducttagsChanged)
    Q_PROPERTY(QString longesttrigger READ longesttrigger WRITE setLongesttrigger NOTIFY longesttriggerChanged)

public:
    enum Roles {
        EpcRole = Qt::UserRole + 1,
        ProductIdRole,
        ImageRole,
        SkuRole,
        TitleRole,
        CategoryRole,
        BrandRole,
        RssiRole,
        ReaderRole,
        AntennaRole,
        FoundRole,
        FoundPercentRole,
        LastSeenRole,
        TimeSinceRole,
        RowColourRole,
        LongestGapRole,
        FormattedGapRole,
        SignalStrengthRole,
        AntennaBiasRole,
        AntennaHistoryRole,
        CalColourRole,
        TriggerTimeRole,
        FormattedTriggerTimeRole,
    };

    explicit RfidDataVisualiserModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QVariantMap get(int index) const;

    bool ignoreproductless() const { return m_ignoreproductless; }
    int totaltags() const { return m_totaltags; }
    int totalproducttags() const { return m_totalproducttags; }
    QString longesttrigger() const { return m_longesttrigger; }

signals:
    void ignoreproductlessChanged(bool ignoreproductless);
    void totaltagsChanged(int totaltags);
    void totalproducttagsChanged(int totalproducttags);
    void longesttriggerChanged(QString longesttrigger);

public slots:
    void reset();
    void updateTagdata(QVariantList tagdata);
    void updateEpcs(QStringList epcs);

    void setIgnoreproductless(bool ignoreproductless);
    void setTotaltags(int totaltags);
    void setTotalproducttags(int totalproducttags);
    void setLongesttrigger(QString longesttrigger);

private:
    // A new row's epc and product values; false when no live transponder
    // was found (the EPC is then ignored while ignoreproductless is set).
    bool lookupProduct(const QString &epc, QVariantMap *row) const;
    // Whether a looked-up row counts as having a product.
    static bool hasProduct(const QVariantMap &row);
    void appendRow(const QString &epc, const QVariantMap &row);
    void refreshRows(qint64 now, bool full, bool biasWindow);

    QList<QVariantMap> m_rows;
    QHash<QString, int> m_rowOfEpc;
    QSet<QString> m_ignored;
    int m_updates = 0;
    qint64 m_lastBias = 0;
    qint64 m_longestTrigger = 0;

    bool m_ignoreproductless = false;
    int m_totaltags = 0;
    int m_totalproducttags = 0;
    QString m_longesttrigger = QStringLiteral("None");
};
