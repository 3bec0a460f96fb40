// Icons: the program module's icon resources as Qt icons, decoded once.
#include "Native/window/Icons.h"

#include <QImage>
#include <QPixmap>

#include <map>
#include <memory>

#include "native/Resources.h"
#include "native/Windows.h"

namespace native {

struct IconObject {
    QIcon icon;
};

namespace {

// By resource: a resource of the program module stays where it is while the process runs.
std::map<HRSRC, std::unique_ptr<IconObject>>& loadedIcons() {
    static std::map<HRSRC, std::unique_ptr<IconObject>> icons;
    return icons;
}

}  // namespace

HICON LoadIconW(HINSTANCE instance, const char16_t* name) {
    if (instance != nullptr && instance != GetModuleHandle(nullptr)) {
        return nullptr;
    }
    const HRSRC found = FindResource(nullptr, name, RT_ICON);
    if (found == nullptr) {
        return nullptr;
    }
    auto& icons = loadedIcons();
    if (auto it = icons.find(found); it != icons.end()) {
        return it->second.get();
    }
    QImage image;
    if (!image.loadFromData(static_cast<const uchar*>(LoadResource(nullptr, found)),
                            static_cast<int>(SizeofResource(nullptr, found)))) {
        return nullptr;
    }
    auto icon = std::make_unique<IconObject>();
    icon->icon = QIcon(QPixmap::fromImage(image));
    return icons.emplace(found, std::move(icon)).first->second.get();
}

QIcon iconOf(HICON icon) {
    return icon != nullptr ? icon->icon : QIcon();
}

}  // namespace native
