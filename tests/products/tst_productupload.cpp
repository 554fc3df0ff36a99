// Uploads of product images and custom-field icons to the media cache.

#include "productfixture.h"

#include "common/scriptedserver.h"

#include "app/core/mediapath.h"
#include "models/products/mediaupload.h"
#include "models/products/productcustomfields.h"
#include "models/products/productmodel.h"
#include "sync/raveluploader.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using ProductFixture::scalar;

namespace {

// Written by the server's handlers and read by the tests, so every access takes `lock`. It keeps
// only the latest upload; `posts` alone adds up over a test.
struct Received
{
    std::mutex lock;
    int posts = 0;
    std::string path;
    std::string name;
    std::string filename;
    std::string contentType;
    std::string body;
    // The default names up.jpg, which no test picks as its local file, so a result with that name
    // can only come from the server's reply.
    std::string reply = "{\"success\":{\"filename\":\"ravel://products/source/up.jpg\"}}";
    // What the existence check answers; "" for a 404.
    std::string exists;
    std::string existsPath;
};

} // namespace

// Each test gives a model a local file, lets it talk to the scripted server, then compares three
// things: what arrived in `m_got`, what the model returned or stored, and what lies in the media
// cache. Uploads finish before the model call returns, so results are checked without waiting on
// the event loop.
class TestProductUpload : public QObject
{
    Q_OBJECT

private:
    ScriptedServer m_server;
    Received m_got;
    QTemporaryDir m_dir;

