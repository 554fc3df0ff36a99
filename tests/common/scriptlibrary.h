#pragma once
// A page script library (".pragma library") evaluated on its own, so that
// tests can call its functions; results come back as JSON text.

#include <QFile>
#include <QJSEngine>
#include <QString>

class ScriptLibrary
{
public:
    // Empty on success, else the file's or the script's error.
    QString load(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot open ") + path;
        QString source = QString::fromUtf8(file.readAll());
        source.remove(QStringLiteral(".pragma library"));
        const QJSValue result = m_engine.evaluate(source, path);
        return result.isError() ? result.toString() : QString();
    }

    QString eval(const QString &expression)
    {
        const QJSValue v = m_engine.evaluate(QStringLiteral("(function(){ var r = ") + expression
                                             + QStringLiteral("; return r === null ? 'null' : JSON.stringify(r); })()"));
        if (v.isError())
            return QStringLiteral("ERROR ") + v.toString();
        return v.toString();
    }

private:
    QJSEngine m_engine;
};
