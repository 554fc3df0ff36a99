/*
 * Provides two lists of templates read from the same table. TemplatesModel stays tied to its SQL:
 * reset(), refresh() and search() all go through run(), which remembers the query so it can be
 * repeated. TemplateListModel reads the table once in its constructor and receives the entries
 * through a queued signal; after that, search() filters in memory from m_all into m_templates.
 * Both generate QML from a row's JSON document through RavelHelper::qmlFromJson().
 */
#include "templatelists.h"
#include "app/core/ravelclock.h"

#include "app/ravelhelper.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>

namespace {
// Column i of the query is served under role kFirstColumnRole + i; data() subtracts the same
// constant to get back to the column.
constexpr int kFirstColumnRole = Qt::UserRole + 1;
}

// ---- TemplatesModel ----

TemplatesModel::TemplatesModel(QObject *parent)
    : SqlQueryModel(parent)
{
    reset();
}

QString TemplatesModel::baseQuery() const
{
    // "WHERE 1" lets each condition, including the one from search(), be appended with AND. The
    // brackets around the OR are needed because AND binds tighter: without them, status=0 would
    // not be required of the campaign templates.
    QString q = QStringLiteral("SELECT l.* FROM templates AS l WHERE 1");
    q += m_campaigntemplates ? QStringLiteral(" AND (l.campaigntemplate=1 OR l.json!='') ")
                             : QStringLiteral(" AND l.campaigntemplate=0");
    q += QStringLiteral(" AND l.status=0");
    return q;
}

void TemplatesModel::run(const QString &query, const QString &searchstring)
{
    qDebug() << "TemplatesModel QString method start" << query;
    // Kept so that refresh() can run the same query with the same search text.
    m_query = query;
    m_searchstring = searchstring;
    QSqlQuery q;
    q.prepare(query);
    // The placeholders are present only in the query built by search(), so a query that has them
    // must come with a non-empty text. Binding keeps quotes in the text from ending the SQL
    // string.
    if (!searchstring.isEmpty()) {
        const QString like = QLatin1Char('%') + searchstring + QLatin1Char('%');
        q.bindValue(QStringLiteral(":title"), like);
        q.bindValue(QStringLiteral(":qml"), like);
    }
    if (!q.exec())
        qDebug() << "TemplatesModel query failed";
    SqlQueryModel::setQuery(q);
    // Filled from the first result that has columns and then kept. This holds because each query
    // selects l.* from the same table, so the column positions do not shift.
    if (m_roles.isEmpty()) {
        const QSqlRecord rec = record();
        for (int i = 0; i < rec.count(); ++i)
            m_roles.insert(kFirstColumnRole + i, rec.fieldName(i).toLatin1());
    }
    fetchAll();
    qDebug() << "TemplatesModel QString method end";
}

void TemplatesModel::fetchAll()
{
    SqlListModel::fetchAll();
}

void TemplatesModel::reset()
{
    qDebug() << "TemplatesModel::reset start";
    run(baseQuery());
    qDebug() << "TemplatesModel::reset end";
}

void TemplatesModel::refresh()
{
    qDebug() << "TemplatesModel::refresh start";
    // Repeats the last query, so an active search survives, unlike with reset().
    run(m_query, m_searchstring);
    qDebug() << "TemplatesModel::refresh end";
}

void TemplatesModel::search(QString searchstring)
{
    // An empty text must not reach the LIKE query, since run() would leave its placeholders
    // unbound.
    if (searchstring.isEmpty())
        reset();
    else
        run(baseQuery() + QStringLiteral(" AND (l.title LIKE :title OR l.qml LIKE :qml)"), searchstring);
    qDebug() << "Query updating" << m_query;
}

void TemplatesModel::setCampaigntemplates(bool campaigntemplates)
{
    if (m_campaigntemplates == campaigntemplates)
        return;
    m_campaigntemplates = campaigntemplates;
    // Runs without a search text, so switching the list also drops the current search. The rows
    // are already the new ones when the signal goes out.
    reset();
    emit campaigntemplatesChanged(campaigntemplates);
}

QHash<int, QByteArray> TemplatesModel::roleNames() const
{
    return m_roles;
}

