# shellcheck shell=bash
# The NetworkManager stand-in for scripts (end-to-end tests, benchmarks): a private system bus of its own
# (dbus-daemon) with python3-dbusmock's NetworkManager template and the world of nm_world.py on it. Sourced;
# DBUS_SYSTEM_BUS_ADDRESS is exported to point at that bus, never at the machine's own. Safe under set -e.

nm_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
nm_folder="" nm_bus_pid="" nm_mock_pid="" nm_parameters=""

# Starts the bus and the mock in the folder given; the mock's world takes the JSON parameters, if any.
nm_stand_in_start() { # folder [parameters]
    nm_folder=$1 nm_parameters=${2:-}
    mkdir -p "$nm_folder"
    sed "s|@SOCKET@|$nm_folder/system_bus_socket|" "$nm_here/private_system_bus.conf" >"$nm_folder/system.conf"
    dbus-daemon --config-file="$nm_folder/system.conf" --nofork >"$nm_folder/dbus-daemon.log" 2>&1 &
    nm_bus_pid=$!
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$nm_folder/system_bus_socket"
    local _
    for _ in $(seq 200); do [ -S "$nm_folder/system_bus_socket" ] && break; sleep 0.1; done
    nm_mock_start
}

# The mock alone, started (again) with a fresh world; it answers before this returns, or this fails.
nm_mock_start() {
    local args=(-m dbusmock --system -t "$nm_here/nm_world.py" -l "$nm_folder/nm-calls.log")
    [ -z "$nm_parameters" ] || args+=(-p "$nm_parameters")
    /usr/bin/python3 "${args[@]}" >>"$nm_folder/nm-mock.out" 2>&1 &
    nm_mock_pid=$!
    local _
    for _ in $(seq 300); do
        nm_ctl ready 2>/dev/null && return 0
        kill -0 "$nm_mock_pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$nm_folder/nm-mock.out" >&2
    return 1
}
nm_mock_stop() {
    [ -n "$nm_mock_pid" ] || return 0
    kill -CONT "$nm_mock_pid" 2>/dev/null || true
    kill "$nm_mock_pid" 2>/dev/null || true
    wait "$nm_mock_pid" 2>/dev/null || true
    nm_mock_pid=""
}
nm_mock_pause() { kill -STOP "$nm_mock_pid"; }
nm_mock_resume() { kill -CONT "$nm_mock_pid"; }

nm_stand_in_stop() {
    nm_mock_stop
    if [ -n "$nm_bus_pid" ]; then
        kill "$nm_bus_pid" 2>/dev/null || true
        wait "$nm_bus_pid" 2>/dev/null || true
        nm_bus_pid=""
    fi
}

# The mock's controls and call log (nm_ctl.py).
nm_ctl() { /usr/bin/python3 "$nm_here/nm_ctl.py" "$@"; }
