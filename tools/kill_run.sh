#!/usr/bin/env bash
# Kills the game with kill -9 at random moments and checks, after every kill, that the next
# start opens the saved progress, locks nobody out and lost nothing the game had finished.
#
#   tools/kill_run.sh [--kills N] [--workers N] [--phases LIST] [--game PATH] [--seed N]
#                     [--keep]
#
# The kills are shared between the phases (a comma-separated LIST, default all of them):
#   first-start  an empty data folder: the very first start, killed while it makes the save
#   play         the autopilot finishing every level, one after another, into the folder
#   purchase     a save with enough cash: a script buys the second, third and fourth car
#   backup       a save that holds values and two backups: a start rotates the backups
#   restore      a damaged, deleted or emptied save with good backups beside it
# Each kill lands at a random moment of the run it interrupts (from 0 to the length the
# phase's run takes when it is not killed). After it, one plain start must exit 0 (else the
# player is locked out), the save must pass SQLite's integrity check and hold a state the game
# has been in (cash that matches the finished levels or the cars bought), and nothing promised
# may be missing: a level whose reward the killed run had shown ("Level N reward shown" in its
# log: the completion panel opens only once the finish is on disk), or the values of the save
# before a backup rotation or restore. A finish the run had logged ("Level N finished") but
# not yet shown may be lost to a kill: its save was still on its way to the disk; such
# finishes are counted as "in flight", not as faults. Runs that ended before their kill are
# run again. Prints a table of kills, integrity failures, lost promised finishes, lock-outs
# and lost finishes in flight per phase; exits 1 if any of integrity failures, lost promised
# finishes or lock-outs is not 0. Pin it with taskset to keep it off busy cores.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KILLS=1000
WORKERS=4
PHASES="first-start,play,purchase,backup,restore"
GAME=""
SEED=""
KEEP=0
while [ $# -gt 0 ]; do
    case "$1" in
        --kills) KILLS="$2"; shift 2 ;;
        --workers) WORKERS="$2"; shift 2 ;;
        --phases) PHASES="$2"; shift 2 ;;
        --game) GAME="$2"; shift 2 ;;
        --seed) SEED="$2"; shift 2 ;;
        --keep) KEEP=1; shift ;;
        *)
            echo "usage: tools/kill_run.sh [--kills N] [--workers N] [--phases LIST] [--game PATH] [--seed N] [--keep]" >&2
            exit 2
            ;;
    esac
done
if [ -z "$GAME" ]; then
    for candidate in "$ROOT/build-release/kerbside" "$ROOT/build/kerbside"; do
        if [ -x "$candidate" ]; then
            GAME="$candidate"
            break
        fi
    done
fi
if [ -z "$GAME" ] || [ ! -x "$GAME" ]; then
    echo "kill_run: no game to run (build it, or name it with --game)" >&2
    exit 2
fi
# The run plays a copy of the game, so that a rebuild while it runs cannot change or remove it.
export KERBSIDE_ASSETS="${KERBSIDE_ASSETS:-$ROOT/assets}"
command -v sqlite3 >/dev/null || { echo "kill_run: needs the sqlite3 shell" >&2; exit 2; }
IFS=',' read -r -a PHASE_LIST <<<"$PHASES"
for phase in "${PHASE_LIST[@]}"; do
    case "$phase" in
        first-start | play | purchase | backup | restore) ;;
        *) echo "kill_run: no phase \"$phase\"" >&2; exit 2 ;;
    esac
done
# The seed of the kill moments, printed so that a run can be repeated (as far as the machine's
# timing allows).
[ -n "$SEED" ] || SEED=$((RANDOM * 32768 + RANDOM))

WORK="$(mktemp -d "${TMPDIR:-/tmp}/kerbside-kill-run.XXXXXX")"
cleanup() {
    if [ "$KEEP" = 1 ]; then
        echo "kill_run: the folders are kept in $WORK" >&2
    else
        rm -rf "$WORK"
    fi
}
trap cleanup EXIT
cp "$GAME" "$WORK/kerbside"
GAME_SHOWN="$GAME"
GAME="$WORK/kerbside"

