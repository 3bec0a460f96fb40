/*
 * Remembers where the latest copied image came from and recognises that image again by its
 * content. record() hashes the image through digestOf() and keeps one entry in the manager shared
 * through instance(); lookup() hashes the candidate the same way and hands back the stored
 * position on a match. Since both sides depend on digestOf(), an image that yields no digest is
 * neither recorded nor found.
 */
#include "Tools/Selection/CopiedImageInfo.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Base/MD5.h"
#include "Image/Base/Image.h"

om::RefPtr<TpCopiedImageInfoManager> TpCopiedImageInfoManager::instance() {
    static om::RefPtr<TpCopiedImageInfoManager> manager(new TpCopiedImageInfoManager());
    return manager;
}

std::string TpCopiedImageInfoManager::digestOf(ilImage* image) {
    if (image == nullptr) {
        return {};
    }
    image->validate();
    const int32_t w = image->size.x, h = image->size.y, d = image->size.z, c = image->size.c;
    if (w < 1 || h < 1 || d < 1 || c < 1) {
        return {};
    }
    // The copies are 8-bit images; the bytes are read in the image's own layout.
    std::vector<unsigned char> pixels(size_t(w) * size_t(h) * size_t(d) * size_t(c));
    image->getTile(0, 0, 0, w, h, d, pixels.data(), 0, 0, 0, w, h, d, nullptr);
    omMD5Context context;
    omMD5Init(context);
    const unsigned char shape[8] = {
        (unsigned char)(w), (unsigned char)(w >> 8), (unsigned char)(w >> 16), (unsigned char)(w >> 24),
        (unsigned char)(h), (unsigned char)(h >> 8), (unsigned char)(h >> 16), (unsigned char)(h >> 24)};
    omMD5Update(context, shape, sizeof shape);
    // In pieces, so that buffers past 4 GiB are hashed whole.
    constexpr size_t kPiece = size_t(1) << 30;
    for (size_t at = 0; at < pixels.size(); at += kPiece) {
        const size_t n = std::min(kPiece, pixels.size() - at);
        omMD5Update(context, pixels.data() + at, uint32_t(n));
    }
    unsigned char digest[16];
    omMD5Final(context, digest);
    char text[33];
    // The limit of 3 covers two digits and the terminator; the last pass writes text[30] to
    // text[32], the end of the buffer.
    for (int i = 0; i < 16; ++i) {
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    }
    return std::string(text, 32);
}

void TpCopiedImageInfoManager::record(int32_t x, int32_t y, ilImage* image) {
    if (image == nullptr) {
        return;
    }
    std::string digest = digestOf(image);
    if (digest.empty()) {
        return;
    }
    // Emptied before the insert, so the list holds one entry at most. An image without a digest
    // has returned above and leaves the earlier entry in place.
    records.clear();
    records.insert(records.begin(),
                   om::RefPtr<TpCopiedImageInfo>(new TpCopiedImageInfo(x, y, std::move(digest))));
}

// x and y are written on a match alone; after false they keep the caller's values.
bool TpCopiedImageInfoManager::lookup(ilImage* image, int32_t& x, int32_t& y) {
    if (image == nullptr || records.empty()) {
        return false;
    }
    const std::string digest = digestOf(image);
    for (const om::RefPtr<TpCopiedImageInfo>& info : records) {
        if (!info->digest.empty() && info->digest == digest) {
            x = info->x;
            y = info->y;
            return true;
        }
    }
    return false;
}
