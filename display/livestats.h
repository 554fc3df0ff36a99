#pragma once
// The interaction log of display mode. Watches the display readers' raw tag
// batches, decides which tagged items customers are handling ("On Pickup":
// taken off the shelf; "In Range": brought within reach), writes each
// customer visit to `interactions` with its items in `interactionproducts`,
// and is the live table of the products handled since the last reset.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

class LiveStats : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(qlonglong threshold READ threshold WRITE setThreshold NOTIFY thresholdChanged)
    Q_PROPERTY(int maxInteractions READ maxInteractions WRITE setMaxInteractions NOTIFY maxInteractionsChanged)
    Q_PROPERTY(qlonglong maxTotalDuration READ maxTotalDuration WRITE setMaxTotalDuration NOTIFY maxTotalDurationChanged)
    Q_PROPERTY(double maxAverageDuration READ maxAverageDuration WRITE setMaxAverageDuration NOTIFY maxAverageDurationChanged)
    Q_PROPERTY(int currenttags READ currenttags NOTIFY currenttagsChanged)
    Q_PROPERTY(bool onpickup READ onpickup WRITE setOnpickup NOTIFY onpickupChanged)
    Q_PROPERTY(qlonglong minmissing READ minmissing WRITE setMinmissing NOTIFY minmissingChanged)
    Q_PROPERTY(qlonglong maxmissing READ maxmissing WRITE setMaxmissing NOTIFY maxmissingChanged)
    Q_PROPERTY(int interaction_id READ interaction_id WRITE setInteraction_id NOTIFY interaction_idChanged)
    Q_PROPERTY(QDateTime interaction_start READ interaction_start WRITE setInteraction_start NOTIFY interaction_startChanged)
    Q_PROPERTY(QDateTime interaction_end READ interaction_end WRITE setInteraction_end NOTIFY interaction_endChanged)
    Q_PROPERTY(int minloggedinteraction READ minloggedinteraction WRITE setMinloggedinteraction NOTIFY minloggedinteractionChanged)

public:
    enum Roles {
        ProductIdRole = Qt::UserRole + 1,
        GtinRole,
        SkuRole,
        TitleRole,
        CategoryRole,
        BrandRole,
        ManufacturerRole,
        Colour1Role,
        Colour2Role,
        PriceRole,
        ImageRole,
        InteractionsRole,
        TotalDurationRole,
        AverageDurationRole
    };

    explicit LiveStats(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    qlonglong threshold() const { return m_threshold; }
    int maxInteractions() const { return m_maxInteractions; }
    qlonglong maxTotalDuration() const { return m_maxTotalDuration; }
    double maxAverageDuration() const { return m_maxAverageDuration; }
    int currenttags() const;
    bool onpickup() const { return m_onpickup; }
    qlonglong minmissing() const { return m_minmissing; }
    qlonglong maxmissing() const { return m_maxmissing; }
    int interaction_id() const { return m_interaction_id; }
    QDateTime interaction_start() const { return m_interaction_start; }
    QDateTime interaction_end() const { return m_interaction_end; }
    int minloggedinteraction() const { return m_minloggedinteraction; }

    // The text form of every time written to the log ("yyyy-MM-dd HH:mm:ss", UTC),
    // a reading of the device clock moved onto the server's as measured.
    static QString timeText(const QDateTime &utc);

signals:
    void thresholdChanged(qlonglong threshold);
    void maxInteractionsChanged(int maxInteractions);
    void maxTotalDurationChanged(qlonglong maxTotalDuration);
    void maxAverageDurationChanged(double maxAverageDuration);
    void currenttagsChanged(int currenttags);
    void onpickupChanged(bool onpickup);
    void minmissingChanged(qlonglong minmissing);
    void maxmissingChanged(qlonglong maxmissing);
    void interaction_idChanged(int interaction_id);
    void interaction_startChanged(QDateTime interaction_start);
    void interaction_endChanged(QDateTime interaction_end);
    void minloggedinteractionChanged(int minloggedinteraction);

public slots:
    void reset();
    void dataFeed(QStringList tags);
    void endLogging();

    void setThreshold(qlonglong threshold);
    void setMaxInteractions(int maxInteractions);
    void setMaxTotalDuration(qlonglong maxTotalDuration);
    void setMaxAverageDuration(double maxAverageDuration);
    void setOnpickup(bool onpickup);
    void setMinmissing(qlonglong minmissing);
    void setMaxmissing(qlonglong maxmissing);
    void setInteraction_id(int interaction_id);
    void setInteraction_start(QDateTime interaction_start);
    void setInteraction_end(QDateTime interaction_end);
    void setMinloggedinteraction(int minloggedinteraction);

private:
    void onPickupFeed(const QStringList &tags, qint64 now, QSet<QString> &tologandremove);
    void inRangeFeed(const QStringList &tags, qint64 now, QSet<QString> &tologandremove);
    // Tells a changed count of recent sightings and wakes up when the
    // oldest of them stops counting.
    void updateCurrenttags();
    void resolveTag(const QString &epc, const QDateTime &nowUtc);
    void writeInteractions(QStringList epcs, const QDateTime &end);

    // The table's steps.
    bool loadProductRow(int product_id);
    void countInteraction(int product_id);
    void refreshDurations(int product_id);
    void productRowChanged(int product_id);
    void clearTable();

    qlonglong m_threshold = 5000;
    int m_maxInteractions = 0;
    qlonglong m_maxTotalDuration = 0;
    double m_maxAverageDuration = 0;
    bool m_onpickup = false;
    qlonglong m_minmissing = 500;
    qlonglong m_maxmissing = 30000;
    int m_interaction_id = 0;
    QDateTime m_interaction_start;
    QDateTime m_interaction_end;
    int m_minloggedinteraction = 0;

    // Tracking.
    QMap<QString, int> m_knowntags;
    QHash<int, QStringList> m_tagsbyproduct;
    QMap<QString, int> m_productinstances;
    QHash<QString, qint64> m_lastseen;
    QHash<QString, qint64> m_tagduration;
    QSet<QString> m_ignorelist;
    QSet<QString> m_onshelf;
    QSet<QString> m_inhand;
    QSet<QString> m_missing;
    qint64 m_lastfeed = 0;
    int m_currenttags = 0;
    QTimer m_currenttagsExpiry;
    QMap<QString, QDateTime> m_activeinteractions;

    // The log's own time line: the read time of the latest batch handled,
    // and of the latest end of logging (batches read before it are stale).
    qint64 m_feedtime = 0;
    qint64 m_endedat = 0;

    // The table.
    QMap<int, QVariantMap> m_product;
    QList<int> m_productorder;
};
