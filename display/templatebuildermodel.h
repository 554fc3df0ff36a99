#pragma once
// The template builder model: holds one display template document taken
// apart into properties and a list of zone maps; edits, rescales, thumbnails
// videos, uploads media, generates the QML and stores `templates` rows.
// Live generated documents also declare one to open pop-ups (load a
// template row, then genQML for a product).

#include <QColor>
#include <QProcess>
#include <QSet>
#include <QQuickItem>
#include <QSize>
#include <QString>
#include <QVariant>

class TemplateFontsModel;

class TemplateBuilderModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int template_id READ template_id WRITE setTemplate_id NOTIFY template_idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString qml READ qml WRITE setQml NOTIFY qmlChanged)
    Q_PROPERTY(QString json READ json WRITE setJson NOTIFY jsonChanged)
    Q_PROPERTY(int resolutionWidth READ resolutionWidth WRITE setResolutionWidth NOTIFY resolutionWidthChanged)
    Q_PROPERTY(int resolutionHeight READ resolutionHeight WRITE setResolutionHeight NOTIFY resolutionHeightChanged)
    Q_PROPERTY(QString scaling READ scaling WRITE setScaling NOTIFY scalingChanged)
    Q_PROPERTY(QString layout READ layout WRITE setLayout NOTIFY layoutChanged)
    Q_PROPERTY(QVariantList zones READ zones WRITE setZones NOTIFY zonesChanged)
    Q_PROPERTY(int activeZone READ activeZone WRITE setActiveZone NOTIFY activeZoneChanged)
    Q_PROPERTY(QString pendingvideo READ pendingvideo WRITE setPendingvideo NOTIFY pendingvideoChanged)
    Q_PROPERTY(int product_id READ product_id WRITE setProduct_id NOTIFY product_idChanged)
    Q_PROPERTY(QColor letterboxColour READ letterboxColour WRITE setLetterboxColour NOTIFY letterboxColourChanged)
    Q_PROPERTY(TemplateFontsModel *fonts READ fonts CONSTANT)
    Q_PROPERTY(int duplicatetemplate READ duplicatetemplate WRITE setDuplicatetemplate NOTIFY duplicatetemplateChanged)

public:
    explicit TemplateBuilderModel(QQuickItem *parent = nullptr);
    ~TemplateBuilderModel() override;

    int template_id() const { return m_template_id; }
    QString title() const { return m_title; }
    QString qml();
    QString json() const { return m_json; }
    int resolutionWidth() const { return m_resolutionWidth; }
    int resolutionHeight() const { return m_resolutionHeight; }
    QString scaling() const { return m_scaling; }
    QString layout() const { return m_layout; }
    QVariantList zones() const { return m_zones; }
    int activeZone() const { return m_activeZone; }
    QString pendingvideo() const { return m_pendingvideo; }
    int product_id() const { return m_product_id; }
    QColor letterboxColour() const { return m_letterboxColour; }
    TemplateFontsModel *fonts() const { return m_fonts; }
    int duplicatetemplate() const { return m_duplicatetemplate; }

    // True while a save or an upload waits: the zone list is then fixed.
    bool busy() const { return m_busy; }

    // The document as compact JSON text; media as "ravel://" references.
    Q_INVOKABLE QByteArray genJSON();
    // A picture's own size from its file's header (nothing decoded);
    // invalid when it cannot be read there.
    Q_INVOKABLE QSize pictureSize(const QString &source) const;
    // The live QML text of the document for a product.
    Q_INVOKABLE QVariant genQML(int product_id);

    // A local "file:" address -> the "ravel://" reference of its copy in the
    // "templates/" media folder; unchanged when the upload failed; empty when
    // the file is missing.
    QString uploadFile(const QString &fileurl);

    // The title of a copy: "Name (n)" -> "Name (n+1)", else "Name (2)".
    static QString copyTitle(const QString &title);
    // The ffmpeg sample point of a video of that length: half, at most 2 s.
    static double samplePoint(const QString &ffmpegOutput);
    // Where the still of a video at that local path is written.
    static QString thumbnailFile(const QString &videoPath);

signals:
    void saveSuccessful();
    void saveAndClose();
    void saveFailed(QString message);
    void template_idChanged(int template_id);
    void titleChanged(QString title);
    void qmlChanged(QString qml);
    void jsonChanged(QString json);
    void resolutionWidthChanged(int resolutionWidth);
    void resolutionHeightChanged(int resolutionHeight);
    void scalingChanged(QString scaling);
    void layoutChanged(QString layout);
    void zonesChanged(QVariantList zones);
    void activeZoneChanged(int activeZone);
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void thumbnailReady();
    void pendingvideoChanged(QString pendingvideo);
    void product_idChanged(int product_id);
    void letterboxColourChanged(QColor letterboxColour);
    void duplicatetemplateChanged(int duplicatetemplate);

public slots:
    // Reads the row of that template whatever its status.
    void load(int template_id);
    void save();
    void uploadContent();
    void trash();
    void makeDefault();
    void moveBack(int activeZone);
    void moveForward(int activeZone);
    void duplicateZone(int activeZone);
    void deleteZone(int activeZone);
    void appendZone(const QVariantMap &map);
    void updateZoneValue(int index, const QString &key, const QVariant &value);
    void dumpProcess();
    void dumpError(QProcess::ProcessError error);
    void setTemplate_id(int template_id);
    void setTitle(const QString &title);
    void setQml(const QString &qml);
    void setJson(const QString &json);
    void setResolutionWidth(int resolutionWidth);
    void setResolutionHeight(int resolutionHeight);
    void setScaling(const QString &scaling);
    void setLayout(const QString &layout);
    void setZones(const QVariantList &zones);
    void setActiveZone(int activeZone);
    void getUploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void setPendingvideo(const QString &pendingvideo);
    void setProduct_id(int product_id);
    void setLetterboxColour(const QColor &letterboxColour);
    void setDuplicatetemplate(int duplicatetemplate);

private:
    bool refuseWhileBusy(const char *what) const;
    // Uploads the local media of image and video zones; false when one failed.
    bool uploadZoneMedia();
    bool uploadInto(QVariantMap &zone, const QString &key);
    void rescale(const char *extentX, const char *extentY, double fx, double fy);
    void stopVideoRun();
    void finishVideo(bool setZone);

    // Local files named by a stored or synced document: never uploaded
    // unless picked again in this run.
    QSet<QString> m_documentFiles;
    QSet<QString> m_pickedFiles;

    int m_template_id = 0;
    QString m_title;
    QString m_qml;
    QString m_json;
    int m_resolutionWidth = 1920;
    int m_resolutionHeight = 1080;
    QString m_scaling = QStringLiteral("Letterbox");
    QString m_layout = QStringLiteral("Landscape");
    QVariantList m_zones;
    int m_activeZone = -1;
    QString m_pendingvideo;
    int m_product_id = 0;
    QColor m_letterboxColour = QColor(0, 0, 0, 255);
    TemplateFontsModel *m_fonts = nullptr;
    int m_duplicatetemplate = 0;
    bool m_qmlStale = true;
    bool m_busy = false;
    QString m_uploadFailure; // why the last upload of a save stored nothing

    QProcess *m_process = nullptr;
    enum class VideoStage { Idle, Probe, Thumbnail };
    VideoStage m_videoStage = VideoStage::Idle;
    int m_videoZone = -1;
    QString m_videoPath;
    QString m_thumbFile;
};
