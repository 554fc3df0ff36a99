#include "catalogue.h"
#include "png.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <thread>

namespace fakeframesdata {

namespace {

std::string toJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

QString param(const httplib::Request &req, const char *key)
{
    return req.has_param(key) ? QString::fromStdString(req.get_param_value(key)) : QString();
}

QJsonObject message(const QString &text)
{
    return QJsonObject{{"Message", text}};
}

// Every number under a key ending in "ID" becomes a string.
QJsonValue idsAsStrings(const QJsonValue &value, const QString &key = QString())
{
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), idsAsStrings(it.value(), it.key()));
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(idsAsStrings(v));
        return out;
    }
    if (value.isDouble() && key.endsWith(QLatin1String("ID")))
        return QString::number(value.toVariant().toLongLong());
    return value;
}

// Picture sizes by name.
int pictureSize(const QString &size)
{
    if (size == QLatin1String("Thumb"))
        return 64;
    if (size == QLatin1String("Large"))
        return 240;
    if (size == QLatin1String("XL"))
        return 400;
    return 0;
}

uint32_t colourOf(const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    return (uint32_t(uchar(digest[0])) << 16) | (uint32_t(uchar(digest[1])) << 8) | uint32_t(uchar(digest[2]));
}

// A one-page document with one line of text.
std::string termsPdf()
{
    const std::string stream = "BT /F1 18 Tf 72 720 Td (FramesData terms and conditions) Tj ET";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

} // namespace

Catalogue::Catalogue() = default;
Catalogue::~Catalogue() = default;

bool Catalogue::open(const Options &options, QString *error)
{
    m_options = options;
    QFile file(options.fixture);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the fixture %1").arg(options.fixture);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("the fixture %1 is not a JSON object: %2").arg(options.fixture, parseError.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    m_users = root.value("users").toArray();
    m_manufacturers = root.value("manufacturers").toArray();
    m_styles = root.value("styles").toArray();
    m_server = std::make_unique<httplib::Server>();
    route();
    return true;
}

int Catalogue::bind()
{
    if (m_options.port == 0)
        return m_server->bind_to_any_port("127.0.0.1");
    return m_server->bind_to_port("127.0.0.1", m_options.port) ? m_options.port : 0;
}

void Catalogue::listen()
{
    m_server->listen_after_bind();
}

bool Catalogue::running() const
{
    return m_server && m_server->is_running();
}

void Catalogue::stop()
{
    m_stopping = true;
    if (m_server)
        m_server->stop();
}

void Catalogue::route()
{
    auto handler = [this](const httplib::Request &req, httplib::Response &res) { handle(req, res); };
    m_server->Get(R"(/api/.*)", handler);
    m_server->Get("/terms/termsandconditions.pdf", [](const httplib::Request &, httplib::Response &res) {
        res.set_header("Cache-Control", "max-age=86400");
        res.set_content(termsPdf(), "application/pdf");
    });
    if (m_options.testControl) {
        auto control = [this](const httplib::Request &req, httplib::Response &res) { handleControl(req, res); };
        m_server->Get(R"(/__control/.*)", control);
        m_server->Post(R"(/__control/.*)", control);
    }
}

QString Catalogue::newTicket()
{
    QString ticket = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    std::lock_guard<std::mutex> lock(m_mutex);
    while (ticket.size() < m_ticketLength)
        ticket += QUuid::createUuid().toString(QUuid::Id128).toUpper();
    ticket.truncate(m_ticketLength);
    m_tickets.insert(ticket);
    return ticket;
}

bool Catalogue::validTicket(const QString &ticket) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tickets.count(ticket) > 0;
}

Failure Catalogue::takeFailure(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
        if (!it->path.isEmpty() && !path.contains(it->path))
            continue;
        Failure f = *it;
        if (it->count > 0 && --it->count == 0)
            m_failures.erase(it);
        return f;
    }
    return Failure();
}

