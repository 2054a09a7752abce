#!/usr/bin/env bash
# vistrane.scr /p HWND under wine, as Windows' screen-saver settings show
# the preview: the saver draws into a child of that window of another
# program, takes no input, follows its size and ends when it is destroyed.
# /a HWND (a password) ends at once.
. "$(dirname "$0")/wine_e2e.sh"

rm -rf "$(settings_dir)"  # the built-in film

# The host: another program's window, 200 x 150, that looks at its child
# after 3 s, grows, and then destroys itself.
report=$work/host.txt
"$wine_run" "$win_probe" host 200 150 3000 "$(windows_path "$report")" >/dev/null 2>&1 &
host_pid=$!
trap 'kill $host_pid 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 1 200); do grep -q '^hwnd ' "$report" 2>/dev/null && break; sleep 0.05; done
host=$(sed -n 's/^hwnd //p' "$report" | tr -d '\r')
[ -n "$host" ] || fail "the host window did not appear"

scr /a "$host"
ended 5 || fail "/a did not end at once"

# The child's pixels cannot be read from another program under wine (the
# host's surface is the host's own), so the saver's trace shows what the
# layer drew into it.
export VISTRANE_TRACE=gdi,window
export VISTRANE_TRACE_FILE=$(windows_path "$work/trace")
scr /p "$host"
sleep 1.5
# Input over the preview is the host's user's, not the saver's end.
xdotool mousemove 100 100 mousemove 160 140 click 1 key a
check 'running 0.5' "input over the preview ended it"
for _ in $(seq 1 100); do grep -q '^destroyed' "$report" && break; sleep 0.1; done
tr -d '\r' <"$report" >"$work/host.clean"
read -r _ cw ch < <(grep '^child ' "$work/host.clean") || fail "the host had no child: $(cat "$work/host.clean")"
read -r _ gw gh _ gcw gch < <(grep '^grown ' "$work/host.clean")
check '[ "$cw" = 200 ] && [ "$ch" = 150 ]' "the preview is ${cw}x$ch in a host of 200x150"
check '[ "$gcw" = "$gw" ] && [ "$gch" = "$gh" ]' "the preview is ${gcw}x$gch after the host grew to ${gw}x$gh"
ended 10 || fail "the preview did not end with its host"
check '[ "$rc" = 0 ]' "the preview's status: $rc"
child=$(jq -r "select(.fn == \"CreateWindowEx\" and .parent == $host) | .result" "$work/trace" | head -1)
check '[ -n "$child" ] && [ "$child" != 0 ]' "no child window of $host in the trace"
shown=$(jq -s "[.[] | select(.fn == \"Present\" and .hwnd == $child and .result)] | length" "$work/trace")
check '[ "$shown" -gt 10 ]' "the preview's window was drawn into $shown times"
echo "preview: ${cw}x$ch in its host, drawn into $shown times, ${gcw}x$gch after the host grew, ended with it; /a ended at once"
