#pragma once
// The device's camera, photo gallery and video gallery for the handheld
// pages: open() lets the user take or choose one file; imagePath then holds
// its "file:" URL. Takes a photo where a camera exists, else (and for the
// galleries) asks for a file.

#include <QPointer>
#include <QQuickItem>
#include <QString>

class QCamera;
class QCameraImageCapture;
class QFileDialog;

class MediaPicker : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString imagePath READ imagePath WRITE setImagePath NOTIFY imagePathChanged)

public:
    enum Kind { Camera, Gallery, Video };

    explicit MediaPicker(Kind kind, QQuickItem *parent = nullptr);
    ~MediaPicker() override;

    QString imagePath() const { return m_imagePath; }
    void setImagePath(const QString &imagePath);

    Q_INVOKABLE void open();

signals:
    void imagePathChanged();

private:
    void chooseFile();
    void takePhoto();

    Kind m_kind;
    QString m_imagePath;
    QPointer<QFileDialog> m_dialog;
    QCamera *m_camera = nullptr;
    QCameraImageCapture *m_capture = nullptr;
};

class CameraPicker : public MediaPicker
{
    Q_OBJECT
public:
    explicit CameraPicker(QQuickItem *parent = nullptr) : MediaPicker(Camera, parent) {}
};

class GalleryPicker : public MediaPicker
{
    Q_OBJECT
public:
    explicit GalleryPicker(QQuickItem *parent = nullptr) : MediaPicker(Gallery, parent) {}
};

class VideoPicker : public MediaPicker
{
    Q_OBJECT
public:
    explicit VideoPicker(QQuickItem *parent = nullptr) : MediaPicker(Video, parent) {}
};
