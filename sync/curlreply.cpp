/*
 * Runs HTTP requests through libcurl's multi interface on Qt's event loop and presents each as a
 * QNetworkReply. Socket notifiers and one timer lead into CurlMulti::act(), which lets libcurl
 * work; its callbacks only store headers, body bytes and counters in the reply. When libcurl has
 * returned, act() has each reply emit what is new through deliver(), then passes finished
 * transfers to done(). There a reply either goes round again with credentials or a new address,
 * through restart() and start(), or ends in finish(). Slots may delete a reply or the multi during
 * a signal, so QPointer guards follow the emits.
 */
#include "curlreply.h"

#include <QAuthenticator>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QSocketNotifier>

#include <cstring>
#include <mutex>

namespace {

// Bodies up to this size are sent from memory, in the same write as the
// header when they are small; larger ones stream from the caller's device.
constexpr qint64 kInMemoryBody = 8 * 1024 * 1024;

// A kept-alive connection idle longer than this (whole seconds, as libcurl
// counts them) is not taken again: servers close idle ones after a few
// seconds, and a post sent just as the server closes its connection cannot
// be sent again. The requests of one operation follow each other well inside it.
constexpr long kReuseIdleSeconds = 1;

// Statuses 300 and 304 are not in the list, so such an answer goes to the caller as it came, even
// with a Location header.
bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

// Called by done() for statuses from 400 up. A code without its own case falls to the default,
// which splits at 500: 502 gives UnknownServerError, 429 gives UnknownContentError.
QNetworkReply::NetworkError errorOfStatus(int status)
{
    switch (status) {
    case 400: return QNetworkReply::ProtocolInvalidOperationError;
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 407: return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 418: return QNetworkReply::ProtocolInvalidOperationError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default:
        return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

// Sorts libcurl's failures into the errors the network layer knows. ConnectionRefusedError and
// HostNotFoundError carry a meaning for done(): they say the request never left, so done() checks
// that before it passes either on.
QNetworkReply::NetworkError errorOfResult(CURLcode result)
{
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST: return QNetworkReply::HostNotFoundError;
    case CURLE_COULDNT_RESOLVE_PROXY: return QNetworkReply::ProxyNotFoundError;
    case CURLE_COULDNT_CONNECT: return QNetworkReply::ConnectionRefusedError;
    case CURLE_OPERATION_TIMEDOUT: return QNetworkReply::TimeoutError;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return QNetworkReply::SslHandshakeFailedError;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return QNetworkReply::RemoteHostClosedError;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return QNetworkReply::ProtocolUnknownError;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING: return QNetworkReply::ProtocolFailure;
    case CURLE_TOO_MANY_REDIRECTS: return QNetworkReply::TooManyRedirectsError;
    default: return QNetworkReply::UnknownNetworkError;
    }
}

// Takes the first word of a challenge, so `Digest realm="x"` gives CURLAUTH_DIGEST. The challenge
// comes from headerValue(), which returns the first matching header; with several WWW-Authenticate
// lines the first one decides.
unsigned long authSchemeOf(const QByteArray &challenge)
{
    const QByteArray scheme = challenge.trimmed().split(' ').value(0).toLower();
    if (scheme == "basic")
        return CURLAUTH_BASIC;
    if (scheme == "digest")
        return CURLAUTH_DIGEST;
    if (scheme == "ntlm")
        return CURLAUTH_NTLM;
    if (scheme == "negotiate")
        return CURLAUTH_NEGOTIATE;
    // An unknown scheme leaves the choice to libcurl among the methods it supports, Basic
    // excepted.
    return CURLAUTH_ANYSAFE;
}

// The proxy the network layer would use for `url`.
QNetworkProxy proxyFor(const QNetworkAccessManager *manager, const QUrl &url)
{
    // A proxy set on the manager wins outright. DefaultProxy means none was set, and then the
    // manager's factory is asked, or the application-wide one if it has no factory.
    if (manager && manager->proxy().type() != QNetworkProxy::DefaultProxy)
        return manager->proxy();
    const QNetworkProxyQuery query(url);
    const QList<QNetworkProxy> list = manager && manager->proxyFactory() ? manager->proxyFactory()->queryProxy(query)
                                                                         : QNetworkProxyFactory::proxyForQuery(query);
    // The list is in order of preference. The first entry of a type that setUp() can express to
    // libcurl is taken; if there is none, the connection is direct.
    for (const QNetworkProxy &p : list) {
        switch (p.type()) {
        case QNetworkProxy::NoProxy:
        case QNetworkProxy::HttpProxy:
        case QNetworkProxy::HttpCachingProxy:
        case QNetworkProxy::Socks5Proxy:
            return p;
        default:
            break;
        }
    }
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

} // namespace

// curl_global_init() belongs before any other libcurl call. The once flag lets each CurlMulti call
// this, from whichever thread, while the work is done a single time.
void CurlTransport::initialise()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// ---- the multi handle ----

CurlMulti::CurlMulti(QObject *parent)
    : QObject(parent)
{
    CurlTransport::initialise();
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    // As many connections per server as the network layer opens.
    curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
    m_timer.setSingleShot(true);
    // CURL_SOCKET_TIMEOUT tells libcurl that its timer ran out, with no socket involved. This is
    // also how a newly added transfer gets going: adding a handle makes libcurl ask for a short
    // timeout, and the work starts from the event loop, not inside add().
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlMulti::~CurlMulti()
{
    // Replies that outlive their manager keep no handle of this multi.
    const auto replies = m_replies;
    // The loop runs over a copy because release() calls back into remove(), which edits m_replies.
    // The easy handles have to leave the multi before curl_multi_cleanup().
    for (const QPointer<CurlReply> &reply : replies) {
        if (reply)
            reply->release();
    }
    curl_multi_cleanup(m_multi);
    for (const Watch &w : qAsConst(m_watches)) {
        delete w.read;
        delete w.write;
    }
}

bool CurlMulti::add(CurlReply *reply)
{
    if (curl_multi_add_handle(m_multi, reply->m_easy) != CURLM_OK)
        return false;
    m_replies.append(reply);
    return true;
}

// Runs twice for a transfer that ends by itself: from done(), and again from release(), since
// m_easy still exists then. Libcurl accepts the removal of a handle that is already out, and
// removeAll() then finds nothing.
void CurlMulti::remove(CurlReply *reply)
{
    if (reply->m_easy)
        curl_multi_remove_handle(m_multi, reply->m_easy);
    m_replies.removeAll(reply);
}

// Libcurl calls this from inside its own functions, so it only adjusts the notifiers and never
// calls back into the multi handle.
int CurlMulti::onSocket(CURL *, curl_socket_t socket, int what, void *self, void *)
{
    auto *multi = static_cast<CurlMulti *>(self);
    if (what == CURL_POLL_REMOVE)
        multi->unwatch(socket);
    else
        multi->watch(socket, what);
    return 0;
}

int CurlMulti::onTimer(CURLM *, long timeoutMs, void *self)
{
    auto *multi = static_cast<CurlMulti *>(self);
    // A negative timeout is libcurl's request to drop the timer. Others are capped at one day,
    // 86,400,000 ms, so that the long fits the int that QTimer takes; zero fires on the next turn
    // of the event loop.
    if (timeoutMs < 0)
        multi->m_timer.stop();
    else
        multi->m_timer.start(int(qMin<long>(timeoutMs, 24 * 3600 * 1000)));
    return 0;
}

void CurlMulti::watch(curl_socket_t socket, int what)
{
    // The subscript creates an empty entry for a socket not seen before. The same entry is reused
    // for later changes, until unwatch() takes it out.
    Watch &w = m_watches[socket];
    const auto notifier = [this, socket](QSocketNotifier::Type type, int events) {
        auto *n = new QSocketNotifier(qintptr(socket), type, this);
        connect(n, &QSocketNotifier::activated, this, [this, socket, events] { act(socket, events); });
        return n;
    };
    // CURL_POLL_INOUT has both bits set, so it turns both notifiers on. When libcurl goes from
    // sending to receiving, `what` is CURL_POLL_IN: the write notifier stays but is disabled,
    // since an idle socket is nearly always writable and would keep waking the loop.
    const bool in = what & CURL_POLL_IN;
    const bool out = what & CURL_POLL_OUT;
    if (in && !w.read)
        w.read = notifier(QSocketNotifier::Read, CURL_CSELECT_IN);
    if (out && !w.write)
        w.write = notifier(QSocketNotifier::Write, CURL_CSELECT_OUT);
    if (w.read)
        w.read->setEnabled(in);
    if (w.write)
        w.write->setEnabled(out);
}

void CurlMulti::unwatch(curl_socket_t socket)
{
    const Watch w = m_watches.take(socket);
    // May run inside the notifier's own signal: disabled now, deleted later.
    for (QSocketNotifier *n : {w.read, w.write}) {
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
    }
}

void CurlMulti::act(curl_socket_t socket, int events)
{
    QPointer<CurlMulti> self(this);
    int running = 0;
    // Runs the libcurl callbacks: onHeader(), onBody(), onProgress() and the rest store their data
    // during this call and emit nothing.
    curl_multi_socket_action(m_multi, socket, events, &running);
    // Signals go out only after libcurl has returned: their slots may start,
    // abort or delete transfers.
    const auto replies = m_replies;
    for (const QPointer<CurlReply> &reply : replies) {
        if (reply)
            reply->deliver();
        // A slot may have deleted this object; the loop works on a local copy of the list, but the
        // code below needs m_multi.
        if (!self)
            return;
    }
    int left = 0;
    // Finished transfers come after the deliver() pass, so that progress and data gathered in this
    // round are shown before done() decides how the reply ends.
    while (CURLMsg *msg = curl_multi_info_read(m_multi, &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        char *owner = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &owner);
        // The message belongs to libcurl and is no longer valid once its handle is removed, which
        // done() does first, so the result is copied out before the call.
        const CURLcode result = msg->data.result;
        QPointer<CurlReply> reply(reinterpret_cast<CurlReply *>(owner));
        // Only a reply still on the list is ended here. A slot run earlier in this function may
        // have aborted it, and finish() takes it off through release().
        if (reply && m_replies.contains(reply))
            reply->done(result);
        if (!self)
            return;
    }
}

// ---- the reply ----

CurlReply::CurlReply(QNetworkAccessManager *manager, CurlMulti *multi, QNetworkAccessManager::Operation op,
                     const QNetworkRequest &request, QIODevice *outgoingData)
    : QNetworkReply(manager)
    , m_manager(manager)
    , m_multi(multi)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(op);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_transferTimer.setSingleShot(true);
    connect(&m_transferTimer, &QTimer::timeout, this, &CurlReply::transferTimedOut);
    connect(this, &QNetworkReply::redirectAllowed, this, [this] {
        if (m_pendingRedirect.isValid() && !m_finished)
            applyRedirect(m_pendingRedirect);
    });

    // Follows the operation, not the device: a post without a device is still a post, with a
    // length of zero.
    m_hasBody = op == QNetworkAccessManager::PostOperation;
    if (outgoingData) {
        if (!outgoingData->isOpen())
            outgoingData->open(QIODevice::ReadOnly);
        // A sequential device never streams, because a retry or a redirect has to rewind the body,
        // which rewindBody() cannot do there. Only what lies ahead of the current position counts:
        // a 20 MiB file standing at 4 MiB gives m_deviceStart = 4 MiB and m_bodySize = 16 MiB, and
        // streams as it is over 8 MiB.
        if (!outgoingData->isSequential() && outgoingData->size() - outgoingData->pos() > kInMemoryBody) {
            m_device = outgoingData;
            m_deviceStart = outgoingData->pos();
            m_bodySize = outgoingData->size() - m_deviceStart;
        } else {
            m_body = outgoingData->readAll();
            m_bodySize = m_body.size();
        }
    }
    // A streamed body goes with the manager's credentials from the first
    // attempt: a server that challenges it may close the connection after
    // reading part of it, before its challenge can be read.
    if (m_device && m_manager) {
        QAuthenticator authenticator;
        emit m_manager->authenticationRequired(this, &authenticator);
        if (!authenticator.user().isEmpty()) {
            m_user = authenticator.user().toUtf8();
            m_password = authenticator.password().toUtf8();
            // Basic needs no challenge from the server, so libcurl can send these credentials with
            // the first request. As m_user is then set, a 401 in reply is final and goes to the
            // caller.
            m_authScheme = CURLAUTH_BASIC;
        }
    }
    start();
}

CurlReply::~CurlReply()
{
    release();
}

// Begins one attempt, the first or a repeated one. Each failure to begin is reported through
// startLater(), so the caller learns of it by signal like any other error.
void CurlReply::start()
{
    if (!m_multi) {
        startLater(OperationCanceledError, QStringLiteral("Operation canceled"));
        return;
    }
    if (!setUp()) {
        startLater(ProtocolUnknownError, QStringLiteral("Protocol \"%1\" is unknown").arg(url().scheme()));
        return;
    }
    if (!m_multi->add(this)) {
        startLater(UnknownNetworkError, QStringLiteral("The transfer could not be started"));
        return;
    }
    // The request's own limit comes first, then the manager's; zero in both means no limit. Every
    // attempt starts the timer afresh.
    int timeout = request().transferTimeout();
    if (timeout == 0 && m_manager)
        timeout = m_manager->transferTimeout();
    if (timeout > 0)
        m_transferTimer.start(timeout);
}

void CurlReply::startLater(NetworkError error, const QString &text)
{
    release();
    // The constructor calls start(), and at that time nobody can have connected to the signals
    // yet, so the error waits for the event loop. With `this` as context the call is dropped if
    // the reply is deleted first.
    QTimer::singleShot(0, this, [this, error, text] { finish(error, text); });
}

bool CurlReply::setUp()
{
    const QString scheme = url().scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    m_easy = curl_easy_init();
    if (!m_easy)
        return false;
    CURL *e = m_easy;
    // Libcurl does not fill the buffer for every failure. An empty one tells done() to use
    // curl_easy_strerror() instead.
    m_errorText[0] = 0;
    // Libcurl copies string options, so the temporaries here and below may go at once.
    // CURLOPT_POSTFIELDS and CURLOPT_HTTPHEADER are not copied.
    curl_easy_setopt(e, CURLOPT_URL, url().toEncoded().constData());
    // act() gets the reply back from this when the transfer is done.
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char *>(this));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, kReuseIdleSeconds);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, under the request's policy; the body
    // comes as it was sent (no content decoding).
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlReply::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlReply::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    // Libcurl calls the progress callback only with this switched off, and m_sent is filled from
    // there alone.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &CurlReply::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    // These three flags describe one easy handle. onPrerequest() relies on them to tell a silent
    // resend by libcurl from a repeat started by restart(), which comes through here and begins
    // clean.
    m_attempted = false;
    m_answered = false;
    m_resendRefused = false;
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &CurlReply::onPrerequest);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, this);
    // A proxy's answer to a tunnel request is no answer to the request.
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    const QNetworkProxy proxy = proxyFor(m_manager, url());
    if (proxy.type() == QNetworkProxy::NoProxy) {
        curl_easy_setopt(e, CURLOPT_PROXY, "");
    } else {
        QUrl address;
        // With socks5h the proxy resolves the host name, not this machine.
        address.setScheme(proxy.type() == QNetworkProxy::Socks5Proxy ? QStringLiteral("socks5h") : QStringLiteral("http"));
        address.setHost(proxy.hostName());
        address.setPort(proxy.port());
        curl_easy_setopt(e, CURLOPT_PROXY, address.toEncoded().constData());
        if (!proxy.user().isEmpty()) {
            curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, proxy.user().toUtf8().constData());
            curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, proxy.password().toUtf8().constData());
        }
    }

    if (!m_user.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, m_authScheme);
        curl_easy_setopt(e, CURLOPT_USERNAME, m_user.constData());
        curl_easy_setopt(e, CURLOPT_PASSWORD, m_password.constData());
    }

    if (m_hasBody) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_bodySize));
        if (m_device) {
            curl_easy_setopt(e, CURLOPT_READFUNCTION, &CurlReply::onRead);
            curl_easy_setopt(e, CURLOPT_READDATA, this);
            curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &CurlReply::onSeek);
            curl_easy_setopt(e, CURLOPT_SEEKDATA, this);
        } else {
            // Libcurl reads straight from m_body, which therefore must not change while the
            // transfer runs.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, m_body.constData());
        }
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }

    // The request's own headers; the length is libcurl's, and no
    // "Expect: 100-continue" wait.
    curl_slist_free_all(m_headerList);
    m_headerList = nullptr;
    bool agent = false;
    bool cookie = false;
    const QList<QByteArray> names = request().rawHeaderList();
    for (const QByteArray &name : names) {
        const QByteArray lower = name.toLower();
        if (lower == "content-length" || lower == "expect" || lower == "transfer-encoding")
            continue;
        // A post turned into a get by a redirect still has the caller's Content-Type in its
        // request, though no body goes with it any more.
        if (!m_hasBody && lower == "content-type")
            continue;
        agent = agent || lower == "user-agent";
        cookie = cookie || lower == "cookie";
        // The list keeps its own copy of each line.
        m_headerList = curl_slist_append(m_headerList, (name + ": " + request().rawHeader(name)).constData());
    }
    m_headerList = curl_slist_append(m_headerList, "Expect:");
    if (!agent)
        m_headerList = curl_slist_append(m_headerList, "User-Agent: Mozilla/5.0");
    QNetworkCookieJar *jar = m_manager ? m_manager->cookieJar() : nullptr;
    // A Cookie header set by the caller takes the place of the jar's cookies, and so does a
    // request that sets cookie loading to manual. The jar is asked for url(), which after a
    // redirect is the new address.
    if (jar && !cookie
        && request().attribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Automatic).toInt()
               == QNetworkRequest::Automatic) {
        QByteArrayList pairs;
        const QList<QNetworkCookie> cookies = jar->cookiesForUrl(url());
        for (const QNetworkCookie &c : cookies)
            pairs << c.toRawForm(QNetworkCookie::NameAndValueOnly);
        if (!pairs.isEmpty())
            m_headerList = curl_slist_append(m_headerList, "Cookie: " + pairs.join("; "));
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, m_headerList);
    return true;
}