QVariant TemplatesModel::data(const QModelIndex &index, int role) const
{
    if (role < Qt::UserRole)
        return SqlListModel::data(index, role);
    // The index's own column is ignored; the role names the column. Role kFirstColumnRole + 2
    // reads column 2 of the same row through its display value.
    const QVariant v = SqlListModel::data(this->index(index.row(), role - kFirstColumnRole), Qt::DisplayRole);
    const QByteArray name = m_roles.value(role);
    if (name == "created" || name == "modified")
        return RavelClock::localText(v);
    return v;
}

QVariant TemplatesModel::column(int row, const char *name)
{
    if (row < 0 || row >= rowCount())
        return QVariant();
    // Reads the raw display value, so dates fetched this way skip the conversion done in data().
    // An unknown column name gives position -1 and with it an invalid index.
    return SqlListModel::data(index(row, record().indexOf(QLatin1String(name))), Qt::DisplayRole);
}

int TemplatesModel::count()
{
    return rowCount();
}

int TemplatesModel::indexOf(int template_id)
{
    // An id that is not listed gives 0, the same as the first row. Callers who need to know can
    // compare getTemplateID() of the returned row.
    int found = 0;
    for (int row = 0; row < rowCount(); ++row) {
        if (column(row, "template_id").toInt() == template_id)
            found = row;
    }
    return found;
}

bool TemplatesModel::hasJson(int row)
{
    // A row out of range yields an invalid value, which reads as an empty string and so as false.
    return !column(row, "json").toString().isEmpty();
}

int TemplatesModel::getTemplateID(int row)
{
    return column(row, "template_id").toInt();
}

QString TemplatesModel::getTemplate(int template_id, int product_id, bool preview)
{
    if (preview && m_previews.contains(template_id))
        return m_previews.value(template_id);
    const QString json = column(indexOf(template_id), "json").toString();
    // Live text is generated on every call and never enters m_previews; only previews are cached.
    if (!preview)
        return RavelHelper::qmlFromJson(json, product_id, true, true, 1).toString();
    const QString text = RavelHelper::qmlFromJson(json, product_id, false, true, 1).toString();
    m_previews.insert(template_id, text);
    return text;
}

// ---- TemplateListModel ----

TemplateListModel::TemplateListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // Connected before the first emit, or the entries would be lost. Being queued, the calls to
    // doAddTemplate() run only once control is back in the event loop, so the list is still empty
    // when the constructor returns.
    connect(this, &TemplateListModel::addTemplateRequested, this, &TemplateListModel::doAddTemplate,
            Qt::QueuedConnection);
    // Sent first, and queued calls keep their order, so this entry with id 0 becomes row 0. Its
    // json stays empty; only templateurl leads to the default template's preview.
    Template def;
    def.title = QStringLiteral("{Use Default Template}");
    def.templateurl = templateFile(0);
    qDebug() << "emit addTemplateRequested(template);";
    emit addTemplateRequested(def);

    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT * FROM templates WHERE campaigntemplate=0 AND status=0"))) {
        while (q.next()) {
            Template t;
            t.template_id = q.value(QStringLiteral("template_id")).toInt();
            t.title = q.value(QStringLiteral("title")).toString();
            t.qml = q.value(QStringLiteral("qml")).toString();
            t.json = q.value(QStringLiteral("json")).toString();
            t.defaulttemplate = q.value(QStringLiteral("defaulttemplate")).toInt();
            t.templateurl = templateFile(t.template_id);
            qDebug() << "emit addTemplateRequested(template);";
            emit addTemplateRequested(t);
        }
    }
    qDebug() << "Template Loaded";
}

