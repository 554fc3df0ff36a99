#pragma once
// One product of the FramesData catalogue looked up by UPC: its style and
// configuration values by catalogue name.

#include <QObject>
#include <QString>
#include <QVariantMap>

class QNetworkAccessManager;
class QNetworkReply;

class FramesDataProductModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString searchstring READ searchstring WRITE setSearchstring NOTIFY searchstringChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)

public:
    explicit FramesDataProductModel(QObject *parent = nullptr);

    QString searchstring() const { return m_searchstring; }
    bool loading() const { return m_loading; }

    // The value of a catalogue field ("fds" + style key, "fdc" +
    // configuration key); empty for a cleared model.
    Q_INVOKABLE QString getValue(const QString &name) const;

    // Scheme, host and port of the catalogue service.
    static QString apiAddress();
    static void setApiAddress(const QString &address);

signals:
    void searchstringChanged(QString searchstring);
    void loadingChanged(bool loading);
    void loadingComplete();

public slots:
    void setSearchstring(QString searchstring);
    void setLoading(bool loading);
    void search(QString searchstring);
    void clear();
    void replyReceived(QNetworkReply *reply);

private:
    QNetworkAccessManager *m_manager = nullptr;
    QString m_searchstring;
    QString m_lastsearch;
    bool m_loading = false;
    QVariantMap m_values;
};