// Ends libcurl's hold on this object; after it none of the callbacks runs again. May be called
// repeatedly, and is, by finish() and then the destructor. The order counts: the handle leaves the
// multi, is freed, and only then is the header list freed that it refers to.
void CurlReply::release()
{
    if (m_easy) {
        if (m_multi)
            m_multi->remove(this);
        curl_easy_cleanup(m_easy);
        m_easy = nullptr;
    }
    curl_slist_free_all(m_headerList);
    m_headerList = nullptr;
}

// Called by libcurl once per header line. It has to return the full length, as any other value
// makes libcurl fail the transfer.
size_t CurlReply::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto *r = static_cast<CurlReply *>(self);
    const size_t n = size * count;
    r->m_answered = true;
    QByteArray line(data, int(n));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        // A new response: an interim one, or the answer to a retry.
        const QList<QByteArray> parts = line.split(' ');
        r->m_status = parts.value(1).toInt();
        // The reason is all that follows the second space: "HTTP/1.1 404 Not Found" gives 404 and
        // "Not Found", while "HTTP/1.1 200" gives an empty reason.
        r->m_reason = parts.size() > 2 ? line.mid(line.indexOf(' ', line.indexOf(' ') + 1) + 1) : QByteArray();
        r->m_headers.clear();
        r->m_headersComplete = false;
    } else if (line.isEmpty()) {
        // The empty line ends a header block, but after a 100 the real answer is still to come, so
        // only a status from 200 up completes the headers.
        r->m_headersComplete = r->m_status >= 200;
    } else if ((line.startsWith(' ') || line.startsWith('\t')) && !r->m_headers.isEmpty()) {
        // A line that starts with a blank continues the value of the header before it.
        r->m_headers.last().second += ' ' + line.trimmed();
    } else {
        const int colon = line.indexOf(':');
        if (colon > 0)
            r->m_headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return n;
}

