# What the end-to-end scripts share: a display and a session bus of their own, checks, waits and pictures.
# A script sources this, then starts with `e2e_enter_display "$0" "$@"`.

# Runs the script again under an Xvfb display and a session bus (which carries the accessibility bus), with
# fresh hives and runtime folder; the output folder is the script's last argument.
e2e_under_display() { # script, arguments...
    local script=$1
    shift
    local out=${!#} work number="" display xvfb status numberfd
    mkdir -p "$out"
    work=$(mktemp -d)
    # The server takes the first free display number itself and writes it once it accepts connections, so
    # that scripts started together never share a display.
    exec {numberfd}>"$work/display"
    Xvfb -displayfd "$numberfd" -screen 0 1024x768x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
    xvfb=$!
    exec {numberfd}>&-
    # A loaded machine can take many seconds to bring a server up; a test run without its display is no test.
    for _ in $(seq 600); do
        kill -0 "$xvfb" 2>/dev/null || break
        number=$(head -n 1 "$work/display")
        [ -z "$number" ] || break
        sleep 0.1
    done
    display=":$number"
    if [ -z "$number" ] || ! DISPLAY=$display xdpyinfo >/dev/null 2>&1; then
        echo "not ok - no Xvfb display of its own answered (${display})"
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
        rm -rf "$work"
        return 1
    fi
    DISPLAY=$display K9172_E2E_INNER=1 K9172_RUNTIME_DIR=$work/run K9172_USER_HIVE=$work/user/user.hive \
        K9172_MACHINE_HIVE=$work/machine/machine.hive XDG_RUNTIME_DIR=$work \
        dbus-run-session -- bash "$script" "$@"
    status=$?
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$work"
    return $status
}

# Runs the calling script again under a display of its own (e2e_under_display) and exits with its status;
# returns at once inside that run.
e2e_enter_display() { # script, arguments...
    [ -z "${K9172_E2E_INNER:-}" ] || return 0
    e2e_under_display "$@"
    exit $?
}

passed=0 failed=0
pids=()
e2e_cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done; wait 2>/dev/null; }

