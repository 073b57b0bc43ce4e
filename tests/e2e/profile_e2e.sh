#!/usr/bin/env bash
# The real utility under Xvfb against the simulated adapter, driven from the keyboard as a user would: on the
# Profile Setting tab a profile is made for the WEP network "Millhouse" with a 40-bit hexadecimal key and the
# adapter joins it without a key error; the profile is then renamed and deleted, and the store is read back
# with k9172reg.
#
# usage: profile_e2e.sh K9172UI K9172SIM K9172REG WORLD OUTPUT_DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
source "$here/lib.sh"
e2e_enter_display "$0" "$@"

ui=$1 sim=$2 reg=$3 world=$4 out=$5
trap e2e_cleanup EXIT

# No value left under the section (a missing section reads as an uncommitted profile).
section_gone() {
    store
    /usr/bin/python3 - "$out/store.json" "$1" <<'PY'
import json, sys
path, section = sys.argv[1], "\\" + sys.argv[2].lower()
sys.exit(any(json.loads(line)["key"].lower().endswith(section) for line in open(path)))
PY
}
# The hive's database and its write-ahead log, read as bytes.
key_not_on_disk() { [ -s "$K9172_USER_HIVE" ] && ! cat "$K9172_USER_HIVE" "$K9172_USER_HIVE-wal" 2>/dev/null | grep -qaF "$1"; }

start_sim
start_shown_utility

# The second tab, then "new profile".
keys ctrl+Tab
keys alt+n
check "new profile asks for a name" within 10 focus_window "Add a New Profile"
type_text Millhouse
keys Return
check "the profile sheet opens" within 10 focus_window "Profile Setting"
# Configuration: the SSID; Security: encryption on, then key 1 (hexadecimal and 40-bit for a new profile).
keys alt+s ctrl+a
type_text Millhouse
keys ctrl+Tab alt+e alt+1 Tab
type_text 1a2b3c4d5e
shot e2e-profile-sheet
keys Return
check "the sheet closes" within 10 no_window "Profile Setting"
check "the adapter joins Millhouse without a key error" within 20 joined_millhouse
check "the store lists the profile" is_stored 'Profile' 'Profile#0' Millhouse
check "it is the active profile" is_stored 'Profile' ActiveProfile Millhouse
check "it is committed" is_stored 'Profile\Millhouse' valid 1
check "its key is stored as typed" is_stored 'Profile\Millhouse' Key1 1a2b3c4d5e
shot e2e-profile-joined

focus_window "$title"
keys alt+r
check "rename asks for a name" within 10 focus_window "Rename Profile"
keys ctrl+a
type_text "Mill House"
keys Return
check "the dialog closes" within 10 no_window "Rename Profile"
check "the store lists the new name" is_stored 'Profile' 'Profile#0' "Mill House"
check "the active profile follows" is_stored 'Profile' ActiveProfile "Mill House"
check "the new name is committed" is_stored 'Profile\Mill House' valid 1
check "the old name's section is gone" section_gone 'Profile\Millhouse'
check "the values came along" is_stored 'Profile\Mill House' Key1 1a2b3c4d5e

focus_window "$title"
keys alt+d
check "delete asks first" within 10 focus_window "Delete Profile"
keys Return
check "the question closes" within 10 no_window "Delete Profile"
check "the list is empty" is_stored 'Profile' Entries 0
check "no profile is active" is_stored 'Profile' ActiveProfile ""
check "the deleted profile's section is gone" section_gone 'Profile\Mill House'
check "its key is nowhere in the user hive's files" key_not_on_disk 1a2b3c4d5e
shot e2e-profile-deleted

"$ui" r
check "k9172ui r ends the utility" within 10 bash -c "! kill -0 $uipid 2>/dev/null"

e2e_finish
