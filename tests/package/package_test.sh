#!/usr/bin/env bash
# The Debian packages as a user gets them: built with CPack, checked by lintian, installed, the installed
# programs run (k9172nm and its systemd user unit among them), the desktop files and AppStream metadata
# validated, the icons and the Link Test's capability checked, then removed, leaving the users' hives in
# place.
#
# As root (as in CI) the packages are installed into this machine with dpkg and purged at the end. Otherwise,
# or when k9172ui is already installed here (it is not ours to replace), they are unpacked into a throw-away
# root with dpkg-deb -x: what needs dpkg (the postinst and its capability, the removal) is then skipped, and
# the output says so. K9172_PACKAGE_UNPACK_ONLY=1 asks for that way as root too, leaving the machine alone.
#
# usage: package_test.sh BUILD_DIR K9172REG
set -uo pipefail

build=$1 reg=$2
work=$(mktemp -d)
passed=0 failed=0 skipped=0
installed_by_us=0

cleanup() {
    if [ "$installed_by_us" -eq 1 ]; then
        dpkg --purge k9172ui k9172ui-simulator >/dev/null 2>&1
    fi
    [ -n "${sim_pid:-}" ] && kill "$sim_pid" 2>/dev/null
    [ -n "${ui_pid:-}" ] && kill "$ui_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work" ${user_dir:+"$user_dir"}
}
trap cleanup EXIT

check() { # description, command...
    local what=$1; shift
    if "$@"; then
        echo "ok - $what"; passed=$((passed + 1))
    else
        echo "not ok - $what"; failed=$((failed + 1))
    fi
}
skip() { echo "skip - $1"; skipped=$((skipped + 1)); }
finish() {
    echo "package: $passed passed, $failed failed, $skipped skipped"
    [ "$failed" -eq 0 ]
    exit $?
}
within() { # seconds, command...
    local seconds=$1; shift
    for _ in $(seq $((seconds * 5))); do "$@" && return 0; sleep 0.2; done
    return 1
}

for tool in cpack lintian dpkg-deb desktop-file-validate appstreamcli getcap file; do
    command -v "$tool" >/dev/null || check "$tool is there (scripts/deps installs it)" false
done
[ "$failed" -eq 0 ] || finish

# Build.
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    check "cpack builds the packages" false
    finish
fi
deb=$(ls "$work"/packages/k9172ui_*.deb 2>/dev/null)
sim_deb=$(ls "$work"/packages/k9172ui-simulator_*.deb 2>/dev/null)
check "cpack builds k9172ui and k9172ui-simulator" test -f "$deb" -a -f "$sim_deb"
[ -f "$deb" ] && [ -f "$sim_deb" ] || finish

# Lint: errors fail, warnings are shown.
lintian --fail-on error --display-level '>=warning' "$deb" "$sim_deb" >"$work/lintian.log" 2>&1
lintian_status=$?
grep -v 'running with root privileges' "$work/lintian.log" | sed 's/^/    lintian: /'
check "lintian finds no error" test "$lintian_status" -eq 0

# Install.
root=/
already_installed() { dpkg-query -W -f='${db:Status-Status}' k9172ui 2>/dev/null | grep -q installed; }
if [ "$(id -u)" -eq 0 ] && [ -z "${K9172_PACKAGE_UNPACK_ONLY:-}" ] && ! already_installed; then
    if dpkg -i "$deb" "$sim_deb" >"$work/dpkg.log" 2>&1; then
        installed_by_us=1
    else
        cat "$work/dpkg.log"
    fi
    check "dpkg installs both packages" test "$installed_by_us" -eq 1
    [ "$installed_by_us" -eq 1 ] || finish
else
    root=$work/root
    dpkg-deb -x "$deb" "$root" && dpkg-deb -x "$sim_deb" "$root"
    check "both packages unpack into a throw-away root" test -x "$root/usr/bin/k9172ui"
    echo "# unpacked only (not root, K9172_PACKAGE_UNPACK_ONLY set, or k9172ui already installed here):" \
        "no postinst, capability or removal"
fi
prefix=${root%/}/usr

