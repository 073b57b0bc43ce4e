#!/usr/bin/env bash
# The real utility under Xvfb against the simulated adapter, driven as a user would: on the Site Survey tab
# Search is pressed and the WEP network "Millhouse" is double-clicked; the proposed name is accepted, the
# notice that a WEP key is needed is dismissed, its 40-bit hexadecimal key is typed on the Security page and
# the adapter joins it without a key error. Picking it again activates the saved profile with no dialog.
# The store is read back with k9172reg, the adapter's state and commands with k9172sim.
#
# usage: survey_e2e.sh K9172UI K9172SIM K9172REG WORLD OUTPUT_DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"
e2e_enter_display "$0" "$@"

ui=$1 sim=$2 reg=$3 world=$4 out=$5
trap e2e_cleanup EXIT

never_within() { ! within "$@"; }

# The centre on the screen of each shown control asked for by role and accessible name, in order;
# "enabled:ROLE" asks for an enabled one.
find_controls() { accessible centre "$@"; }
shows() { find_controls "$@" >/dev/null; }
click_at() { xdotool mousemove --sync "$1" "$2" click 1; sleep 0.3; }
double_click_at() { xdotool mousemove --sync "$1" "$2" click --repeat 2 --delay 80 1; sleep 0.3; }
# Search and Select are greyed while a survey runs, and the list is emptied and filled again after it: the
# list is there for the user once Search is enabled and the network's row is shown.
survey_listed() { shows "enabled:push button" Search "table cell" Millhouse; }

# The simulator's log has one JSON object per line; "seq" numbers the lines.
last_seq() { "$sim" log | /usr/bin/python3 -c "import json, sys; print(max([0] + [json.loads(l)['seq'] for l in sys.stdin]))"; }
sets_after() { # command name, sequence number: how many sets of that command the adapter got after it
    "$sim" log | /usr/bin/python3 -c "
import json, sys
print(sum(1 for line in sys.stdin for entry in [json.loads(line)]
          if entry.get('ioctl') == 'SET' and entry.get('name') == sys.argv[1] and entry['seq'] > int(sys.argv[2])))
" "$1" "$2"
}
sets_after_at_least() { [ "$(sets_after "$1" "$2")" -ge "$3" ]; }

start_accessibility
start_sim --scan-ms 0
start_shown_utility

# Status, Profile Setting, then Site Survey.
keys ctrl+Tab ctrl+Tab
# The page surveys once when it first shows; Search is pressed on the list that survey left, so that the
# list filled afterwards is the one Search asked for.
check "the Site Survey tab lists the networks" within 20 survey_listed
before_search=$(last_seq)
read -r x y < <(find_controls "push button" Search)
click_at "$x" "$y"
check "Search makes the adapter scan" within 10 sets_after_at_least CMD_SCAN "$before_search" 1
check "the list shows Millhouse after the survey" within 20 survey_listed
shot e2e-survey-list

# The first pick: the name dialog, the notice about the key, then the profile sheet.
before_pick=$(last_seq)
read -r x y < <(find_controls "table cell" Millhouse)
double_click_at "$x" "$y"
check "a double click asks for a name" within 10 focus_window "Add a New Profile"
shot e2e-survey-name
keys Return
check "the name dialog closes" within 10 no_window "Add a New Profile"
check "a WEP network asks for its key first" \
    within 10 shows label $'WEP Key is required!\nPlease have your WEP key ready.'
within 10 focus_window k9172ui
shot e2e-survey-wep-notice
keys Return
check "the profile sheet opens" within 10 focus_window "Profile Setting"
# Security: encryption is already on for a WEP network; key 1 is the default key, hexadecimal and 40-bit.
keys ctrl+Tab alt+1 Tab
type_text 1a2b3c4d5e
shot e2e-survey-sheet
keys Return
check "the sheet closes" within 10 no_window "Profile Setting"
check "the adapter joins Millhouse without a key error" within 20 joined_millhouse
check "the store lists the profile" is_stored 'Profile' 'Profile#0' Millhouse
check "it is the only one" is_stored 'Profile' Entries 1
check "it is the active profile" is_stored 'Profile' ActiveProfile Millhouse
check "it is committed" is_stored 'Profile\Millhouse' valid 1
check "its SSID is the network's" is_stored 'Profile\Millhouse' SSID Millhouse
check "its encryption is on" is_stored 'Profile\Millhouse' SecurityEnable 1
check "its key is stored as typed" is_stored 'Profile\Millhouse' Key1 1a2b3c4d5e
shot e2e-survey-joined

# Joining a network of another name passes through the adapter's return once more on a later tick; the link
# is up with the profile's settings by then, and stays up: the profile is sent once.
check "the adapter stays on Millhouse" within 20 joined_millhouse
check "the joined link is not dropped" never_within 3 sets_after_at_least CMD_APPLY "$before_pick" 2

# The second pick: the committed profile is activated as it is.
check "the list still shows Millhouse" within 20 survey_listed
before_again=$(last_seq)
read -r x y < <(find_controls "table cell" Millhouse)
double_click_at "$x" "$y"
check "picking it again applies the profile" within 10 sets_after_at_least CMD_APPLY "$before_again" 1
check "no name dialog shows" never_within 3 focus_window "Add a New Profile"
check "no profile sheet shows" no_window "Profile Setting"
check "no notice shows" no_window k9172ui
shot e2e-survey-picked-again
check "the adapter joins Millhouse again without a key error" within 20 joined_millhouse
check "the profile was applied once" [ "$(sets_after CMD_APPLY "$before_again")" = 1 ]
check "the store still lists one profile" is_stored 'Profile' Entries 1
check "it is still active" is_stored 'Profile' ActiveProfile Millhouse
check "it is still committed" is_stored 'Profile\Millhouse' valid 1

"$ui" r
check "k9172ui r ends the utility" within 10 bash -c "! kill -0 $uipid 2>/dev/null"

e2e_finish
