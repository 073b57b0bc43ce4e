#!/usr/bin/env bash
# The real utility under Xvfb against the simulated adapter, used from the keyboard and read through the
# accessibility bus as a screen reader reads it: inputs are heard with their captions, Tab goes through the
# profile sheet's page before its buttons and enters the network type group at its checked button, "Enable
# Data Encryption" toggled on the bus enables the key fields, help opened from the sheet takes the pointer
# and the keyboard above it and reads as a document, and the sheet is neither resized nor maximized.
#
# usage: access_e2e.sh K9172UI K9172SIM WORLD OUTPUT_DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"
e2e_enter_display "$0" "$@"

ui=$1 sim=$2 world=$3 out=$4
trap e2e_cleanup EXIT

focused_is() { [ "$(accessible focused 2>/dev/null)" = "$(printf '%s\t%s' "$1" "$2")" ]; }
focused_role() { [ "$(accessible focused 2>/dev/null | cut -f1)" = "$1" ]; }
shown() { accessible centre "$@" >/dev/null 2>&1; }
not_shown() { ! shown "$@"; }
# The window's size hints as xprop prints them: a window whose smallest and largest sizes are one size.
fixed_size() {
    local id hints
    id=$(window_with "$1") && [ -n "$id" ] || return 1
    hints=$(xprop -id "$id" WM_NORMAL_HINTS)
    local smallest largest
    smallest=$(sed -n 's/.*program specified minimum size: //p' <<<"$hints")
    largest=$(sed -n 's/.*program specified maximum size: //p' <<<"$hints")
    [ -n "$smallest" ] && [ "$smallest" = "$largest" ]
}
# The help window stands above the sheet: the window system keeps it over the window it is transient for.
help_over_sheet() {
    local help sheet
    help=$(window_with "Orvex K9172A Help") && sheet=$(window_with "Profile Setting") && [ -n "$help" ] &&
        xprop -id "$help" WM_TRANSIENT_FOR | grep -qi "window id # $(printf '0x%x' "$sheet")\$"
}

start_accessibility
start_sim
start_shown_utility

# The Link Test tab: its list of counts is heard as "Test Count", not as the count it shows.
keys ctrl+Tab ctrl+Tab ctrl+Tab
check "the Test Count list is heard by its caption" within 10 shown "combo box" "Test Count"

# A new profile; its sheet opens on Configuration with the tab bar focused.
keys ctrl+shift+Tab ctrl+shift+Tab
keys alt+n
check "new profile asks for a name" within 10 focus_window "Add a New Profile"
type_text Harbour
keys Return
check "the profile sheet opens" within 10 focus_window "Profile Setting"
check "the sheet is neither resized nor maximized" fixed_size "Profile Setting"
check "the SSID list is heard by its caption" within 10 shown "combo box" "SSID"
check "the tab bar has the keyboard" within 10 focused_is "page tab" "Configuration"
keys Tab
check "Tab from the tab bar enters the page at the checked network type" \
    within 5 focused_is "radio button" "Infrastructure"
keys space
sleep 1
check "Space there presses no button of the sheet" shown "page tab" "Configuration"
keys shift+Tab
check "Shift+Tab goes back to the tab bar" within 5 focused_is "page tab" "Configuration"
keys shift+Tab
check "the sheet's buttons come after the page's controls" within 5 focused_role "push button"
shot e2e-access-tab-order

# Security, reached with Ctrl+Tab from the sheet's button: the check box toggled through the accessibility
# bus, as a screen reader's user would.
keys ctrl+Tab
check "the Security page shows" within 10 shown "check box" "Enable Data Encryption"
check "its key fields start disabled" not_shown enabled:text Key1
check "Enable Data Encryption is toggled on the bus" accessible "do" "check box" "Enable Data Encryption" Toggle
check "the key fields follow it" within 10 shown enabled:text Key1

# Help from the sheet: above it, reading as a document, and taking the pointer and the keyboard.
keys F1
check "help opens" within 10 shown "document frame" "Security"
check "help stands above the sheet" within 5 help_over_sheet
read -r x y < <(accessible centre "document frame" "Security")
xdotool mousemove "$x" "$y" click 1
sleep 0.5
check "a click in help gives it the keyboard while the sheet runs" within 5 focused_is "document frame" "Security"
shot e2e-access-help

"$ui" r
check "k9172ui r ends the utility" within 10 bash -c "! kill -0 $uipid 2>/dev/null"

e2e_finish
