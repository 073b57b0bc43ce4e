'''NetworkManager stand-in for the k9172nm tests: python3-dbusmock's networkmanager template with a world.

Loaded with `python3 -m dbusmock --system -t nm_world.py [-p PARAMETERS]`; the parameters {"wifi": false} leave
the Wi-Fi device out and {"active": false} start it disconnected. On top of the stock template it builds one Wi-Fi
device with a few access points (open, WEP, WPA, Ad-Hoc, a 5 GHz one whose 32-byte SSID is not UTF-8), the
desktop's own saved connections (the open network, active; a WPA network with its pre-shared key) and the
properties a real NetworkManager has and the stock template leaves out (ActiveAccessPoint, DriverVersion,
FirmwareVersion). It also makes the calls k9172nm relies on behave as NetworkManager does: a connection given to
AddAndActivateConnection is kept as given, activation picks the access point by SSID, WirelessEnabled switched
off makes the devices unavailable, and a refusal of WirelessEnabled can be switched on.

Extra mock methods (interface org.freedesktop.DBus.Mock on /org/freedesktop):
  AddAccessPointProps(device, name, properties)  an access point with exactly these properties
  SetDeviceState(device, state, reason)          device State, StateReason and StateChanged
  ActivateAccessPoint(device, ap, connection)    the device connected to that access point
  RefuseWirelessEnabled(permission)               "no": GetPermissions says so and a Set of WirelessEnabled fails
                                                  with PermissionDenied; "auth": it says that authorization
                                                  is needed, which is then refused; "yes": allowed again
  FailMethod(path, interface, method, error)      the method fails with that D-Bus error from now on
  SetActivationHeld(held)                         activations stop at "config" until SetDeviceState
  RemoveWiFiDevice(device)                        the device unplugged: gone with its access points
'''

import dbus
import dbus.service

import dbusmock
from dbusmock import MOCK_IFACE
from dbusmock.mockobject import DBusMockObject
from dbusmock.templates import networkmanager as stock
from dbusmock.templates.networkmanager import *  # noqa: F401,F403  (the stock mock methods)

DEVICE = '/org/freedesktop/NetworkManager/Devices/wlan0'
AP_ROOT = '/org/freedesktop/NetworkManager/AccessPoint/'
PERMISSION_DENIED = 'org.freedesktop.NetworkManager.PermissionDenied'

# NM80211ApFlags, NM80211ApSecurityFlags and NM80211Mode as NetworkManager reports them.
PRIVACY = 0x1
WPA_PSK_TKIP = 0x4 | 0x40 | 0x100
ADHOC, INFRA = 1, 2

# name, SSID bytes, BSSID, mode, MHz, strength, flags, WpaFlags, RsnFlags
ACCESS_POINTS = [
    ('orchard', b'Orchard', '00:50:18:AA:00:01', INFRA, 2412, 80, 0, 0, 0),
    ('millhouse', b'Millhouse', '00:50:18:AA:00:02', INFRA, 2437, 55, PRIVACY, 0, 0),
    ('harbour', b'Harbour', '00:50:18:AA:00:03', INFRA, 2462, 35, PRIVACY, WPA_PSK_TKIP, 0),
    ('lighthouse', b'Lighthouse', '00:50:18:AA:00:04', INFRA, 2457, 20, PRIVACY, 0, WPA_PSK_TKIP),
    ('picnic', b'Picnic', '02:50:18:AA:00:05', ADHOC, 2422, 65, 0, 0, 0),
    ('wide', bytes([0xFF, 0xFE]) + b'K9172' + bytes(range(0x80, 0x99)), '00:50:18:AA:00:06', INFRA, 5180, 45, 0,
     0, 0),
]
HARBOUR_PSK = 'harbour-pre-shared-secret'


def ap_properties(ssid, bssid, mode, frequency, strength, flags, wpa, rsn):
    return {'Ssid': dbus.ByteArray(ssid, variant_level=1),
            'HwAddress': dbus.String(bssid),
            'Flags': dbus.UInt32(flags),
            'WpaFlags': dbus.UInt32(wpa),
            'RsnFlags': dbus.UInt32(rsn),
            'Frequency': dbus.UInt32(frequency),
            'MaxBitrate': dbus.UInt32(54000),
            'Mode': dbus.UInt32(mode),
            'Strength': dbus.Byte(strength),
            'LastSeen': dbus.Int32(1)}