# The cash each level pays into the save when it is finished (levels 1 to 50).
CREDITS=(0 500 800 1000 1200 2000 3000 5000 3000 1500 2000 1000 500 800 800)
for level in $(seq 15 47); do
    case $((level % 3)) in
        0) CREDITS+=(500) ;;
        1) CREDITS+=(800) ;;
        2) CREDITS+=(1000) ;;
    esac
done
CREDITS+=(2000 3000 5000)
# The prices of cars 2, 3 and 4, and the cash the purchase phase starts with.
declare -A PRICE=([2]=10000 [3]=30000 [4]=50000)
PURCHASE_CASH=100000
BACKUP_CASH=12345
RESTORE_CASH=200

# game STATE DATA ARGS...: one headless run of the game on the data folder DATA, its log in
# STATE; the run's output is dropped.
game() {
    local state="$1" data="$2"
    shift 2
    env XDG_STATE_HOME="$state" XDG_CONFIG_HOME="$state/config" "$GAME" --headless \
        --log-level error --data-dir "$data" "$@" >/dev/null 2>&1
}

# values FILE: the saved keys and values, one "KEY VALUE" a line (nothing if unreadable).
values() {
    sqlite3 -readonly -separator ' ' "$1" "SELECT key, value FROM prefs" 2>/dev/null || true
}

# value FILE KEY: one saved value, empty when the key or the file is missing.
value() {
    sqlite3 -readonly "$1" "SELECT value FROM prefs WHERE key = '$2'" 2>/dev/null || true
}

SCRIPTS="$WORK/scripts"
mkdir -p "$SCRIPTS"
printf 'set store cash %s\nexpect saved cash %s\n' "$PURCHASE_CASH" "$PURCHASE_CASH" \
    >"$SCRIPTS/purchase_cash.script"
printf 'set store cash %s\nexpect saved cash %s\n' "$BACKUP_CASH" "$BACKUP_CASH" \
    >"$SCRIPTS/backup_cash.script"
printf 'set store cash 100\nexpect saved cash 100\n' >"$SCRIPTS/restore_cash1.script"
printf 'set store cash %s\nexpect saved cash %s\n' "$RESTORE_CASH" "$RESTORE_CASH" \
    >"$SCRIPTS/restore_cash2.script"
{
    for i in $(seq 0 299); do echo "set store key$i $i"; done
    echo "expect saved key299 299"
} >"$SCRIPTS/restore_pages.script"
# The purchases, a few hundred frames apart so that the kills fall between and during them.
cat >"$SCRIPTS/purchase.script" <<'EOF'
load 1
frames 2
press Play
frames 150
press CarForword
frames 1
press buyCarBtn
frames 150
press CarForword
frames 1
press buyCarBtn
frames 150
press CarForword
frames 1
press buyCarBtn
frames 150
press SelectLevels
frames 100
EOF

