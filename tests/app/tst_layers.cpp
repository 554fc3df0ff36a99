// The program's layers, read from the #include lines of its sources: the
// ground (app/core/) includes nothing above it, and the subsystems below the
// top (models, sync, display, labels, the catalogue client, readers) and the
// header they share with it include no file of the top (start-up, type
// registration, the settings object, the updater).

#include "common/testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kGround = QStringLiteral("app/core/");
const QStringList kBelowTop{QStringLiteral("models/"), QStringLiteral("sync/"),       QStringLiteral("display/"),
                            QStringLiteral("labels/"), QStringLiteral("framesdata/"), QStringLiteral("readers/")};
// The top: the composition root and what only it may know.
const QStringList kTop{QStringLiteral("app/appsettings.h"), QStringLiteral("app/startup.h"),
                       QStringLiteral("app/qmltypes.h"),    QStringLiteral("app/updater.h"),
                       QStringLiteral("app/alertmanager.h"), QStringLiteral("app/devicemodel.h"),
                       QStringLiteral("app/loginform.h"),   QStringLiteral("app/style.h"),
                       QStringLiteral("app/dummyobject.h"), QStringLiteral("app/tableexport.h")};
// The one header of app/ that the subsystems share and that is neither: the
// static helpers, whose groups the subsystems implement.
const QStringList kShared{QStringLiteral("app/ravelhelper.h")};

// "file:line: what" for each include that breaks a rule, below `root`.
QStringList violations(const QString &root)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    QStringList found;
    const QDir base(root);
    const QStringList folders = QStringList{QStringLiteral("app")} + kBelowTop;
    for (const QString &folder : folders) {
        QDirIterator it(base.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString file = base.relativeFilePath(path);
            const QString dir = file.left(file.lastIndexOf(QLatin1Char('/')) + 1);
            QFile source(path);
            if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
                found << file + QStringLiteral(": unreadable");
                continue;
            }
            int line = 0;
            while (!source.atEnd()) {
                ++line;
                const QRegularExpressionMatch m = include.match(QString::fromUtf8(source.readLine()));
                if (!m.hasMatch())
                    continue;
                // A name without a folder is one beside the file.
                QString target = m.captured(1);
                if (!target.contains(QLatin1Char('/')) || target.startsWith(QLatin1String("../")))
                    target = QDir::cleanPath(dir + target);
                const QString where = QStringLiteral("%1:%2: ").arg(file).arg(line);
                if (file.startsWith(kGround) && !target.startsWith(kGround))
                    found << where + QStringLiteral("the ground includes %1").arg(target);
                // The shared header stands below the top like the subsystems that include it.
                if ((kShared.contains(file)
                     || std::any_of(kBelowTop.cbegin(), kBelowTop.cend(), [&](const QString &f) { return file.startsWith(f); }))
                    && kTop.contains(target))
                    found << where + QStringLiteral("includes the top's %1").arg(target);
                if (target.startsWith(QLatin1String("app/")) && !target.startsWith(kGround) && !kTop.contains(target)
                    && !kShared.contains(target) && target.endsWith(QLatin1String(".h")))
                    found << where + QStringLiteral("%1 belongs to no layer").arg(target);
            }
        }
    }
    return found;
}

void write(const QString &root, const QString &file, const QByteArray &text)
{
    TestEnv::writeFile(root + QLatin1Char('/') + file, text);
}

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT

private slots:
    void theProgramKeepsItsLayers()
    {
        const QStringList found = violations(QStringLiteral(RAVEL_SOURCE_DIR));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The check on a small tree whose breaks are known.
    void findsEachBreak_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected"); // "" when the file keeps the rules
        QTest::newRow("ground on ground") << "app/core/a.cpp" << QByteArray("#include \"app/core/b.h\"\n#include \"a.h\"\n") << "";
        QTest::newRow("ground on a model") << "app/core/a.cpp" << QByteArray("#include <QString>\n#include \"models/stock/x.h\"\n")
                                           << "app/core/a.cpp:2: the ground includes models/stock/x.h";
        QTest::newRow("ground on the shared helper") << "app/core/a.cpp" << QByteArray("#include \"app/ravelhelper.h\"\n")
                                                     << "app/core/a.cpp:1: the ground includes app/ravelhelper.h";
        QTest::newRow("ground beside the top") << "app/core/a.cpp" << QByteArray("#include \"../appsettings.h\"\n")
                                               << "app/core/a.cpp:1: the ground includes app/appsettings.h";
        QTest::newRow("model on the ground") << "models/stock/x.cpp" << QByteArray("#include \"app/core/database.h\"\n") << "";
        QTest::newRow("model on the top") << "models/stock/x.cpp" << QByteArray("  # include \"app/appsettings.h\"\n")
                                          << "models/stock/x.cpp:1: includes the top's app/appsettings.h";
        QTest::newRow("sync on the updater") << "sync/y.h" << QByteArray("#pragma once\n#include \"app/updater.h\"\n")
                                             << "sync/y.h:2: includes the top's app/updater.h";
        QTest::newRow("labels on the table export") << "labels/w.cpp" << QByteArray("#include \"app/tableexport.h\"\n")
                                                    << "labels/w.cpp:1: includes the top's app/tableexport.h";
        QTest::newRow("model on the shared helper") << "models/stock/x.cpp" << QByteArray("#include \"app/ravelhelper.h\"\n") << "";
        QTest::newRow("the shared helper on the top") << "app/ravelhelper.h" << QByteArray("#include \"appsettings.h\"\n")
                                                      << "app/ravelhelper.h:1: includes the top's app/appsettings.h";
        QTest::newRow("the top on a model") << "app/startup.cpp" << QByteArray("#include \"models/stock/x.h\"\n") << "";
        QTest::newRow("an unplaced app header") << "readers/z.cpp" << QByteArray("#include \"app/newthing.h\"\n")
                                                << "readers/z.cpp:1: app/newthing.h belongs to no layer";
    }

    void findsEachBreak()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        write(root.path(), file, text);
        QCOMPARE(violations(root.path()), expected.isEmpty() ? QStringList() : QStringList{expected});
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
