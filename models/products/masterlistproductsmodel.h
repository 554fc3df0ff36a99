#pragma once
// Search of the product master list: a keyword is sent to the master-list
// page ("catalogaccess.php" at the configured host) and the reply's
// products are listed.

#include <QAbstractTableModel>
#include <QList>
#include <QMap>

class QNetworkAccessManager;
class QNetworkReply;

class MasterListProductsModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(QString searchstring READ searchstring WRITE setSearchstring NOTIFY searchstringChanged)
public:
    explicit MasterListProductsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString searchstring() const { return m_searchstring; }
    bool requestOutstanding() const { return m_outstanding; }

    Q_INVOKABLE QString getData(int row, QString field);

    // The master-list host (setting "masterlist/host", default the local
    // Ravel server) and the page address for a keyword; empty when the host
    // is not an http(s) address.
    static QString host();
    static QUrl pageUrl(const QString &keyword);

signals:
    void searchstringChanged(QString searchstring);

public slots:
    void search(QString searchstring);
    void replyReceived(QNetworkReply *reply);
    void setSearchstring(QString searchstring);

private:
    QList<QMap<QString, QString>> m_rows;
    QHash<int, QByteArray> m_roles;
    QString m_searchstring;
    bool m_outstanding = false;
    QNetworkAccessManager *m_manager = nullptr;
};
