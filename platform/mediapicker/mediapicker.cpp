/*
 * Lets the user photograph something or pick an existing file, and publishes the result as a file
 * URL in imagePath. open() uses the camera only for the Camera kind on a device that has one, and
 * a file dialog otherwise. Both routes return at once and finish later in setImagePath(). The
 * dialog lasts for one use, while the camera and its capture object are made once and started
 * again for later photos.
 */
#include "platform/mediapicker/mediapicker.h"

#include <QApplication>
#include <QCamera>
#include <QCameraImageCapture>
#include <QCameraInfo>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QUrl>

MediaPicker::MediaPicker(Kind kind, QQuickItem *parent)
    : QQuickItem(parent)
    , m_kind(kind)
{
}

MediaPicker::~MediaPicker()
{
    // The dialog has no parent to delete it. The QPointer is null once the dialog has closed and
    // deleted itself, so an old pointer is not touched here.
    if (m_dialog)
        m_dialog->deleteLater();
}

void MediaPicker::setImagePath(const QString &imagePath)
{
    if (m_imagePath == imagePath)
        return;
    m_imagePath = imagePath;
    emit imagePathChanged();
}

void MediaPicker::open()
{
    if (m_kind == Camera && !QCameraInfo::availableCameras().isEmpty())
        takePhoto();
    else
        chooseFile();
}

void MediaPicker::chooseFile()
{
    // a file dialog needs the widgets application
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qDebug() << "MediaPicker: no file dialog without a widgets application";
        return;
    }
    if (m_dialog) {
        m_dialog->raise();
        return;
    }
    const bool video = m_kind == Video;
    m_dialog = new QFileDialog(nullptr, video ? tr("Choose a video") : tr("Choose a picture"),
                               QStandardPaths::writableLocation(video ? QStandardPaths::MoviesLocation
                                                                      : QStandardPaths::PicturesLocation),
                               video ? tr("Videos (*.mp4 *.mov *.m4v *.webm)")
                                     : tr("Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"));
    m_dialog->setFileMode(QFileDialog::ExistingFile);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With this as the context object, the connection ends with the picker. A cancelled dialog
    // emits no fileSelected, so imagePath keeps its earlier value.
    connect(m_dialog, &QFileDialog::fileSelected, this, [this](const QString &file) {
        setImagePath(QUrl::fromLocalFile(file).toString());
    });
    m_dialog->open();
}

void MediaPicker::takePhoto()
{
    if (!m_camera) {
        m_camera = new QCamera(QCameraInfo::defaultCamera(), this);
        m_capture = new QCameraImageCapture(m_camera, this);
        m_camera->setCaptureMode(QCamera::CaptureStillImage);
        connect(m_capture, &QCameraImageCapture::imageSaved, this, [this](int, const QString &file) {
            m_camera->stop();
            setImagePath(QUrl::fromLocalFile(file).toString());
        });
        // The name error is both a getter and a signal, so QOverload has to pick the signal by its
        // parameters.
        connect(m_capture, QOverload<int, QCameraImageCapture::Error, const QString &>::of(&QCameraImageCapture::error),
                this, [this](int, QCameraImageCapture::Error, const QString &message) {
                    qDebug() << "MediaPicker: capture failed:" << message;
                    m_camera->stop();
                });
        // start() returns before the camera can take a picture, so the capture is triggered by
        // this signal and not by the code after start().
        connect(m_capture, &QCameraImageCapture::readyForCaptureChanged, this, [this](bool ready) {
            if (!ready)
                return;
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                   + QStringLiteral("/photos");
            // The folder must exist before the capture writes to it. The millisecond time in the
            // name gives a new photo a new path, which lets setImagePath() see a change.
            QDir().mkpath(folder);
            m_capture->capture(folder + QStringLiteral("/photo-%1.jpg").arg(QDateTime::currentMSecsSinceEpoch()));
        });
    }
    m_camera->start();
}