def add_access_point(main, device, name, properties):
    path = AP_ROOT + name
    main.AddObject(path, stock.ACCESS_POINT_IFACE, properties, [])
    main.object_manager_emit_added(path)
    dev = dbusmock.get_object(device)
    dev.access_points.append(dbus.ObjectPath(path))
    dev.Set(stock.WIRELESS_DEVICE_IFACE, 'AccessPoints', dbus.Array(dev.access_points, signature='o'))
    dev.EmitSignal(stock.WIRELESS_DEVICE_IFACE, 'AccessPointAdded', 'o', [dbus.ObjectPath(path)])
    return path


def ssid_of(settings):
    return bytes(settings.get('802-11-wireless', {}).get('ssid', b''))


def access_point_for(device, ssid):
    for path in dbusmock.get_object(device).access_points:
        value = dbusmock.get_object(path).props[stock.ACCESS_POINT_IFACE].get('Ssid', b'')
        if not isinstance(value, str) and bytes(value) == ssid:
            return path
    return '/'


def set_device_state(device, state, reason):
    dev = dbusmock.get_object(device)
    old = dev.Get(stock.DEVICE_IFACE, 'State')
    dev.Set(stock.DEVICE_IFACE, 'State', dbus.UInt32(state))
    dev.Set(stock.DEVICE_IFACE, 'StateReason', dbus.Struct((dbus.UInt32(state), dbus.UInt32(reason)),
                                                           signature='uu'))
    dev.EmitSignal(stock.DEVICE_IFACE, 'StateChanged', 'uuu',
                   [dbus.UInt32(state), dbus.UInt32(old), dbus.UInt32(reason)])


def deactivate_device(main, device):
    dev = dbusmock.get_object(device)
    active = str(dev.Get(stock.DEVICE_IFACE, 'ActiveConnection'))
    if active != '/':
        main.RemoveActiveConnection(device, active)
    dev.Set(stock.WIRELESS_DEVICE_IFACE, 'ActiveAccessPoint', dbus.ObjectPath('/'))


def activate(main, connection, device, ap):
    '''The device activated with that saved connection on that access point, as NetworkManager does it.'''
    deactivate_device(main, device)
    settings = dbusmock.get_object(connection).settings
    settings['connection'].setdefault('type', '802-11-wireless')
    settings['connection'].setdefault('id', ssid_of(settings).decode('utf-8', 'replace'))
    if str(ap) == '/':
        ap = access_point_for(device, ssid_of(settings))
    manager = dbusmock.get_object(stock.MANAGER_OBJ)
    count = 0
    while dbus.ObjectPath(f'/org/freedesktop/NetworkManager/ActiveConnection/{count}') in \
            manager.Get(stock.MANAGER_IFACE, 'ActiveConnections'):
        count += 1
    held = getattr(main, 'activation_held', False)
    state = stock.NMActiveConnectionState.NM_ACTIVE_CONNECTION_STATE_ACTIVATING if held else \
        stock.NMActiveConnectionState.NM_ACTIVE_CONNECTION_STATE_ACTIVATED
    # The stock AddActiveConnection would report the device activated at once; the device's state is set
    # here, after its active connection and access point, as NetworkManager orders them.
    path = main.AddActiveConnection([], str(connection), str(ap), str(count), dbus.UInt32(state))
    dbusmock.get_object(path).Set(stock.ACTIVE_CONNECTION_IFACE, 'Devices',
                                  dbus.Array([dbus.ObjectPath(device)], signature='o'))
    dev = dbusmock.get_object(device)
    dev.Set(stock.DEVICE_IFACE, 'ActiveConnection', dbus.ObjectPath(path))
    dev.Set(stock.WIRELESS_DEVICE_IFACE, 'ActiveAccessPoint', dbus.ObjectPath(ap))
    set_device_state(device, stock.DeviceState.CONFIG if held else stock.DeviceState.ACTIVATED, 0)
    return dbus.ObjectPath(path)


