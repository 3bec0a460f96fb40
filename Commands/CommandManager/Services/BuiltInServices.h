#pragma once
// The storage of a services class's built-in instance. It is constant-initialised, so `current()` can
// answer with one load before any other static has been constructed, and it is never destroyed, so a
// static that outlives it may still call through it at exit. The services classes have no state of
// their own, so nothing is left undone by skipping the destructor.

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
