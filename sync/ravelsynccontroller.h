#pragma once
// Carries out one synchronisation operation at a time against the server.

#include <QDateTime>
#include <QObject>
#include <QString>

class RavelSyncController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString operation READ operation WRITE setOperation NOTIFY operationChanged)
    Q_PROPERTY(QDateTime operationStarted READ operationStarted WRITE setOperationStarted NOTIFY operationStartedChanged)
    Q_PROPERTY(bool processing READ processing WRITE setProcessing NOTIFY processingChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString errormsg READ errormsg WRITE setErrormsg NOTIFY errormsgChanged)
    Q_PROPERTY(int user_id READ user_id WRITE setUser_id NOTIFY user_idChanged)
    Q_PROPERTY(int device_id READ device_id WRITE setDevice_id NOTIFY device_idChanged)
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(bool displayunit READ displayunit WRITE setDisplayunit NOTIFY displayunitChanged)
    Q_PROPERTY(QString processingmessage READ processingmessage WRITE setProcessingmessage NOTIFY processingmessageChanged)

public:
    explicit RavelSyncController(QObject *parent = nullptr);

    QString operation() const { return m_operation; }
    QDateTime operationStarted() const { return m_operationStarted; }
    bool processing() const { return m_processing; }
    QString username() const { return m_username; }
    QString password() const { return m_password; }
    QString errormsg() const { return m_errormsg; }
    int user_id() const { return m_user_id; }
    int device_id() const { return m_device_id; }
    int location_id() const { return m_location_id; }
    bool displayunit() const { return m_displayunit; }
    QString processingmessage() const { return m_processingmessage; }

public slots:
    void setOperation(const QString &value);
    void setOperationStarted(const QDateTime &value);
    void setProcessing(bool value);
    void setUsername(const QString &value);
    void setPassword(const QString &value);
    void setErrormsg(const QString &value);
    void setUser_id(int value);
    void setDevice_id(int value);
    void setLocation_id(int value);
    void setDisplayunit(bool value);
    void setProcessingmessage(const QString &value);

signals:
    void operationChanged(QString operation);
    void operationStartedChanged(QDateTime operationStarted);
    void processingChanged(bool processing);
    void usernameChanged(QString username);
    void passwordChanged(QString password);
    void errormsgChanged(QString errormsg);
    void user_idChanged(int user_id);
    void device_idChanged(int device_id);
    void location_idChanged(int location_id);
    void displayunitChanged(bool displayunit);
    void processingmessageChanged(QString processingmessage);
    void operationComplete(QString operation);
    void databaseDownloadComplete();

private:
    QString m_operation;
    QDateTime m_operationStarted;
    bool m_processing = false;
    QString m_username;
    QString m_password;
    QString m_errormsg;
    int m_user_id = 0;
    int m_device_id = 0;
    int m_location_id = 0;
    bool m_displayunit = false;
    QString m_processingmessage;
};
