#!/usr/bin/env bash
# The real utility under Xvfb against k9172nm, the driver played over NetworkManager, with python3-dbusmock's
# NetworkManager template on a private system bus as the machine's Wi-Fi (tests/nm/nm_world.py): the Status
# tab shows the active access point's SSID, BSSID and channel; the Site Survey tab lists NetworkManager's
# networks; a double click on the open network "Orchard" makes its profile, and NetworkManager is asked to
# activate a connection for that SSID; the tray icon turns connected when NetworkManager has activated it.
#
# usage: host_wifi_e2e.sh K9172UI K9172NM OUTPUT_DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"
e2e_enter_display "$0" "$@"

ui=$1 nm=$2 out=$3
# shellcheck source=../nm/nm_stand_in.sh
source "$here/../nm/nm_stand_in.sh"
# The stand-in first: e2e_cleanup waits for every process the script started.
finish_all() { nm_stand_in_stop; e2e_cleanup; }
trap finish_all EXIT

# What lib.sh's failure report asks of the driver: k9172nm's status and NetworkManager's call log.
sim() {
    case "$1" in
    status) "$nm" status ;;
    log) cat "$nm_folder/nm-calls.log" ;;
    esac
}
# shellcheck disable=SC2034 # lib.sh's e2e_finish runs "$sim"
sim=sim

find_controls() { accessible centre "$@"; }
shows() { find_controls "$@" >/dev/null; }
double_click_at() { xdotool mousemove --sync "$1" "$2" click --repeat 2 --delay 80 1; sleep 0.3; }
field_is() { [ "$(accessible text "$1" 2>/dev/null)" = "$2" ]; }
status_shows_orchard() {
    field_is SSID Orchard && field_is "Current Channel" "1 " &&
        field_is "Connection Status" "Connected to 00:50:18:AA:00:01"
}
survey_listed() {
    shows "enabled:push button" Search "table cell" Orchard "table cell" Millhouse "table cell" Harbour \
        "table cell" Picnic "table cell" Lighthouse
}
asked_for_orchard() { nm_ctl activations | grep -qx "AddAndActivateConnection Orchard"; }

# The tray icon: the utility's window inside trayer's panel, as "X Y WIDTH HEIGHT".
tray_icon() {
    xwininfo -root -tree | awk '
        /"panel": \("panel" "trayer"\)/ { inpanel = 1; next }
        inpanel && /"k9172ui": \("k9172ui"/ { split($NF, pos, "+"); split($(NF-1), size, "[x+]");
                                               print pos[2], pos[3], size[1], size[2]; found = 1; exit }
        inpanel && /^     0x/ { inpanel = 0 }
        END { exit !found }'
}
# The share of the icon's pixels in a colour of the icon set: green bars connected, amber not connected.
icon_share() { # colour
    local x y w h
    read -r x y w h < <(tray_icon) || return 1
    import -window root -crop "${w}x${h}+${x}+${y}" "$out/tray-now.png" 2>/dev/null || return 1
    convert "$out/tray-now.png" -alpha off -fuzz 12% -fill white -opaque "$1" -fill black +opaque white \
        -format '%[fx:mean]' info: 2>/dev/null
}
tray_is() { # colour
    local share
    # The bars are a small part of a small icon: one pixel in a hundred of the colour is the icon.
    share=$(icon_share "$1") && awk -v s="$share" 'BEGIN { exit !(s > 0.01) }'
}
tray_connected() { tray_is '#2fbf4a'; }
tray_not_connected() { tray_is '#f2b53a'; }

start_accessibility
start_tray_host

nm_stand_in_start "$out/nm" || { echo "not ok - the NetworkManager stand-in did not start"; exit 1; }
"$nm" run >"$out/k9172nm.out" 2>&1 &
pids+=($!)
within 20 "$nm" status >/dev/null || { echo "not ok - k9172nm did not start"; exit 1; }

start_shown_utility
check "the Status tab shows the active access point's SSID, BSSID and channel" within 20 status_shows_orchard
check "the tray icon shows connected" within 10 tray_connected
shot host-wifi-status

# Status, Profile Setting, then Site Survey.
keys ctrl+Tab ctrl+Tab
check "the Site Survey tab lists NetworkManager's networks" within 20 survey_listed
shot host-wifi-survey

# NetworkManager holds the activation at "config" until the script lets it complete.
nm_ctl hold on
read -r x y < <(find_controls "table cell" Orchard)
double_click_at "$x" "$y"
check "a double click asks for a name" within 10 focus_window "Add a New Profile"
keys Return
check "the name dialog closes" within 10 no_window "Add a New Profile"
if within 5 focus_window "Profile Setting"; then
    shot host-wifi-sheet
    keys Return
    check "the profile sheet closes" within 10 no_window "Profile Setting"
fi
check "NetworkManager is asked to activate a connection for Orchard" within 20 asked_for_orchard
check "the tray icon shows not connected while NetworkManager activates" within 15 tray_not_connected
shot host-wifi-activating

nm_ctl device-state 100
check "the tray icon turns connected when NetworkManager has activated it" within 15 tray_connected
check "the Status tab shows the connection again" within 15 status_shows_orchard
shot host-wifi-connected

"$ui" r
check "k9172ui r ends the utility" within 10 bash -c "! kill -0 $uipid 2>/dev/null"

e2e_finish