# The installed programs.
version=$("$prefix/bin/k9172ui" --version 2>&1)
check "the installed k9172ui --version answers ($version)" bash -c '[[ $0 =~ ^k9172ui\ [0-9.]+$ ]]' "$version"
help_answers() { "$prefix/bin/k9172ui" --help | grep -q '^usage: k9172ui'; }
check "the installed k9172ui --help answers" help_answers
no_display=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM K9172_RUNTIME_DIR="$work/no-display" \
    "$prefix/bin/k9172ui" 2>&1)
no_display_status=$?
check "the installed k9172ui without a display says so in one line and exits 1" \
    test "$no_display_status" -eq 1 -a "$no_display" = "k9172ui: needs a desktop session (no display found)"

# The simulator runs from its place with the world that comes with it, and the installed k9172reg reads the
# device the simulator registers.
sim_env=(env HOME="$work/sim-home" K9172_RUNTIME_DIR="$work/sim-run"
         K9172_USER_HIVE="$work/sim-hives/user.hive" K9172_MACHINE_HIVE="$work/sim-hives/machine.hive")
"${sim_env[@]}" "$prefix/lib/k9172ui/k9172sim" run --world "$prefix/share/k9172ui/worlds/demo.json" \
    >"$work/sim.out" 2>&1 &
sim_pid=$!
sim_ready() { grep -q '^ready$' "$work/sim.out"; }
reg_sees_device() {
    "${sim_env[@]}" "$prefix/bin/k9172reg" query 'HKLM\SYSTEM\CurrentControlSet\Enum' /s | grep -q K9172
}
check "the installed simulator starts with the installed demo world" within 10 sim_ready
check "the installed k9172reg reads the simulator's device" reg_sees_device
"${sim_env[@]}" "$prefix/lib/k9172ui/k9172sim" stop >/dev/null 2>&1
wait "$sim_pid" 2>/dev/null
sim_pid=

# Desktop files, AppStream metadata, icons.
applications=$prefix/share/applications/k9172ui.desktop
autostart=${root%/}/etc/xdg/autostart/k9172ui.desktop
metainfo=$prefix/share/metainfo/com.orvex.k9172ui.metainfo.xml
check "the menu entry passes desktop-file-validate" desktop-file-validate "$applications"
check "the menu entry starts the utility shown" grep -qx 'Exec=k9172ui s' "$applications"
check "the autostart entry passes desktop-file-validate" desktop-file-validate "$autostart"
check "the autostart entry starts the utility hidden" grep -qx 'Exec=k9172ui' "$autostart"
check "the metainfo passes appstreamcli validate --no-net" appstreamcli validate --no-net "$metainfo"
if [ "$root" != / ]; then
    check "the unpacked tree passes appstreamcli validate-tree" appstreamcli validate-tree --no-net "$root"
fi
for size in 16 22 24 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/k9172ui.png
    check "the ${size}x${size} icon is a ${size} x ${size} PNG" \
        bash -c "file -b '$png' | grep -q '^PNG image data, $size x $size,'"
done
check "the scalable icon is the SVG" grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/k9172ui.svg"
man1=$prefix/share/man/man1
check "the manual pages are there" test -f "$man1/k9172ui.1.gz" -a -f "$man1/k9172reg.1.gz" -a -f "$man1/k9172nm.1.gz"

# k9172nm, the driver over NetworkManager, and the systemd user unit that starts it at login.
nm_help() { "$prefix/bin/k9172nm" --help 2>&1 | grep -q 'k9172nm run'; }
check "the installed k9172nm --help answers" nm_help
unit=$prefix/lib/systemd/user/k9172nm.service
check "the user unit runs the installed k9172nm" grep -qx 'ExecStart=/usr/bin/k9172nm run' "$unit"
check "the user unit starts at login" grep -qx 'WantedBy=default.target' "$unit"
if command -v systemd-analyze >/dev/null; then
    # Verified with the unit's program where it was unpacked; the unit names /usr/bin/k9172nm.
    sed "s|^ExecStart=/usr/bin/k9172nm|ExecStart=$prefix/bin/k9172nm|" "$unit" >"$work/k9172nm.service"
    # A user manager's runtime folder of its own; the manual page is checked above, not on this machine's.
    mkdir -p "$work/user-runtime"
    check "systemd-analyze verifies the user unit" \
        env XDG_RUNTIME_DIR="$work/user-runtime" systemd-analyze --user --man=no verify "$work/k9172nm.service"
