#pragma once
// A searchable set of resources below one resource root: the program's ":/res" or a mounted
// language library's ":/lang/N". Internal to the resource store.

#include <QByteArray>
#include <QString>

#include <memory>
#include <unordered_map>

namespace native {

struct ResourceEntry {
    QString path;  // the resource's full path, ":/res/DATA/..."
    // Read on first use: a view of the registered data when it is stored uncompressed, else the
    // inflated copy.
    mutable QByteArray bytes;
    mutable bool loaded = false;
};

class Module {
public:
    // Indexes every file below root ("TYPE/NAME" paths).
    explicit Module(const QString& root);
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const ResourceEntry* find(const QString& type, const QString& name) const;

    // The lookup key of a type and a name: both upper-cased, joined by '/'.
    static QString key(const QString& type, const QString& name);

    QString file;     // the mounted file; empty for the program module
    QString mapRoot;  // where it is mounted, "/lang/N"

private:
    std::unordered_map<QString, std::unique_ptr<ResourceEntry>> m_index;
};

}  // namespace native