# The script's summary line, and what the adapter, the store and the screen held when a check failed; the
# script's status.
e2e_finish() {
    if [ "$failed" -ne 0 ]; then
        {
            "$sim" status
            "$sim" log | tail -40
            [ ! -f "$out/store.json" ] || cat "$out/store.json"
            xwininfo -root -tree
        } >"$out/failure.txt" 2>&1
    fi
    echo "e2e: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

check() { # description, command...
    local what=$1
    shift
    if "$@"; then echo "ok - $what"; passed=$((passed + 1)); else echo "not ok - $what"; failed=$((failed + 1)); fi
}
within() { # seconds, command...: retries the command until it succeeds or the time is up
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.2
    done
}
shot() { import -window root "$out/$1.png" 2>/dev/null; }

# The accessibility bus, on which the scripts read the utility as a screen reader does.
start_accessibility() {
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    pids+=($!)
}
# What a screen reader finds in the utility (tests/e2e/accessible.py).
accessible() { QT_ACCESSIBILITY=1 /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/accessible.py" "$@"; }

# trayer as the desktop's notification area, there before the utility starts; the script ends if it does not
# come up. A panel that ends or stays unseen (seen, rarely, on a loaded machine) is started once more; what it
# said is kept in the output folder.
start_tray_host() {
    local attempt panel
    for attempt in 1 2; do
        trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
            >"$out/trayer-$attempt.log" 2>&1 &
        panel=$!
        pids+=("$panel")
        tray_host_up_or_gone() { tray_host_up || ! kill -0 "$panel" 2>/dev/null; }
        within 45 tray_host_up_or_gone
        tray_host_up && return 0
        kill "$panel" 2>/dev/null
        wait "$panel" 2>/dev/null
    done
    echo "not ok - trayer did not start"
    exit 1
}
tray_host_up() { xwininfo -root -tree 2>/dev/null | grep -q '("panel" "trayer")'; }
# The tray icon is the utility's window inside trayer's panel; prints its centre.
tray_icon() {
    xwininfo -root -tree | awk '
        /"panel": \("panel" "trayer"\)/ { inpanel = 1; next }
        inpanel && /"k9172ui": \("k9172ui"/ { split($NF, pos, "+"); split($(NF-1), size, "[x+]");
                                               print pos[2] + int(size[1] / 2), pos[3] + int(size[2] / 2); found = 1; exit }
        inpanel && /^     0x/ { inpanel = 0 }
        END { exit !found }'
}
has_tray_icon() { tray_icon >/dev/null; }
# The pointer onto the tray icon, from elsewhere on the screen: a move to where the pointer already is never
# completes, and the icon sees it enter afresh (a new tip, a new click).
point_at_tray_icon() {
    local x y
    read -r x y < <(tray_icon) || return 1
    xdotool mousemove --sync 0 700
    xdotool mousemove --sync "$x" "$y"
}
# Whether the utility's window is shown.
window_shown() { xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; }
window_hidden() { ! window_shown; }
# The simulator on the script's $world, with any further options; the script ends if it does not start.
start_sim() {
    "$sim" run --world "$world" "$@" >"$out/sim.out" 2>&1 &
    pids+=($!)
    within 10 grep -q '^ready$' "$out/sim.out" || { echo "not ok - the simulator did not start"; exit 1; }
}

title="Orvex K9172A Windows Configuration Utility"
# The utility started with "s", its window shown and given the keyboard; its pid in $uipid.
start_shown_utility() {
    "$ui" s >"$out/ui.out" 2>&1 &
    uipid=$!
    pids+=("$uipid")
    check "the window shows" within 15 focus_window "$title"
    sleep 2
}

# There is no window manager: the newest window of that title gets the keyboard, as a desktop would give it.
window_with() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1; }
focus_window() {
    local id
    id=$(window_with "$1") && [ -n "$id" ] && xdotool windowfocus --sync "$id" 2>/dev/null
}
keys() { xdotool key --delay 60 "$@"; sleep 0.3; }
type_text() { xdotool type --delay 40 "$1"; sleep 0.3; }
no_window() { [ -z "$(window_with "$1")" ]; }

# The profile store as k9172reg dumps it (one JSON object per value, data in hexadecimal, keys shown), read
# from the script's $reg into $out/store.json.
store() { "$reg" dump 'HKCU\software\Orvex Wireless\k9172ui\Profile' --show-secrets >"$out/store.json" 2>&1; }
# A value of the store, by section and name: a text, or a number in decimal.
stored() {
    store
    /usr/bin/python3 - "$out/store.json" "$1" "$2" <<'PY'
import json, sys
path, section, name = sys.argv[1], "\\" + sys.argv[2].lower(), sys.argv[3].lower()
for line in open(path):
    entry = json.loads(line)
    if entry["key"].lower().endswith(section) and entry["name"].lower() == name:
        data = bytes.fromhex(entry["data"])
        if entry["type"] == "REG_DWORD":
            print(int.from_bytes(data, "little"))
        else:
            print(data.rstrip(b"\0").decode())
        break
PY
}
is_stored() { [ "$(stored "$1" "$2")" = "$3" ]; }

# One reading of the adapter's status: joined to the network of that SSID, with the key error or (by default)
# without, and, where given, to the access point of that BSSID.
joined() { # ssid [True|False] [bssid]
    "$sim" status | /usr/bin/python3 -c '
import json, sys
status = json.load(sys.stdin)
sys.exit(not (status["connection_state"] == 15 and status["ssid"] == sys.argv[1]
              and str(status["wep_key_error"]) == sys.argv[2]
              and (len(sys.argv) < 4 or status["bssid"] == sys.argv[3])))' "$1" "${2:-False}" ${3:+"$3"}
}

# After the pick of a WPA network without a profile: the proposed name taken, the notice that a passphrase is
# needed dismissed, and the passphrase typed on the Security page, where the network's mode is chosen (the
# field is reached by its mnemonic). The sheet is still open.
name_and_passphrase() { # passphrase
    check "the pick asks for a name" within 10 focus_window "Add a New Profile"
    keys Return
    check "the name dialog closes" within 10 no_window "Add a New Profile"
    check "a WPA network asks for its passphrase first" \
        within 10 accessible centre label $'WPA passphrase is required!\nPlease have your passphrase ready.'
    within 10 focus_window k9172ui
    keys Return
    check "the profile sheet opens" within 10 focus_window "Profile Setting"
    keys ctrl+Tab alt+p
    type_text "$1"
}

# One reading of the adapter's status: joined to the world's Millhouse, and no WEP key error.
joined_millhouse() { joined Millhouse False 00:50:18:2a:22:02; }
