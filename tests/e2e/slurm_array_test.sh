#!/usr/bin/env bash
# The examples/slurm array script on a real Slurm cluster of one node: munged,
# slurmctld and slurmd started as plain processes with every path in a
# temporary folder, and stopped at the end. Over a few hundred generated
# images in 8 tasks it checks every output against a local run and the
# merged report against the outputs; then one task is cancelled in the
# middle and the array resubmitted, which must finish the same outputs and
# redo only what the cancel left undone.
#
#   tests/e2e/slurm_array_test.sh CONTORNEUM SBATCH_SCRIPT
#
# Exit 0 passed, 1 failed, 77 skipped (the daemons cannot run here: not root,
# or not installed, or they do not start; the reason is printed).
#
# SLURM_TEST_SCANS, when set, is a folder holding manifest.txt and the images
# it lists (bench/batch/throughput makes one), used instead of generated
# images; SLURM_TEST_WAIT bounds each array's run in seconds (default 120).
set -euo pipefail

contorneum=$(readlink -f "$1")
script=$(readlink -f "$2")
images=400
tasks=8
wait_seconds=${SLURM_TEST_WAIT:-120}
scans=${SLURM_TEST_SCANS:+$(readlink -f "$SLURM_TEST_SCANS")}

skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || skip "the Slurm daemons run jobs as root here; run as root"
for program in munged mungekey slurmctld slurmd sbatch squeue scancel scontrol sinfo python3; do
  command -v "$program" > /dev/null || skip "$program is missing (scripts/install-dependencies installs it)"
done

top=$(mktemp -d /tmp/contorneum-slurm.XXXXXX)
chmod 755 "$top"
export SLURM_CONF=$top/slurm.conf