else
    skip "systemd-analyze verify of the user unit (systemd is not installed)"
fi

# The Link Test's capability: granted exactly when the system does not let every group open an unprivileged
# ICMP socket.
read -r low high </proc/sys/net/ipv4/ping_group_range
if [ "$root" != / ]; then
    skip "cap_net_raw (the postinst runs only under dpkg, as root)"
elif [ "$low" -le 0 ] && [ "$high" -ge 2147483647 ]; then
    check "no capability: ping_group_range '$low $high' lets every group ping" \
        bash -c "! getcap /usr/bin/k9172ui | grep -q cap_net_raw"
else
    check "cap_net_raw granted: ping_group_range '$low $high' does not cover every group" \
        bash -c "getcap /usr/bin/k9172ui | grep -q 'cap_net_raw=ep'"
fi

# The installed utility starts for an ordinary user: with a file capability the loader runs it in secure
# mode, and it must still come up (offscreen) and end on "r".
if [ "$root" = / ] && command -v setpriv >/dev/null; then
    # Outside $work, which only root may enter.
    user_dir=$(mktemp -d) && chown 65534:65534 "$user_dir"
    as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups
               env -i HOME="$user_dir" XDG_RUNTIME_DIR="$user_dir" K9172_RUNTIME_DIR="$user_dir/run"
               QT_QPA_PLATFORM=offscreen PATH=/usr/bin:/bin)
    "${as_nobody[@]}" /usr/bin/k9172ui s >"$work/ui.out" 2>&1 &
    ui_pid=$!
    if within 15 test -S "$user_dir/run/k9172ui.sock"; then
        check "the installed utility starts for an ordinary user" true
        "${as_nobody[@]}" /usr/bin/k9172ui r >/dev/null 2>&1
        within 10 bash -c "! kill -0 $ui_pid 2>/dev/null"
        wait "$ui_pid"
        check "and ends on k9172ui r with 0" test $? -eq 0
    else
        sed 's/^/    k9172ui: /' "$work/ui.out"
        check "the installed utility starts for an ordinary user" false
    fi
    ui_pid=
else
    skip "the installed utility as an ordinary user (needs the dpkg install, as root)"
fi

# Removal leaves the users' hives: a profile written before the purge is still there and readable after it.
home=$work/home
hive_env=(env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u K9172_USER_HIVE -u K9172_MACHINE_HIVE HOME="$home")
"${hive_env[@]}" "$prefix/bin/k9172reg" add 'HKCU\Software\PackageTest' /v Kept /t REG_SZ /d yes /f >/dev/null
check "the installed k9172reg writes the user hive in the test HOME" test -f "$home/.config/k9172ui/user.hive"
if [ "$root" = / ]; then
    check "the conffile is the autostart entry" \
        bash -c "dpkg-query -W -f='\${Conffiles}' k9172ui | grep -q ' /etc/xdg/autostart/k9172ui.desktop '"
    check "the user unit is enabled for every user" test -L /etc/systemd/user/default.target.wants/k9172nm.service
    # With HOME pointing at the test's, a removal script that reached for the user's files would reach these.
    HOME=$home dpkg --purge k9172ui k9172ui-simulator >"$work/purge.log" 2>&1
    check "dpkg purges both packages" test $? -eq 0
    installed_by_us=0
    all_gone() {
        ! ls /usr/bin/k9172ui /usr/bin/k9172reg /usr/bin/k9172nm /usr/lib/k9172ui \
            /etc/xdg/autostart/k9172ui.desktop /usr/lib/systemd/user/k9172nm.service \
            /etc/systemd/user/default.target.wants/k9172nm.service 2>/dev/null
    }
    value_kept() { "${hive_env[@]}" "$reg" query 'HKCU\Software\PackageTest' /v Kept | grep -q yes; }
    check "the programs and entries are gone" all_gone
    check "the user hive survives the purge with its value" value_kept
else
    skip "removal with dpkg (unpacked only)"
fi

finish
