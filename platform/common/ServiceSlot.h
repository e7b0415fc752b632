#pragma once

// The shared instance of a platform service: the installed one (a test's fake) or the desktop
// implementation, made on first use and kept for the run. Used only inside the services' .cpp files.
template <typename Interface>
class ServiceSlot
{
public:
    template <typename Default>
    Interface &get()
    {
        if (m_installed)
            return *m_installed;
        if (!m_default)
            m_default = new Default; // lives for the whole run, like the platform's own services
        return *m_default;
    }
    void install(Interface *service) { m_installed = service; }
    Interface *installed() const { return m_installed; }

private:
    Interface *m_installed = nullptr;
    Interface *m_default = nullptr;
};

// Defines Interface::instance() and Interface::setInstance() on a ServiceSlot whose default is
// `Default`. Use once, in the service's .cpp file.
#define VELMOR_SERVICE_INSTANCE(Interface, Default)                                               \
    static ServiceSlot<Interface> &Interface##ServiceSlot()                                       \
    {                                                                                              \
        static ServiceSlot<Interface> s;                                                           \
        return s;                                                                                  \
    }                                                                                              \
    Interface &Interface::instance() { return Interface##ServiceSlot().get<Default>(); }           \
    void Interface::setInstance(Interface *service) { Interface##ServiceSlot().install(service); }
