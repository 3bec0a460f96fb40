#pragma once
// Whether the program runs in a file sandbox, and where a file the user chose must be written to be
// reachable. This platform has no sandbox: the service installed when none is current answers that
// files go where the user chose them. A sandboxing service of the application (or a test) replaces
// it by setting current. Callers use containerPath only while isSandboxed answers true.

#include "Base/Filename.h"
#include "Base/String.h"
#include "Base/TempFolder.h"

class TpSandboxService {
public:
    virtual ~TpSandboxService() = default;

    virtual bool isSandboxed() = 0;
    // Where a file meant for path is written inside the sandbox.
    virtual omString::IString containerPath(const omString::IString& path) = 0;
    // Whether sandboxing is switched on at all.
    virtual bool isEnabled() { return false; }
    // The folder inside the sandbox that files are placed in.
    virtual omString::IString containerFolder() { return omString::IString(); }

    // The current service; null until one is installed.
    static inline TpSandboxService* current = nullptr;
};

class TpWinSandboxService : public TpSandboxService {
public:
    bool isEnabled() override { return false; }
    bool isSandboxed() override { return isEnabled() && false; }
    // The program's private temporary folder.
    omString::IString containerFolder() override { return omOS::detail::processTempDirectory().path(); }
    // The container folder, "/" and the path's file name.
    omString::IString containerPath(const omString::IString& path) override {
        return omOS::joinPath(containerFolder(), omOS::Filename(path).fileName());
    }

    // Makes this platform's service on first use and makes it current.
    static void install() {
        static TpWinSandboxService service;
        current = &service;
    }
};
