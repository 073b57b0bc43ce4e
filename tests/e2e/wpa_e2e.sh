#!/usr/bin/env bash
# The real utility under Xvfb with trayer as the notification area, against the simulated adapter in a world
# of WPA networks, driven as a user would: on the Site Survey tab the WPA2 network "Lighthouse" is
# double-clicked, the proposed name accepted, the notice that a passphrase is needed dismissed, the
# passphrase typed on the Security page, and the adapter joins it; the tray icon's tip reads the connection.
# The WPA3 network "Tidewater" picked with a wrong passphrase joins with the key error, which the tray icon's
# tip names. The store is read back with k9172reg, the adapter's state with k9172sim.
#
# usage: wpa_e2e.sh K9172UI K9172SIM K9172REG WORLD OUTPUT_DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"
e2e_enter_display "$0" "$@"

ui=$1 sim=$2 reg=$3 world=$4 out=$5
trap e2e_cleanup EXIT

find_controls() { accessible centre "$@"; }
shows() { find_controls "$@" >/dev/null; }
double_click_at() { xdotool mousemove --sync "$1" "$2" click --repeat 2 --delay 80 1; sleep 0.3; }
listed() { shows "enabled:push button" Search "table cell" "$1"; }

# The tip the tray icon shows when the pointer rests on it, as a screen reader reads it: asked for afresh, it
# shows the icon's present text.
tray_tip_is() {
    point_at_tray_icon || return 1
    sleep 0.5
    xdotool mousemove_relative --sync 1 0
    within 4 shows "tool tip" "$1"
}

# Picks a network of the survey as a new profile, giving its passphrase on the Security page.
pick_with_passphrase() { # ssid, passphrase
    local x y
    check "the list shows $1" within 20 listed "$1"
    read -r x y < <(find_controls "table cell" "$1")
    double_click_at "$x" "$y"
    name_and_passphrase "$2"
    shot "e2e-wpa-sheet-$1"
    keys Return
    check "the sheet closes" within 10 no_window "Profile Setting"
}

start_accessibility
start_tray_host
start_sim --scan-ms 0
start_shown_utility

# Status, Profile Setting, then Site Survey.
keys ctrl+Tab ctrl+Tab
pick_with_passphrase Lighthouse "keepers of the light"
check "the adapter joins Lighthouse without a key error" within 20 joined Lighthouse False
check "the profile's mode is WPA2-Personal" is_stored 'Profile\Lighthouse' WpaMode 1
check "its passphrase is stored as typed" is_stored 'Profile\Lighthouse' WpaPassphrase "keepers of the light"
check "the tray icon tells the connection" within 15 tray_tip_is "Connected to Lighthouse"
shot e2e-wpa-joined

focus_window "$title"
pick_with_passphrase Tidewater "low tide 2024"
check "the adapter joins Tidewater with the key error" within 20 joined Tidewater True
check "the profile's mode is WPA3-Personal" is_stored 'Profile\Tidewater' WpaMode 2
check "the tray icon tells the refused passphrase" within 15 tray_tip_is "WPA PASSPHRASE ERROR"
shot e2e-wpa-key-error

"$ui" r
check "k9172ui r ends the utility" within 10 bash -c "! kill -0 $uipid 2>/dev/null"

e2e_finish
