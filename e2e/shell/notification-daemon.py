#!/usr/bin/python3
"""A session notification service for the shell tests.

Owns org.freedesktop.Notifications on the bus in DBUS_SESSION_BUS_ADDRESS and shows nothing: every Notify call is
written to stdout as one JSON line {"notify": {...}}, after a first line {"ready": true} once the name is owned.
Lines on stdin steer it:
  invoke <id> <action>   emits ActionInvoked (action "default" is a click on the toast)
  close <id> <reason>    emits NotificationClosed
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = 'org.freedesktop.Notifications'
PATH = '/org/freedesktop/Notifications'


def emit(record):
    sys.stdout.write(json.dumps(record) + '\n')
    sys.stdout.flush()


def plain(value):
    """D-Bus values as JSON: the hints dictionary holds variants of several types."""
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (dbus.Array, list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Boolean, bool)):
        return bool(value)
    if isinstance(value, (int, dbus.Byte)):
        return int(value)
    if isinstance(value, float):
        return float(value)
    return str(value)


class Notifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.next_id = 0

    @dbus.service.method(NAME, in_signature='', out_signature='as')
    def GetCapabilities(self):
        return ['actions', 'body']

    @dbus.service.method(NAME, in_signature='susssasa{sv}i', out_signature='u')
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        self.next_id += 1
        emit({'notify': {
            'id': self.next_id,
            'app_name': str(app_name),
            'replaces_id': int(replaces_id),
            'summary': str(summary),
            'body': str(body),
            'actions': plain(actions),
            'hints': plain(hints),
        }})
        return dbus.UInt32(self.next_id)

    @dbus.service.method(NAME, in_signature='u', out_signature='')
    def CloseNotification(self, notification_id):
        self.NotificationClosed(notification_id, dbus.UInt32(3))

    @dbus.service.method(NAME, in_signature='', out_signature='ssss')
    def GetServerInformation(self):
        return ('corvessa-e2e', 'corvessa', '1.0', '1.2')

    @dbus.service.signal(NAME, signature='us')
    def ActionInvoked(self, notification_id, action_key):
        pass

    @dbus.service.signal(NAME, signature='uu')
    def NotificationClosed(self, notification_id, reason):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    service = Notifications(bus)
    # Held for the life of the process: the name goes when the process ends.
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    loop = GLib.MainLoop()

    def on_stdin(source, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        parts = line.split()
        try:
            if len(parts) == 3 and parts[0] == 'invoke':
                service.ActionInvoked(dbus.UInt32(int(parts[1])), parts[2])
            elif len(parts) == 3 and parts[0] == 'close':
                service.NotificationClosed(dbus.UInt32(int(parts[1])), dbus.UInt32(int(parts[2])))
            else:
                emit({'error': 'unknown command: ' + line.strip()})
        except ValueError:
            emit({'error': 'bad command: ' + line.strip()})
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_stdin)
    emit({'ready': True, 'name': str(name.get_name())})
    loop.run()


if __name__ == '__main__':
    main()