def add_saved_connection(settings):
    return dbusmock.get_object(stock.SETTINGS_OBJ).SettingsAddConnection(settings)


def manager_add_and_activate(self, settings, device, ap):
    settings.setdefault('connection', dbus.Dictionary({}, signature='sv'))
    connection = add_saved_connection(settings)
    return (dbus.ObjectPath(connection), activate(dbusmock.get_object(stock.MAIN_OBJ), connection, device, ap))


def manager_activate(self, connection, device, ap):
    if str(device) == '/':
        device = DEVICE
    return activate(dbusmock.get_object(stock.MAIN_OBJ), connection, device, ap)


def manager_permissions(self):
    permission = getattr(dbusmock.get_object(stock.MAIN_OBJ), 'wireless_permission', 'yes')
    return dbus.Dictionary({'org.freedesktop.NetworkManager.enable-disable-wifi': permission}, signature='ss')


def manager_set(self, interface, name, value):
    main = dbusmock.get_object(stock.MAIN_OBJ)
    if name == 'WirelessEnabled' and getattr(main, 'wireless_permission', 'yes') != 'yes':
        raise dbus.exceptions.DBusException('Not authorized to enable/disable Wi-Fi', name=PERMISSION_DENIED)
    DBusMockObject.Set(self, interface, name, value)
    if name == 'WirelessEnabled':
        for device in self.Get(stock.MANAGER_IFACE, 'Devices'):
            if value:
                set_device_state(device, stock.DeviceState.DISCONNECTED, 0)
            else:
                deactivate_device(main, device)
                set_device_state(device, stock.DeviceState.UNAVAILABLE, 0)


def load(mock, parameters):
    stock.load(mock, parameters)
    mock.activation_held = False
    mock.wireless_permission = 'yes'
    manager = dbusmock.get_object(stock.MANAGER_OBJ)
    manager.AddMethod(stock.MANAGER_IFACE, 'AddAndActivateConnection', 'a{sa{sv}}oo', 'oo',
                      manager_add_and_activate)
    manager.AddMethod(stock.MANAGER_IFACE, 'ActivateConnection', 'ooo', 'o', manager_activate)
    manager.AddMethod(dbus.PROPERTIES_IFACE, 'Set', 'ssv', '', manager_set)
    manager.AddMethod(stock.MANAGER_IFACE, 'GetPermissions', '', 'a{ss}', manager_permissions)

    if not parameters.get('wifi', True):
        return
    mock.AddWiFiDevice('wlan0', 'wlan0', stock.DeviceState.DISCONNECTED)
    dev = dbusmock.get_object(DEVICE)
    dev.Set(stock.WIRELESS_DEVICE_IFACE, 'HwAddress', dbus.String('02:91:72:0A:00:01'))
    dev.Set(stock.WIRELESS_DEVICE_IFACE, 'PermHwAddress', dbus.String('02:91:72:0A:00:01'))
    dev.Set(stock.WIRELESS_DEVICE_IFACE, 'Bitrate', dbus.UInt32(11000))
    dev.AddProperty(stock.WIRELESS_DEVICE_IFACE, 'ActiveAccessPoint', dbus.ObjectPath('/'))
    dev.AddProperty(stock.WIRELESS_DEVICE_IFACE, 'LastScan', dbus.Int64(1))
    dev.AddProperty(stock.DEVICE_IFACE, 'DriverVersion', dbus.String('6.1.0-13-amd64'))
    dev.AddProperty(stock.DEVICE_IFACE, 'FirmwareVersion', dbus.String('3.1.4.1'))
    dev.Set(stock.DEVICE_IFACE, 'Driver', dbus.String('k9172-test'))
    for name, *values in ACCESS_POINTS:
        add_access_point(mock, DEVICE, name, ap_properties(*values))

    # What the desktop's own tools saved: the open network, connected now, and a WPA network with its key.
    orchard = add_saved_connection(dbus.Dictionary({
        'connection': {'id': 'Orchard', 'type': '802-11-wireless', 'uuid': '5c2a0e1b-0d59-4c36-9a47-0000000000a1'},
        '802-11-wireless': {'ssid': dbus.ByteArray(b'Orchard'), 'mode': 'infrastructure'},
    }, signature='sa{sv}'))
    harbour = add_saved_connection(dbus.Dictionary({
        'connection': {'id': 'Harbour', 'type': '802-11-wireless', 'uuid': '5c2a0e1b-0d59-4c36-9a47-0000000000a3'},
        '802-11-wireless': {'ssid': dbus.ByteArray(b'Harbour'), 'mode': 'infrastructure',
                            'security': '802-11-wireless-security'},
        '802-11-wireless-security': {'key-mgmt': 'wpa-psk', 'secrets': {'psk': HARBOUR_PSK}},
    }, signature='sa{sv}'))
    dev.Set(stock.DEVICE_IFACE, 'AvailableConnections',
            dbus.Array([dbus.ObjectPath(orchard), dbus.ObjectPath(harbour)], signature='o'))
    if parameters.get('active', True):
        activate(mock, orchard, DEVICE, AP_ROOT + 'orchard')
    manager.ClearCalls()
    dbusmock.get_object(stock.SETTINGS_OBJ).ClearCalls()


