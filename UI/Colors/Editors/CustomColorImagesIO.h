#pragma once
// The picture slots on disk: the folder "ImageSets" of the per-user data folder holds per slot a
// description "image_NN.json" ({"slot", "name", "image"}) and a picture "image_NN.png", and "meta.json",
// which marks the built-in pictures (":/ImageSets") as copied once.
//
// Descriptions are read only when they are small regular files, and name their picture by a plain file
// name that must resolve to a regular file inside the folder. Pictures are decoded with an allocation
// limit and read scaled to the stored size. Every file is replaced whole or left as it was. Main thread
// only; warnings go to "custom.colors.images.io".

#include <QtCore/QJsonDocument>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

class TpCustomColorImagesIO {
public:
    static constexpr int kMaxSide = 2048;
    static constexpr qint64 kMaxDescriptionBytes = 64 * 1024;
    static constexpr int kPictureAllocationLimitMiB = 1024;

    static TpCustomColorImagesIO* instance();

    bool load();
    bool reset();
    bool saveAll();
    QString importImage(int slot, const QString& localFile);
    QString saveImage(int slot, const QString& name, const QImage& image);

    QString folder() const;
    bool isDefaultImagesDeployed() const;
    void deployDefaultImages();
    void writeMetaData();
    QStringList imageJsonFiles() const;
    QJsonDocument readJson(const QString& path) const;
    bool loadImages();
    bool writeImageJson(int slot, const QString& name, const QString& image);

    // The size a picture of this size is stored at: the longer side limited to kMaxSide.
    static QSize limitedSize(const QSize& size);
    // The folder path of a description's "image", or empty when it is not a plain file name of a regular
    // file inside the folder.
    QString picturePath(const QString& image) const;

private:
    TpCustomColorImagesIO() = default;
    bool m_busy = false;
};