logs() {
  for log in "$top"/log/*.log; do
    echo "--- $log" >&2
    tail -n 20 "$log" >&2 || true
  done
}

stop_cluster() {
  scancel --full --quiet --name=contorneum-vectorize 2> /dev/null || true
  scontrol shutdown 2> /dev/null || true
  for pidfile in "$top/slurmctld.pid" "$top/slurmd.pid"; do
    [ -s "$pidfile" ] || continue
    pid=$(cat "$pidfile")
    for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2> /dev/null || true
  done
  if [ -S "$top/munge/munge.socket" ]; then
    munged --stop --socket="$top/munge/munge.socket" > /dev/null 2>&1 || true
  fi
  if [ -s "$top/munge/munged.pid" ]; then kill -KILL "$(cat "$top/munge/munged.pid")" 2> /dev/null || true; fi
}
cleanup() {
  local code=$?
  stop_cluster
  [ "$code" -eq 0 ] || [ "$code" -eq 77 ] || logs
  rm -rf "$top"
  exit "$code"
}
trap cleanup EXIT

# --- The cluster -------------------------------------------------------------
mkdir -p "$top"/{munge,state,spool,log,work}
chmod 700 "$top/munge"
mungekey --create --keyfile="$top/munge/munge.key" > /dev/null 2>&1 || skip "mungekey cannot make a key"
munged --force --socket="$top/munge/munge.socket" --key-file="$top/munge/munge.key" \
  --pid-file="$top/munge/munged.pid" --seed-file="$top/munge/munged.seed" \
  --log-file="$top/log/munged.log" || skip "munged does not start: $(tail -n 3 "$top/log/munged.log" 2> /dev/null)"

# Two free ports, so that a cluster of the system's (6817, 6818) or a second
# run of this test is left alone.
read -r controller_port node_port < <(python3 -c '
import socket
sockets = [socket.socket() for _ in range(2)]
for s in sockets: s.bind(("127.0.0.1", 0))
print(*[s.getsockname()[1] for s in sockets])')
node=$(hostname -s)
cat > "$SLURM_CONF" << EOF
ClusterName=contorneum-test
SlurmctldHost=$node(127.0.0.1)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$top/munge/munge.socket
CredType=cred/munge
SlurmctldPort=$controller_port
SlurmdPort=$node_port
StateSaveLocation=$top/state
SlurmdSpoolDir=$top/spool
SlurmctldPidFile=$top/slurmctld.pid
SlurmdPidFile=$top/slurmd.pid
SlurmctldLogFile=$top/log/slurmctld.log
SlurmdLogFile=$top/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
ReturnToService=2
SlurmdParameters=config_overrides
MinJobAge=600
NodeName=$node NodeAddr=127.0.0.1 CPUs=$tasks State=UNKNOWN
PartitionName=batch Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
slurmctld -i -f "$SLURM_CONF" || skip "slurmctld does not start: $(tail -n 3 "$top/log/slurmctld.log" 2> /dev/null)"
slurmd -f "$SLURM_CONF" || skip "slurmd does not start: $(tail -n 3 "$top/log/slurmd.log" 2> /dev/null)"
idle=
for _ in $(seq 200); do
  if sinfo -h -o %T 2> /dev/null | grep -q '^idle'; then idle=yes; break; fi
  sleep 0.1
done
[ -n "$idle" ] || skip "the node did not become idle within 20 s: $(sinfo 2>&1 | tail -n 2)"

# --- The images ----------------------------------------------------------------
work=$top/work
cd "$work"
mkdir -p logs out reference
if [ -n "$scans" ]; then
  ln -s "$scans/scans" scans
  cp "$scans/manifest.txt" manifest.txt
  images=$(wc -l < manifest.txt)
else
# Discs of ink on paper in ten "books", whose pages have the same names.
python3 - "$images" << 'EOF'
import os, random, sys
count = int(sys.argv[1])
with open("manifest.txt", "w") as manifest:
    for i in range(count):
        path = f"scans/book{i % 10}/page{i // 10:03}.pgm"
        os.makedirs(os.path.dirname(path), exist_ok=True)
        rng = random.Random(i)
        side = 40
        discs = [(rng.randrange(side), rng.randrange(side), rng.randrange(3, 12)) for _ in range(4)]
        pixels = bytes(0 if any((x - a) ** 2 + (y - b) ** 2 <= r * r for a, b, r in discs) else 255
                       for y in range(side) for x in range(side))
        with open(path, "wb") as image:
            image.write(b"P5\n%d %d\n255\n" % (side, side) + pixels)
        manifest.write(path + "\n")
EOF
fi

# What every task must make, made here in one run.
"$contorneum" vectorize --files-from manifest.txt --output-dir reference --skip-existing --keep-going \
  --jobs 4 || fail "the local reference run failed"

# Submits the array script, waits for every task, prints the array's job id.
submit() {
  local report=$1
  local id
  id=$(sbatch --parsable --chdir="$work" \
    --export=ALL,CONTORNEUM="$contorneum",MANIFEST=manifest.txt,OUTPUT_DIR=out,REPORT="$report" \
    "$script") || fail "sbatch refused the script"
  echo "${id%%;*}"
}
wait_for() {
  local id=$1 queued
  for _ in $(seq $((wait_seconds * 10))); do
    # Only an answer that lists nothing means done: a busy controller's
    # failure to answer does not.
    if queued=$(squeue -h -j "$id" 2> /dev/null) && [ -z "$queued" ]; then return 0; fi
    sleep 0.1
  done
  fail "the array $id did not end within $wait_seconds s: $(squeue 2>&1)"
}
# The state and exit code of every task: "TASK STATE CODE" lines.
task_states() {
  scontrol -o show job "$1" | python3 -c '
import sys
for line in sys.stdin:
    fields = dict(f.split("=", 1) for f in line.split() if "=" in f)
    print(fields.get("ArrayTaskId"), fields.get("JobState"), fields.get("ExitCode"))' | sort -n
}

# Checks out/ against reference/, and the report against the outputs: one line
# per input, each listed once, hashes and sizes those of the files. The
# expected status of each input comes from the function named as $2.
check() {
  local report=$1 statuses=$2
  diff -r reference out > /dev/null || fail "the outputs differ from the local run: $(diff -rq reference out | head -n 5)"
  python3 - "$report" "$statuses" << 'EOF' || fail "the report $1 does not match the outputs"
import hashlib, json, os, sys
report, statuses = sys.argv[1], json.loads(sys.argv[2])
inputs = [line.rstrip("\n") for line in open("manifest.txt")]
lines = [json.loads(line) for line in open(report)]
seen = [line["input"] for line in lines]
assert sorted(seen) == sorted(inputs), "each input once: %d lines for %d inputs" % (len(seen), len(inputs))
for line in lines:
    expected = statuses.get(line["input"], statuses["*"])
    assert line["status"] == expected, (line["input"], line["status"], expected)
    data = open(line["input"], "rb").read()
    assert line["sha256"] == hashlib.sha256(data).hexdigest(), line["input"]
    output = os.path.join("out", os.path.splitext(line["input"])[0] + ".svg")
    assert line["output"] == output, (line["output"], output)
    assert line["outputBytes"] == os.path.getsize(output), output
    assert ("input sha256:" + line["sha256"]) in open(output).read(), output
    assert line["shard"] == "%d/8" % (inputs.index(line["input"]) % 8), line["shard"]
EOF
}

# --- One array over the manifest --------------------------------------------------
start=$(date +%s.%N)
first=$(submit report.jsonl)
wait_for "$first"
seconds=$(python3 -c "import time; print('%.1f' % ($(date +%s.%N) - $start))")
states=$(task_states "$first")
[ "$(echo "$states" | grep -c 'COMPLETED 0:0')" -eq $tasks ] || fail "not every task completed: $states"
check report.jsonl '{"*": "vectorized"}'
echo "array of $tasks tasks over $images images: ${seconds} s, $(python3 -c "print('%.1f' % ($images / $seconds))") images/s"

# --- A task cancelled in the middle, and the array resubmitted ----------------------
rm -rf out report.jsonl
mkdir out
second=$(submit cancelled.jsonl)
# Task 3's share: inputs 3, 11, 19, ... Cancelled once it has written one.
cancelled=
for _ in $(seq 1200); do
  if [ -f cancelled.jsonl ] && grep -q '"shard":"3/8"' cancelled.jsonl; then
    scancel "${second}_3"
    cancelled=yes
    break
  fi
  sleep 0.01
done
[ -n "$cancelled" ] || fail "task 3 wrote nothing to cancel it after"
wait_for "$second"
states=$(task_states "$second")
echo "$states" | grep -q '^3 CANCELLED' || fail "task 3 was not cancelled: $states"
# What task 3 left: whole outputs and no temporaries (the SIGTERM's clean-up).
done_before=$(python3 - << 'EOF'
import json, os
inputs = [line.rstrip("\n") for line in open("manifest.txt")]
mine = [p for i, p in enumerate(inputs) if i % 8 == 3]
made = [p for p in mine if os.path.exists(os.path.join("out", os.path.splitext(p)[0] + ".svg"))]
print(json.dumps(made))
EOF
)
left=$(find out -name '.*' | head -n 3)
[ -z "$left" ] || fail "the cancel left temporaries: $left"
share=$(( (images + tasks - 1 - 3) / tasks ))
count=$(python3 -c "import json, sys; print(len(json.loads(sys.argv[1])))" "$done_before")
[ "$count" -lt "$share" ] || fail "task 3 ended before the cancel; nothing to recover"
echo "task 3 cancelled after $count of its $share images"

third=$(submit resubmitted.jsonl)
wait_for "$third"
states=$(task_states "$third")
[ "$(echo "$states" | grep -c 'COMPLETED 0:0')" -eq $tasks ] || fail "not every resubmitted task completed: $states"
# Every other task's share was skipped, and of task 3's only what it had not
# made was vectorized.
statuses=$(python3 - "$done_before" << 'EOF'
import json, sys
done = set(json.loads(sys.argv[1]))
inputs = [line.rstrip("\n") for line in open("manifest.txt")]
statuses = {"*": "skipped"}
for i, path in enumerate(inputs):
    if i % 8 == 3 and path not in done:
        statuses[path] = "vectorized"
print(json.dumps(statuses))
EOF
)
check resubmitted.jsonl "$statuses"
echo "resubmitted: the outputs are the local run's, and only the missing images were made"
