#pragma once
// The seam of a command-services class: its built-in instance, the services installed over it, and
// `current()` answering with one load. A services class derives from TpInstallableServices with itself
// as the argument.
//
// The built-in instance is constant-initialised, so `current()` answers before any other static has
// been constructed, and it is never destroyed, so a static that outlives it may still call through it
// at exit. The services classes have no state of their own, so nothing is left undone by skipping the
// destructor.

template <class Services>
class TpBuiltInServices {
public:
    constexpr TpBuiltInServices() : m_services() {}
    constexpr ~TpBuiltInServices() {}
    TpBuiltInServices(const TpBuiltInServices&) = delete;
    TpBuiltInServices& operator=(const TpBuiltInServices&) = delete;

    constexpr Services& get() { return m_services; }

private:
    union {
        Services m_services;
    };
};

// The built-in instance of each services class. A variable template, not a static member of the base
// below: that would be made with the base, while the services class deriving from it is incomplete.
template <class Services>
constinit TpBuiltInServices<Services> tpBuiltInServices;

template <class Services>
class TpInstallableServices {
public:
    // The installed services, or the built-in ones.
    static Services& current() { return *s_current; }
    // Borrowed; null returns to the built-in services.
    static void install(Services* services) {
        s_installed = services;
        s_current = services != nullptr ? services : &builtIn();
    }
    static bool isInstalled() { return s_installed != nullptr; }

protected:
    static Services& builtIn() { return tpBuiltInServices<Services>.get(); }

private:
    static inline Services* s_installed = nullptr;
    // The installed services, else the built-in ones.
    static Services* s_current;
};

template <class Services>
constinit Services* TpInstallableServices<Services>::s_current = &tpBuiltInServices<Services>.get();
