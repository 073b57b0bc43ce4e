#!/usr/bin/env bash
# The real utility under Xvfb with trayer as the notification area, against the simulated adapter in a world
# of open, WEP and WPA networks, used from the tray menu alone, with the keyboard and as a screen reader reads
# it: the menu lists the surveyed networks; the WPA2 network "Lighthouse", which has no profile, is chosen and
# named, its passphrase typed, and joined; the open "Orchard" likewise; "Lighthouse" again is joined with its
# profile, no dialog asked; "Wi-Fi" switches the radio off and on again. The adapter's state is read with
# k9172sim.
#
# usage: tray_menu_e2e.sh K9172UI K9172SIM WORLD OUTPUT_DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"
e2e_enter_display "$0" "$@"

ui=$1 sim=$2 world=$3 out=$4
trap e2e_cleanup EXIT

shows() { accessible centre "$@" >/dev/null; }

# The adapter's radio, on (true) or off (false).
radio_is() { "$sim" status | grep -q "\"radio\":$1"; }

# What a screen reader heard last: role, name and states of the item that took the focus (tests/e2e/heard.py).
heard="$out/heard.txt"
: >"$heard"
last_heard() { tail -1 "$heard" 2>/dev/null; }
heard_since() { tail -n +"$(($1 + 1))" "$heard" 2>/dev/null; }
heard_lines() { wc -l <"$heard" 2>/dev/null || echo 0; }
# The reader hears an item a moment after its key, and no more of it once the menu has closed: waits until it
# has heard more than that many items in all, for 5 seconds at most.
heard_beyond() { within 5 bash -c "[ \"\$(wc -l <'$heard')\" -gt $1 ]"; }

# A right click on the tray icon opens its menu; the first Down is heard as its first item.
open_menu() {
    local before
    before=$(heard_lines)
    point_at_tray_icon || return 1
    xdotool click 3
    sleep 0.5
    keys Down
    within 5 bash -c "[ \"\$(tail -n +$((before + 1)) '$heard' | grep -c 'menu item')\" -gt 0 ]"
}

# Moves down the open menu's items until one of that name is heard, at most once round.
reach() { # item name
    local before
    for _ in $(seq 16); do
        [ "$(last_heard | cut -f2)" = "$1" ] && return 0
        before=$(heard_lines)
        keys Down
        heard_beyond "$before"
    done
    return 1
}

# Opens the menu and chooses the item of that name with the arrow keys and Return, as a screen reader user.
choose() { # item name
    open_menu || return 1
    reach "$1" || { keys Escape; return 1; }
    keys Return
}

# The menu opened: the items a screen reader hears when Down goes round it once, one per line (the first item,
# heard as the menu opens, and 14 more).
heard_round() {
    local before
    before=$(heard_lines)
    open_menu || return 1
    for _ in $(seq 14); do keys Down; done
    heard_beyond $((before + 14))
    heard_since "$before" | sort -u
    keys Escape
}

start_accessibility
/usr/bin/python3 "$here/heard.py" "$heard" &
pids+=($!)
start_tray_host
start_sim --scan-ms 0
# The adapter is joined to Orchard before the utility starts (the simulator joins about a second after its
# start), so that the first survey the menu lists already has its joined network.
within 10 joined Orchard || { echo "not ok - the simulator did not join Orchard"; exit 1; }

"$ui" >"$out/ui.out" 2>&1 &
uipid=$!
pids+=($uipid)
check "the tray icon appears" within 15 has_tray_icon
check "the first tick hides the window" within 10 window_hidden

# The first opening asks the adapter for a survey (its greyed "Searching…" is in the picture: the keyboard
# passes over greyed items); the networks are there at a later opening.
check "the menu opens on a right click" open_menu
shot e2e-tray-menu-first
keys Escape
lighthouse="Lighthouse (WPA2-PSK, 96%)"
orchard="Orchard (open, 97%)"
listed() { round=$(heard_round) && grep -qF "$lighthouse" <<<"$round"; }
check "the menu is heard listing the surveyed networks" within 15 listed
check "the joined network is heard checked" grep -qF "$orchard"$'\tenabled checked' <<<"$round"
check "Wi-Fi is heard checked" grep -qF $'Wi-Fi\tenabled checked' <<<"$round"
open_menu
shot e2e-tray-menu-networks
keys Escape

# A network without a profile: its name, its passphrase, and the join.
check "Lighthouse is chosen with the keyboard" choose "$lighthouse"
name_and_passphrase "keepers of the light"
keys Return
check "the sheet closes" within 10 no_window "Profile Setting"
check "the adapter joins Lighthouse" within 20 joined Lighthouse

# An open network without a profile: a name, and the join.
check "Orchard is chosen with the keyboard" within 10 choose "$orchard"
check "it asks for a name" within 10 focus_window "Add a New Profile"
keys Return
check "the profile sheet opens" within 10 focus_window "Profile Setting"
keys Return
check "the sheet closes" within 10 no_window "Profile Setting"
check "the adapter joins Orchard" within 20 joined Orchard

# Lighthouse again: its profile is used as it is.
check "Lighthouse is chosen again" within 10 choose "$lighthouse"
check "the adapter joins Lighthouse again" within 20 joined Lighthouse
check "no name dialog shows" no_window "Add a New Profile"
check "no profile sheet shows" no_window "Profile Setting"

# The Wi-Fi switch.
check "Wi-Fi is chosen" choose Wi-Fi
check "the radio goes off" within 10 radio_is false
round=$(heard_round)
check "Wi-Fi is heard unchecked" grep -q $'\tWi-Fi\tenabled$' <<<"$round"
check "no network is listed" bash -c "! grep -q '%)' <<<\"\$1\"" _ "$round"
check "Wi-Fi is chosen again" within 10 choose Wi-Fi
check "the radio comes on" within 10 radio_is true
check "the adapter joins Lighthouse with the active profile" within 20 joined Lighthouse

"$ui" r
check "k9172ui r ends the utility" within 10 bash -c "! kill -0 $uipid 2>/dev/null"

e2e_finish
