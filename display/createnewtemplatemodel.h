/*
 * Declares a list model that holds one template being edited: its zones as a list of maps, plus
 * title, size, layout and scaling as plain values that QML reads and writes as properties. Writes
 * go through the slots, and the change signals tell bindings to read again. genQML() and genJSON()
 * hand back the document as bytes, and save() has a success and a failure signal for its outcome.
 * The getters return by value, so changing a returned list leaves the model as it was until a
 * setter is called.
 */
#pragma once
// A simple template editor model: a list of zone maps turned into a QML
// document on a fixed 1920 x 1080 canvas, its own JSON forms, and a save of
// title, QML and JSON into a `templates` row.

#include "app/core/sqlquerymodel.h"
#include <QVariant>

class CreateNewTemplateModel : public SqlListModel
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString generatedQML READ generatedQML WRITE setgeneratedQML NOTIFY generatedQMLChanged)
    Q_PROPERTY(QString generatedJSON READ generatedJSON WRITE setGeneratedJSON NOTIFY generatedJSONChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(int heightOfTemplate READ heightOfTemplate WRITE setHeightOfTemplate NOTIFY heightOfTemplateChanged)
    Q_PROPERTY(int widthOfTemplate READ widthOfTemplate WRITE setWidthOfTemplate NOTIFY widthOfTemplateChanged)
    Q_PROPERTY(int scalingMode READ scalingMode WRITE setScalingMode NOTIFY scalingModeChanged)
    Q_PROPERTY(int layout READ layout WRITE setLayout NOTIFY layoutChanged)
    Q_PROPERTY(QList<QString> zoneTitles READ zoneTitles WRITE setZoneTitles NOTIFY zoneTitlesChanged)
    Q_PROPERTY(int templateId READ templateId WRITE setTemplateId NOTIFY templateIdChanged)
    Q_PROPERTY(double factor READ factor WRITE setFactor NOTIFY factorChanged)
    Q_PROPERTY(QVariantList zones READ zones WRITE setZones NOTIFY zonesChanged)

public:
    explicit CreateNewTemplateModel(QObject *parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int currentIndex);
    QString generatedQML() const { return m_generatedQML; }
    // Computed at each read from `generatedQML`.
    QString generatedJSON() const;
    QString title() const { return m_title; }
    int heightOfTemplate() const { return m_heightOfTemplate; }
    int widthOfTemplate() const { return m_widthOfTemplate; }
    int scalingMode() const { return m_scalingMode; }
    int layout() const { return m_layout; }
    QList<QString> zoneTitles() const { return m_zoneTitles; }
    int templateId() const { return m_templateId; }
    double factor() const { return m_factor; }
    QVariantList zones() const { return m_zones; }

    // Neither generator is const, so a caller should expect that a call may change the model as
    // well as return bytes.
    Q_INVOKABLE QByteArray genQML();
    Q_INVOKABLE QByteArray genJSON();

signals:
    // Carries no value, unlike the property signals below, so a handler has to read currentIndex
    // itself.
    void currentIndexChanged();
    void generatedQMLChanged(QString generatedQML);
    // QML handlers attach by name, here onSaveSuccessfull, so the spelling is part of the
    // interface.
    void saveSuccessfull();
    void saveFailed(QString message);
    void generatedJSONChanged(QString generatedJSON);
    // Both counts are 64-bit, so sizes above 2,147,483,647 bytes still fit.
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void titleChanged(QString title);
    void heightOfTemplateChanged(int heightOfTemplate);
    void widthOfTemplateChanged(int widthOfTemplate);
    void scalingModeChanged(int scalingMode);
    void layoutChanged(int layout);
    void zoneTitlesChanged(QList<QString> zoneTitles);
    void templateIdChanged(int templateId);
    void factorChanged(double factor);
    void zonesChanged(QVariantList zones);

public slots:
    // A local "file:" address -> its "ravel://" reference in `folder`
    // ("products/" or "templates/"); unchanged when not uploaded; empty when
    // the file is missing.
    QString uploadFile(const QString &imagepath, const QString &folder);
    QString uploadFile(const QString &imagepath);
    void save();
    void getUploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void setgeneratedQML(const QString &generatedQML);
    void setGeneratedJSON(const QString &generatedJSON);
    void setTitle(const QString &title);
    void setHeightOfTemplate(int heightOfTemplate);
    void setWidthOfTemplate(int widthOfTemplate);
    void setScalingMode(int scalingMode);
    void setLayout(int layout);
    void setZoneTitles(const QList<QString> &zoneTitles);
    void setTemplateId(int templateId);
    void setFactor(double factor);
    void setZones(const QVariantList &zones);
    void appendZone(const QVariantMap &map);
    // A map read out of a QVariantList is a copy: a change to one key lasts only once the altered
    // map is put back at its index.
    void updateZoneValue(int index, const QString &key, const QVariant &value);
    void dumpZones();

private:
    int m_currentIndex = 0;
    QString m_generatedQML;
    QString m_generatedJSON;
    QString m_title;
    int m_heightOfTemplate = 0;
    int m_widthOfTemplate = 0;
    int m_scalingMode = 0;
    int m_layout = 0;
    QList<QString> m_zoneTitles;
    // Starts at -1 rather than 0, so a model with no template id differs from one that holds id 0.
    int m_templateId = -1;
    // A product with this starting value is 0, so sizes scaled by it collapse until a real factor
    // is set.
    double m_factor = 0.0;
    QVariantList m_zones;
};