// The log never holds a partner id or a ticket: they are recorded by
// whether they were right.
QJsonObject Catalogue::maskedParams(const httplib::Request &req) const
{
    QJsonObject out;
    for (const auto &p : req.params) {
        const QString key = QString::fromStdString(p.first);
        const QString value = QString::fromStdString(p.second);
        if (key == QLatin1String("partnerid"))
            out.insert(key, value == m_options.partnerId ? "<partner>" : value.isEmpty() ? "" : "<wrong>");
        else if (key == QLatin1String("auth"))
            out.insert(key, value.isEmpty() ? "" : validTicket(value) ? "<ticket>" : "<invalid>");
        else
            out.insert(key, value);
    }
    return out;
}

void Catalogue::log(const httplib::Request &req, const QString &outcome)
{
    const QJsonObject entry{{"path", QString::fromStdString(req.path)}, {"params", maskedParams(req)}, {"outcome", outcome}};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.append(entry);
    }
    if (!m_options.quiet)
        std::printf("%s %s\n", qPrintable(entry.value("path").toString()), qPrintable(outcome));
}

QJsonObject Catalogue::authenticate(const httplib::Request &req, int *status)
{
    if (param(req, "partnerid") != m_options.partnerId) {
        *status = 401;
        return message("The partner id is not valid");
    }
    for (const char *key : {"username", "szipcode", "bzipcode", "locations"}) {
        if (!req.has_param(key)) {
            *status = 400;
            return message(QStringLiteral("The request lacks %1").arg(QLatin1String(key)));
        }
    }
    const QString user = param(req, "username");
    for (const QJsonValue &v : m_users) {
        const QJsonObject u = v.toObject();
        if (u.value("username").toString() != user)
            continue;
        if (!u.value("refused").toString().isEmpty())
            return message(u.value("refused").toString());
        if (u.contains("szipcode") && u.value("szipcode").toString() != param(req, "szipcode"))
            return message("The shipping zip code does not match this account");
        if (u.contains("bzipcode") && u.value("bzipcode").toString() != param(req, "bzipcode"))
            return message("The billing zip code does not match this account");
        if (u.contains("locations") && QString::number(u.value("locations").toInt()) != param(req, "locations"))
            return message("The number of locations does not match this account");
        return QJsonObject{{"auth", QJsonObject{{"AuthorizationTicket", newTicket()},
                                                {"RenewalMessage", u.value("renewal").toString()}}}};
    }
    return message(QStringLiteral("The user name %1 is not registered with FramesData").arg(user));
}

QJsonObject Catalogue::agree(const httplib::Request &req, int *status)
{
    if (param(req, "partnerid") != m_options.partnerId) {
        *status = 401;
        return message("The partner id is not valid");
    }
    const QString user = param(req, "username");
    for (const QJsonValue &v : m_users) {
        const QJsonObject u = v.toObject();
        if (u.value("username").toString() != user)
            continue;
        if (!u.value("refused").toString().isEmpty())
            return message(u.value("refused").toString());
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_agreed.insert(user);
        }
        return QJsonObject{{"Auth", QJsonObject{{"AuthorizationTicket", newTicket()},
                                                {"RenewalMessage", u.value("renewal").toString()}}}};
    }
    return message(QStringLiteral("The user name %1 is not registered with FramesData").arg(user));
}

QJsonObject Catalogue::styleByUpc(const QString &upc, int *status) const
{
    for (const QJsonValue &v : m_styles) {
        QJsonObject style = v.toObject();
        QJsonArray matching;
        for (const QJsonValue &c : style.value("Configurations").toArray()) {
            if (c.toObject().value("UPC").toString() == upc)
                matching.append(c);
        }
        if (!matching.isEmpty()) {
            style.insert("Configurations", matching);
            return QJsonObject{{"StyleConfigurations", style}};
        }
    }
    *status = 404;
    return message(QStringLiteral("No configuration has the UPC %1").arg(upc));
}

QJsonObject Catalogue::styleById(const QString &id, int *status) const
{
    for (const QJsonValue &v : m_styles) {
        const QJsonObject style = v.toObject();
        if (QString::number(style.value("StyleFramesMasterID").toVariant().toLongLong()) == id)
            return QJsonObject{{"StyleConfigurations", style}};
    }
    *status = 404;
    return message(QStringLiteral("No style has the id %1").arg(id));
}