QString TemplateListModel::templateFile(int template_id)
{
    // The file holds the preview generated here from the row's document;
    // the stored QML text of a row is never written out to be run.
    QSqlQuery q;
    if (template_id <= 0) {
        q.prepare(QStringLiteral("SELECT json FROM templates WHERE defaulttemplate=1 LIMIT 1"));
    } else {
        q.prepare(QStringLiteral("SELECT json FROM templates WHERE template_id=:template_id LIMIT 1"));
        q.bindValue(QStringLiteral(":template_id"), template_id);
    }
    // A failed query or a missing row gives an empty document, and the steps below go on with
    // whatever text is generated from it.
    const QString json = q.exec() && q.next() ? q.value(0).toString() : QString();
    const QString text = RavelHelper::qmlFromJson(json, 0, false, true, 1).toString();
    const QByteArray bytes = text.toUtf8();
    const QString dir = QStandardPaths::standardLocations(QStandardPaths::CacheLocation).value(0)
                        + QStringLiteral("/templates");
    // The file is named after the hash of its content. Templates with identical text share one
    // file, and an edited document gets a new name, so a file that already exists never needs
    // rewriting.
    const QString path = dir + QLatin1Char('/')
                         + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())
                         + QStringLiteral(".qml");
    const QString address = RavelHelper::localFileAddress(path);
    if (QFile::exists(path)) {
        qDebug() << "loading from cache" << address;
        return address;
    }
    qDebug() << "creating cache";
    if (!QDir(dir).exists()) {
        qDebug() << "Making path";
        QDir().mkpath(dir);
    }
    // QSaveFile writes to a temporary file and moves it into place in commit(). A broken write
    // therefore leaves nothing at this path that the exists() test above would later accept as
    // complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << file.errorString() << "couldn't open file";
        return address;
    }
    file.write(bytes);
    if (!file.commit())
        qDebug() << file.errorString() << "couldn't write file";
    qDebug() << address;
    return address;
}

void TemplateListModel::doAddTemplate(Template t)
{
    qDebug() << "doAddTemplate";
    // Stored even if the current search hides it, so a later search can bring it back.
    m_all << t;
    if (!matches(t))
        return;
    // Views must be told before the list grows. Appending to 3 rows announces first and last row
    // as 3.
    beginInsertRows(QModelIndex(), m_templates.size(), m_templates.size());
    m_templates << t;
    endInsertRows();
}

bool TemplateListModel::matches(const Template &t) const
{
    // Id 0 passes any search, which keeps the default entry in the list.
    return t.template_id == 0 || m_searchstring.isEmpty()
           || t.title.contains(m_searchstring, Qt::CaseInsensitive)
           || t.qml.contains(m_searchstring, Qt::CaseInsensitive);
}

void TemplateListModel::search(const QString &searchstring)
{
    beginResetModel();
    m_searchstring = searchstring;
    m_templates.clear();
    // m_all is walked in its stored order, so the default entry comes out first again. qAsConst
    // keeps the loop from detaching the shared list.
    for (const Template &t : qAsConst(m_all)) {
        if (matches(t))
            m_templates << t;
    }
    endResetModel();
}

int TemplateListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: entries have no children.
    return parent.isValid() ? 0 : m_templates.size();
}

QVariant TemplateListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1 and is caught here as well.
    if (index.row() < 0 || index.row() >= m_templates.size())
        return QVariant();
    const Template &t = m_templates.at(index.row());
    switch (role) {
    case TemplateIdRole: return t.template_id;
    case TitleRole: return t.title;
    case QmlRole: return t.qml;
    case JsonRole: return t.json;
    case DefaultRole: return t.defaulttemplate;
    case UrlRole: return t.templateurl;
    default: return QVariant();
    }
}

QHash<int, QByteArray> TemplateListModel::roleNames() const
{
    return {{TemplateIdRole, "template_id"}, {TitleRole, "title"},        {QmlRole, "qml"},
            {JsonRole, "json"},              {DefaultRole, "defaulttemplate"}, {UrlRole, "templateurl"}};
}

int TemplateListModel::getTemplateID(int row)
{
    // The 0 returned for a bad row is also the id of the default entry.
    if (row < 0 || row >= m_templates.size())
        return 0;
    return m_templates.at(row).template_id;
}

int TemplateListModel::indexOf(int template_id)
{
    // Only the rows shown now are searched, so a template hidden by the search counts as not
    // found. With ids 0, 4 and 9 listed, 9 gives row 2 and 5 gives row 0, the default entry.
    int found = 0;
    for (int row = 0; row < m_templates.size(); ++row) {
        if (m_templates.at(row).template_id == template_id)
            found = row;
    }
    return found;
}

QString TemplateListModel::getTemplate(int template_id)
{
    // indexOf() gives 0 even for an empty list, where at(0) would be out of range. The list is
    // empty until the queued entries arrive.
    if (m_templates.isEmpty())
        return QString();
    const Template &t = m_templates.at(indexOf(template_id));
    // Also the result for an id that is not listed, because indexOf() then leads to the default
    // entry, which has no document.
    if (t.json.isEmpty())
        return QString();
    return RavelHelper::qmlFromJson(t.json, 0, false, true, 1).toString();
}