# The folders each phase starts from.
BASES="$WORK/bases"
mkdir -p "$BASES"
make_bases() {
    local b
    b="$BASES/purchase"
    game "$b/state" "$b/data" --script "$SCRIPTS/purchase_cash.script"
    b="$BASES/backup"
    game "$b/state" "$b/data" --script "$SCRIPTS/backup_cash.script"
    game "$b/state" "$b/data" --frames 2  # backup 1
    game "$b/state" "$b/data" --frames 2  # backups 1 and 2
    b="$BASES/restore-damaged"
    game "$b/state" "$b/data" --script "$SCRIPTS/restore_cash1.script"
    game "$b/state" "$b/data" --script "$SCRIPTS/restore_cash2.script"  # backup: 100
    game "$b/state" "$b/data" --script "$SCRIPTS/restore_pages.script"  # backups: 200, 100
    local save="$b/data/progress.sqlite"
    sqlite3 "$save" "PRAGMA wal_checkpoint(TRUNCATE)" >/dev/null
    rm -f "$save-wal" "$save-shm"
    # Damage every page after the first: the save is ours but cannot be read back whole.
    python3 - "$save" <<'EOF'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
for i in range(4096, len(data), 3):
    data[i] ^= 0x5A
open(path, "wb").write(bytes(data))
EOF
    rm -rf "$b/state"
    cp -a "$b" "$BASES/restore-missing"
    rm -f "$BASES/restore-missing/data/progress.sqlite"
    cp -a "$b" "$BASES/restore-empty"
    : >"$BASES/restore-empty/data/progress.sqlite"
    for b in "$BASES"/*; do rm -rf "$b/state"; done
}

# prepare PHASE N DIR: the folder one run of PHASE starts from; prints the game's arguments.
prepare() {
    local phase="$1" n="$2" dir="$3"
    rm -rf "$dir"
    mkdir -p "$dir"
    case "$phase" in
        first-start) echo "--frames 2" ;;
        play) echo "--autopilot --level all" ;;
        purchase)
            cp -a "$BASES/purchase/data" "$dir/data"
            echo "--script $SCRIPTS/purchase.script"
            ;;
        backup)
            cp -a "$BASES/backup/data" "$dir/data"
            echo "--frames 2"
            ;;
        restore)
            local kinds=(damaged missing empty)
            cp -a "$BASES/restore-${kinds[$((n % 3))]}/data" "$dir/data"
            echo "--frames 2"
            ;;
    esac
}

# check PHASE DIR LOGGED SHOWN: after a kill, the next start and the save it leaves (LOGGED
# finishes logged by the killed run, SHOWN of them with their reward shown). Prints
# "INTEGRITY LOST LOCKOUT SAVED INFLIGHT DETAIL" (1 for a fault; LOST a count of promised
# finishes or values missing; SAVED the levels finished or the cars bought that the save
# holds; INFLIGHT the finishes logged, not yet shown and missing).
check() {
    local phase="$1" dir="$2" logged="$3" shown="$4"
    local save="$dir/data/progress.sqlite" integrity=0 lost=0 lockout=0 saved=0 inflight=0
    local detail=""
    local code=0
    env XDG_STATE_HOME="$dir/state" XDG_CONFIG_HOME="$dir/state/config" "$GAME" --headless \
        --log-level error --data-dir "$dir/data" --frames 2 >/dev/null 2>"$dir/next.err" ||
        code=$?
    if [ "$code" -ne 0 ]; then
        lockout=1
        detail="the next start exited $code: $(tr '\n' ' ' <"$dir/next.err" | cut -c1-300)"
    fi
    if [ "$(sqlite3 -readonly "$save" "PRAGMA integrity_check" 2>/dev/null)" != ok ]; then
        integrity=1
        detail="$detail; the save fails its integrity check"
    fi
    declare -A v=()
    local key val
    while read -r key val; do
        [ -n "$key" ] && v["$key"]="$val"
    done < <(values "$save")
    local cash="${v[cash]:-0}"
    if [ "${v[Main]:-}" != 1 ]; then
        integrity=1
        detail="$detail; the boot values were not saved"
    fi
    case "$phase" in
        play)
            # The finished levels are those with a best time; the autopilot drives them in
            # order, so they must run 1..k, with cash paid for exactly those.
            local k=0 expected=0 level
            for level in $(seq 1 50); do
                if [ -n "${v[BestMs$level]:-}" ]; then
                    if [ "$k" -ne $((level - 1)) ]; then
                        integrity=1
                        detail="$detail; level $level finished without level $((k + 1))"
                    fi
                    k=$level
                    expected=$((expected + CREDITS[level]))
                fi
            done
            if [ "$cash" -ne "$expected" ]; then
                integrity=1
                detail="$detail; cash $cash for $k finished levels (want $expected)"
            fi
            saved=$k
            if [ "$shown" -gt "$k" ]; then
                lost=$((shown - k))
                detail="$detail; $shown rewards shown, $k saved"
            fi
            local missing=$((logged - k))
            [ "$lost" -gt 0 ] && missing=$((logged - shown))
            if [ "$missing" -gt 0 ]; then
                inflight=$missing
                detail="$detail; $logged finishes logged, $shown shown, $k saved"
            fi
            ;;
        purchase)
            local spent=0 car owned_before=1 chosen=0
            for car in 2 3 4; do
                if [ "${v[buy$car]:-0}" = 1 ]; then
                    [ "$owned_before" = 1 ] || { integrity=1; detail="$detail; car $car bought out of turn"; }
                    spent=$((spent + PRICE[$car]))
                    saved=$((saved + 1))
                else
                    owned_before=0
                fi
            done
            for car in 1 2 3 4; do
                [ "${v[car$car]:-0}" = 1 ] && chosen=$((chosen + 1))
            done
            if [ "$cash" -ne $((PURCHASE_CASH - spent)) ]; then
                integrity=1
                detail="$detail; cash $cash after spending $spent"
            fi
            if [ "$chosen" -gt 1 ]; then
                integrity=1
                detail="$detail; $chosen cars chosen at once"
            fi
            ;;
        backup | restore)
            local want="$BACKUP_CASH"
            [ "$phase" = restore ] && want="$RESTORE_CASH"
            if [ "$cash" != "$want" ]; then
                lost=1
                detail="$detail; cash $cash, want $want"
            fi
            local kept
            kept="$(value "$dir/data/backups/progress-1.sqlite" cash)"
            if [ "$kept" != "$want" ]; then
                lost=1
                detail="$detail; the newest backup holds cash \"$kept\", want $want"
            fi
            ;;
    esac
    echo "$integrity $lost $lockout $saved $inflight ${detail#; }"
}

# logged_count DIR PATTERN: the lines of the run's log that end with PATTERN.
logged_count() {
    local n
    n="$(grep -c " $2\$" "$1/state/kerbside/kerbside.log" 2>/dev/null || true)"
    echo "${n:-0}"
}

# calibrate PHASE: the length in ms of one run of PHASE that is not killed (it must pass its
# own check too); the kills fall within it.
calibrate() {
    local phase="$1" dir="$WORK/calibrate-$1" args start end result
    args="$(prepare "$phase" 0 "$dir")"
    start="$(date +%s%N)"
    # shellcheck disable=SC2086
    game "$dir/state" "$dir/data" $args || {
        echo "kill_run: the $phase run fails without a kill" >&2
        exit 1
    }
    end="$(date +%s%N)"
    result="$(check "$phase" "$dir" "$(logged_count "$dir" finished)" \
        "$(logged_count "$dir" 'reward shown')")"
    if [ "$(echo "$result" | cut -d' ' -f1-3)" != "0 0 0" ]; then
        echo "kill_run: the $phase run without a kill fails its check: $result" >&2
        exit 1
    fi
    rm -rf "$dir"
    echo $(((end - start) / 1000))
}

# worker ID COUNT...: COUNT kills of each phase in turn (in PHASE_LIST's order); one line per
# kill: "PHASE INTEGRITY LOST LOCKOUT SAVED INFLIGHT DELAY_US DETAIL", and "PHASE ended STATUS" for a
# run that ended before its kill (a status other than 0 is a fault too).
worker() {
    local id="$1"
    shift
    local i=0 phase count n delay pid status args result
    RANDOM=$((SEED + id * 7919))
    for phase in "${PHASE_LIST[@]}"; do
        count="$1"
        shift
        n=0
        local dir="$WORK/worker-$id"
        while [ "$n" -lt "$count" ]; do
            args="$(prepare "$phase" "$i" "$dir")"
            i=$((i + 1))
            delay=$(((RANDOM * 32768 + RANDOM) % LENGTH_US[$phase]))
            # shellcheck disable=SC2086
            env XDG_STATE_HOME="$dir/state" XDG_CONFIG_HOME="$dir/state/config" "$GAME" \
                --headless --log-level error --data-dir "$dir/data" $args >/dev/null 2>&1 &
            pid=$!
            sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
            kill -9 "$pid" 2>/dev/null || true
            status=0
            { wait "$pid"; } 2>/dev/null || status=$?
            if [ "$status" -ne 137 ]; then
                echo "$phase ended $status"  # before the kill: not a kill, run it again
                continue
            fi
            result="$(check "$phase" "$dir" "$(logged_count "$dir" finished)" \
                "$(logged_count "$dir" 'reward shown')")"
            echo "$phase $(echo "$result" | cut -d' ' -f1-5) $delay $(echo "$result" | cut -d' ' -f6-)"
            if [ "$(echo "$result" | cut -d' ' -f1-3)" != "0 0 0" ] && [ "$KEEP" = 1 ]; then
                cp -a "$dir" "$WORK/fault-$id-$i"
            fi
            n=$((n + 1))
        done
    done
}

echo "kill_run: $GAME_SHOWN, $KILLS kills over ${PHASE_LIST[*]}, $WORKERS at once, seed $SEED"
make_bases
declare -A LENGTH_US=()
for phase in "${PHASE_LIST[@]}"; do
    LENGTH_US[$phase]="$(calibrate "$phase")"
    echo "kill_run: a $phase run lasts $((LENGTH_US[$phase] / 1000)) ms unkilled"
done

# Each phase's kills, shared out between the workers.
per_phase=$((KILLS / ${#PHASE_LIST[@]}))
extra=$((KILLS % ${#PHASE_LIST[@]}))
declare -a counts
for w in $(seq 0 $((WORKERS - 1))); do
    counts=()
    for p in $(seq 0 $((${#PHASE_LIST[@]} - 1))); do
        total=$per_phase
        [ "$p" -lt "$extra" ] && total=$((total + 1))
        share=$((total / WORKERS))
        [ "$w" -lt $((total % WORKERS)) ] && share=$((share + 1))
        counts+=("$share")
    done
    worker "$w" "${counts[@]}" >"$WORK/results-$w.txt" &
done
wait

cat "$WORK"/results-*.txt >"$WORK/results.txt"
# A fault is a kill whose integrity, lost or lock-out count is not 0, or a run that ended on
# its own with a status other than 0; a finish lost in flight is listed apart.
awk '$2 == "ended" { if ($3 != 0) print "kill_run: fault: " $0; next }
     $2 + $3 + $4 > 0 { print "kill_run: fault: " $0; next }
     $6 > 0 { print "kill_run: in flight: " $0 }' "$WORK/results.txt"
echo
# SAVED is what the saves held after the kills: levels finished (play) or cars bought
# (purchase), summed over the kills, so the kills are seen to land amid the progress.
awk -v order="${PHASE_LIST[*]}" '
    $2 == "ended" { ended[$1]++; if ($3 != 0) odd[$1 " exit " $3]++; next }
    {
        kills[$1]++; integrity[$1] += $2; lost[$1] += $3; lockout[$1] += $4; saved[$1] += $5
        inflight[$1] += $6
    }
    END {
        f = "%-12s %6s %9s %10s %14s %10s %14s %8s\n"
        printf f, "phase", "kills", "ran out", "integrity", "lost promised", "lock-outs", "lost finishes", "saved"
        printf f, "", "", "unkilled", "failures", "finishes", "", "in flight", ""
        n = split(order, phases, " ")
        for (i = 1; i <= n; i++) {
            p = phases[i]
            printf f, p, kills[p] + 0, ended[p] + 0, integrity[p] + 0, lost[p] + 0, lockout[p] + 0, inflight[p] + 0, saved[p] + 0
            tk += kills[p]; te += ended[p]; ti += integrity[p]; tl += lost[p]; to += lockout[p]
            tf += inflight[p]
        }
        printf f, "total", tk + 0, te + 0, ti + 0, tl + 0, to + 0, tf + 0, ""
        for (o in odd) { printf "runs that ended on their own with a fault: %s: %d\n", o, odd[o]; bad++ }
        exit (ti + tl + to + bad > 0)
    }' "$WORK/results.txt"
