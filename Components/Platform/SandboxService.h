#pragma once
// Whether the program runs in a file sandbox, and where a file the user chose must be written to be
// reachable. This platform has no sandbox: the service installed when none is current answers that
// files go where the user chose them. A sandboxing service of the application (or a test) replaces
// it by setting current.

#include "Base/String.h"

class TpSandboxService {
public:
    virtual ~TpSandboxService() = default;

    virtual bool isSandboxed() = 0;
    // Where a file meant for path is written inside the sandbox.
    virtual omString::IString containerPath(const omString::IString& path) = 0;

    // The current service; null until one is installed.
    static inline TpSandboxService* current = nullptr;
};

class TpWinSandboxService : public TpSandboxService {
public:
    bool isSandboxed() override { return false; }
    omString::IString containerPath(const omString::IString& path) override { return path; }

    // Makes this platform's service on first use and makes it current.
    static void install() {
        static TpWinSandboxService service;
        current = &service;
    }
};
