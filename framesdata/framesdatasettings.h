#pragma once
// The FramesData catalogue account of this device.

#include <QObject>
#include <QString>

class FramesDataSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString framesdataerror READ framesdataerror WRITE setFramesdataerror NOTIFY framesdataerrorChanged)
    Q_PROPERTY(QString framesdatauser READ framesdatauser WRITE setFramesdatauser NOTIFY framesdatauserChanged)
    Q_PROPERTY(QString framesdataszipcode READ framesdataszipcode WRITE setFramesdataszipcode NOTIFY framesdataszipcodeChanged)
    Q_PROPERTY(QString framesdatabzipcode READ framesdatabzipcode WRITE setFramesdatabzipcode NOTIFY framesdatabzipcodeChanged)
    Q_PROPERTY(int framesdatalocations READ framesdatalocations WRITE setFramesdatalocations NOTIFY framesdatalocationsChanged)
    Q_PROPERTY(QString verifysuccess READ verifysuccess WRITE setVerifysuccess NOTIFY verifysuccessChanged)
    Q_PROPERTY(QString verifyerror READ verifyerror WRITE setVerifyerror NOTIFY verifyerrorChanged)
    Q_PROPERTY(bool showterms READ showterms WRITE setShowterms NOTIFY showtermsChanged)
    Q_PROPERTY(bool agreeterms READ agreeterms WRITE setAgreeterms NOTIFY agreetermsChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(bool showframesdata READ showframesdata WRITE setShowframesdata NOTIFY showframesdataChanged)
    Q_PROPERTY(int rowsTotal READ rowsTotal WRITE setRowsTotal NOTIFY rowsTotalChanged)
    Q_PROPERTY(int rowsProcessed READ rowsProcessed WRITE setRowsProcessed NOTIFY rowsProcessedChanged)

public:
    explicit FramesDataSettings(QObject *parent = nullptr);

    QString framesdataerror() const { return m_framesdataerror; }
    QString framesdatauser() const { return m_framesdatauser; }
    QString framesdataszipcode() const { return m_framesdataszipcode; }
    QString framesdatabzipcode() const { return m_framesdatabzipcode; }
    int framesdatalocations() const { return m_framesdatalocations; }
    QString verifysuccess() const { return m_verifysuccess; }
    QString verifyerror() const { return m_verifyerror; }
    bool showterms() const { return m_showterms; }
    bool agreeterms() const { return m_agreeterms; }
    bool busy() const { return m_busy; }
    bool showframesdata() const { return m_showframesdata; }
    int rowsTotal() const { return m_rowsTotal; }
    int rowsProcessed() const { return m_rowsProcessed; }

signals:
    void framesdataerrorChanged(QString value);
    void framesdatauserChanged(QString value);
    void framesdataszipcodeChanged(QString value);
    void framesdatabzipcodeChanged(QString value);
    void framesdatalocationsChanged(int value);
    void verifysuccessChanged(QString value);
    void verifyerrorChanged(QString value);
    void showtermsChanged(bool value);
    void agreetermsChanged(bool value);
    void busyChanged(bool value);
    void showframesdataChanged(bool value);
    void rowsTotalChanged(int value);
    void rowsProcessedChanged(int value);

public slots:
    void save();
    void updateToken();
    void verify();
    void triggerTerms();
    void updateImages();

    void setFramesdataerror(const QString &value);
    void setFramesdatauser(const QString &value);
    void setFramesdataszipcode(const QString &value);
    void setFramesdatabzipcode(const QString &value);
    void setFramesdatalocations(int value);
    void setVerifysuccess(const QString &value);
    void setVerifyerror(const QString &value);
    void setShowterms(bool value);
    void setAgreeterms(bool value);
    void setBusy(bool value);
    void setShowframesdata(bool value);
    void setRowsTotal(int value);
    void setRowsProcessed(int value);

private:
    void accountEdited();

    QString m_framesdataerror;
    QString m_framesdatauser;
    QString m_framesdataszipcode;
    QString m_framesdatabzipcode;
    int m_framesdatalocations = 0;
    QString m_verifysuccess;
    QString m_verifyerror;
    bool m_showterms = false;
    bool m_agreeterms = false;
    bool m_busy = false;
    bool m_showframesdata = false;
    int m_rowsTotal = 0;
    int m_rowsProcessed = 0;
};
