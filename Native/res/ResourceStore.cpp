// Resource lookup by type and name in the program's compiled-in resources and in mounted language
// libraries, without regard to letter case.
#include <QDirIterator>
#include <QResource>

#include "Native/res/Module.h"
#include "native/Resources.h"

namespace native {

namespace {

// A name or type argument as text: integer identifiers by their decimal number.
QString nameText(LPCWSTR name) {
    if (IS_INTRESOURCE(name)) {
        return QString::number(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name)));
    }
    return QString::fromUtf16(name);
}

}  // namespace

Module::Module(const QString& root) {
    const QString folder = root + u'/';
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(folder.size());
        const qsizetype slash = relative.indexOf(u'/');
        if (slash <= 0) {
            continue;  // a file outside every type folder
        }
        const QString type = relative.left(slash);
        const QString name = relative.mid(slash + 1);
        auto entry = std::make_unique<ResourceEntry>();
        entry->path = path;
        // Dialogs, menus, cursors...: the extension names the file's format, not the resource. Cursors
        // are asked for by their file names too ("dont.cur").
        const qsizetype dot = name.lastIndexOf(u'.');
        const bool hasExtension = dot > name.lastIndexOf(u'/') + 1;
        const bool isData = type.compare(QStringLiteral("DATA"), Qt::CaseInsensitive) == 0;
        const bool isCursor = type.compare(QStringLiteral("CURSOR"), Qt::CaseInsensitive) == 0;
        if (isCursor && hasExtension) {
            auto alias = std::make_unique<ResourceEntry>();
            alias->path = path;
            m_index.try_emplace(key(type, name), std::move(alias));
        }
        // Two files that differ only in letter case: the first one found stays.
        m_index.try_emplace(key(type, !isData && hasExtension ? name.left(dot) : name), std::move(entry));
    }
}

QString Module::key(const QString& type, const QString& name) {
    return type.toUpper() + u'/' + name.toUpper();
}

const ResourceEntry* Module::find(const QString& type, const QString& name) const {
    const auto it = m_index.find(key(type, name));
    return it == m_index.end() ? nullptr : it->second.get();
}

HMODULE GetModuleHandle(LPCWSTR moduleName) {
    if (moduleName) {
        return nullptr;
    }
    // Never destroyed: language libraries and the resource manager may still ask for it at exit.
    static Module* const program = new Module(QStringLiteral(":/res"));
    return program;
}

HRSRC FindResource(HMODULE module, LPCWSTR name, LPCWSTR type) {
    if (!name || !type) {
        return nullptr;
    }
    const Module* searched = module ? module : GetModuleHandle(nullptr);
    return searched->find(nameText(type), nameText(name));
}

const void* LoadResource(HMODULE, HRSRC resource) {
    if (!resource) {
        return nullptr;
    }
    if (!resource->loaded) {
        const QResource file(resource->path);
        if (file.compressionAlgorithm() == QResource::NoCompression) {
            resource->bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                                      static_cast<qsizetype>(file.size()));
        } else {
            resource->bytes = file.uncompressedData();
        }
        resource->loaded = true;
    }
    return resource->bytes.constData();
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    if (!resource) {
        return 0;
    }
    LoadResource(module, resource);
    return static_cast<DWORD>(resource->bytes.size());
}

}  // namespace native
