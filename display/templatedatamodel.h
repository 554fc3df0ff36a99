#pragma once
// The content that shows a product: the template that applies (an active
// campaign, the product's own document, its chosen template, the default
// template) as live QML text, with a title that says which one.

#include <QQuickItem>
#include <QString>

class ProductFilterModel;

class TemplateDataModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int product_id READ product_id WRITE setProduct_id NOTIFY product_idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString templateqml READ templateqml WRITE setTemplateqml NOTIFY templateqmlChanged)
public:
    explicit TemplateDataModel(QQuickItem *parent = nullptr);

    int product_id() const { return m_product_id; }
    QString title() const { return m_title; }
    QString templateqml() const { return m_templateqml; }
    // The text for the debug log: `templateqml` with the catalogue token left out.
    Q_INVOKABLE QString loggedTemplateqml() const;

signals:
    void product_idChanged(int product_id);
    void templateqmlChanged(QString templateqml);
    void titleChanged(QString title);

public slots:
    void setProduct_id(int product_id);
    void setTemplateqml(QString templateqml);
    void setTitle(QString title);

private:
    int m_product_id = 0;
    QString m_title;
    QString m_templateqml;
    ProductFilterModel *m_filter = nullptr;
};
