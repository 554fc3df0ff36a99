#pragma once
// Font families offered for the text zones of a display template: the
// installed common system families and the families of the template's own
// font files, in the order of the platform's font list.

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

class TemplateFontsModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(QString fontname READ fontname WRITE setFontname NOTIFY fontnameChanged)
    Q_PROPERTY(QString fontpath READ fontpath WRITE setFontpath NOTIFY fontpathChanged)
    Q_PROPERTY(QStringList customFontNames READ customFontNames WRITE setCustomFontNames NOTIFY customFontNamesChanged)
    Q_PROPERTY(QStringList customFontPaths READ customFontPaths WRITE setCustomFontPaths NOTIFY customFontPathsChanged)

public:
    explicit TemplateFontsModel(QObject *parent = nullptr);

    static const QStringList &systemFamilies();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

    QString fontname() const { return m_fontname; }
    QString fontpath() const { return m_fontpath; }
    QStringList customFontNames() const { return m_customFontNames; }
    QStringList customFontPaths() const { return m_customFontPaths; }

    // A copy of the row; an empty map outside the rows.
    Q_INVOKABLE QVariantMap get(int index) const;
    // The row of a family name; -1 when no row offers it.
    Q_INVOKABLE int indexOfFont(const QString &family) const;
    // Whether a local font file was added by the user in this run (not
    // listed by a stored or synced document).
    bool isPicked(const QString &filename) const { return m_picked.contains(filename); }

signals:
    void fontnameChanged(QString fontname);
    void fontpathChanged(QString fontpath);
    void customFontPathsChanged(QStringList customFontPaths);
    void customFontNamesChanged(QStringList customFontNames);

public slots:
    void reset();
    // Registers a font file (a local address or a "ravel://" reference).
    void addFont(const QString &filename);
    // The fonts listed by a template document.
    void loadFonts(const QStringList &filenames);
    void setFontname(const QString &fontname);
    void setFontpath(const QString &fontpath);
    void setCustomFontPaths(const QStringList &customFontPaths);
    void setCustomFontNames(const QStringList &customFontNames);

private:
    void registerFont(const QString &filename, bool picked);

    QHash<int, QByteArray> m_roles;
    QSet<QString> m_picked;
    QList<QVariantMap> m_rows;
    QString m_fontname;
    QString m_fontpath;
    QStringList m_customFontPaths;
    QStringList m_customFontNames;
};
