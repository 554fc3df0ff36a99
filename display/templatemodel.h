/*
 * Declares a list model for the field rows and the Qt Quick item that owns it, so that QML can
 * bind to a template and edit it. Writing template_id starts a load, while writing the other
 * properties only changes memory until save() is called. Field edits go through updateField() and
 * not through the list model, whose rows come straight from the database.
 */
#pragma once
// The record of one finished template (title, stored QML, default flag) and
// the editable fields of that template.

#include <QHash>
#include <QMap>
#include <QQuickItem>
#include "app/core/sqlquerymodel.h"

// Read-only list of one template's fields, with role names taken from the query's column names.
class TemplateFieldsModel : public SqlListModel
{
    Q_OBJECT

public:
    explicit TemplateFieldsModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Empty until run() has filled it; the constructor does so through reset().
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

    Q_INVOKABLE int count() const { return rowCount(); }

public slots:
    // The id is that of the template, not of a field row.
    void load(int record_id);
    void reset();
    void refresh();

private:
    void run(const QString &query);

    // Last query run, repeated by refresh().
    QString m_query;
    // Maps a role number to its column name; data() also searches it backwards to find the type
    // role.
    QHash<int, QByteArray> m_roles;
};

class TemplateModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int template_id READ template_id WRITE setTemplate_id NOTIFY template_idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString qml READ qml WRITE setQml NOTIFY qmlChanged)
    Q_PROPERTY(int defaulttemplate READ defaulttemplate WRITE setDefaulttemplate NOTIFY defaulttemplateChanged)
    Q_PROPERTY(TemplateFieldsModel *fields READ fields NOTIFY fieldsChanged)

public:
    explicit TemplateModel(QQuickItem *parent = nullptr);

    int template_id() const { return m_template_id; }
    QString title() const { return m_title; }
    QString qml() const { return m_qml; }
    int defaulttemplate() const { return m_defaulttemplate; }
    TemplateFieldsModel *fields() const { return m_fields; }

    void setTemplate_id(int template_id);
    // Changes memory only and emits no signal, like the two setters below.
    void setTitle(const QString &title) { m_title = title; }
    void setQml(const QString &qml) { m_qml = qml; }
    void setDefaulttemplate(int defaulttemplate) { m_defaulttemplate = defaulttemplate; }

    Q_INVOKABLE void updateField(int templatefield_id, const QString &value);
    Q_INVOKABLE QString getFieldValue(int templatefield_id) const;

    // A local "file:" address -> its "ravel://" reference in the
    // "templates/" media folder; unchanged when the upload failed; empty
    // when the file is missing.
    QString uploadFile(const QString &fileurl);

signals:
    void template_idChanged();
    void titleChanged();
    void qmlChanged();
    void defaulttemplateChanged();
    void fieldsChanged();
    void saveSuccessful();
    void saveFailed(QString message);
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);

public slots:
    void load(int template_id);
    void save();
    void trash();
    void makeDefault();
    void getUploadProgress(qlonglong bytesSent, qlonglong bytesTotal);

private:
    void emitRecordChanged();

    // 0 means not stored yet: save() then inserts, and trash() and makeDefault() do nothing.
    int m_template_id = 0;
    QString m_title;
    QString m_qml;
    int m_defaulttemplate = 0;
    // Created once in the constructor with this item as parent, so the pointer stays the same
    // while its rows change.
    TemplateFieldsModel *m_fields = nullptr;
    // Edited values by templatefield_id, possibly local file addresses that save() has to upload.
    QMap<int, QString> m_pending;
    // True only during the uploads in save(); load() and a second save() are turned away
    // meanwhile.
    bool m_busy = false;
};
