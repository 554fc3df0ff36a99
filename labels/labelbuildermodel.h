#pragma once
// One label document while it is designed: title, size in printer dots and
// zones, loaded from and stored in the table "labels".

#include <QByteArray>
#include <QQuickItem>
#include <QSize>
#include <QVariantList>
#include <QVariantMap>

class LabelBuilderModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int label_id READ label_id WRITE setLabel_id NOTIFY label_idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString json READ json WRITE setJson NOTIFY jsonChanged)
    Q_PROPERTY(int resolutionWidth READ resolutionWidth WRITE setResolutionWidth NOTIFY resolutionWidthChanged)
    Q_PROPERTY(int resolutionHeight READ resolutionHeight WRITE setResolutionHeight NOTIFY resolutionHeightChanged)
    Q_PROPERTY(QVariantList zones READ zones WRITE setZones NOTIFY zonesChanged)
    Q_PROPERTY(int activeZone READ activeZone WRITE setActiveZone NOTIFY activeZoneChanged)
    Q_PROPERTY(int product_id READ product_id WRITE setProduct_id NOTIFY product_idChanged)
    Q_PROPERTY(int duplicatetemplate READ duplicatetemplate WRITE setDuplicatetemplate NOTIFY duplicatetemplateChanged)
    // A video file chosen for the active zone; it becomes the zone's source
    // and is uploaded with the label's pictures when the label is saved.
    Q_PROPERTY(QString pendingvideo READ pendingvideo WRITE setPendingvideo NOTIFY pendingvideoChanged)

public:
    explicit LabelBuilderModel(QQuickItem *parent = nullptr);
    ~LabelBuilderModel() override;

    int label_id() const { return m_label_id; }
    QString title() const { return m_title; }
    QString json() const { return m_json; }
    int resolutionWidth() const { return m_resolutionWidth; }
    int resolutionHeight() const { return m_resolutionHeight; }
    QVariantList zones() const { return m_zones; }
    int activeZone() const { return m_activeZone; }
    int product_id() const { return m_product_id; }
    int duplicatetemplate() const { return m_duplicatetemplate; }
    QString pendingvideo() const { return m_pendingvideo; }

    Q_INVOKABLE QByteArray genJSON();
    // A picture's own size from its file's header (nothing decoded);
    // invalid when it cannot be read there.
    Q_INVOKABLE QSize pictureSize(const QString &source) const;
    Q_INVOKABLE QByteArray genZPL();
    Q_INVOKABLE void dumpImageData(QString filename);

signals:
    void saveSuccessful();
    void saveAndClose();
    void saveFailed(QString message);
    void label_idChanged(int label_id);
    void titleChanged(QString title);
    void jsonChanged(QString json);
    void resolutionWidthChanged(int resolutionWidth);
    void resolutionHeightChanged(int resolutionHeight);
    void zonesChanged(QVariantList zones);
    void activeZoneChanged(int activeZone);
    void product_idChanged(int product_id);
    void duplicatetemplateChanged(int duplicatetemplate);
    void pendingvideoChanged(QString pendingvideo);

public slots:
    void load(int template_id);
    void save();
    void uploadContent();
    void trash();
    void makeDefault();
    void moveBack(int activeZone);
    void moveForward(int activeZone);
    void duplicateZone(int activeZone);
    void deleteZone(int activeZone);
    void appendZone(QVariantMap map);
    void updateZoneValue(int index, QString key, QVariant value);

    void setLabel_id(int label_id);
    void setTitle(QString title);
    void setJson(QString json);
    void setResolutionWidth(int resolutionWidth);
    void setResolutionHeight(int resolutionHeight);
    void setZones(QVariantList zones);
    void setActiveZone(int activeZone);
    void setProduct_id(int product_id);
    void setDuplicatetemplate(int duplicatetemplate);
    void setPendingvideo(QString pendingvideo);

private:
    void mediaPass();
    QString mediaSource(const QString &source, const QString &cacheurl);
    QString uploadFile(QString path);

    int m_label_id = 0;
    QString m_title;
    QString m_json;
    int m_resolutionWidth = 1920;
    int m_resolutionHeight = 1080;
    QVariantList m_zones;
    int m_activeZone = -1;
    int m_product_id = 0;
    int m_duplicatetemplate = 0;
    QString m_pendingvideo;
};
