#!/usr/bin/env bash
# The real utility under Xvfb with trayer as the notification area and python3-dbusmock's notification
# daemon on the session bus: the Status tab's signal history while the signal rises and falls, read through
# the accessibility bus and kept as a picture; then the notices of a lost link, its return and a removed
# adapter reach the notification service.
#
# usage: history_e2e.sh K9172UI K9172SIM WORLD OUTPUT_DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"
e2e_enter_display "$0" "$@"

ui=$1 sim=$2 world=$3 out=$4
trap e2e_cleanup EXIT

start_accessibility
start_tray_host
# The desktop's notification service, on the session bus this script runs in (lib.sh starts a private one).
calls=$out/notifications.log
rm -f "$calls"
/usr/bin/python3 -m dbusmock --template notification_daemon --logfile "$calls" >"$out/dbusmock.out" 2>&1 &
pids+=($!)
service_up() { dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.Notifications 2>/dev/null | grep -q 'boolean true'; }
within 20 service_up || { echo "not ok - the notification service did not start"; exit 1; }
start_sim
# The link is up before the utility starts (the simulator joins about a second after its start): the state the
# utility finds at start is never told, a join after it is.
within 10 joined Orchard || { echo "not ok - the simulator did not join Orchard"; exit 1; }

start_shown_utility
# Good reception, a walk away from the access point, and back: one decoding every two seconds.
for level in 60 45 30 20 15 25 40 60; do
    "$sim" set signal "$level" >/dev/null
    "$sim" set link-quality $((level * 2)) >/dev/null
    sleep 3
done
history_text() { accessible description chart "Last 5 Minutes" 2>/dev/null; }
history_read() {
    local text
    text=$(history_text) || return 1
    [[ "$text" =~ ^"Link Quality: now "[0-9]+"%, lowest "[0-9]+"%, highest "[0-9]+"%; Signal Strength: now "[0-9]+"%, lowest "[0-9]+"%, highest "[0-9]+"%"$ ]]
}
check "a screen reader reads the history's current, lowest and highest values" within 10 history_read
history_text >"$out/history.txt"
signal_spread() { # the signal went from 25% (raw 15) to 97% (raw 60)
    local text
    text=$(history_text) || return 1
    [[ "$text" =~ "Signal Strength: now "[0-9]+"%, lowest "([0-9]+)"%, highest "([0-9]+)"%" ]] &&
        [ "${BASH_REMATCH[1]}" -le 45 ] && [ "${BASH_REMATCH[2]}" -ge 96 ]
}
check "the history holds the lowest and the highest signal" signal_spread
window=$(window_with "$title")
import -window "$window" "$out/status-history.png" 2>/dev/null
check "the picture of the Status tab with its history is kept" test -s "$out/status-history.png"
check "no notice was shown at start-up" bash -c "! grep -q ' Notify ' '$calls'"

"$sim" set connection-state 0 >/dev/null
notified() { grep -q " Notify .*\"$1\"" "$calls"; }
check "a lost link is told to the notification service" within 10 notified "Disconnected from Orchard"
"$sim" set connection-state 15 >/dev/null
check "the link's return is told" within 10 notified "Connected to Orchard"
sleep 4
import -window "$window" "$out/status-history-gap.png" 2>/dev/null
check "each change is told once" test "$(grep -c ' Notify ' "$calls")" -eq 2
"$sim" unplug >/dev/null
removed() { grep -q ' Notify .*"Disconnected from Orchard" "The wireless adapter was removed."' "$calls"; }
check "a removed adapter is told" within 10 removed
"$sim" plug >/dev/null

"$ui" r
check "k9172ui r ends the utility" within 10 bash -c "! kill -0 $uipid 2>/dev/null"

e2e_finish
