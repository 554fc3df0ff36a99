#pragma once
// The common part of the catalogue list models: one request at a time for
// the text in `searchstring`, rows of texts by role name, and the reply
// handling they share (a failure leaves the list empty; a text typed while
// a request was in flight is searched next, except after a network error).

#include <QAbstractTableModel>
#include <QHash>
#include <QJsonValue>
#include <QStringList>
#include <QUrl>
#include <QVector>

class QNetworkAccessManager;
class QNetworkReply;

class FramesDataListModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(QString searchstring READ searchstring WRITE setSearchstring NOTIFY searchstringChanged)
    Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)

public:
    QString searchstring() const { return m_searchstring; }
    bool loading() const { return m_loading; }

    // The text row `row` holds under `field`; "" for an unknown field or a
    // row outside the list.
    Q_INVOKABLE QString getData(int row, QString field);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void searchstringChanged(QString searchstring);
    void loadingChanged(bool loading);

public slots:
    void search(QString searchstring);
    void replyReceived(QNetworkReply *reply);
    void setSearchstring(const QString &searchstring);
    void setLoading(bool loading);

protected:
    using Row = QHash<QString, QString>;

    FramesDataListModel(const QStringList &roles, const char *name, const QString &envelope, QObject *parent);

    virtual QUrl requestUrl(const QString &text, const QString &ticket) const = 0;
    // The rows of one reply's envelope value.
    virtual QVector<Row> rowsOf(const QJsonValue &envelope, const QString &ticket) const = 0;

    QString rowValue(int row, const QString &field) const;

private:
    void followUp();

    QStringList m_roles;
    const char *m_name;
    QString m_envelope;
    QVector<Row> m_rows;
    QString m_searchstring;
    QString m_lastsearch;
    bool m_loading = false;
    QNetworkAccessManager *m_manager = nullptr;
};