    // Puts a file outside the media cache, as a user's own pick would be. The QFile closes when
    // the function returns, so the bytes are on disk before the caller uses the path.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.path() + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    static QString writeCached(const QString &rel, const QByteArray &content)
    {
        const QString path = MediaPath::root() + rel;
        // Opening a file for writing creates no folders, and `init` has removed the whole cache
        // root.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    static QString url(const QString &path) { return QUrl::fromLocalFile(path).toString(); }
    void setReply(const std::string &reply)
    {
        std::lock_guard<std::mutex> g(m_got.lock);
        m_got.reply = reply;
    }
    // Takes the lock itself. The mutex is not recursive, so call this before locking `m_got` in a
    // test, never while holding it.
    int posts()
    {
        std::lock_guard<std::mutex> g(m_got.lock);
        return m_got.posts;
    }

private slots:
    void initTestCase()
    {
        m_server.on("/imagecache/u/.*", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard<std::mutex> g(m_got.lock);
            ++m_got.posts;
            m_got.path = req.path;
            // Only the first part of the multipart form is recorded. `name` is the form field's
            // name and `filename` the file name sent with it; the tests expect both to be the
            // same.
            if (!req.files.empty()) {
                const auto &file = req.files.begin()->second;
                m_got.name = file.name;
                m_got.filename = file.filename;
                m_got.contentType = file.content_type;
                m_got.body = file.content;
            }
            // No status is set, so an error reply also arrives as a normal 200 and the uploader
            // has to find the failure in the body.
            res.set_content(m_got.reply, "application/json");
        });
        m_server.on("/fileexists/u/.*", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard<std::mutex> g(m_got.lock);
            m_got.existsPath = req.path;
            if (m_got.exists.empty())
                res.status = 404;
            else
                res.set_content(m_got.exists, "application/json");
        });
        // Both handlers are in place before the server starts. If this check fails, Qt Test runs
        // none of the test functions.
        QVERIFY(m_server.start() > 0);
    }

    // Runs before every test function and every data row, so a reply set by one test does not
    // reach the next.
    void init()
    {
        TestEnv::clearSettings();
        QVERIFY(ProductFixture::create());
        ProductFixture::session()->setUser_id(5);
        // Has to follow `clearSettings`, which would wipe it. The section is added to the end of
        // this address, giving /imagecache/u/products/ for a product image.
        QSettings().setValue("cacheurl", m_server.baseUrl() + "imagecache/u/");
        // A copy left by an earlier test would change the outcome: a matching file is not sent,
        // and an existing up.jpg is not overwritten.
        QDir(MediaPath::root()).removeRecursively();
        QDir(m_dir.path()).removeRecursively();
        // `removeRecursively` deletes the folder itself too, so it is made again under the same
        // path for `writeFile`.
        QDir().mkpath(m_dir.path());
        std::lock_guard<std::mutex> g(m_got.lock);
        m_got.posts = 0;
        m_got.name.clear();
        m_got.filename.clear();
        m_got.contentType.clear();
        m_got.reply = "{\"success\":{\"filename\":\"ravel://products/source/up.jpg\"}}";
        m_got.exists.clear();
        m_got.existsPath.clear();
    }

    // A file that already lies under the cache root needs no request: its reference is built from
    // its path below the root.
    void fileInCacheIsNotSent()
    {
        const QString cached = writeCached("products/source/c.jpg", "abc");
        ProductModel p;
        QCOMPARE(p.uploadImage(url(cached)), QStringLiteral("ravel://products/source/c.jpg"));
        QCOMPARE(posts(), 0);
    }

    void copyInCache_data()
    {
        QTest::addColumn<QByteArray>("cachedContent");
        QTest::addColumn<bool>("sent");
        QTest::newRow("same content") << QByteArray("abc") << false;
        // "xyz" and "abc" are both 3 bytes long, so only a comparison of the contents can tell
        // that the picked file has to be sent.
        QTest::newRow("same name and size, other content") << QByteArray("xyz") << true;
    }
    void copyInCache()
    {
        QFETCH(QByteArray, cachedContent);
        QFETCH(bool, sent);
        writeCached("products/source/photo.jpg", cachedContent);
        const QString chosen = writeFile("photo.jpg", "abc");
        ProductModel p;
        const QString result = p.uploadImage(url(chosen));
        QCOMPARE(posts(), sent ? 1 : 0);
        // Unsent, the reference names the cached photo.jpg; sent, it is the server's up.jpg.
        QCOMPARE(result, sent ? QStringLiteral("ravel://products/source/up.jpg") : QStringLiteral("ravel://products/source/photo.jpg"));
    }

    // The cache copy takes the name from the reply, not the picked one: photo.jpg goes up and its
    // bytes are then found as up.jpg.
    void successCopiesIntoCache()
    {
        const QString chosen = writeFile("photo.jpg", "fresh");
        ProductModel p;
        QSignalSpy progress(&p, &ProductModel::uploadProgress);
        QCOMPARE(p.uploadImage(url(chosen)), QStringLiteral("ravel://products/source/up.jpg"));
        QCOMPARE(posts(), 1);
        {
            std::lock_guard<std::mutex> g(m_got.lock);
            QCOMPARE(QString::fromStdString(m_got.path), QStringLiteral("/imagecache/u/products/"));
            QCOMPARE(QString::fromStdString(m_got.name), QStringLiteral("photo.jpg"));
            QCOMPARE(QString::fromStdString(m_got.filename), QStringLiteral("photo.jpg"));
            QCOMPARE(QString::fromStdString(m_got.contentType), QStringLiteral("image/jpeg"));
            QCOMPARE(QByteArray::fromStdString(m_got.body), QByteArray("fresh"));
        }
        // How many progress signals come depends on the transfer, so only their presence is
        // checked.
        QVERIFY(progress.count() > 0);
        QFile copy(MediaPath::root() + "products/source/up.jpg");
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("fresh"));
    }

    // other.jpg is not cached, so it is uploaded, but the reply names a file the cache already
    // has. That file keeps its old bytes while the reference is still returned.
    void existingCacheFileLeftAlone()
    {
        writeCached("products/source/up.jpg", "older");
        const QString chosen = writeFile("other.jpg", "fresh!");
        ProductModel p;
        QCOMPARE(p.uploadImage(url(chosen)), QStringLiteral("ravel://products/source/up.jpg"));
        QFile copy(MediaPath::root() + "products/source/up.jpg");
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("older"));
    }

    void failedReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("error") << "{\"result\":\"error\",\"error\":\"no\"}";
        QTest::newRow("not JSON") << "<html>";
        // Joined to the cache root, this name would climb two folders up and write outside the
        // cache. Such a reply counts as a failed upload.
        QTest::newRow("reply name leaves the media folder") << "{\"success\":{\"filename\":\"ravel://../../escaped.jpg\"}}";
        QTest::newRow("absolute reply name") << "{\"success\":{\"filename\":\"ravel:///tmp/escaped.jpg\"}}";
    }
    void failedReplies()
    {
        QFETCH(QString, reply);
        setReply(reply.toStdString());
        const QString chosen = url(writeFile("photo.jpg", "data"));
        ProductModel p;
        // A failed upload hands back the chosen URL unchanged, which is how a caller can tell it
        // from a stored reference. The single post shows that it is not tried again.
        QCOMPARE(p.uploadImage(chosen), chosen);
        QCOMPARE(posts(), 1);
        QVERIFY(!QFile::exists(MediaPath::root() + "../escaped.jpg"));
        // `cleanPath` resolves the ".." parts in the text of the path, so the lookup does not
        // depend on the folders in between existing.
        QVERIFY(!QFile::exists(QDir::cleanPath(MediaPath::root() + "../../escaped.jpg")));
    }

    // An unreadable pick gives an empty string, unlike a refused upload, which gives the URL back.
    void missingFile()
    {
        ProductModel p;
        QCOMPARE(p.uploadImage(url(m_dir.path() + "/gone.jpg")), QString());
        QCOMPARE(posts(), 0);
    }

    // capture.png is not sent under its own name: the server sees 32 lowercase hex digits with the
    // extension kept, in both the field name and the file name.
    void captureName()
    {
        const QString chosen = writeFile("capture.png", "shot");
        ProductModel p;
        p.uploadImage(url(chosen), "products/");
        std::lock_guard<std::mutex> g(m_got.lock);
        const QString name = QString::fromStdString(m_got.name);
        QVERIFY2(QRegularExpression("^[0-9a-f]{32}\\.png$").match(name).hasMatch(), qPrintable(name));
        QCOMPARE(QString::fromStdString(m_got.filename), name);
        QCOMPARE(QString::fromStdString(m_got.contentType), QStringLiteral("image/png"));
    }

    // An empty type means the extension is not accepted as an image. Case matters for product
    // images but not for field icons, so a.PNG passes only with `ignoreCase`.
    void contentTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QString>("type");
        QTest::newRow("jpg") << "a.jpg" << false << "image/jpeg";
        QTest::newRow("png") << "a.png" << false << "image/png";
        QTest::newRow("PNG, product image") << "a.PNG" << false << "";
        QTest::newRow("PNG, field icon") << "a.PNG" << true << "image/png";
        QTest::newRow("mp4") << "a.mp4" << true << "";
    }
    void contentTypes()
    {
        QFETCH(QString, name);
        QFETCH(bool, ignoreCase);
        QFETCH(QString, type);
        QCOMPARE(RavelUploader::contentType(name, ignoreCase), type);
    }

    void productSaveUploadsChosenImage()
    {
        const QString chosen = url(writeFile("new.jpg", "img"));
        ProductModel p;
        p.setProduct_id(2);
        p.setImage(chosen);
        QSignalSpy ok(&p, &ProductModel::saveSuccessful);
        QSignalSpy progress(&p, &ProductModel::uploadProgress);
        p.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(posts(), 1);
        QVERIFY(progress.count() > 0);
        QCOMPARE(scalar("SELECT image FROM products WHERE product_id=2").toString(), QStringLiteral("ravel://products/source/up.jpg"));
        // Only the row gets the server's reference; the model goes on holding the local URL.
        QCOMPARE(p.image(), chosen);
    }

    // A row never names a file of this device: the save fails with the
    // server's reason, the row keeps what it held and the choice stays.
    void productSaveWaitsWhenUploadFails()
    {
        setReply("{\"result\":\"error\",\"errormsg\":\"quota reached\"}");
        // Read before the save and compared as a QVariant, so the check also holds if the column
        // is null.
        const QVariant before = scalar("SELECT image FROM products WHERE product_id=2");
        const QString chosen = url(writeFile("new.jpg", "img"));
        ProductModel p;
        p.setProduct_id(2);
        p.setImage(chosen);
        QSignalSpy ok(&p, &ProductModel::saveSuccessful);
        QSignalSpy failed(&p, &ProductModel::saveFailed);
        p.save();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(failed.count(), 1);
        // The count check above returns on failure, so an empty spy is never indexed here.
        QVERIFY2(failed.first().first().toString().contains("quota reached"), qPrintable(failed.first().first().toString()));
        QCOMPARE(scalar("SELECT image FROM products WHERE product_id=2"), before);
        QCOMPARE(p.image(), chosen);
    }

    // The record's save asks the server first: a file it already holds is
    // not sent again, and the server's reference is stored.
    void productSaveSkipsFileTheServerHolds()
    {
        {
            // The inner block frees the lock before `save`. The handlers take the same lock, so
            // holding it would leave the save waiting for an answer that cannot come.
            std::lock_guard<std::mutex> g(m_got.lock);
            m_got.exists = "{\"success\":{\"filename\":\"ravel://products/source/known.jpg\"}}";
        }
        const QString chosen = url(writeFile("known.jpg", "abc"));
        ProductModel p;
        p.setProduct_id(2);
        p.setImage(chosen);
        QSignalSpy ok(&p, &ProductModel::saveSuccessful);
        p.save();
        QCOMPARE(ok.count(), 1);
        QCOMPARE(posts(), 0);
        QCOMPARE(scalar("SELECT image FROM products WHERE product_id=2").toString(), QStringLiteral("ravel://products/source/known.jpg"));
        std::lock_guard<std::mutex> g(m_got.lock);
        // section, MD5 of "abc", size, name
        QCOMPARE(QString::fromStdString(m_got.existsPath),
                 QStringLiteral("/fileexists/u/products/900150983cd24fb0d6963f7d28e17f72/3/known.jpg"));
    }

    // Unlike `save`, `tryUpload` emits `saveSuccessful` even when the server refuses the file.
    void tryUploadAlwaysReports()
    {
        setReply("{\"result\":\"error\"}");
        ProductModel p;
        QSignalSpy ok(&p, &ProductModel::saveSuccessful);
        p.tryUpload(url(writeFile("t.jpg", "t")));
        QCOMPARE(ok.count(), 1);
    }

    void fieldIconUpload()
    {
        setReply("{\"success\":{\"filename\":\"ravel://productfieldvalues/i.png\"}}");
        ProductCustomFieldValueModel v;
        v.setProductfield_id(2);
        v.setValue("Icon");
        // The upper-case extension checks that the icon path ignores case when it picks the
        // content type.
        v.setIcon(url(writeFile("ICON.PNG", "png")));
        QSignalSpy progress(&v, &ProductCustomFieldValueModel::uploadProgress);
        v.save();
        QVERIFY(progress.count() > 0);
        {
            std::lock_guard<std::mutex> g(m_got.lock);
            QCOMPARE(QString::fromStdString(m_got.path), QStringLiteral("/imagecache/u/productfieldvalues/"));
            QCOMPARE(QString::fromStdString(m_got.contentType), QStringLiteral("image/png"));
        }
        // The test sets no id, so the one used here was filled in by `save` when it added the row.
        QCOMPARE(scalar(QString("SELECT icon FROM productfieldvalues WHERE productfieldvalue_id=%1").arg(v.productfieldvalue_id())).toString(),
                 QStringLiteral("ravel://productfieldvalues/i.png"));
        QVERIFY(QFile::exists(MediaPath::root() + "productfieldvalues/i.png"));
    }
};

RAVEL_TEST_MAIN(TestProductUpload)
#include "tst_productupload.moc"
