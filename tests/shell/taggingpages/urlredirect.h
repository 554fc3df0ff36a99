#pragma once
// Sends the engine's requests for one document to a stand-in document.

#include <QQmlAbstractUrlInterceptor>
#include <QUrl>

class UrlRedirect : public QQmlAbstractUrlInterceptor
{
public:
    UrlRedirect(const QString &fileName, const QUrl &target) : m_fileName(fileName), m_target(target) {}

    QUrl intercept(const QUrl &url, DataType type) override
    {
        Q_UNUSED(type)
        if (url.fileName() == m_fileName) {
            ++requests;
            return m_target;
        }
        return url;
    }

    int requests = 0;

private:
    QString m_fileName;
    QUrl m_target;
};
