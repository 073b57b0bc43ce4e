/*
 * Looks up the interface that bears a MAC address and collects its addresses, either directly or
 * through a reader that runs the lookup on a pool thread. Request and Cancel both advance one
 * counter, and a result is delivered only if the counter has not moved since its request.
 */
#include "gui/connection_addresses.h"

#include "platform/host_network.h"
#include "platform/interface_addresses.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>
#include <utility>

namespace gui {
namespace {

QStringList Texts(const std::vector<std::string>& values)
{
    QStringList texts;
    for (const std::string& value : values)
        texts << QString::fromStdString(value);
    return texts;
}

} // namespace

ConnectionAddresses ReadConnectionAddresses(const QString& macAddress)
{
    ConnectionAddresses read;
    const std::optional<platform::MacAddress> mac = platform::ParseMacAddress(macAddress.toStdString());
    if (!mac)
        return read;
    // An empty name means that no interface matched; the caller then gets an empty result, not an
    // error.
    const platform::InterfaceAddresses found = platform::AddressesOfInterface(*mac);
    if (found.name.empty())
        return read;
    read.interfaceName = QString::fromStdString(found.name);
    read.ipv4 = Texts(found.ipv4);
    read.ipv6 = Texts(found.ipv6);
    read.gateways = Texts(platform::DefaultGateways(found.name));
    read.nameServers = Texts(platform::NameServers());
    return read;
}

ConnectionAddressReader::ConnectionAddressReader(std::function<void(const ConnectionAddresses&)> receiver)
    : m_receiver(std::move(receiver))
{
}

void ConnectionAddressReader::Request(const QString& macAddress)
{
    const unsigned generation = ++m_generation;
    // The watcher is this object's child: it dies with it, and a result that arrives after it is not told.
    auto* watcher = new QFutureWatcher<ConnectionAddresses>(this);
    // Connected before the future is set, so that a lookup that ends quickly is not missed. The
    // watcher is deleted later because its own signal is still running here.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // An outdated lookup is not interrupted, only ignored: after a second request the counter
        // is 2, and the result that captured 1 is dropped.
        if (generation == m_generation)
            m_receiver(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(ReadConnectionAddresses, macAddress));
}

} // namespace gui
