#pragma once
// A self-contained login object: posts a user name and password as JSON and
// announces whether access is allowed.

#include <QObject>
#include <QString>

class LoginForm : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString errormsg READ errormsg WRITE setErrormsg NOTIFY errormsgChanged)

public:
    explicit LoginForm(QObject *parent = nullptr);

    QString username() const { return m_username; }
    void setUsername(const QString &value) { m_username = value; }
    QString password() const { return m_password; }
    void setPassword(const QString &value) { m_password = value; }
    QString errormsg() const { return m_errormsg; }
    void setErrormsg(const QString &value) { m_errormsg = value; }

    // Settings key and default of the login address.
    static QString urlKey();
    static QString defaultUrl();
    // How long submit() waits for the reply.
    static int timeoutMs();
    static void setTimeoutMs(int ms);

signals:
    void usernameChanged();
    void passwordChanged();
    void errormsgChanged();
    void allowAccess();

public slots:
    void submit();

private:
    QString m_username;
    QString m_password;
    QString m_errormsg;
};