@dbus.service.method(MOCK_IFACE, in_signature='ssa{sv}', out_signature='s')
def AddAccessPointProps(self, device, name, properties):
    return add_access_point(self, device, name, properties)


@dbus.service.method(MOCK_IFACE, in_signature='suu', out_signature='')
def SetDeviceState(self, device, state, reason):
    if state == stock.DeviceState.ACTIVATED:
        active = dbusmock.get_object(device).Get(stock.DEVICE_IFACE, 'ActiveConnection')
        if str(active) != '/':
            conn = dbusmock.get_object(active)
            conn.Set(stock.ACTIVE_CONNECTION_IFACE, 'State', dbus.UInt32(
                stock.NMActiveConnectionState.NM_ACTIVE_CONNECTION_STATE_ACTIVATED))
    if state in (stock.DeviceState.FAILED, stock.DeviceState.DISCONNECTED, stock.DeviceState.UNAVAILABLE):
        deactivate_device(self, device)
    set_device_state(device, state, reason)


@dbus.service.method(MOCK_IFACE, in_signature='sso', out_signature='o')
def ActivateAccessPoint(self, device, ap, connection):
    return activate(self, connection, device, ap)


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def RefuseWirelessEnabled(self, permission):
    self.wireless_permission = str(permission)
    # NetworkManager tells its clients to ask for their permissions again.
    dbusmock.get_object(stock.MANAGER_OBJ).EmitSignal(stock.MANAGER_IFACE, 'CheckPermissions', '', [])


@dbus.service.method(MOCK_IFACE, in_signature='b', out_signature='')
def SetActivationHeld(self, held):
    self.activation_held = bool(held)


@dbus.service.method(MOCK_IFACE, in_signature='ssss', out_signature='')
def FailMethod(self, path, interface, method, error):
    obj = dbusmock.get_object(path)
    in_sig = ''
    for candidates in obj.methods.values():
        if method in candidates:
            in_sig = candidates[method][0]
    if interface == dbus.PROPERTIES_IFACE:
        in_sig = {'Get': 'ss', 'GetAll': 's', 'Set': 'ssv'}[method]
    obj.AddMethod(interface, method, in_sig, '',
                  f"raise dbus.exceptions.DBusException('refused by the test', name='{error}')")


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def RemoveWiFiDevice(self, device):
    deactivate_device(self, device)
    dev = dbusmock.get_object(device)
    for ap in list(dev.access_points):
        self.RemoveAccessPoint(device, ap)
    manager = dbusmock.get_object(stock.MANAGER_OBJ)
    devices = [path for path in manager.Get(stock.MANAGER_IFACE, 'Devices') if str(path) != device]
    manager.SetProperty(stock.MANAGER_OBJ, stock.MANAGER_IFACE, 'Devices', dbus.Array(devices, signature='o'))
    manager.EmitSignal(stock.MANAGER_IFACE, 'DeviceRemoved', 'o', [dbus.ObjectPath(device)])
    self.object_manager_emit_removed(device)
    self.RemoveObject(device)