QJsonObject Catalogue::quickSearch(const QString &keyword, const QString &status) const
{
    static const char *keys[] = {"StyleFramesMasterID", "ManufacturerName", "BrandName", "CollectionName",
                                 "StyleName", "StyleStatus", "StyleNew", "Market"};
    QJsonArray found;
    for (const QJsonValue &v : m_styles) {
        const QJsonObject style = v.toObject();
        if (!status.isEmpty() && style.value("StyleStatus").toString() != status)
            continue;
        const QString haystack = QStringList{style.value("ManufacturerName").toString(), style.value("BrandName").toString(),
                                             style.value("CollectionName").toString(), style.value("StyleName").toString()}
                                     .join(QLatin1Char(' '));
        if (!haystack.contains(keyword, Qt::CaseInsensitive))
            continue;
        QJsonObject row;
        for (const char *key : keys)
            row.insert(QLatin1String(key), style.value(QLatin1String(key)));
        found.append(row);
    }
    return QJsonObject{{"QuickSearch", found}};
}

bool Catalogue::picture(const httplib::Request &req, httplib::Response &res, int manufacturer, const QString &upc)
{
    const int size = pictureSize(param(req, "size"));
    if (size == 0) {
        res.status = 400;
        res.set_content(toJson(message("Unknown picture size")), "application/json");
        return false;
    }
    QString what;
    if (manufacturer >= 0) {
        if (manufacturer <= 0 || upc.isEmpty()) {
            res.status = 404;
            res.set_content(toJson(message("No such picture")), "application/json");
            return false;
        }
        what = QStringLiteral("m%1/%2").arg(manufacturer).arg(upc);
    } else if (req.has_param("id")) {
        what = QStringLiteral("id") + param(req, "id");
    } else if (req.has_param("fpc")) {
        what = QStringLiteral("fpc") + param(req, "fpc");
    } else {
        res.status = 400;
        res.set_content(toJson(message("The picture request names no picture")), "application/json");
        return false;
    }
    res.set_header("Cache-Control", "max-age=86400");
    res.set_content(solidPng(size, size, colourOf(what)), "image/png");
    return true;
}

