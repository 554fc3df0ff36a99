#pragma once
// The store's FramesData catalogue account: the authorisation ticket of the
// run, the interactive verification with the agreement to the terms, and the
// picture update of products without a picture.

#include <QMap>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

class FramesDataSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString framesdatauser READ framesdatauser WRITE setFramesdatauser NOTIFY framesdatauserChanged)
    Q_PROPERTY(QString framesdataszipcode READ framesdataszipcode WRITE setFramesdataszipcode NOTIFY framesdataszipcodeChanged)
    Q_PROPERTY(QString framesdatabzipcode READ framesdatabzipcode WRITE setFramesdatabzipcode NOTIFY framesdatabzipcodeChanged)
    Q_PROPERTY(int framesdatalocations READ framesdatalocations WRITE setFramesdatalocations NOTIFY framesdatalocationsChanged)
    Q_PROPERTY(QString framesdataerror READ framesdataerror WRITE setFramesdataerror NOTIFY framesdataerrorChanged)
    Q_PROPERTY(bool showframesdata READ showframesdata WRITE setShowframesdata NOTIFY showframesdataChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(QString verifysuccess READ verifysuccess WRITE setVerifysuccess NOTIFY verifysuccessChanged)
    Q_PROPERTY(QString verifyerror READ verifyerror WRITE setVerifyerror NOTIFY verifyerrorChanged)
    Q_PROPERTY(bool showterms READ showterms WRITE setShowterms NOTIFY showtermsChanged)
    Q_PROPERTY(bool agreeterms READ agreeterms WRITE setAgreeterms NOTIFY agreetermsChanged)
    Q_PROPERTY(int rowsProcessed READ rowsProcessed WRITE setRowsProcessed NOTIFY rowsProcessedChanged)
    Q_PROPERTY(int rowsTotal READ rowsTotal WRITE setRowsTotal NOTIFY rowsTotalChanged)

public:
    explicit FramesDataSettings(QObject *parent = nullptr);

    QString framesdatauser() const { return m_framesdatauser; }
    QString framesdataszipcode() const { return m_framesdataszipcode; }
    QString framesdatabzipcode() const { return m_framesdatabzipcode; }
    int framesdatalocations() const { return m_framesdatalocations; }
    QString framesdataerror() const { return m_framesdataerror; }
    bool showframesdata() const { return m_showframesdata; }
    bool busy() const { return m_busy; }
    QString verifysuccess() const { return m_verifysuccess; }
    QString verifyerror() const { return m_verifyerror; }
    bool showterms() const { return m_showterms; }
    bool agreeterms() const { return m_agreeterms; }
    int rowsProcessed() const { return m_rowsProcessed; }
    int rowsTotal() const { return m_rowsTotal; }

    // The ticket held for this run (empty when none).
    QString heldTicket() const { return m_ticket; }

    // Manufacturer name (lower case, without "®") -> catalogue id; 0 when
    // the name is not in the map.
    Q_INVOKABLE int getManufacturerFramesMasterID(QString manufacturer);

signals:
    void framesdatauserChanged(QString framesdatauser);
    void framesdataszipcodeChanged(QString framesdataszipcode);
    void framesdatabzipcodeChanged(QString framesdatabzipcode);
    void framesdatalocationsChanged(int framesdatalocations);
    void framesdataerrorChanged(QString framesdataerror);
    void showframesdataChanged(bool showframesdata);
    void busyChanged(bool busy);
    void verifysuccessChanged(QString verifysuccess);
    void verifyerrorChanged(QString verifyerror);
    void showtermsChanged(bool showterms);
    void agreetermsChanged(bool agreeterms);
    void rowsProcessedChanged(int rowsProcessed);
    void rowsTotalChanged(int rowsTotal);

public slots:
    void load();
    void save();
    void verify();
    void updateToken();
    void updateImages();
    void triggerTerms();
    void replyFinished(QNetworkReply *reply);

    void setFramesdatauser(const QString &framesdatauser);
    void setFramesdataszipcode(const QString &framesdataszipcode);
    void setFramesdatabzipcode(const QString &framesdatabzipcode);
    void setFramesdatalocations(int framesdatalocations);
    void setFramesdataerror(const QString &framesdataerror);
    void setShowframesdata(bool showframesdata);
    void setBusy(bool busy);
    void setVerifysuccess(const QString &verifysuccess);
    void setVerifyerror(const QString &verifyerror);
    void setShowterms(bool showterms);
    void setAgreeterms(bool agreeterms);
    void setRowsProcessed(int rowsProcessed);
    void setRowsTotal(int rowsTotal);

private:
    void accountEdited();
    void takeTicket(const QString &ticket);
    // The picture address of one product, empty when none is found.
    QString pictureOf(QNetworkAccessManager *manager, const QString &gtin, const QString &manufacturer);

    QString m_framesdatauser;
    QString m_framesdataszipcode;
    QString m_framesdatabzipcode;
    int m_framesdatalocations = 1;
    QString m_framesdataerror;
    bool m_showframesdata = false;
    bool m_busy = false;
    QNetworkAccessManager *m_manager = nullptr;
    QString m_verifysuccess;
    QString m_verifyerror;
    QString m_ticket;
    bool m_showterms = false;
    bool m_agreeterms = false;
    QMap<QString, int> m_manumap;
    int m_rowsProcessed = 0;
    int m_rowsTotal = 0;
    bool m_updating = false;
};
