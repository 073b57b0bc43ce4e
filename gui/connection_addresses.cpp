#include "gui/connection_addresses.h"

#include "platform/host_network.h"

#include <QFutureWatcher>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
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

// The interface with the MAC address; one that is up before one that is not (a bridge or a VLAN may carry
// its port's address).
std::optional<QNetworkInterface> InterfaceOf(const QString& macAddress)
{
    static const QRegularExpression kMac(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    if (!kMac.match(macAddress).hasMatch() || macAddress == QLatin1String("00:00:00:00:00:00"))
        return std::nullopt;
    std::optional<QNetworkInterface> found;
    for (const QNetworkInterface& candidate : QNetworkInterface::allInterfaces()) {
        if (candidate.hardwareAddress().compare(macAddress, Qt::CaseInsensitive) != 0)
            continue;
        if (!found || (!found->flags().testFlag(QNetworkInterface::IsUp) &&
                       candidate.flags().testFlag(QNetworkInterface::IsUp)))
            found = candidate;
    }
    return found;
}

} // namespace

ConnectionAddresses ReadConnectionAddresses(const QString& macAddress)
{
    ConnectionAddresses read;
    const std::optional<QNetworkInterface> found = InterfaceOf(macAddress);
    if (!found)
        return read;
    read.interfaceName = found->name();
    for (const QNetworkAddressEntry& entry : found->addressEntries()) {
        const QHostAddress& address = entry.ip();
        const QString text = address.toString() + QLatin1Char('/') + QString::number(entry.prefixLength());
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            read.ipv4 << text;
        else if (address.protocol() == QAbstractSocket::IPv6Protocol && !address.isLinkLocal())
            read.ipv6 << text;
    }
    read.gateways = Texts(platform::DefaultGateways(read.interfaceName.toStdString()));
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
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation == m_generation)
            m_receiver(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(ReadConnectionAddresses, macAddress));
}

} // namespace gui
