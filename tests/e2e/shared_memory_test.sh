#!/usr/bin/env bash
# What vistrane /s shares with the X server (run under run_xvfb.sh, whose
# server takes shared memory, or run_xorg_dummy.sh, whose covers are
# windows of their own): shared_memory_test.sh VISTRANE [ROUNDS]
#   - while it runs, every System V segment it made, every memory file it
#     holds and every file it made under /dev/shm (a /dev/shm of its own,
#     in a mount namespace of its own, where that can be had: as root) is
#     readable and writable by its own user alone;
#   - killed (kill -9) ROUNDS times (20 unless given) as it starts, at the
#     moment it sets up its window's drawing or a moment later, it leaves no
#     segment behind (a segment not yet marked for removal outlives every
#     process).
set -euo pipefail
vistrane=$1
rounds=${2:-20}
. "$(dirname "$0")/e2e_lib.sh"
e2e_start shared-memory
fail() { echo "FAIL: $*" >&2; [ -f "$work/trace" ] && tail -n 20 "$work/trace" >&2; exit 1; }

mkdir -p "$work/windows"
export VISTRANE_WINDIR="$work/windows"

# /proc/sysvipc/shm's rows of the segments that process PID made: shmid,
# perms (octal; 01000 marks a segment removed once the last lets go of it).
segments_of() { awk -v p="$1" 'NR > 1 && $5 == p { print $2, $3 }' /proc/sysvipc/shm; }

start() {
  : >"$work/trace"
  VISTRANE_TRACE=motion,gdi,window VISTRANE_TRACE_FILE="$work/trace" "$vistrane" /s &
  pid=$!
}

# 1. While it runs, with a /dev/shm of its own where it can have one.
private_shm=0
unshare --mount --propagation private true 2>/dev/null && private_shm=1
: >"$work/trace"
if [ "$private_shm" = 1 ]; then
  VISTRANE_TRACE=motion,gdi,window VISTRANE_TRACE_FILE="$work/trace" unshare --mount --propagation private \
    sh -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$0" /s' "$vistrane" &
else
  VISTRANE_TRACE=motion,gdi,window VISTRANE_TRACE_FILE="$work/trace" "$vistrane" /s &
fi
pid=$!
wait_drawn || fail "vistrane did not draw"
sleep 0.3
if [ "$private_shm" = 1 ]; then
  while read -r mode owner name; do
    [ "$mode" = 600 ] && [ "$owner" = "$(id -u)" ] || fail "/dev/shm/$name has mode $mode and owner $owner"
  done < <(find /proc/"$pid"/root/dev/shm -mindepth 1 -printf '%m %U %P\n')
fi
while read -r id perms; do
  [ -n "$id" ] || continue
  [ $((8#$perms & 8#777)) = $((8#600)) ] || fail "segment $id has mode $perms"
done < <(segments_of "$pid")
for fd in /proc/"$pid"/fd/*; do
  target=$(readlink "$fd" || true)
  case $target in
    /dev/shm/*)
      mode=$(stat -L -c %a "$fd")
      [ "$mode" = 600 ] || fail "$target has mode $mode"
      ;;
  esac
done
kill -TERM "$pid"
finish
[ "$rc" = 0 ] || fail "exit status after SIGTERM: $rc"

# 2. Killed as it starts: half the rounds at the trace's word that the
#    window's drawing is being set up, the others after a random delay.
left=0
for round in $(seq 1 "$rounds"); do
  start
  if [ $((round % 2)) = 0 ]; then
    wait_until grep -q '"fn":"X11Present"' "$work/trace" || true
  else
    sleep "0.$(printf '%03d' $((RANDOM % 300)))"
  fi
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  while read -r id perms; do
    [ -n "$id" ] || continue
    if [ $((8#$perms & 8#1000)) = 0 ]; then
      echo "round $round: segment $id (mode $perms) of process $pid left behind" >&2
      left=$((left + 1))
      ipcrm -m "$id" 2>/dev/null || true
    fi
  done < <(segments_of "$pid")
  pid=""
done
[ "$left" = 0 ] || fail "$left segments left behind in $rounds kill rounds"
echo "shared memory: all checks passed ($rounds kill rounds)"
