#pragma once
// The template builder model: holds one display template document and
// generates its QML. Live generated documents declare one to open pop-ups
// (load a template row, then genQML for a product).

#include <QQuickItem>
#include <QString>
#include <QVariant>

class TemplateBuilderModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int template_id READ template_id WRITE setTemplate_id NOTIFY template_idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString json READ json WRITE setJson NOTIFY jsonChanged)
    Q_PROPERTY(int product_id READ product_id WRITE setProduct_id NOTIFY product_idChanged)

public:
    explicit TemplateBuilderModel(QQuickItem *parent = nullptr);

    int template_id() const { return m_template_id; }
    QString title() const { return m_title; }
    QString json() const { return m_json; }
    int product_id() const { return m_product_id; }

    // The document as JSON text.
    Q_INVOKABLE QByteArray genJSON() const;
    // The live QML text of the document for a product.
    Q_INVOKABLE QVariant genQML(int product_id) const;

signals:
    void template_idChanged(int template_id);
    void titleChanged(QString title);
    void jsonChanged(QString json);
    void product_idChanged(int product_id);

public slots:
    // Reads the row of that template whatever its status.
    void load(int template_id);
    void setTemplate_id(int template_id);
    void setTitle(const QString &title);
    void setJson(const QString &json);
    void setProduct_id(int product_id);

private:
    int m_template_id = 0;
    QString m_title;
    QString m_json;
    int m_product_id = 0;
};