size_t CurlReply::onBody(char *data, size_t size, size_t count, void *self)
{
    auto *r = static_cast<CurlReply *>(self);
    const size_t n = size * count;
    // Room for the announced length at once (up to a bound): a large body
    // is not copied again each time the buffer grows.
    if (r->m_received == 0) {
        bool ok = false;
        const qint64 announced = r->headerValue("Content-Length").trimmed().toLongLong(&ok);
        // A length of 300 MiB reserves 256 MiB, and append() grows the buffer from there. A
        // missing or unreadable length leaves `ok` false and reserves nothing.
        if (ok && announced > r->m_buffer.capacity())
            r->m_buffer.reserve(int(qMin<qint64>(announced, 256ll * 1024 * 1024)));
    }
    r->m_buffer.append(data, int(n));
    r->m_received += qint64(n);
    return n;
}

size_t CurlReply::onRead(char *data, size_t size, size_t count, void *self)
{
    auto *r = static_cast<CurlReply *>(self);
    if (!r->m_device)
        return CURL_READFUNC_ABORT;
    const qint64 n = r->m_device->read(data, qint64(size * count));
    // Zero tells libcurl the body has ended, so a read error has to become an abort and not a
    // short body.
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// Libcurl seeks when it must send the body again within one transfer, such as after a challenge it
// answers itself. Offsets count from the start of the body, not of the device.
int CurlReply::onSeek(void *self, curl_off_t offset, int origin)
{
    auto *r = static_cast<CurlReply *>(self);
    if (!r->m_device || r->m_device->isSequential() || origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    return r->rewindBody(qint64(offset)) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

// A device's reset() is what rewinds one whose reads do not follow its
// position (the multipart body of an upload reads on from where it was
// whatever seek() says); the bytes before `offset` are then read again.
bool CurlReply::rewindBody(qint64 offset)
{
    if (!m_device || m_device->isSequential() || !m_device->reset())
        return false;
    // The device is now at its own start, and the body began at m_deviceStart. With a start of 4
    // MiB and an offset of 1 MiB, 5 MiB are read and thrown away, 64 KiB at a time; a device that
    // ends sooner makes the rewind fail.
    qint64 skip = m_deviceStart + offset;
    char chunk[64 * 1024];
    while (skip > 0) {
        const qint64 n = m_device->read(chunk, qMin<qint64>(skip, qint64(sizeof chunk)));
        if (n <= 0)
            return false;
        skip -= n;
    }
    return true;
}

int CurlReply::onProgress(void *self, curl_off_t, curl_off_t, curl_off_t ulTotal, curl_off_t ulNow)
{
    auto *r = static_cast<CurlReply *>(self);
    r->m_sent = ulNow;
    r->m_sendTotal = ulTotal;
    return 0;
}

// Called before each attempt of the transfer. A second attempt with no
// answer to the first is libcurl resending on a fresh connection after a
// kept-alive one closed: the server may have taken the first copy, so a
// request with a body goes no further. A second attempt after an answer (a
// challenge libcurl answers itself) is a request of its own.
int CurlReply::onPrerequest(void *self, char *, char *, int, int)
{
    auto *r = static_cast<CurlReply *>(self);
    // A post goes out on a kept-alive connection (m_attempted becomes true), the connection closes
    // without a header line, and libcurl comes here again: m_answered is still false, so the post
    // stops and done() reports it through m_resendRefused. A get in the same position goes on.
    if (r->m_attempted && !r->m_answered && r->m_hasBody) {
        r->m_resendRefused = true;
        return CURL_PREREQFUNC_ABORT;
    }
    r->m_attempted = true;
    r->m_answered = false;
    return CURL_PREREQFUNC_OK;
}

QNetworkRequest::RedirectPolicy CurlReply::redirectPolicy() const
{
    // An attribute on the request, even one that says manual, overrides the manager's policy.
    const QVariant policy = request().attribute(QNetworkRequest::RedirectPolicyAttribute);
    if (policy.isValid())
        return QNetworkRequest::RedirectPolicy(policy.toInt());
    return m_manager ? m_manager->redirectPolicy() : QNetworkRequest::ManualRedirectPolicy;
}

QByteArray CurlReply::headerValue(const QByteArray &name) const
{
    for (const auto &h : m_headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

bool CurlReply::holdsBody() const
{
    // The answer to a challenge or a redirect that is followed is not the
    // caller's: it is dropped when the request goes again.
    if (m_status == 401)
        return m_user.isEmpty() && !headerValue("WWW-Authenticate").isEmpty();
    return isRedirectStatus(m_status) && redirectPolicy() != QNetworkRequest::ManualRedirectPolicy
           && !headerValue("Location").isEmpty();
}

// Emits what the callbacks stored since the last call: upload progress, then the headers once,
// then data and download progress. The *Shown members remember what was announced. The checks
// after each emit are needed because a slot may delete or abort the reply.
void CurlReply::deliver()
{
    if (m_finished)
        return;
    QPointer<CurlReply> self(this);
    if (m_received != m_receivedShown || m_sent != m_sentShown) {
        // Any sign of life restarts the transfer time limit.
        if (m_transferTimer.isActive())
            m_transferTimer.start();
    }
    if (m_sent != m_sentShown) {
        m_sentShown = m_sent;
        emit uploadProgress(m_sent, m_sendTotal);
        if (!self || m_finished)
            return;
    }
    // A held answer keeps collecting in m_buffer. If it is not followed after all, finish()
    // publishes its headers and body then.
    if (!m_headersComplete || holdsBody())
        return;
    if (!m_published) {
        publishHeaders();
        emit metaDataChanged();
        if (!self || m_finished)
            return;
    }
    if (m_received != m_receivedShown) {
        m_receivedShown = m_received;
        if (m_buffer.size() > m_readOffset)
            emit readyRead();
        if (!self || m_finished)
            return;
        const QVariant length = header(QNetworkRequest::ContentLengthHeader);
        // The total is -1 when the server announced no length.
        emit downloadProgress(m_received, length.isValid() ? length.toLongLong() : -1);
    }
}

void CurlReply::publishHeaders()
{
    m_published = true;
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, m_reason);
    // Taken from url(), the address of the last attempt, so after a redirect it describes the
    // connection that gave this answer.
    setAttribute(QNetworkRequest::ConnectionEncryptedAttribute,
                 url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0);
    // Repeated headers are joined as the network layer joins them.
    QList<QPair<QByteArray, QByteArray>> merged;
    // setRawHeader() replaces a value set before, so repeats are joined first: two Vary lines "A"
    // and "B" become "A, B". Set-Cookie is joined by a newline, as its dates contain commas.
    for (const auto &h : qAsConst(m_headers)) {
        bool found = false;
        for (auto &m : merged) {
            if (m.first.compare(h.first, Qt::CaseInsensitive) == 0) {
                m.second += (h.first.compare("set-cookie", Qt::CaseInsensitive) == 0 ? "\n" : ", ") + h.second;
                found = true;
                break;
            }
        }
        if (!found)
            merged.append(h);
    }
    for (const auto &m : qAsConst(merged))
        setRawHeader(m.first, m.second);
    const QByteArray location = headerValue("Location");
    if (isRedirectStatus(m_status) && !location.isEmpty())
        setAttribute(QNetworkRequest::RedirectionTargetAttribute, QUrl::fromEncoded(location));
    QNetworkCookieJar *jar = m_manager ? m_manager->cookieJar() : nullptr;
    const QVariant cookies = header(QNetworkRequest::SetCookieHeader);
    if (jar && cookies.isValid()
        && request().attribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Automatic).toInt()
               == QNetworkRequest::Automatic)
        jar->setCookiesFromUrl(cookies.value<QList<QNetworkCookie>>(), url());
}

// Decides what follows a finished transfer: another attempt, or one of the ends below. The handle
// leaves the multi here but is not freed, since requestMayHaveLeft() still reads its counters;
// finish() or restart() frees it.
void CurlReply::done(CURLcode result)
{
    if (m_finished)
        return;
    if (m_multi)
        m_multi->remove(this);
    // A challenge is an answer also when the server closed the connection
    // after it instead of reading the rest of a large body.
    if (m_headersComplete && m_status == 401 && (result == CURLE_OK || m_sent < m_bodySize)) {
        if (m_user.isEmpty() && retryWithCredentials())
            return;
    } else if (result == CURLE_OK && m_headersComplete && m_status != 401) {
        if (holdsBody() && followRedirect())
            return;
    }
    // Comes before the general case, because libcurl reports only that a callback stopped the
    // transfer, which would hide the reason.
    if (m_resendRefused) {
        finish(RemoteHostClosedError, QStringLiteral("The connection closed before the server answered; "
                                                     "the request was not sent again"));
    } else if (result != CURLE_OK) {
        const QString text = m_errorText[0] ? QString::fromUtf8(m_errorText) : QString::fromUtf8(curl_easy_strerror(result));
        const NetworkError error = errorOfResult(result);
        // A connection that could not open after the request had gone out
        // on another (libcurl trying again once a kept-alive one closed):
        // the server may have read it, so it is no request that never left.
        if ((error == ConnectionRefusedError || error == HostNotFoundError) && requestMayHaveLeft())
            finish(RemoteHostClosedError, QStringLiteral("The connection closed before the server answered and a new "
                                                         "one could not be opened (%1)")
                                              .arg(text));
        else
            finish(error, text);
    } else if (m_status >= 400) {
        finish(errorOfStatus(m_status), QStringLiteral("Error transferring %1 - server replied: %2")
                                            .arg(url().toString(QUrl::RemoveUserInfo), QString::fromUtf8(m_reason)));
    } else {
        finish(NoError, QString());
    }
}

// Errs towards yes: one sign is enough, be it an attempt that passed onPrerequest(), body bytes
// counted by onProgress(), or libcurl's own request and upload sizes. It needs m_easy for the last
// two, so it has to run before finish() releases the handle.
bool CurlReply::requestMayHaveLeft() const
{
    if (m_attempted || m_sent > 0)
        return true;
    curl_off_t uploaded = 0;
    long requestSize = 0;
    if (m_easy && curl_easy_getinfo(m_easy, CURLINFO_REQUEST_SIZE, &requestSize) == CURLE_OK && requestSize > 0)
        return true;
    return m_easy && curl_easy_getinfo(m_easy, CURLINFO_SIZE_UPLOAD_T, &uploaded) == CURLE_OK && uploaded > 0;
}

bool CurlReply::retryWithCredentials()
{
    const QByteArray challenge = headerValue("WWW-Authenticate");
    if (challenge.isEmpty() || !m_manager)
        return false;
    QPointer<CurlReply> self(this);
    QAuthenticator authenticator;
    emit m_manager->authenticationRequired(this, &authenticator);
    if (!self || m_finished || authenticator.user().isEmpty())
        return false;
    m_user = authenticator.user().toUtf8();
    m_password = authenticator.password().toUtf8();
    // Set once here and used by the setUp() that restart() leads to, where m_user being filled
    // turns authentication on.
    m_authScheme = authSchemeOf(challenge);
    restart();
    return true;
}

// A redirect under the request's policy: true when it is taken (or refused
// with an error, or left to the caller to allow).
bool CurlReply::followRedirect()
{
    const QUrl target = url().resolved(QUrl::fromEncoded(headerValue("Location")));
    const int allowed = request().maximumRedirectsAllowed();
    // m_redirects counts those already taken, so with 3 allowed the fourth is refused, and with 0
    // the first.
    if (m_redirects >= allowed) {
        finish(TooManyRedirectsError, QStringLiteral("Too many redirects"));
        return true;
    }
    const QString scheme = target.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        finish(ProtocolUnknownError, QStringLiteral("Protocol \"%1\" is unknown").arg(target.scheme()));
        return true;
    }
    const auto policy = redirectPolicy();
    const bool downgrade = url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                           && scheme == QLatin1String("http");
    const bool sameOrigin = url().scheme().compare(target.scheme(), Qt::CaseInsensitive) == 0
                            && url().host().compare(target.host(), Qt::CaseInsensitive) == 0
                            && url().port() == target.port();
    if ((policy == QNetworkRequest::NoLessSafeRedirectPolicy && downgrade)
        || (policy == QNetworkRequest::SameOriginRedirectPolicy && !sameOrigin)) {
        finish(InsecureRedirectError, QStringLiteral("Insecure redirect"));
        return true;
    }
    if (policy == QNetworkRequest::UserVerifiedRedirectPolicy) {
        m_pendingRedirect = target;
        emit redirected(target);
        return true;
    }
    QPointer<CurlReply> self(this);
    emit redirected(target);
    // True is returned even if a slot deleted or ended the reply, so that done() returns at once
    // and touches no member.
    if (self && !m_finished)
        applyRedirect(target);
    return true;
}

void CurlReply::applyRedirect(const QUrl &target)
{
    m_pendingRedirect = QUrl();
    ++m_redirects;
    // A post answered with 301, 302 or 303 goes on as a get.
    if (m_status == 301 || m_status == 302 || m_status == 303) {
        setOperation(QNetworkAccessManager::GetOperation);
        m_hasBody = false;
    }
    setUrl(target);
    // Credentials given for one address never travel to another.
    m_user.clear();
    m_password.clear();
    restart();
}

// Clears what belongs to the last answer and begins another attempt on the same reply. The
// redirect count and the credentials stay, as they have to hold across attempts.
void CurlReply::restart()
{
    release();
    m_status = 0;
    m_reason.clear();
    m_headers.clear();
    m_headersComplete = false;
    m_buffer.clear();
    m_readOffset = 0;
    m_received = 0;
    m_receivedShown = -1;
    // Only a streamed body has a position to restore; one held in m_body is sent from its start
    // anyway. A post that became a get skips this, as its device is not read again.
    if (m_device && m_hasBody && !rewindBody(0)) {
        finish(ContentReSendError, QStringLiteral("The request body cannot be sent again"));
        return;
    }
    start();
}

void CurlReply::transferTimedOut()
{
    finish(OperationCanceledError, QStringLiteral("Operation canceled"));
}

// The end for success, errors, time limit and abort alike. The handle is released first, so no
// callback can add data while the last signals go out. What deliver() had not shown yet follows,
// so a held or unfinished answer still reaches the caller, and finished() comes last.
void CurlReply::finish(NetworkError error, const QString &text)
{
    if (m_finished)
        return;
    QPointer<CurlReply> self(this);
    release();
    m_transferTimer.stop();
    // The last of the body sent is shown before the end.
    if (m_sent != m_sentShown) {
        m_sentShown = m_sent;
        emit uploadProgress(m_sent, m_sendTotal);
        if (!self)
            return;
    }
    if (m_headersComplete && !m_published) {
        publishHeaders();
        emit metaDataChanged();
        if (!self)
            return;
    }
    if (m_published && m_received != m_receivedShown) {
        m_receivedShown = m_received;
        if (m_buffer.size() > m_readOffset)
            emit readyRead();
        if (!self)
            return;
        // No more will come, so the total is what was received, whether or not a length was
        // announced.
        emit downloadProgress(m_received, m_received);
        if (!self)
            return;
    }
    m_finished = true;
    setFinished(true);
    if (error != NoError) {
        setError(error, text);
        emit errorOccurred(error);
        if (!self)
            return;
    }
    emit finished();
}

void CurlReply::abort()
{
    finish(OperationCanceledError, QStringLiteral("Operation canceled"));
}

// abort() does nothing on a reply that has already finished; on a running one it ends the transfer
// with signals before the device closes.
void CurlReply::close()
{
    abort();
    QNetworkReply::close();
}

qint64 CurlReply::bytesAvailable() const
{
    return m_buffer.size() - m_readOffset + QNetworkReply::bytesAvailable();
}

qint64 CurlReply::readData(char *data, qint64 maxSize)
{
    const qint64 n = qMin<qint64>(maxSize, m_buffer.size() - m_readOffset);
    // With nothing buffered, 0 means more may come and -1 means the end; m_finished makes the
    // difference.
    if (n == 0)
        return m_finished ? -1 : 0;
    std::memcpy(data, m_buffer.constData() + m_readOffset, size_t(n));
    m_readOffset += int(n);
    // What was read goes once it is half the buffer while more may come:
    // each byte is moved a bounded number of times, however the reader
    // splits its reads.
    if (m_readOffset == m_buffer.size()) {
        m_buffer.clear();
        m_readOffset = 0;
    } else if (!m_finished && m_readOffset >= m_buffer.size() / 2 && m_readOffset >= 64 * 1024) {
        m_buffer.remove(0, m_readOffset);
        m_readOffset = 0;
    }
    return n;
}
