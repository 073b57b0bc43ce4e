#pragma once
// The host interface that carries the adapter's link, found by the adapter's MAC address among the
// machine's interfaces, with its addresses, default gateways and the resolver's name servers; read on a
// worker thread, since the machine's tables are the kernel's and the resolver's, never the window's.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace gui {

struct ConnectionAddresses
{
    // Empty where no interface has the MAC address.
    QString interfaceName;
    // "192.168.1.20/24"; global and unique local IPv6 addresses, "fd00::20/64", without the link-local ones.
    QStringList ipv4;
    QStringList ipv6;
    QStringList gateways;
    QStringList nameServers;

    bool operator==(const ConnectionAddresses&) const = default;
};

// Reads them now; blocks for as long as the kernel takes to answer. macAddress as the driver reports it,
// "00:0A:91:72:A0:01"; no interface is found for all zeros (loopback's) or a text that is no MAC address.
ConnectionAddresses ReadConnectionAddresses(const QString& macAddress);

// Reads on the application's thread pool and hands the newest request's result to the receiver, on this
// object's thread; a result of an older request, or of one cancelled, is dropped.
class ConnectionAddressReader final : public QObject
{
public:
    explicit ConnectionAddressReader(std::function<void(const ConnectionAddresses&)> receiver);

    void Request(const QString& macAddress);
    void Cancel() { ++m_generation; }

private:
    std::function<void(const ConnectionAddresses&)> m_receiver;
    unsigned m_generation = 0;
};

} // namespace gui