void Catalogue::handle(const httplib::Request &req, httplib::Response &res)
{
    const QString path = QString::fromStdString(req.path);
    const Failure failure = takeFailure(path);
    if (failure.mode == QLatin1String("slow"))
        std::this_thread::sleep_for(std::chrono::milliseconds(failure.delayMs));
    if (failure.mode == QLatin1String("hang")) {
        // Never answers; ends when the server stops or after a minute.
        log(req, "no answer (injected)");
        for (int i = 0; i < 1200 && !m_stopping; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return;
    }
    if (failure.mode == QLatin1String("refuse")) {
        res.set_content(toJson(message(failure.message)), "application/json");
        log(req, "refused (injected)");
        return;
    }
    if (failure.mode == QLatin1String("http_error")) {
        res.status = failure.status;
        res.set_content(toJson(message(failure.message)), "application/json");
        log(req, QStringLiteral("HTTP %1 (injected)").arg(failure.status));
        return;
    }

    int status = 200;
    QJsonObject reply;
    const bool isAuth = path == QLatin1String("/api/authenticatepms");
    const bool isAgreement = path == QLatin1String("/api/signreadmeagreement");
    if (isAuth) {
        reply = authenticate(req, &status);
    } else if (isAgreement) {
        reply = agree(req, &status);
    } else if (!validTicket(param(req, "auth"))) {
        status = 401;
        reply = message("Authorization has been denied for this request.");
    } else if (path == QLatin1String("/api/manufacturers")) {
        reply = QJsonObject{{"Manufacturers", m_manufacturers}};
    } else if (path == QLatin1String("/api/styleconfigurations")) {
        reply = styleByUpc(param(req, "upc"), &status);
    } else if (path.startsWith(QLatin1String("/api/styleconfigurations/"))) {
        reply = styleById(path.mid(int(qstrlen("/api/styleconfigurations/"))), &status);
    } else if (path == QLatin1String("/api/quicksearch")) {
        reply = quickSearch(param(req, "keyword"), param(req, "status"));
    } else if (path == QLatin1String("/api/images")) {
        log(req, picture(req, res, -1, QString()) ? "picture" : "no picture");
        return;
    } else if (path.startsWith(QLatin1String("/api/images/"))) {
        const QStringList parts = path.mid(int(qstrlen("/api/images/"))).split(QLatin1Char('/'));
        bool ok = parts.size() == 2;
        const int manufacturer = ok ? parts[0].toInt(&ok) : 0;
        if (!ok) {
            res.status = 404;
            res.set_content(toJson(message("No such picture")), "application/json");
            log(req, "no picture");
            return;
        }
        log(req, picture(req, res, manufacturer, parts[1]) ? "picture" : "no picture");
        return;
    } else {
        status = 404;
        reply = message(QStringLiteral("No resource at %1").arg(path));
    }

    if (failure.mode == QLatin1String("string_ids"))
        reply = idsAsStrings(reply).toObject();
    if (failure.mode == QLatin1String("rename") && !reply.isEmpty()) {
        const QString key = reply.begin().key();
        const QJsonValue value = reply.value(key);
        reply.remove(key);
        reply.insert(failure.renameTo, value);
    }
    std::string text = toJson(reply);
    QString outcome = status == 200 ? QStringLiteral("ok") : QStringLiteral("HTTP %1").arg(status);
    if (reply.contains("Message"))
        outcome += QStringLiteral(": ") + reply.value("Message").toString();
    res.status = status;
    if (failure.mode == QLatin1String("malformed_json")) {
        text = text.substr(0, text.size() / 2) + "<<not json";
        outcome += " (sent malformed)";
    } else if (failure.mode == QLatin1String("blank")) {
        text.clear();
        outcome += " (sent blank)";
    } else if (failure.mode == QLatin1String("no_envelope")) {
        text = "{}";
        outcome += " (sent without envelope)";
    } else if (failure.mode == QLatin1String("drop_connection")) {
        auto shared = std::make_shared<std::string>(text);
        res.set_content_provider(shared->size(), "application/json",
                                 [shared](size_t offset, size_t, httplib::DataSink &sink) {
                                     const size_t half = shared->size() / 2;
                                     if (offset >= half)
                                         return false; // closes the connection mid-body
                                     sink.write(shared->data() + offset, half - offset);
                                     return true;
                                 });
        log(req, outcome + " (connection dropped)");
        return;
    }
    res.set_content(text, "application/json");
    log(req, outcome);
}

void Catalogue::handleControl(const httplib::Request &req, httplib::Response &res)
{
    if (req.remote_addr != "127.0.0.1") {
        res.status = 403;
        return;
    }
    const std::string &path = req.path;
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
    QJsonObject reply{{"result", "success"}};
    if (path == "/__control/fail") {
        Failure f;
        f.mode = body.value("mode").toString();
        f.path = body.value("path").toString();
        f.count = body.value("count").toInt(1);
        f.delayMs = body.value("delay_ms").toInt();
        f.status = body.value("status").toInt(500);
        f.message = body.value("message").toString(f.message);
        f.renameTo = body.value("rename_to").toString();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failures.push_back(f);
    } else if (path == "/__control/reset") {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failures.clear();
        m_requests = QJsonArray();
        m_ticketLength = 36;
    } else if (path == "/__control/requests") {
        std::lock_guard<std::mutex> lock(m_mutex);
        reply.insert("requests", m_requests);
    } else if (path == "/__control/ticket_length") {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ticketLength = qBound(1, body.value("length").toInt(36), 200);
    } else if (path == "/__control/expire") {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tickets.clear();
    } else if (path == "/__control/shutdown") {
        res.set_content(toJson(reply), "application/json");
        std::thread([this] { stop(); }).detach();
        return;
    } else {
        res.status = 404;
        reply = QJsonObject{{"result", "error"}};
    }
    res.set_content(toJson(reply), "application/json");
}

} // namespace fakeframesdata
