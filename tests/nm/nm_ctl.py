#!/usr/bin/python3
"""The NetworkManager stand-in (nm_world.py) from scripts, on the bus of DBUS_SYSTEM_BUS_ADDRESS.

nm_ctl.py ready                   exit 0 once the mock answers with its Wi-Fi device
nm_ctl.py activations             one line per connection NetworkManager was asked to activate: the method
                                  (AddAndActivateConnection or ActivateConnection) and the connection's SSID
nm_ctl.py hold on|off             activations stop at "config" until `device-state 100`
nm_ctl.py device-state STATE [REASON]
nm_ctl.py wireless on|off         WirelessEnabled as NetworkManager changes it
"""
import sys

import dbus

SERVICE = 'org.freedesktop.NetworkManager'
MANAGER = '/org/freedesktop/NetworkManager'
DEVICE = '/org/freedesktop/NetworkManager/Devices/wlan0'
MOCK = 'org.freedesktop.DBus.Mock'


def bus():
    return dbus.SystemBus()


def mock():
    return dbus.Interface(bus().get_object(SERVICE, '/org/freedesktop'), MOCK)


def text(ssid):
    return bytes(ssid).decode('utf-8', 'replace')


def activations():
    manager = dbus.Interface(bus().get_object(SERVICE, MANAGER), MOCK)
    rows = []
    for when, args in manager.GetMethodCalls('AddAndActivateConnection'):
        rows.append((when, 'AddAndActivateConnection', text(args[0]['802-11-wireless']['ssid'])))
    for when, args in manager.GetMethodCalls('ActivateConnection'):
        settings = dbus.Interface(bus().get_object(SERVICE, args[0]),
                                  'org.freedesktop.NetworkManager.Settings.Connection').GetSettings()
        rows.append((when, 'ActivateConnection', text(settings['802-11-wireless']['ssid'])))
    for _, method, ssid in sorted(rows):
        print(method, ssid)


def main(args):
    try:
        if args == ['ready']:
            devices = dbus.Interface(bus().get_object(SERVICE, MANAGER), SERVICE).GetDevices()
            return 0 if DEVICE in devices else 1
        if args == ['activations']:
            activations()
            return 0
        if len(args) == 2 and args[0] == 'hold':
            mock().SetActivationHeld(args[1] == 'on')
            return 0
        if len(args) in (2, 3) and args[0] == 'device-state':
            mock().SetDeviceState(DEVICE, dbus.UInt32(int(args[1])), dbus.UInt32(int(args[2]) if len(args) == 3 else 0))
            return 0
        if len(args) == 2 and args[0] == 'wireless':
            mock().SetProperty(MANAGER, SERVICE, 'WirelessEnabled', dbus.Boolean(args[1] == 'on', variant_level=1))
            return 0
    except dbus.exceptions.DBusException as error:
        print(error.get_dbus_name(), file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


sys.exit(main(sys.argv[1:]))
