#pragma once
// The replies of the Ravel server's POST requests, carried by libcurl's
// multi-socket interface in the manager's own thread: socket notifiers and a
// timer drive the transfers, nothing blocks and no thread is added. libcurl
// writes a small request in one go on a socket with TCP_NODELAY, so a post
// never waits for the server's delayed acknowledgement of its header.
//
// Behaves as the network layer's own reply for the manager's callers:
// finished, errors, progress, abort(), the request's transfer time limit,
// the manager's credentials challenge, its proxy, cookie jar and redirect
// policy, and TLS checks as the system's defaults give them. Bodies are
// handed over as they came (no decoding of a content encoding).
//
// A post is never sent twice behind the caller's back: libcurl sends a
// request again on a fresh connection when a kept-alive one closes before
// any answer, and the server may have acted on the first copy; such a post
// ends with RemoteHostClosedError instead, also when that fresh connection
// could not open. A refused connection or an unknown host is told only of
// a request no byte of which left the device.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <curl/curl.h>

class QSocketNotifier;
class CurlReply;

namespace CurlTransport {
// libcurl's global set-up, once per process; called at start-up and by the
// first transfer driver.
void initialise();
} // namespace CurlTransport

// One libcurl multi handle (with its pool of kept-alive connections) and the
// notifiers and timer that drive it, in the thread of the manager that owns it.
class CurlMulti : public QObject
{
    Q_OBJECT
public:
    explicit CurlMulti(QObject *parent = nullptr);
    ~CurlMulti() override;

    bool add(CurlReply *reply);
    void remove(CurlReply *reply);

private:
    struct Watch
    {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *self, void *);
    static int onTimer(CURLM *, long timeoutMs, void *self);
    void watch(curl_socket_t socket, int what);
    void unwatch(curl_socket_t socket);
    void act(curl_socket_t socket, int events);

    CURLM *m_multi = nullptr;
    QTimer m_timer;
    QHash<curl_socket_t, Watch> m_watches;
    QList<QPointer<CurlReply>> m_replies;
};

class CurlReply : public QNetworkReply
{
    Q_OBJECT
public:
    CurlReply(QNetworkAccessManager *manager, CurlMulti *multi, QNetworkAccessManager::Operation op,
              const QNetworkRequest &request, QIODevice *outgoingData);
    ~CurlReply() override;

    void abort() override;
    void close() override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    friend class CurlMulti;

    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);
    static size_t onRead(char *data, size_t size, size_t count, void *self);
    static int onSeek(void *self, curl_off_t offset, int origin);
    static int onProgress(void *self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);
    static int onPrerequest(void *self, char *remoteIp, char *localIp, int remotePort, int localPort);

    void start();
    void startLater(NetworkError error, const QString &text);
    bool setUp();
    void release();
    // After libcurl's calls return: hand over what arrived.
    void deliver();
    // The transfer has ended with `result`.
    void done(CURLcode result);
    bool holdsBody() const;
    // Whether any attempt of the transfer reached the point of sending
    // (libcurl had a connection for it, or counted bytes of it sent).
    bool requestMayHaveLeft() const;
    QByteArray headerValue(const QByteArray &name) const;
    QNetworkRequest::RedirectPolicy redirectPolicy() const;
    bool retryWithCredentials();
    bool followRedirect();
    void applyRedirect(const QUrl &target);
    void restart();
    // The streamed body put back `offset` bytes after where it began.
    bool rewindBody(qint64 offset);
    void publishHeaders();
    void finish(NetworkError error, const QString &text);
    void transferTimedOut();

    QPointer<QNetworkAccessManager> m_manager;
    QPointer<CurlMulti> m_multi;
    CURL *m_easy = nullptr;
    curl_slist *m_headerList = nullptr;
    char m_errorText[CURL_ERROR_SIZE] = {};

    // The body to send: in memory, or streamed from the caller's device.
    QByteArray m_body;
    QPointer<QIODevice> m_device;
    qint64 m_deviceStart = 0;
    qint64 m_bodySize = 0;
    bool m_hasBody = false;

    // The response as it arrives.
    int m_status = 0;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    bool m_headersComplete = false;
    bool m_published = false;
    QByteArray m_buffer;
    int m_readOffset = 0; // what the reader has taken from the front of m_buffer
    qint64 m_received = 0;
    qint64 m_receivedShown = -1;
    qint64 m_sent = 0;
    qint64 m_sendTotal = 0;
    qint64 m_sentShown = -1;

    // Credentials given for a challenge, and the redirects followed.
    QByteArray m_user;
    QByteArray m_password;
    unsigned long m_authScheme = CURLAUTH_BASIC;
    int m_redirects = 0;
    QUrl m_pendingRedirect;

    // libcurl's attempts of this transfer: one went out, and whether any
    // line of an answer came back since; a resend it refused.
    bool m_attempted = false;
    bool m_answered = false;
    bool m_resendRefused = false;

    QTimer m_transferTimer;
    bool m_finished = false;
};
