#!/bin/bash
# A Slurm array job over a manifest: each task vectorizes its share of the
# listed images (--shard auto reads the task's number and the array's size
# from Slurm), writes each result under the output folder with the folders of
# the manifest's paths, and appends one JSON line per image to the report.
#
#   find scans -name '*.png' > manifest.txt
#   mkdir -p out logs
#   sbatch vectorize-array.sbatch                 # 8 tasks
#   sbatch --array=0-99%20 vectorize-array.sbatch # 100 tasks, 20 at a time
#
# Resubmitting the same array after a crash, a cancel or a node failure does
# only what is missing: --skip-existing passes over every image whose output
# records the same input bytes, settings and version. A task's exit code says
# what to do with it: 0 done, 1 some images failed for good (see the report's
# "failed" lines; resubmitting will not help them), 75 some failed for a
# reason that may pass (memory, storage, a cancel): resubmit. Slurm keeps the
# exit code of every task (scontrol show job, or sacct with accounting).
#
# The settings below are the batch's; change them with the array's
# environment (sbatch --export=ALL,OUTPUT_DIR=...), never between a run and
# its resubmission, or every output is made again.
#SBATCH --job-name=contorneum-vectorize
#SBATCH --array=0-7
#SBATCH --cpus-per-task=1
#SBATCH --output=logs/vectorize-%A_%a.log
set -u

contorneum=${CONTORNEUM:-contorneum}
manifest=${MANIFEST:-manifest.txt}
output_dir=${OUTPUT_DIR:-out}
# One report for the array: every line is one append. On a network file
# system, where appends from several nodes may interleave, give each task its
# own: REPORT=report-%a.jsonl.
report=${REPORT:-report.jsonl}
report=${report//%a/${SLURM_ARRAY_TASK_ID}}

# exec: the cancel's SIGTERM reaches contorneum itself, which removes what it
# has not finished and exits 75.
exec "$contorneum" vectorize --files-from "$manifest" --output-dir "$output_dir" \
  --shard auto --skip-existing --keep-going --report "$report" \
  --jobs "${SLURM_CPUS_PER_TASK:-1}"
