#!/usr/bin/env bash
# The real utility under Xvfb with trayer as the notification area, driven as a user would: the tray icon
# appears, a click shows the window, the Status tab reads the connection, the Version tab's values are heard
# with their captions, unplugging hides the window and (with no notification service here) leaves the icon
# telling the removal, plugging keeps the icon, and "k9172ui r" ends the utility.
#
# usage: tray_e2e.sh K9172UI K9172SIM WORLD OUTPUT_DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"
e2e_enter_display "$0" "$@"

ui=$1 sim=$2 world=$3 out=$4
trap e2e_cleanup EXIT

status_connected() {
    local status
    status=$(accessible text "Connection Status" 2>/dev/null) &&
        [ "$status" = "Connected to 00:50:18:2A:11:01" ]
}

start_accessibility
start_tray_host
start_sim

"$ui" >"$out/ui.out" 2>&1 &
uipid=$!
pids+=($uipid)

check "the tray icon appears" within 15 has_tray_icon
# Started without "s": the window shows, and the first tick hides it to the tray.
within 10 window_shown || true
check "the first tick hides the window" within 10 window_hidden
read -r x y < <(tray_icon)
xdotool mousemove "$x" "$y" click 1
check "a click on the icon shows the window" within 10 window_shown
check "the Status tab reads the connection and the BSSID" within 15 status_connected
shot e2e-connected
# A value beside its caption is heard with both, as the window shows them.
version_heard() { accessible centre label "Driver Version: 1.0.2.3" >/dev/null 2>&1; }
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name "$title" | head -1)"
xdotool key ctrl+Tab ctrl+Tab ctrl+Tab ctrl+Tab
check "the Version tab's driver version is heard with its caption" within 10 version_heard
shot e2e-version

"$sim" unplug >"$out/unplug.out" 2>&1
check "unplugging hides the window" within 10 window_hidden
# Without a notification service the removal is told at the icon, so the icon stays to show it.
check "with no notification service the icon stays to tell the removal" has_tray_icon
shot e2e-unplugged

"$sim" plug >/dev/null
check "plugging keeps the icon" within 10 has_tray_icon
check "the window stays hidden" window_hidden
shot e2e-plugged

"$ui" r
check "k9172ui r ends the utility" within 10 bash -c "! kill -0 $uipid 2>/dev/null"
wait "$uipid"
check "the utility exits with 0" test $? -eq 0

e2e_finish
