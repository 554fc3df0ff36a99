#pragma once
// Quick scans kept on the server and reached through its REST interface:
// submitting a scan, listing a location's scans and loading one scan.
// Every call carries the stored bearer token; a call refused with 403
// refreshes the token and is sent again, a bounded number of times.

#include <QAbstractTableModel>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantList>
#include <QVariantMap>

class QNetworkAccessManager;
class QNetworkReply;
class ProductQuantityTableModel;

namespace QuickScanApi {

// Reply property marking the load of a scan named by an earlier reply.
constexpr const char *kFollowedProperty = "ravelQuickScanFollowed";

// Refresh-and-resend attempts for one call before the model gives up.
constexpr int kMaxResends = 2;

// The server address (ending with "/") and the access token, read afresh.
QString serverAddress();
QString accessToken();
// A request for base + path with the JSON content type and bearer header.
QNetworkRequest request(const QString &path, const QUrlQuery *query = nullptr);
QNetworkReply *post(QNetworkAccessManager *network, const QNetworkRequest &request, const QJsonObject &body);
QNetworkReply *get(QNetworkAccessManager *network, const QNetworkRequest &request);
// Whether the reply answers an e-mail call (its address ends with "/email").
bool isEmailReply(const QNetworkReply *reply);

// What a finished reply came to before the body is looked at.
enum class Outcome { Body, Resend, Failed };
// Looks at the reply's network error: a 403 refreshes the token and asks
// for a resend while the bound allows it.
// `reason`, when given, gets why a Failed call failed, for the user.
Outcome inspect(QNetworkReply *reply, int *nextAttempt, QString *reason = nullptr);

// The attempt number a reply was sent with (0 for the first sending).
int attempt(const QNetworkReply *reply);
void setAttempt(QNetworkReply *reply, int attempt);

// A JSON object as text for the debug log, with secrets and e-mail
// addresses replaced.
QByteArray loggable(const QJsonObject &body);
QByteArray loggable(const QByteArray &body);

} // namespace QuickScanApi

class QuickScanSubmitModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList products READ products WRITE setProducts NOTIFY productsChanged)
    Q_PROPERTY(QStringList epcs READ epcs WRITE setEpcs NOTIFY epcsChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(Status status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(QString exportemail READ exportemail WRITE setExportemail NOTIFY exportemailChanged)
    Q_PROPERTY(QString exportfilter READ exportfilter WRITE setExportfilter NOTIFY exportfilterChanged)

public:
    enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };
    Q_ENUM(Status)

    explicit QuickScanSubmitModel(QObject *parent = nullptr);

    QVariantList products() const { return m_products; }
    QStringList epcs() const { return m_epcs; }
    QString note() const { return m_note; }
    Status status() const { return m_status; }
    QString exportemail() const { return m_exportemail; }
    QString exportfilter() const { return m_exportfilter; }

signals:
    void resubmit();
    void saveSuccessful();
    void saveFailed(QString message);
    void emailSent();
    void emailFailed();
    void epcsChanged(QStringList epcs);
    void productsChanged(QVariantList products);
    void statusChanged(Status status);
    void noteChanged(QString note);
    void exportemailChanged(QString exportemail);
    void exportfilterChanged(QString exportfilter);

public slots:
    void submit(bool email);
    void submit() { submit(false); }
    void email() { submit(true); }
    void downloadFinished();
    void replyReceived(QNetworkReply *reply);
    void setEpcs(const QStringList &epcs);
    void setProducts(const QVariantList &products);
    void setStatus(Status status);
    void setNote(const QString &note);
    void setExportemail(const QString &exportemail);
    void setExportfilter(const QString &exportfilter);

private:
    QVariantList m_products;
    QStringList m_epcs;
    QString m_note;
    Status m_status = Null;
    QString m_exportemail;
    QString m_exportfilter;
    QNetworkAccessManager *m_network = nullptr;
    int m_nextAttempt = 0;
};

class QuickScansTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(QString searchstring READ searchstring WRITE setSearchstring NOTIFY searchstringChanged)
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(int offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(int recordsTotal READ recordsTotal WRITE setRecordsTotal NOTIFY recordsTotalChanged)
    Q_PROPERTY(Status status READ status WRITE setStatus NOTIFY statusChanged)

public:
    enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };
    Q_ENUM(Status)

    explicit QuickScansTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

    Q_INVOKABLE QVariantMap get(int index) const;

    int location_id() const { return m_location_id; }
    QString searchstring() const { return m_searchstring; }
    int limit() const { return m_limit; }
    int offset() const { return m_offset; }
    int recordsTotal() const { return m_recordsTotal; }
    Status status() const { return m_status; }

signals:
    void resubmit();
    void location_idChanged(int location_id);
    void statusChanged(Status status);
    void searchstringChanged(QString searchstring);
    void limitChanged(int limit);
    void offsetChanged(int offset);
    void recordsTotalChanged(int recordsTotal);

public slots:
    void load(int location_id);
    void load() { load(0); }
    void reload() { load(m_location_id); }
    void downloadFinished();
    void replyReceived(QNetworkReply *reply);
    void setLocation_id(int location_id);
    void setStatus(Status status);
    void setSearchstring(const QString &searchstring);
    void setLimit(int limit);
    void setOffset(int offset);
    void setRecordsTotal(int recordsTotal);

private:
    int m_location_id = 0;
    QString m_searchstring;
    int m_limit = 10;
    int m_offset = 0;
    int m_recordsTotal = 0;
    Status m_status = Null;
    QList<QVariantMap> m_rows;
    QHash<int, QByteArray> m_roles;
    QNetworkAccessManager *m_network = nullptr;
    int m_nextAttempt = 0;
};

class QuickScanModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int quickscan_id READ quickscan_id WRITE setQuickscan_id NOTIFY quickscan_idChanged)
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(ProductQuantityTableModel *products READ products CONSTANT)
    Q_PROPERTY(Status status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(QString exportemail READ exportemail WRITE setExportemail NOTIFY exportemailChanged)
    Q_PROPERTY(QString exportfilter READ exportfilter WRITE setExportfilter NOTIFY exportfilterChanged)

public:
    enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };
    Q_ENUM(Status)

    explicit QuickScanModel(QObject *parent = nullptr);

    int quickscan_id() const { return m_quickscan_id; }
    int location_id() const { return m_location_id; }
    ProductQuantityTableModel *products() const { return m_products; }
    Status status() const { return m_status; }
    QString exportemail() const { return m_exportemail; }
    QString exportfilter() const { return m_exportfilter; }

signals:
    void resubmit();
    void emailSent();
    void emailFailed();
    void quickscan_idChanged(int quickscan_id);
    void location_idChanged(int location_id);
    void statusChanged(Status status);
    void exportemailChanged(QString exportemail);
    void exportfilterChanged(QString exportfilter);

public slots:
    void load(int quickscan_id, bool email);
    void load(int quickscan_id) { load(quickscan_id, false); }
    void load() { load(0, false); }
    void submit() { load(m_quickscan_id, false); }
    void email() { load(m_quickscan_id, true); }
    void downloadFinished();
    void replyReceived(QNetworkReply *reply);
    void setQuickscan_id(int quickscan_id);
    void setLocation_id(int location_id);
    void setStatus(Status status);
    void setExportemail(const QString &exportemail);
    void setExportfilter(const QString &exportfilter);

private:
    int m_quickscan_id = 0;
    int m_location_id = 0;
    ProductQuantityTableModel *m_products = nullptr;
    Status m_status = Null;
    QString m_exportemail;
    QString m_exportfilter;
    QNetworkAccessManager *m_network = nullptr;
    int m_nextAttempt = 0;
    // Set while sending the load that follows a reply's differing id; that
    // load's reply is not followed again.
    bool m_nextFollowed = false;
};
